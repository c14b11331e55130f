/*
 * Shows a tracking tooltip with up to two caption lines near the cursor. Show stores a line and
 * recomposes the text. Rebuild then destroys the tooltip when the text is empty, or creates it on
 * first use and updates and places it. Placement tracks the tooltip below the cursor by an offset
 * that depends on the cursor shape and DPI, reads the size that results and lets PlaceTooltip move
 * it inside the work area. The font follows the DPI of the monitor under the cursor and is scaled
 * from the status-font height.
 */
#include "library/extender/size_move_tooltip.h"

#include <commctrl.h>

#include "library/windows/dpi_queries.h"
#include "platform/system_functions.h"
#include "library/subclassing/utility_window.h"
#include "library/extender/window_services_logic.h"
#include "platform/callback_guard.h"
#include "platform/current_module.h"

using namespace dl::windows;
using namespace dl::subclassing;
using namespace dl::platform;

namespace dl::extender {
namespace {

// The tool-info layout up to lParam: what every comctl32 version since 5.81 takes.
constexpr UINT kToolInfoSize = 64;
// Checks that the fixed size ends exactly after lParam, so the size passed matches this header's
// layout.
static_assert(offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM) == kToolInfoSize);
// Off-screen coordinate used while a hidden tooltip is activated; packed into 16 bits it stays
// -32768.
constexpr int kHidden = -32768;

TTTOOLINFOW ToolInfo(HWND owner, const wchar_t* text) noexcept {
  TTTOOLINFOW info{};
  info.cbSize = kToolInfoSize;
  info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = owner;
  // With TTF_IDISHWND the tool is identified by the owner's handle; UpdateAndPlace builds the same
  // identity to change the text later.
  info.uId = reinterpret_cast<UINT_PTR>(owner);
  info.hinst = platform::CurrentModule();
  info.lpszText = const_cast<wchar_t*>(text);
  return info;
}

// Compares with the shared system cursors only, so a custom sizing cursor, and the vertical sizing
// cursor, both give kOther.
TooltipCursorKind CurrentCursorKind() noexcept {
  const HCURSOR cursor = ::GetCursor();
  if (!cursor) return TooltipCursorKind::kOther;
  if (cursor == ::LoadCursorW(nullptr, IDC_SIZENWSE) || cursor == ::LoadCursorW(nullptr, IDC_SIZENESW))
    return TooltipCursorKind::kDiagonalSizing;
  if (cursor == ::LoadCursorW(nullptr, IDC_SIZEWE)) return TooltipCursorKind::kHorizontalSizing;
  return TooltipCursorKind::kOther;
}

LPARAM PackPoint(int x, int y) noexcept {
  // Each coordinate is cut to a signed 16-bit value, so negative positions survive packing; for
  // example, x = -5 becomes 0xFFFB in the low word.
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

}  // namespace

void SizeMoveTooltip::Show(int index, const std::wstring& caption) noexcept {
  if (index < 0 || index > 1) return;
  try {
    // An unchanged caption does nothing. If a string operation throws, the old text stays and
    // nothing is rebuilt.
    if (lines_[index] == caption) return;
    lines_[index] = caption;
    text_ = ComposeTooltipText(lines_[0], lines_[1]);
  } catch (...) {
    return;
  }
  Rebuild();
}

void SizeMoveTooltip::Rebuild() noexcept {
  // Empty text removes both the tooltip window and its font.
  if (text_.empty()) {
    Destroy();
    return;
  }
  // A failed creation leaves window_ null, so the next Show tries again.
  if (!window_ && !Create()) return;
  UpdateAndPlace();
}

bool SizeMoveTooltip::Create() noexcept {
  if (!EnsureTooltipClass()) return false;
  window_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              platform::CurrentModule(), nullptr);
  if (!window_) return false;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    // fontHeight_ keeps the unscaled status-font height that every later DPI change is scaled
    // from.
    fontHeight_ = metrics.lfStatusFont.lfHeight;
    LOGFONTW font = metrics.lfStatusFont;
    // For example, a height of -12 at a system DPI of 96 on a 144 DPI monitor becomes MulDiv(-12,
    // 144, 96) = -18.
    font.lfHeight = ::MulDiv(fontHeight_, static_cast<int>(MonitorDpiAt(cursor)), static_cast<int>(SystemDpi()));
    font_.reset(::CreateFontIndirectW(&font));
  } else {
    // Without the metrics no font is made: font_ stays empty, the system font is used, and
    // ApplyFont does nothing.
    fontHeight_ = 8;
  }
  ::SendMessageW(window_, WM_SETFONT,
                 reinterpret_cast<WPARAM>(font_ ? font_.get() : ::GetStockObject(SYSTEM_FONT)), FALSE);
  SetMaxTipWidth();
  // The tool starts with empty text; UpdateAndPlace supplies the real text.
  TTTOOLINFOW info = ToolInfo(owner_, L"");
  ::SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

void SizeMoveTooltip::SetMaxTipWidth() noexcept {
  // Wide enough for two lines of coordinates.
  static constexpr wchar_t kSample[] = L"-MMMMM M -MMMMM";
  // The sample's width in the tooltip's current font becomes the maximum tip width, so longer text
  // wraps.
  HDC dc = ::GetDC(window_);
  if (!dc) return;
  platform::ScopedWindowDc release(window_, dc);
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(window_, WM_GETFONT, 0, 0));
  platform::ScopedSelectObject select(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  SIZE size{};
  // One is taken off the size to leave out the terminating zero.
  if (::GetTextExtentPoint32W(dc, kSample, static_cast<int>(std::size(kSample) - 1), &size))
    ::SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, size.cx);
}

void SizeMoveTooltip::ApplyFont(POINT cursor) noexcept {
  if (!font_) return;
  const int height = ::MulDiv(fontHeight_, static_cast<int>(MonitorDpiAt(cursor)), static_cast<int>(SystemDpi()));
  LOGFONTW current{};
  // When the height already matches, nothing is done, so moving within one monitor creates no
  // fonts.
  if (!::GetObjectW(font_.get(), sizeof(current), &current) || current.lfHeight == height) return;
  current.lfHeight = height;
  platform::UniqueGdiObject replacement(::CreateFontIndirectW(&current));
  if (!replacement) return;
  ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(replacement.get()), FALSE);
  font_ = std::move(replacement);  // the old font is deleted only now that the tooltip let go of it
  SetMaxTipWidth();
}

RECT SizeMoveTooltip::WorkAreaAt(POINT point) const noexcept {
  RECT area{};
  try {
    // A caller-supplied source comes first; if it throws, the failure is recorded and the
    // monitor's work area is used.
    if (workAreaSource_ && workAreaSource_(point, area)) return area;
  } catch (...) {
    platform::RecordCallbackFailure("size_move_tooltip: WorkAreaAt");
  }
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  // Last fallback: a 0 to 32767 square, so placement still has an area that is not empty.
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) area = RECT{0, 0, 0x7FFF, 0x7FFF};
  return area;
}

void SizeMoveTooltip::UpdateAndPlace() noexcept {
  TTTOOLINFOW info = ToolInfo(owner_, text_.c_str());
  ::SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const int dpi = static_cast<int>(MonitorDpiAt(cursor));
  ApplyFont(cursor);
  // Only a hidden tooltip is parked off screen, activated there and then shown topmost at the end;
  // a visible one is only moved.
  const bool wasVisible = ::IsWindowVisible(window_) != FALSE;
  if (!wasVisible) {
    ::SetWindowPos(window_, nullptr, kHidden, kHidden, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(window_, TTM_TRACKPOSITION, 0, PackPoint(kHidden, kHidden));
    ::SendMessageW(window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  }
  const int offset = TooltipVerticalOffset(CurrentCursorKind(), dpi);
  const POINT below{cursor.x, cursor.y + offset};
  // Tracking to a position makes the tooltip take the size of its new text; its window
  // rectangle then tells the size to place.
  ::SendMessageW(window_, TTM_TRACKPOSITION, 0, PackPoint(below.x, below.y));
  RECT shown{};
  ::GetWindowRect(window_, &shown);
  const RECT work = WorkAreaAt(below);
  const PlainPoint at = PlaceTooltip({cursor.x, cursor.y}, offset, shown.right - shown.left, shown.bottom - shown.top,
                                     PlainRect{work.left, work.top, work.right, work.bottom});
  // A second move happens only when PlaceTooltip chose a spot other than directly below the
  // cursor.
  if (at.x != below.x || at.y != below.y) ::SendMessageW(window_, TTM_TRACKPOSITION, 0, PackPoint(at.x, at.y));
  if (!wasVisible)
    ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void SizeMoveTooltip::Destroy() noexcept {
  if (HWND window = std::exchange(window_, nullptr)) {
    // DestroyWindow fails for a window owned by another thread; a WM_CLOSE is posted instead.
    if (!::DestroyWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  // The font goes after the window, so the tooltip never holds a deleted font.
  font_.reset();
}

}  // namespace dl::extender
