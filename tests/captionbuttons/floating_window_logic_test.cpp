// Where the floating window lies over a composited caption, what of it stays visible, and the
// alpha arithmetic of the transparency properties, from plain numbers.
#include "library/captionbuttons/floating_window_logic.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dl::captionbuttons {
namespace {

std::ostream& operator<<(std::ostream& os, const ScreenRect& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

struct PlacementCase {
  const char* name;
  FloatingPlacementInputs in;
  ScreenRect expected;
};

FloatingPlacementInputs Window(int left, int top, int right, int bottom, int block, int height) {
  FloatingPlacementInputs in;
  in.window = {left, top, right, bottom};
  in.buttonsBlockWidth = block;
  in.height = height;
  return in;
}

TEST(FloatingWindowRect, LiesOverTheCaptionsRightEndMinusTheDrawShiftWithShiftsOnlyWhenNotMaximized) {
  PlacementCase cases[] = {
      {"plain: right end, 7 up and 7 left", Window(100, 50, 740, 350, 80, 45), {100 + 640 - 80 - 7, 43, 740 - 7, 88}},
      {"no buttons: an empty block at the right end", Window(0, 0, 500, 300, 0, 45), {493, -7, 493, 38}},
      {"frame shift applies when not maximized",
       [] {
         auto in = Window(100, 50, 740, 350, 80, 45);
         in.shiftY = -1;
         return in;
       }(),
       {653, 42, 733, 87}},
      {"frame shift ignored when maximized",
       [] {
         auto in = Window(100, 50, 740, 350, 80, 45);
         in.shiftY = -1;
         in.maximized = true;
         return in;
       }(),
       {653, 43, 733, 88}},
      {"mirrored window: the block at its left end, shifted inwards",
       [] {
         auto in = Window(100, 50, 740, 350, 80, 45);
         in.rightToLeft = true;
         return in;
       }(),
       {107, 43, 187, 88}},
      {"window partly off the screen's left edge", Window(-600, -20, 40, 280, 120, 45), {-87, -27, 33, 18}},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatingWindowRect(c.in), c.expected) << c.name;
}

TEST(FloatingWindowRect, MovesOnlyWhenTopOrLeadingEdgeDiffer) {
  const ScreenRect at{10, 20, 110, 65};
  EXPECT_FALSE(FloatingWindowMustMove(at, at, false));
  EXPECT_TRUE(FloatingWindowMustMove(at, {11, 20, 111, 65}, false));
  EXPECT_TRUE(FloatingWindowMustMove(at, {10, 21, 110, 66}, false));
  // A wider block anchored at the same right edge: the left edge moves.
  EXPECT_TRUE(FloatingWindowMustMove(at, {0, 20, 110, 65}, false));
  // Mirrored: anchored at the left, the right edge is the one compared.
  EXPECT_FALSE(FloatingWindowMustMove(at, {10, 20, 110, 65}, true));
  EXPECT_TRUE(FloatingWindowMustMove(at, {10, 20, 130, 65}, true));
}

TEST(FloatingClipRect, KeepsTheColumnsOverTheWindowAtFullHeight) {
  // Reaches 7 beyond the window's right edge: those columns are cut.
  EXPECT_EQ(FloatingClipRect({653, 43, 740 + 7, 88}, {100, 50, 740, 350}, 45, false), (ScreenRect{0, 0, 87, 45}));
  // Wholly inside.
  EXPECT_EQ(FloatingClipRect({200, 43, 280, 88}, {100, 50, 740, 350}, 45, false), (ScreenRect{0, 0, 80, 45}));
  // Mirrored: counted from the floating window's right edge.
  EXPECT_EQ(FloatingClipRect({93, 43, 173, 88}, {100, 50, 740, 350}, 45, true), (ScreenRect{0, 0, 73, 45}));
  // A window narrower than the block keeps only its own columns.
  EXPECT_EQ(FloatingClipRect({0, 0, 100, 45}, {30, 7, 60, 200}, 45, false), (ScreenRect{30, 0, 60, 45}));
  // Nothing over the window, or no height: nothing shows.
  EXPECT_EQ(FloatingClipRect({0, 0, 10, 45}, {30, 7, 60, 200}, 45, false), (ScreenRect{}));
  EXPECT_EQ(FloatingClipRect({30, 0, 60, 45}, {30, 7, 60, 200}, 0, false), (ScreenRect{}));
}

TEST(FloatingAlpha, TransparencyPercentagesGiveTheirAlphaAndOutOfRangeValuesAreHeld) {
  struct Case {
    std::intptr_t percent;
    int floatingAlpha;
    int windowAlpha;
  } cases[] = {
      {0, 255, 255}, {40, 153, 153}, {50, 128, 127}, {99, 3, 2}, {100, 0, 0},
      // The property is another process's word: nothing outside 0..100 may wrap a byte.
      {-1000, 255, 255}, {250, 0, 0}, {INTPTR_MAX, 0, 0}, {INTPTR_MIN, 255, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatingAlphaForPercent(c.percent), c.floatingAlpha) << c.percent;
    EXPECT_EQ(AlphaForTransparencyPercent(c.percent), c.windowAlpha) << c.percent;
  }
}

TEST(FloatingAlpha, AlphaGivesTheNearestPercentageHalvesToEven) {
  struct Case {
    int alpha;
    int percent;
  } cases[] = {{255, 0}, {0, 100}, {153, 40}, {128, 50} /* 49.8 */, {127, 50} /* 50.2 */, {254, 0} /* 0.39 */,
               {1, 100} /* 99.6 */, {300, 0}, {-5, 100}};
  for (const auto& c : cases) EXPECT_EQ(TransparencyPercentForAlpha(c.alpha), c.percent) << c.alpha;
  // The way back and forth keeps a percentage set by the rule.
  for (int t = 0; t <= 100; ++t) EXPECT_EQ(TransparencyPercentForAlpha(AlphaForTransparencyPercent(t)), t) << t;
}

TEST(FloatingCreationDelay, SlowHostsAndDialogsWaitLonger) {
  EXPECT_EQ(FloatingCreationDelay(L"iexplore.exe", L"IEFrame"), 1000u);
  EXPECT_EQ(FloatingCreationDelay(L"ieuser.exe", L"Anything"), 1000u);
  EXPECT_EQ(FloatingCreationDelay(L"mmc.exe", L"WindowsForms10.Window.8.app.0.2bf8098_r6_ad1"), 1000u);
  EXPECT_EQ(FloatingCreationDelay(L"mmc.exe", L"MMCMainFrame"), 100u);
  EXPECT_EQ(FloatingCreationDelay(L"notepad.exe", L"#32770"), 300u);
  EXPECT_EQ(FloatingCreationDelay(L"notepad.exe", L"Notepad"), 100u);
}

TEST(FloatingWpfHost, OnlyLongHwndWrapperClassesCount) {
  EXPECT_TRUE(IsWpfHostClass(L"HwndWrapper[DefaultDomain;;3c1d2f7a-55b3-4a57-b3c6-8f2d3a0c11e4]"));
  EXPECT_FALSE(IsWpfHostClass(L"HwndWrapper[short]"));
  EXPECT_FALSE(IsWpfHostClass(L"HwndWrapper[DefaultDomain;;3c1d2f7a-55b3-4a57-b3c6-8f2d3a0c11e4"));
  EXPECT_FALSE(IsWpfHostClass(L"Notepad"));
}

}  // namespace
}  // namespace dl::captionbuttons
