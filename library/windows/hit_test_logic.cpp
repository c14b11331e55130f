/*
 * Pure hit tests over screen rectangles. FrameHitTest sorts a point into client, sizing edge or
 * corner. CaptionHitTest sorts it into caption, system menu or one of up to three caption buttons.
 * Both swap left and right for right-to-left windows, and points outside the window always give 0.
 */
#include "library/windows/hit_test_logic.h"

namespace dl::windows {

// Top, bottom, client and caption codes have no mirror image and pass through unchanged.
int MirrorHitCode(int code) noexcept {
  switch (code) {
    case hit::kLeft: return hit::kRight;
    case hit::kRight: return hit::kLeft;
    case hit::kTopLeft: return hit::kTopRight;
    case hit::kTopRight: return hit::kTopLeft;
    case hit::kBottomLeft: return hit::kBottomRight;
    case hit::kBottomRight: return hit::kBottomLeft;
    default: return code;
  }
}

int FrameHitTest(const FrameGeometry& g, int x, int y) noexcept {
  const HitRect& w = g.window;
  if (!w.Contains(x, y)) return hit::kNowhere;
  // An application frame window reserves a top band twice frameY high, while the corners still use
  // frameY alone.
  const int topBand = g.applicationFrame ? 2 * g.frameY : g.frameY;
  const HitRect inner{w.left + g.frameX, w.top + topBand, w.right - g.frameX, w.bottom - g.frameY};
  if (inner.Contains(x, y)) return hit::kClient;

  const bool leftBand = x < w.left + g.frameX;
  const bool rightBand = x >= w.right - g.frameX;
  const bool topCorner = y < w.top + g.frameY;
  const bool bottomCorner = y >= w.bottom - g.frameY;
  int code = hit::kNowhere;
  // The first match wins. Take a window 0..800 by 0..600 with frames of 8: (3,3) is top-left (13).
  // With applicationFrame set, (400,12) falls inside the 16-pixel top band and is top (12).
  if (leftBand && topCorner) code = hit::kTopLeft;
  else if (rightBand && topCorner) code = hit::kTopRight;
  else if (leftBand && bottomCorner) code = hit::kBottomLeft;
  else if (rightBand && bottomCorner) code = hit::kBottomRight;
  else if (leftBand) code = hit::kLeft;
  else if (y < w.top + topBand) code = hit::kTop;
  else if (rightBand) code = hit::kRight;
  else if (y >= w.bottom - g.frameY) code = hit::kBottom;
  // Mirroring comes last, so the left border of a right-to-left window reports kRight (11).
  return g.rightToLeft ? MirrorHitCode(code) : code;
}

int CaptionHitTest(const CaptionGeometry& g, int x, int y) noexcept {
  const HitRect& w = g.window;
  if (!w.Contains(x, y)) return hit::kNowhere;
  // Without own buttons only the caption bar counts, and the bar starts one frameY down whether or
  // not applicationFrame is set.
  if (g.buttonCount <= 0) {
    const HitRect band{w.left + g.frameX, w.top + g.frameY, w.right - g.frameX, w.top + g.frameY + g.captionHeight};
    return band.Contains(x, y) ? hit::kCaption : hit::kNowhere;
  }

  const int top = w.top + (g.applicationFrame ? 2 * g.frameY : g.frameY);
  const int bottom = top + g.buttonHeight;
  if (y < top || y >= bottom) return hit::kNowhere;

  // Buttons run from the far edge inwards: close first, then help or maximize and minimize.
  int codes[3] = {hit::kClose, hit::kNowhere, hit::kNowhere};
  int count = 1;
  if (g.buttonCount == 2) {
    codes[1] = hit::kHelp;
    count = 2;
  } else if (g.buttonCount >= 3) {
    codes[1] = hit::kMaxButton;
    codes[2] = hit::kMinButton;
    count = 3;
  }

  // Distance of the point from the edge the buttons start at; the layout is the same
  // in both directions once measured that way.
  const int fromButtonEdge = g.rightToLeft ? x - (w.left + g.frameX) : (w.right - g.frameX - 1) - x;
  const int fromMenuEdge = g.rightToLeft ? (w.right - g.frameX - 1) - x : x - (w.left + g.frameX);
  // A point inside the side frame has a negative distance and gets 0. A zero width is also
  // rejected here, since the slot division below would divide by it.
  if (fromButtonEdge < 0 || fromMenuEdge < 0 || g.buttonWidth <= 0) return hit::kNowhere;
  // Slots are counted from the button edge. Take left-to-right, window 0..800, frameX 8,
  // buttonWidth 32 and three buttons: x=791 is 0 away (close, 20), x=740 is 51 (slot 1, maximize
  // 9), x=720 is 71 (slot 2, minimize 8), and x=690 is 101 (slot 3, past the buttons).
  const int slot = fromButtonEdge / g.buttonWidth;
  if (slot < count) return codes[slot];
  // The system menu is one button width at the opposite edge: x=20 is 12 from it, so it gets
  // kSysMenu (3), while x=690 gets kCaption.
  if (fromMenuEdge < g.buttonWidth) return hit::kSysMenu;
  return hit::kCaption;
}

}  // namespace dl::windows
