// The placement of extra caption buttons from plain measurements: where each button goes, which
// are squeezed behind the toggle button, their corners, and where a placed button lands on the
// screen.
#include "library/captionbuttons/caption_layout_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl::captionbuttons {
namespace {

// A 1920-pixel window with a sizing frame of 8, a visual style, three own buttons of 26 and a
// toggle button of 13: the free room ends at R = 1920 - 16 - 1 - 78 = 1825.
LayoutInputs Wide() {
  LayoutInputs in;
  in.windowWidth = 1920;
  in.offsetX = 8;
  in.offsetY = 8;
  in.styleActive = true;
  in.systemButtonsWidth = 78;
  in.stdBtnWidth = 26;
  in.toggleWidth = 13;
  return in;
}

std::vector<LayoutAgent> Buttons(int count, int width = 26) { return std::vector<LayoutAgent>(count, LayoutAgent{width}); }

std::vector<int> Lefts(const LayoutResult& r) {
  std::vector<int> v;
  for (const auto& a : r.agents) v.push_back(a.left);
  return v;
}
std::vector<int> Corners(const LayoutResult& r) {
  std::vector<int> v;
  for (const auto& a : r.agents) v.push_back(a.corner);
  return v;
}
std::vector<bool> Squeezed(const LayoutResult& r) {
  std::vector<bool> v;
  for (const auto& a : r.agents) v.push_back(a.squeezed);
  return v;
}

TEST(CaptionLayout, ThreeButtonsThatFitSitRightToLeftAdjacentWithRightMiddleAndLeftCorners) {
  const LayoutResult r = ArrangeButtons(Wide(), Buttons(3));
  EXPECT_EQ(Lefts(r), (std::vector<int>{1799, 1773, 1747}));
  EXPECT_EQ(Corners(r), (std::vector<int>{corner::kRightEnd, corner::kMiddle, corner::kLeftEnd}));
  EXPECT_EQ(Squeezed(r), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(r.toggleVisible);
  EXPECT_EQ(r.request, ToggleRequest::None);
  EXPECT_EQ(r.buttonsBlockWidth, 1920 - 1747);
  EXPECT_EQ(r.squeezedButtonsBlockWidth, 1920 - 1825);
}

TEST(CaptionLayout, WithoutVisualStyleTheRowEndsOnePixelFurtherLeft) {
  LayoutInputs in = Wide();
  in.styleActive = false;
  EXPECT_EQ(ArrangeButtons(in, Buttons(1)).agents[0].left, 1824 - 26);
}

TEST(CaptionLayout, ToggleButtonParameterSqueezesEveryVisibleButtonAndShowsASingleToggle) {
  LayoutInputs in = Wide();
  in.toggleButtonEnabled = true;
  const LayoutResult r = ArrangeButtons(in, Buttons(3));
  EXPECT_EQ(Squeezed(r), (std::vector<bool>{true, true, true}));
  // The squeezed row is laid out from the right edge before the shift, as if in the title bar.
  EXPECT_EQ(Lefts(r), (std::vector<int>{1799, 1773, 1747}));
  EXPECT_TRUE(r.toggleVisible);
  EXPECT_EQ(r.toggleCorner, corner::kSingle);
  EXPECT_EQ(r.toggleLeft, 1825 - 13);
  EXPECT_EQ(r.request, ToggleRequest::Open);
  EXPECT_EQ(r.buttonsBlockWidth, 1920 - (1825 - 13));
}

TEST(CaptionLayout, WhenTheToggleButtonDoesNotFitEarlierButtonsAreSqueezedBackUntilItDoes) {
  LayoutInputs in;
  in.windowWidth = 102;  // R = 102 - 2 = 100, room 100
  in.toggleWidth = 25;
  // 40 and 40 fit (room 20 left); the third does not, and 20 < 25 squeezes the second back.
  const LayoutResult r = ArrangeButtons(in, Buttons(3, 40));
  EXPECT_EQ(Squeezed(r), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(r.agents[0].left, 60);
  EXPECT_TRUE(r.toggleVisible);
  EXPECT_EQ(r.toggleLeft, 60 - 25);
  // The title-bar row's last button hands its left end to the toggle button.
  EXPECT_EQ(r.agents[0].corner, corner::kRightEnd);
  EXPECT_EQ(r.toggleCorner, corner::kLeftEnd);
  // Squeezed buttons form their own row with their own ends.
  EXPECT_EQ(r.agents[1].corner, corner::kRightEnd);
  EXPECT_EQ(r.agents[2].corner, corner::kLeftEnd);

  in.toggleWidth = 20;  // fits in the 20 left: nothing walks back
  EXPECT_EQ(Squeezed(ArrangeButtons(in, Buttons(3, 40))), (std::vector<bool>{false, false, true}));
}

TEST(CaptionLayout, OnceOneButtonIsSqueezedEveryLaterOneIsSqueezedEvenIfItWouldFit) {
  LayoutInputs in;
  in.windowWidth = 102;
  in.toggleWidth = 10;
  const std::vector<LayoutAgent> agents{{40}, {70}, {10}};
  EXPECT_EQ(Squeezed(ArrangeButtons(in, agents)), (std::vector<bool>{false, true, true}));
}

TEST(CaptionLayout, ASeparatorSplitsTheRowIntoGroupsWithTheirOwnEnds) {
  std::vector<LayoutAgent> agents = Buttons(4);
  agents[1].separator = true;
  const LayoutResult r = ArrangeButtons(Wide(), agents);
  // A | B C: A alone is a single button, B and C are a right and a left end.
  EXPECT_EQ(Corners(r), (std::vector<int>{corner::kSingle, corner::kMiddle, corner::kRightEnd, corner::kLeftEnd}));

  // A | B: B, last after a separator, is single.
  agents.resize(3);
  EXPECT_EQ(Corners(ArrangeButtons(Wide(), agents)), (std::vector<int>{corner::kSingle, corner::kMiddle, corner::kSingle}));
}

TEST(CaptionLayout, TheSqueezedBlockReachesFromTheRightEdgeOverEverySqueezedButton) {
  LayoutInputs in = Wide();
  in.toggleButtonEnabled = true;
  const LayoutResult r = ArrangeButtons(in, Buttons(3));
  // The own buttons' room (1920 - 1825) and three squeezed buttons of 26.
  EXPECT_EQ(r.squeezedButtonsBlockWidth, 1920 - 1825 + 3 * 26);
  EXPECT_EQ(Lefts(r), (std::vector<int>{1825 - 26, 1825 - 52, 1825 - 78}));
}

TEST(CaptionLayout, ButtonsShiftLeavesExactlyThatManyStandardWidthsFree) {
  LayoutInputs in = Wide();
  const int unshifted = ArrangeButtons(in, Buttons(1)).agents[0].left;
  in.buttonsShift = 2;
  const LayoutResult r = ArrangeButtons(in, Buttons(1));
  EXPECT_EQ(r.agents[0].left, unshifted - 2 * 26);
  // The squeezed row does not move with the shift.
  EXPECT_EQ(r.squeezedButtonsBlockWidth, 1920 - 1825);
}

TEST(CaptionLayout, NegativeOrHugeShiftsNeverPlaceAButtonOverTheOwnButtonsOrLeftOfTheCaption) {
  for (int shift : {-1000, -3, 1000, 1 << 20}) {
    LayoutInputs in = Wide();
    in.buttonsShift = shift;
    in.captionLeft = 0;
    const LayoutResult r = ArrangeButtons(in, Buttons(3));
    for (const auto& a : r.agents) {
      if (a.squeezed) continue;
      EXPECT_GE(a.left, 0) << shift;
      EXPECT_LE(a.left + 26, 1825) << shift;
    }
  }
}

TEST(CaptionLayout, AnInvisibleButtonIsPlacedFarOffAndTakesNoRoom) {
  std::vector<LayoutAgent> agents = Buttons(3);
  agents[1].visible = false;
  const LayoutResult r = ArrangeButtons(Wide(), agents);
  EXPECT_EQ(Lefts(r), (std::vector<int>{1799, kHiddenButtonLeft, 1773}));
  EXPECT_EQ(r.agents[0].corner, corner::kRightEnd);
  EXPECT_EQ(r.agents[2].corner, corner::kLeftEnd);
}

TEST(CaptionLayout, AWindowTooNarrowForTheToggleButtonShowsNothing) {
  for (int width : {0, 1, 30, 60}) {
    LayoutInputs in = Wide();
    in.windowWidth = width;
    in.captionLeft = 0;
    const LayoutResult r = ArrangeButtons(in, Buttons(3));
    EXPECT_EQ(Squeezed(r), (std::vector<bool>{true, true, true})) << width;
    EXPECT_FALSE(r.toggleVisible) << width;
    EXPECT_NE(r.request, ToggleRequest::Open) << width;
  }
}

TEST(CaptionLayout, TwoHundredButtonsSqueezeAllButThoseThatFit) {
  const LayoutResult r = ArrangeButtons(Wide(), Buttons(200));
  int placed = 0;
  for (const auto& a : r.agents) {
    if (a.squeezed) continue;
    ++placed;
    EXPECT_GE(a.left, 13);  // room for the toggle button stays
  }
  EXPECT_EQ(placed, (1825 - 13) / 26);
  EXPECT_TRUE(r.toggleVisible);
  EXPECT_GE(r.toggleLeft, 0);
}

TEST(CaptionLayout, VerticalShiftAboutTheWindowTopMovesTheMaximizedTitleBarRowDown) {
  LayoutInputs in = Wide();
  in.shiftRowDown = true;
  in.offsetY = 7;
  in.toggleButtonEnabled = true;
  std::vector<LayoutAgent> agents = Buttons(2);
  const LayoutResult squeezed = ArrangeButtons(in, agents);
  EXPECT_EQ(squeezed.agents[0].top, 0) << "squeezed buttons stay at the top of their row";
  EXPECT_EQ(squeezed.toggleTop, 7);
  in.toggleButtonEnabled = false;
  EXPECT_EQ(ArrangeButtons(in, agents).agents[0].top, 7);
}

TEST(CaptionLayout, CompositedNeighboursOverlapByOnePixel) {
  LayoutInputs in = Wide();
  in.composited = true;
  const LayoutResult r = ArrangeButtons(in, Buttons(2));
  EXPECT_EQ(Lefts(r), (std::vector<int>{1824 - 26, 1824 - 26 - 25}));
}

TEST(CaptionLayout, InsideTheFloatingWindowTheTitleBarRowAndToggleMoveByTheDrawShiftBothWays) {
  LayoutInputs in = Wide();
  in.composited = true;
  in.floatingDrawShift = 7;
  in.floatingDrawShiftY = 7;
  in.toggleButtonEnabled = true;
  std::vector<LayoutAgent> agents = Buttons(2);
  const LayoutResult squeezed = ArrangeButtons(in, agents);
  EXPECT_EQ(squeezed.agents[0].top, 0) << "squeezed buttons live in the toggle window, not the floating one";
  EXPECT_EQ(squeezed.toggleTop, 7);
  in.toggleButtonEnabled = false;
  const LayoutResult r = ArrangeButtons(in, agents);
  EXPECT_EQ(Lefts(r), (std::vector<int>{1824 - 26 + 7, 1824 - 26 - 25 + 7}));
  EXPECT_EQ(r.agents[0].top, 7);
  EXPECT_EQ(r.agents[1].top, 7);
}

TEST(CaptionLayout, ScreenRectIsOffsetByTheFrameAndMirroredInARightToLeftWindow) {
  ScreenRectInputs in;
  in.rect = {1799, 0, 1825, 18};
  in.offsetX = 8;
  in.offsetY = 8;
  in.referenceWindow = {100, 50, 2020, 1050};
  EXPECT_EQ(TitleBarButtonScreenRect(in), (ScreenRect{1907, 58, 1933, 76}));
  in.verticalShiftEnabled = true;
  in.verticalButtonsShift = 3;
  in.verticalShiftMode = TVerticalShiftMode::vsmAboutSystemButtons;
  EXPECT_EQ(TitleBarButtonScreenRect(in).top, 61);
  in.verticalShiftMode = TVerticalShiftMode::vsmAboutWindowTop;
  EXPECT_EQ(TitleBarButtonScreenRect(in).top, 53);
  in.verticalShiftEnabled = false;
  in.referenceRightToLeft = true;
  EXPECT_EQ(TitleBarButtonScreenRect(in), (ScreenRect{2120 - 1933, 58, 2120 - 1907, 76}));
}

}  // namespace
}  // namespace dl::captionbuttons
