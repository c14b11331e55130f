#pragma once
// Where a caption button's tool tip goes: below the cursor, kept inside the monitor at the
// cursor by its right and bottom edges. Platform-free.
namespace dl::captionbuttons {

struct ToolTipPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ToolTipPoint&, const ToolTipPoint&) = default;
};

struct ToolTipArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// How far below the cursor the tip starts, and how far up it moves when it would pass the
// monitor's bottom edge.
inline constexpr int kToolTipBelowCursor = 20;
inline constexpr int kToolTipMoveUp = 40;

// The tip's top-left corner for a tip of that size: the cursor plus (0, 20); moved left so that
// it ends at the monitor's right edge when it would pass it; 40 up when it would pass the bottom.
[[nodiscard]] ToolTipPoint CaptionToolTipPosition(ToolTipPoint cursor, int width, int height, const ToolTipArea& monitor);

}  // namespace dl::captionbuttons
