#pragma once
// The toggle window's geometry: where it opens from the toggle button, how it slides (50 pixels
// per step), and its screen rectangle for left-to-right and mirrored windows. Pure functions;
// no <windows.h>.
#include "library/captionbuttons/caption_layout_logic.h"

namespace dl::captionbuttons {

inline constexpr int kToggleSlideStep = 50;
inline constexpr unsigned kToggleAnimationInterval = 10;  // ms

struct ToggleOpeningInputs {
  int offsetX = 0, offsetY = 0;  // the frame offset, ignoring the floating window
  int systemButtonsWidth = 0;    // the window's own buttons
  int squeezedBlockWidth = 0;
  int toggleLeft = 0;            // the toggle button's layout left
  int toggleHeight = 0;
  int windowWidth = 0;
  bool composited = false;
  bool win8OrLater = false;
  bool maximized = false;
  bool singleBorder = false;     // border style bsSingle
  bool toolStyle = false;
  int floatingShiftY = 0;
  bool verticalShiftEnabled = false;
  TVerticalShiftMode verticalShiftMode = TVerticalShiftMode::vsmAboutWindowTop;
  int verticalButtonsShift = 0;
  int floatingVerticalOffset = 0;
};

struct ToggleGeometry {
  int maxWidth = 0;
  int currentWidth = 0;
  int height = 0;
  int posX = 0;     // distance of the anchor from the foreign window's right edge
  int posY = 0;     // below the foreign window's top
  int offsetX = 0;  // the frame offset as the last step uses it
  int toggleLeft = 0;
  int windowWidth = 0;
  bool composited = false;
};
[[nodiscard]] ToggleGeometry ToggleOpeningGeometry(const ToggleOpeningInputs& in) noexcept;

enum class ToggleStepResult { Show, ShowFinished, HideFinished };
// One 10 ms step of the slide; `opening` says the direction. Changes width and anchor.
[[nodiscard]] ToggleStepResult ToggleAnimationStep(ToggleGeometry& g, bool opening) noexcept;

struct ToggleRectInputs {
  ScreenRect window;  // the foreign window (screen)
  int posX = 0, posY = 0, width = 0, height = 0;
  int extraY = 0;     // the frame offset's Y when a row moved down from the window top is maximized
  bool rightToLeft = false;
  // The toggle window's own frame, when it has a sizing frame or a border: how far its window
  // rectangle reaches outside its client area, and the sizing-frame width.
  bool framed = false;
  ScreenRect frameInsets;  // left, top, right, bottom, each ≥ 0
  int sizeFrameWidth = 0;
};
[[nodiscard]] ScreenRect ToggleWindowRect(const ToggleRectInputs& in) noexcept;

}  // namespace dl::captionbuttons
