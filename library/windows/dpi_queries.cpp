/*
 * Answers DPI questions with the newest system function present and falls back to the monitor's
 * and then the system DPI. WindowDpiCache stores a window's values until WM_DPICHANGED clears
 * them. The thread-awareness switch is decided once per process, from facts gathered here and
 * judged by dpi_awareness_logic.
 */
#include "library/windows/dpi_queries.h"

#include "library/windows/process_flags.h"
#include "platform/system_functions.h"
#include "library/windows/dpi_awareness_logic.h"
#include "platform/handles.h"

using namespace dl::platform;

namespace dl::windows {
namespace {

constexpr int kEffectiveDpi = 0;          // MDT_EFFECTIVE_DPI
constexpr int kPerMonitorDpiAware = 2;    // PROCESS_PER_MONITOR_DPI_AWARE
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

// Applies on Windows 10 and later only: app-frame windows always count, otherwise the first user32
// query present decides, and false when neither exists.
bool NonClientAreaScaled(HWND window, bool applicationFrameWindow) noexcept {
  if (!OsFlags().win10OrLater) return false;
  if (applicationFrameWindow) return true;
  const auto& user32 = User32Dpi();
  if (user32.isNonClientDpiScalingEnabled) return user32.isNonClientDpiScalingEnabled(window) != FALSE;
  if (user32.isWindowBroadcastingDpiToChildren) return user32.isWindowBroadcastingDpiToChildren(window) != FALSE;
  return false;
}

}  // namespace

UINT SystemDpi() noexcept {
  // Computed once, on the first call. 96 stays when no screen DC is available or the reported
  // value is not positive.
  static const UINT dpi = [] {
    UINT value = 96;
    const platform::ScopedWindowDc screen(nullptr);
    if (screen.get()) {
      const int pixels = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
      if (pixels > 0) value = static_cast<UINT>(pixels);
    }
    return value;
  }();
  return dpi;
}

UINT MonitorDpi(HMONITOR monitor) noexcept {
  if (monitor && OsFlags().win81OrLater) {
    if (auto getDpiForMonitor = Shcore().getDpiForMonitor) {
      UINT x = 0, y = 0;
      // The vertical value is used. A zero or a failure falls back to the system DPI.
      if (SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y != 0) return y;
    }
  }
  return SystemDpi();
}

UINT MonitorDpiAt(POINT point) noexcept { return MonitorDpi(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)); }

UINT QueryWindowDpi(HWND window) noexcept {
  if (!OsFlags().win10OrLater) return SystemDpi();
  if (auto getDpiForWindow = User32Dpi().getDpiForWindow) {
    // A 0 from the window query, such as for a window that no longer exists, falls through to the
    // monitor nearest the window.
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  return MonitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

UINT QueryWindowNonClientDpi(HWND window, bool applicationFrameWindow) noexcept {
  return NonClientAreaScaled(window, applicationFrameWindow) ? QueryWindowDpi(window) : SystemDpi();
}

UINT WindowDpiCache::GetWindowDPI(HWND window) noexcept {
  // 0 marks "not cached". Every query path ends in a nonzero value, so each value is fetched at
  // most once until Clear.
  if (windowDpi_ == 0) windowDpi_ = QueryWindowDpi(window);
  return windowDpi_;
}

UINT WindowDpiCache::GetWindowNonClientDPI(HWND window, bool applicationFrameWindow) noexcept {
  if (windowNonClientDpi_ == 0)
    windowNonClientDpi_ = NonClientAreaScaled(window, applicationFrameWindow) ? GetWindowDPI(window) : SystemDpi();
  return windowNonClientDpi_;
}

// Writes only when a target is set, the pointer is nonzero and IsBadWritePtr reports the RECT as
// writable.
void WindowDpiCache::BeforeDpiChanged(LPARAM suggestedRect) const noexcept {
  // Anyone may send this message: write only where a rectangle can be written.
  if (targetRectValid_ && suggestedRect && !::IsBadWritePtr(reinterpret_cast<void*>(suggestedRect), sizeof(RECT)))
    *reinterpret_cast<RECT*>(suggestedRect) = targetRect_;
}

bool ProcessUsesThreadDpiAwareness() noexcept {
  static const bool used = [] {
    DpiAwarenessFacts facts;
    facts.win10Build14393OrLater = OsFlags().win10OrLater && OsFlags().build >= 14393;
    facts.officeLibraryLoaded = CurrentProcessFlags().office;
    facts.executableIsOutlook = Executable().lowerName == L"outlook.exe";
    const FileVersion& version = ExecutableVersion();
    facts.versionValid = version.valid;
    facts.versionMajor = version.major;
    facts.versionRelease = version.release;
    // The awareness query is made only when its answer can matter: without the first two facts,
    // UsesThreadDpiAwareness returns false anyway.
    if (facts.win10Build14393OrLater && facts.officeLibraryLoaded && AsksProcessDpiAwareness(facts)) {
      if (auto getProcessDpiAwareness = Shcore().getProcessDpiAwareness) {
        int awareness = -1;
        facts.processPerMonitorAware =
            SUCCEEDED(getProcessDpiAwareness(nullptr, &awareness)) && awareness == kPerMonitorDpiAware;
      }
    }
    // Also requires the setter, so a process judged to use the switch can always make it.
    return UsesThreadDpiAwareness(facts) && User32Dpi().setThreadDpiAwarenessContext != nullptr;
  }();
  return used;
}

ScopedThreadDpiAwareness::ScopedThreadDpiAwareness() noexcept
    : ScopedThreadDpiAwareness(ProcessUsesThreadDpiAwareness()) {}

ScopedThreadDpiAwareness::ScopedThreadDpiAwareness(bool use) noexcept {
  if (!use) return;
  // previous_ keeps the setter's result. A null result leaves nothing to restore, and Switched
  // reports false.
  if (auto set = User32Dpi().setThreadDpiAwarenessContext) previous_ = set(kPerMonitorAwareV2);
}

ScopedThreadDpiAwareness::~ScopedThreadDpiAwareness() {
  // previous_ is nonnull only after the setter ran, so the setter exists here.
  if (previous_) User32Dpi().setThreadDpiAwarenessContext(previous_);
}

}  // namespace dl::windows
