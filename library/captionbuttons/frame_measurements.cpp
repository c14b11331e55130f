/*
 * Reads from Win32 what the frame-measurement logic computes with: caption and frame metrics, the
 * active visual style's name, the composition state, and a window's class name, state and
 * eligibility facts. Theme and composition calls go through function pointers from
 * platform::Theme() and platform::Dwm(), and a missing pointer is treated as the feature being
 * off. WindowTheme owns one theme handle and closes any previous one before opening another. A
 * process-wide atomic override lets tests fix the composition answer.
 */
#include "library/captionbuttons/frame_measurements.h"

#include <atomic>

#include "library/windows/classification_atoms.h"
#include "library/windows/process_flags.h"
#include "platform/system_functions.h"

namespace dl::captionbuttons {

SystemCaptionMetrics ReadSystemCaptionMetrics() noexcept {
  SystemCaptionMetrics m;
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  // When the non-client metrics cannot be read, the per-metric values stand in and the padded
  // border stays 0.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    m.captionWidth = ncm.iCaptionWidth;
    m.captionHeight = ncm.iCaptionHeight;
    m.smallCaptionWidth = ncm.iSmCaptionWidth;
    m.smallCaptionHeight = ncm.iSmCaptionHeight;
    m.frame.paddedBorder = ncm.iPaddedBorderWidth;
  } else {
    m.captionWidth = ::GetSystemMetrics(SM_CXSIZE);
    m.captionHeight = ::GetSystemMetrics(SM_CYSIZE);
    m.smallCaptionWidth = ::GetSystemMetrics(SM_CXSMSIZE);
    m.smallCaptionHeight = ::GetSystemMetrics(SM_CYSMSIZE);
  }
  // Button height is taken from SM_CYSIZE in both branches, not from the non-client metrics.
  m.captionButtonHeight = ::GetSystemMetrics(SM_CYSIZE);
  m.frame.dlgFrameX = ::GetSystemMetrics(SM_CXDLGFRAME);
  m.frame.dlgFrameY = ::GetSystemMetrics(SM_CYDLGFRAME);
  m.frame.sizeFrameX = ::GetSystemMetrics(SM_CXFRAME);
  m.frame.sizeFrameY = ::GetSystemMetrics(SM_CYFRAME);
  m.frame.edgeHeight = ::GetSystemMetrics(SM_CYEDGE);
  return m;
}

VisualStyle CurrentVisualStyle() {
  VisualStyle style;
  const auto& theme = platform::Theme();
  // An inactive theme, or a missing function, leaves active false and the name empty.
  if (!theme.isThemeActive || !theme.isThemeActive()) return style;
  style.active = true;
  if (!theme.getCurrentThemeName) return style;
  wchar_t path[MAX_PATH] = {};
  // A failed call keeps active true with an empty name.
  if (FAILED(theme.getCurrentThemeName(path, MAX_PATH, nullptr, 0, nullptr, 0))) return style;
  std::wstring name(path);
  // Only the file part is kept, and the extension is dropped ignoring case: a path ending in
  // \Sample.MSSTYLES yields Sample.
  const auto slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  constexpr std::wstring_view ext = L".msstyles";
  if (name.size() >= ext.size() && ::CompareStringOrdinal(name.c_str() + name.size() - ext.size(), static_cast<int>(ext.size()),
                                                          ext.data(), static_cast<int>(ext.size()), TRUE) == CSTR_EQUAL)
    name.resize(name.size() - ext.size());
  style.name = std::move(name);
  return style;
}

namespace {
// -1 means no override, while 0 and 1 force the answer; being atomic, a store from a test and a
// load on another thread do not race.
std::atomic<int> forcedComposition{-1};
}  // namespace

// Any negative value clears the override, and any other nonzero value forces composition on.
void ForceDesktopCompositionForTests(int state) noexcept { forcedComposition.store(state < 0 ? -1 : (state ? 1 : 0)); }

bool DesktopCompositionEnabled() noexcept {
  if (const int forced = forcedComposition.load(); forced >= 0) return forced == 1;
  const auto isEnabled = platform::Dwm().isCompositionEnabled;
  BOOL enabled = FALSE;
  // A missing function or a failed call reports no composition.
  return isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

void WindowTheme::Open(HWND wnd) noexcept {
  // Closing first keeps at most one handle open per object.
  Close();
  const auto& theme = platform::Theme();
  if (theme.openThemeData && theme.isThemeActive && theme.isThemeActive()) theme_ = theme.openThemeData(wnd, L"WINDOW");
}

void WindowTheme::Close() noexcept {
  // theme_ is cleared whether or not a close function is available.
  if (theme_ && platform::Theme().closeThemeData) platform::Theme().closeThemeData(theme_);
  theme_ = nullptr;
}

std::wstring ClassNameOf(HWND wnd) {
  // 257 holds the longest class name plus its terminator; a failed call yields an empty string.
  wchar_t name[257] = {};
  const int length = ::GetClassNameW(wnd, name, 257);
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

int WindowStateOf(HWND wnd) noexcept {
  // The placement record's show command follows these style bits; they cost no server call.
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  // Minimized is checked first, so a window carrying both bits reports 1.
  if (style & WS_MINIMIZE) return 1;
  if (style & WS_MAXIMIZE) return 2;
  return 0;
}

WindowEligibility EligibilityOf(HWND wnd, bool forceCaptionButtons, bool forceSystemMenu) {
  WindowEligibility e;
  // e.className is filled before in.className is set from it.
  e.className = ClassNameOf(wnd);
  const auto& exe = windows::Executable();
  e.in.style = static_cast<std::uint32_t>(::GetWindowLongPtrW(wnd, GWL_STYLE));
  e.in.lowerName = exe.lowerName;
  e.in.lowerPath = exe.lowerPath;
  e.in.className = e.className;
  e.in.forceCaptionButtons = forceCaptionButtons;
  e.in.forceSystemMenu = forceSystemMenu;
  e.in.hasOwner = ::GetWindow(wnd, GW_OWNER) != nullptr;
  // Either shell folder class counts.
  e.in.shellFolderClass = windows::WindowHasClass(wnd, windows::KnownClass::kCabinetWClass) ||
                          windows::WindowHasClass(wnd, windows::KnownClass::kExploreWClass);
  e.in.applicationFrameClass = windows::WindowHasClass(wnd, windows::KnownClass::kApplicationFrameWindow);
  e.in.os = windows::OsFlags();
  return e;
}

}  // namespace dl::captionbuttons
