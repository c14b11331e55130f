#pragma once
// The Win32 half of the frame measurements: reads the system metrics, the visual style and the
// composition state that frame_measurements_logic.h computes with, and keeps a window's theme
// handle.
#include <windows.h>

#include <string>

#include "library/captionbuttons/frame_measurements_logic.h"

namespace dl::captionbuttons {

struct SystemCaptionMetrics {
  int captionWidth = 0, captionHeight = 0;            // non-client metrics
  int smallCaptionWidth = 0, smallCaptionHeight = 0;
  int captionButtonHeight = 0;                        // SM_CYSIZE
  FrameMetrics frame;
};
[[nodiscard]] SystemCaptionMetrics ReadSystemCaptionMetrics() noexcept;

struct VisualStyle {
  bool active = false;
  std::wstring name;  // the style file's base name
};
[[nodiscard]] VisualStyle CurrentVisualStyle();
[[nodiscard]] bool DesktopCompositionEnabled() noexcept;
// For tests that run the trigger in their own process: Wine reports no composition, so the
// composited path is reached by forcing the answer above (1 on, 0 off, -1 the system's again).
// Not exported from the library: no other process and no rule can reach it.
void ForceDesktopCompositionForTests(int state) noexcept;

// A window's theme data ("WINDOW" class), closed on destruction.
class WindowTheme {
 public:
  WindowTheme() = default;
  ~WindowTheme() { Close(); }
  WindowTheme(const WindowTheme&) = delete;
  WindowTheme& operator=(const WindowTheme&) = delete;
  void Open(HWND wnd) noexcept;
  void Close() noexcept;
  [[nodiscard]] HANDLE Get() const noexcept { return theme_; }

 private:
  HANDLE theme_ = nullptr;
};

// What eligibility reads of a window; `in` points into it.
struct WindowEligibility {
  std::wstring className;
  EligibilityInputs in;
};
// props: the extender's "ForceCaptionButtons" and "ForceSystemMenu".
[[nodiscard]] WindowEligibility EligibilityOf(HWND wnd, bool forceCaptionButtons, bool forceSystemMenu);

[[nodiscard]] std::wstring ClassNameOf(HWND wnd);
// Window state as the placement record gives it: 1 minimized, 2 maximized, 0 otherwise.
[[nodiscard]] int WindowStateOf(HWND wnd) noexcept;

}  // namespace dl::captionbuttons
