// Where a caption button's tool tip goes: below the cursor, ending at the monitor's right edge
// when it would pass it, moved up when it would pass the bottom.
#include "library/captionbuttons/caption_tooltip_logic.h"

#include <gtest/gtest.h>

namespace dl::captionbuttons {
namespace {

struct Case {
  const char* name;
  ToolTipPoint cursor;
  int width, height;
  ToolTipArea monitor;
  ToolTipPoint expected;
};

const ToolTipArea kScreen{0, 0, 1024, 768};
const ToolTipArea kSecond{1024, -200, 2944, 880};  // a monitor right of the first, higher up

const Case kCases[] = {
    {"room everywhere: 20 below the cursor", {300, 100}, 120, 18, kScreen, {300, 120}},
    {"ends exactly at the right edge: stays", {904, 100}, 120, 18, kScreen, {904, 120}},
    {"one pixel past the right edge: ends at it", {905, 100}, 120, 18, kScreen, {904, 120}},
    {"cursor at the right edge: ends at it", {1023, 100}, 120, 18, kScreen, {904, 120}},
    {"ends exactly at the bottom: stays", {300, 730}, 120, 18, kScreen, {300, 750}},
    {"past the bottom: 40 up", {300, 740}, 120, 18, kScreen, {300, 720}},
    {"bottom right corner: both", {1000, 760}, 120, 18, kScreen, {904, 740}},
    {"second monitor: its own right edge", {2900, -150}, 100, 18, kSecond, {2844, -130}},
    {"second monitor: its own bottom", {1100, 870}, 100, 18, kSecond, {1100, 850}},
    {"wider than the monitor: its left edge may pass the monitor's", {10, 10}, 2000, 18, kScreen, {-976, 30}},
    {"no size: at the cursor's offset", {1023, 767}, 0, 0, kScreen, {1023, 787 - 40}},
    {"negative size counts as none", {500, 500}, -5, -5, kScreen, {500, 520}},
};

TEST(CaptionToolTipPosition, TableOfCursorsSizesAndMonitors) {
  for (const Case& c : kCases) {
    const ToolTipPoint at = CaptionToolTipPosition(c.cursor, c.width, c.height, c.monitor);
    EXPECT_EQ(at.x, c.expected.x) << c.name;
    EXPECT_EQ(at.y, c.expected.y) << c.name;
  }
}

}  // namespace
}  // namespace dl::captionbuttons
