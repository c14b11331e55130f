/*
 * Measures a live window and hands the numbers to the pure hit tests. WindowDpi picks the DPI. The
 * two ...GeometryOf functions read the window rectangle, styles and system metrics, then scale the
 * metrics from the system DPI to the window's. FrameHitTest and CaptionHitTest check the handle
 * first, then build the geometry and pass it on with the screen point.
 */
#include "library/windows/hit_test.h"

#include "library/windows/classification_windows.h"
#include "platform/handles.h"
#include "platform/system_functions.h"

namespace dl::windows {
namespace {
// MulDiv keeps a 64-bit intermediate and rounds: a 4-pixel metric read at system DPI 96 for a
// 144-DPI window becomes 4*144/96 = 6. A system DPI of 0 leaves the value unscaled instead of
// dividing by zero.
int Scale(int value, UINT dpi, UINT systemDpi) noexcept {
  return systemDpi == 0 ? value : ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(systemDpi));
}

// A failed GetWindowRect yields an all-zero rectangle, which contains no point, so both hit tests
// then answer 0.
HitRect WindowRectOf(HWND wnd) noexcept {
  RECT r{};
  if (!::GetWindowRect(wnd, &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

bool IsRightToLeft(HWND wnd) noexcept {
  return (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}
}  // namespace

// The per-window query is optional. When it is absent or answers 0, the system DPI is used, which
// makes Scale a no-op.
UINT WindowDpi(HWND wnd) noexcept {
  if (const auto getDpiForWindow = platform::User32Dpi().getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(wnd)) return dpi;
  }
  return SystemDpi();
}

FrameGeometry FrameGeometryOf(HWND wnd) noexcept {
  platform::LastErrorGuard keepError;
  const UINT dpi = WindowDpi(wnd);
  const UINT systemDpi = SystemDpi();
  FrameGeometry g;
  g.window = WindowRectOf(wnd);
  g.frameX = Scale(::GetSystemMetrics(SM_CXFRAME), dpi, systemDpi);
  g.frameY = Scale(::GetSystemMetrics(SM_CYFRAME), dpi, systemDpi);
  g.applicationFrame = IsApplicationFrameWindow(wnd);
  g.rightToLeft = IsRightToLeft(wnd);
  return g;
}

CaptionGeometry CaptionGeometryOf(HWND wnd, int ownButtonCount) noexcept {
  platform::LastErrorGuard keepError;
  const UINT dpi = WindowDpi(wnd);
  const UINT systemDpi = SystemDpi();
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_STYLE));
  const bool toolWindow = (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  const bool resizable = (style & WS_THICKFRAME) != 0;

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // When the nonclient metrics can't be read, both the normal and the small button sizes fall back
  // to the plain size metrics.
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    metrics.iCaptionWidth = metrics.iSmCaptionWidth = ::GetSystemMetrics(SM_CXSIZE);
    metrics.iCaptionHeight = metrics.iSmCaptionHeight = ::GetSystemMetrics(SM_CYSIZE);
  }
  const int buttonWidth = toolWindow ? metrics.iSmCaptionWidth : metrics.iCaptionWidth;
  const int buttonHeight = toolWindow ? metrics.iSmCaptionHeight : metrics.iCaptionHeight;

  CaptionGeometry g;
  g.window = WindowRectOf(wnd);
  // A resizable (thick-frame) window uses the sizing frame; any other window uses the dialog
  // frame.
  g.frameX = Scale(::GetSystemMetrics(resizable ? SM_CXFRAME : SM_CXDLGFRAME), dpi, systemDpi);
  g.frameY = Scale(::GetSystemMetrics(resizable ? SM_CYFRAME : SM_CYDLGFRAME), dpi, systemDpi);
  g.captionHeight = Scale(::GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION), dpi, systemDpi);
  // Four pixels come off each button dimension before scaling: a 36-pixel caption width at system
  // DPI 96 on a 192-DPI window gives (36-4)*2 = 64.
  g.buttonWidth = Scale(buttonWidth - 4, dpi, systemDpi);
  g.buttonHeight = Scale(buttonHeight - 4, dpi, systemDpi);
  g.buttonCount = ownButtonCount;
  g.applicationFrame = IsApplicationFrameWindow(wnd);
  g.rightToLeft = IsRightToLeft(wnd);
  return g;
}

int FrameHitTest(HWND wnd, POINT point) noexcept {
  // A handle that is no longer a window gets 0 without any geometry being read.
  if (!::IsWindow(wnd)) return hit::kNowhere;
  return FrameHitTest(FrameGeometryOf(wnd), point.x, point.y);
}

int CaptionHitTest(HWND wnd, POINT point, int ownButtonCount) noexcept {
  if (!::IsWindow(wnd)) return hit::kNowhere;
  return CaptionHitTest(CaptionGeometryOf(wnd, ownButtonCount), point.x, point.y);
}

}  // namespace dl::windows
