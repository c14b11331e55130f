/*
 * Computes the toggle popup's geometry as plain integers. ToggleOpeningGeometry fixes the full
 * width, height and starting anchor once per opening, ToggleAnimationStep then moves width and
 * anchor by 50 pixels per tick in either direction, and ToggleWindowRect turns the current anchor
 * into a screen rectangle. posX counts from the foreign window's right edge, or its left edge when
 * mirrored.
 */
#include "library/captionbuttons/toggle_window_logic.h"

namespace dl::captionbuttons {

ToggleGeometry ToggleOpeningGeometry(const ToggleOpeningInputs& in) noexcept {
  ToggleGeometry g;
  int x = in.offsetX;
  const int y = in.offsetY;
  // Full width is the squeezed block without the system buttons and both frame offsets; e.g. block
  // 300, system buttons 100 and offset 8 give 184 before the frame adjustments.
  g.maxWidth = in.squeezedBlockWidth - in.systemButtonsWidth - 2 * x;
  g.currentWidth = 0;
  g.height = in.toggleHeight;
  g.posX = in.toggleLeft;
  if (in.composited) {
    if (in.win8OrLater) g.height -= 1;
    g.maxWidth -= 2;
    // A maximized single-border frame has no shift of its own.
    g.posY = (in.maximized && in.singleBorder ? 0 : in.floatingShiftY) + y;
    if (!in.toolStyle || in.win8OrLater) {
      g.posY += 1;
      g.height -= 1;
    }
  } else {
    g.posY = y + 2;
    // Without composition the offset the last step uses becomes 2x-1, e.g. 8 becomes 15.
    x += x - 1;
    g.maxWidth -= 3;
    g.height -= 4;
  }
  // The layout left becomes a distance from the window's right edge.
  g.posX = in.windowWidth - g.posX;
  if (in.verticalShiftEnabled) {
    if (in.verticalShiftMode == TVerticalShiftMode::vsmAboutWindowTop) {
      g.posY = in.verticalButtonsShift + 1 + in.floatingVerticalOffset;
    } else {
      g.posY += in.verticalButtonsShift;
    }
  }
  // Negative sizes from narrow windows clamp to 0.
  if (g.maxWidth < 0) g.maxWidth = 0;
  if (g.height < 0) g.height = 0;
  g.offsetX = x;
  g.toggleLeft = in.toggleLeft;
  g.windowWidth = in.windowWidth;
  g.composited = in.composited;
  return g;
}

// Opening with maxWidth 120 gives widths 50 and 100, then 150 is clamped to 120 and ShowFinished;
// closing from 120 gives 70 and 20, then 0 and HideFinished.
ToggleStepResult ToggleAnimationStep(ToggleGeometry& g, bool opening) noexcept {
  if (opening) {
    g.currentWidth += kToggleSlideStep;
    g.posX += kToggleSlideStep;
    if (g.currentWidth < g.maxWidth) return ToggleStepResult::Show;
    g.currentWidth = g.maxWidth;
    // The final place: its right edge just in front of the toggle button.
    const int left = g.toggleLeft + g.offsetX - g.currentWidth - (g.composited ? 8 : 1);
    g.posX = g.windowWidth - left;
    return ToggleStepResult::ShowFinished;
  }
  g.currentWidth -= kToggleSlideStep;
  g.posX -= kToggleSlideStep;
  if (g.currentWidth > 0) return ToggleStepResult::Show;
  g.currentWidth = 0;
  return ToggleStepResult::HideFinished;
}

ScreenRect ToggleWindowRect(const ToggleRectInputs& in) noexcept {
  ScreenRect r;
  if (in.rightToLeft) {
    r.right = in.window.left + in.posX;
    r.left = r.right - in.width;
  } else {
    r.left = in.window.right - in.posX;
    r.right = r.left + in.width;
  }
  r.top = in.window.top + in.posY + in.extraY;
  r.bottom = r.top + in.height;
  if (in.framed) {
    r.left -= in.frameInsets.left;
    r.top -= in.frameInsets.top;
    r.right += in.frameInsets.right;
    r.bottom += in.frameInsets.bottom;
    // The popup moves by the sizing-frame width, leftward for left to right and rightward when
    // mirrored.
    const int dx = in.rightToLeft ? in.sizeFrameWidth : -in.sizeFrameWidth;
    r.left += dx;
    r.right += dx;
  }
  return r;
}

}  // namespace dl::captionbuttons
