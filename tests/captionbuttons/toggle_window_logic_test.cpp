// The toggle window's opening geometry, its 50-pixel slide, and its rectangle beside the toggle
// button for left-to-right and mirrored windows, from plain numbers.
#include "library/captionbuttons/toggle_window_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace dl::captionbuttons {
namespace {

std::ostream& operator<<(std::ostream& os, const ScreenRect& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

// A composited Windows 10 window 640 wide: own buttons 139, offset (8, 0), toggle button at 460,
// squeezed block of 280.
ToggleOpeningInputs Composited() {
  ToggleOpeningInputs in;
  in.offsetX = 8;
  in.offsetY = 0;
  in.systemButtonsWidth = 139;
  in.squeezedBlockWidth = 280;
  in.toggleLeft = 460;
  in.toggleHeight = 30;
  in.windowWidth = 640;
  in.composited = true;
  in.win8OrLater = true;
  return in;
}

TEST(ToggleOpeningGeometry, CompositedAndClassicFramesOpenFromTheToggleButton) {
  const ToggleGeometry c = ToggleOpeningGeometry(Composited());
  EXPECT_EQ(c.maxWidth, 280 - 139 - 16 - 2);
  EXPECT_EQ(c.height, 30 - 1 - 1);
  EXPECT_EQ(c.posX, 640 - 460);
  EXPECT_EQ(c.posY, 1);
  EXPECT_EQ(c.currentWidth, 0);

  ToggleOpeningInputs classic = Composited();
  classic.composited = false;
  classic.offsetY = 5;
  const ToggleGeometry k = ToggleOpeningGeometry(classic);
  EXPECT_EQ(k.maxWidth, 280 - 139 - 16 - 3);
  EXPECT_EQ(k.height, 26);
  EXPECT_EQ(k.posY, 7);
  EXPECT_EQ(k.offsetX, 15);  // 2 × 8 − 1, for the last step

  // A maximized single-border frame loses its frame shift; others keep it.
  ToggleOpeningInputs shifted = Composited();
  shifted.floatingShiftY = -1;
  shifted.offsetY = 4;
  EXPECT_EQ(ToggleOpeningGeometry(shifted).posY, -1 + 4 + 1);
  shifted.maximized = true;
  shifted.singleBorder = true;
  EXPECT_EQ(ToggleOpeningGeometry(shifted).posY, 0 + 4 + 1);

  // Vertical shift from the window top replaces the row; from the own buttons it adds.
  ToggleOpeningInputs top = Composited();
  top.verticalShiftEnabled = true;
  top.verticalButtonsShift = 12;
  top.floatingVerticalOffset = 3;
  EXPECT_EQ(ToggleOpeningGeometry(top).posY, 12 + 1 + 3);
  top.verticalShiftMode = TVerticalShiftMode::vsmAboutSystemButtons;
  EXPECT_EQ(ToggleOpeningGeometry(top).posY, 1 + 12);

  // No room at all: nothing negative to slide to.
  ToggleOpeningInputs none = Composited();
  none.squeezedBlockWidth = 10;
  none.toggleHeight = 0;
  EXPECT_EQ(ToggleOpeningGeometry(none).maxWidth, 0);
  EXPECT_EQ(ToggleOpeningGeometry(none).height, 0);
}

std::vector<int> Slide(ToggleGeometry g, bool opening, ToggleStepResult* last = nullptr) {
  std::vector<int> widths;
  for (int i = 0; i < 100; ++i) {
    const ToggleStepResult r = ToggleAnimationStep(g, opening);
    widths.push_back(g.currentWidth);
    if (r != ToggleStepResult::Show) {
      if (last) *last = r;
      break;
    }
  }
  return widths;
}

TEST(ToggleAnimation, OpensAndClosesIn50PixelStepsClampedToTheTarget) {
  struct Case {
    int maxWidth;
    std::vector<int> opening;
  } cases[] = {{120, {50, 100, 120}}, {100, {50, 100}}, {30, {30}}, {0, {0}}, {151, {50, 100, 150, 151}}};
  for (const auto& c : cases) {
    ToggleGeometry g;
    g.maxWidth = c.maxWidth;
    ToggleStepResult last{};
    EXPECT_EQ(Slide(g, true, &last), c.opening) << c.maxWidth;
    EXPECT_EQ(last, ToggleStepResult::ShowFinished) << c.maxWidth;
  }
  ToggleGeometry open;
  open.currentWidth = 120;
  ToggleStepResult last{};
  EXPECT_EQ(Slide(open, false, &last), (std::vector<int>{70, 20, 0}));
  EXPECT_EQ(last, ToggleStepResult::HideFinished);
}

TEST(ToggleAnimation, TheAnchorSlidesWithTheWidthAndEndsJustInFrontOfTheToggleButton) {
  ToggleGeometry g = ToggleOpeningGeometry(Composited());
  const int start = g.posX;
  (void)ToggleAnimationStep(g, true);
  EXPECT_EQ(g.posX, start + 50);  // the left edge moves out as the window widens: right edge fixed
  while (ToggleAnimationStep(g, true) == ToggleStepResult::Show) {
  }
  // Final left edge (window-relative): toggle left + X − width − 8.
  EXPECT_EQ(640 - g.posX, 460 + 8 - g.currentWidth - 8);
  ToggleGeometry classic = g;
  classic.composited = false;
  classic.currentWidth = 0;
  while (ToggleAnimationStep(classic, true) == ToggleStepResult::Show) {
  }
  EXPECT_EQ(640 - classic.posX, 460 + 8 - classic.currentWidth - 1);
}

TEST(ToggleWindowRect, LeftToRightHangsFromTheRightEdgeAndMirroredFromTheLeft) {
  ToggleRectInputs in;
  in.window = {100, 50, 740, 350};
  in.posX = 200;
  in.posY = 5;
  in.width = 120;
  in.height = 28;
  EXPECT_EQ(ToggleWindowRect(in), (ScreenRect{540, 55, 660, 83}));
  in.extraY = 4;
  EXPECT_EQ(ToggleWindowRect(in), (ScreenRect{540, 59, 660, 87}));
  in.extraY = 0;
  in.rightToLeft = true;
  EXPECT_EQ(ToggleWindowRect(in), (ScreenRect{180, 55, 300, 83}));
  // With a frame: grown by it and moved by the sizing frame towards the window's inside.
  in.framed = true;
  in.frameInsets = {1, 1, 1, 1};
  in.sizeFrameWidth = 4;
  EXPECT_EQ(ToggleWindowRect(in), (ScreenRect{183, 54, 305, 84}));
  in.rightToLeft = false;
  EXPECT_EQ(ToggleWindowRect(in), (ScreenRect{535, 54, 657, 84}));
}

}  // namespace
}  // namespace dl::captionbuttons
