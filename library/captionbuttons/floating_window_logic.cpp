/*
 * Places a floating window over the right end of another window's caption, or its left end when
 * that window is mirrored, and converts between transparency percentages and 0..255 alpha.
 * FloatingWindowRect gives the target screen rectangle and FloatingWindowMustMove compares it with
 * the current one. FloatingClipRect turns the overlap with the host window into the region to
 * keep, in the floating window's own coordinates. No state is shared, so every result depends only
 * on the arguments.
 */
#include "library/captionbuttons/floating_window_logic.h"

#include <algorithm>

namespace dl::captionbuttons {

ScreenRect FloatingWindowRect(const FloatingPlacementInputs& in) noexcept {
  // Example: a window from 100 to 900 is 800 wide, so a 120-wide block gives a caption rectangle
  // from x 680 to 800.
  const int width = in.window.right - in.window.left;
  // In the window's own coordinates: the right end of the caption.
  ScreenRect r{width - in.buttonsBlockWidth, 0, width, in.height};
  // The frame shift applies only while not maximized; a zero shift would leave the rectangle
  // unchanged anyway.
  if ((in.shiftX != 0 || in.shiftY != 0) && !in.maximized) {
    r.left += in.shiftX;
    r.right += in.shiftX;
    r.top += in.shiftY;
    r.bottom += in.shiftY;
  }
  // Moving up and left by the draw shift puts the inset buttons where the block is; with the
  // default 7 the example becomes 673..793, top -7.
  r.left -= in.drawShiftX;
  r.right -= in.drawShiftX;
  r.top -= in.drawShiftY;
  r.bottom -= in.drawShiftY;
  // To the screen; a mirrored window counts its x from its right edge.
  if (in.rightToLeft) {
    // Mirroring counts back from the screen right edge and swaps the edges so left stays below
    // right: right 900 with r 673..793 gives 107..227.
    return {in.window.right - r.right, in.window.top + r.top, in.window.right - r.left, in.window.top + r.bottom};
  }
  return {in.window.left + r.left, in.window.top + r.top, in.window.left + r.right, in.window.top + r.bottom};
}

bool FloatingWindowMustMove(const ScreenRect& current, const ScreenRect& target, bool rightToLeft) noexcept {
  if (current.top != target.top) return true;
  // Only the top and the anchoring edge are compared, so a change of width alone needs no move.
  return rightToLeft ? current.right != target.right : current.left != target.left;
}

ScreenRect FloatingClipRect(const ScreenRect& floating, const ScreenRect& window, int height, bool rightToLeft) noexcept {
  // Example: floating 850..990 over window 100..900 keeps 850..900, which is 0..50 in floating
  // coordinates.
  const int left = std::max(floating.left, window.left);
  const int right = std::min(floating.right, window.right);
  // No horizontal overlap, or no height, gives an empty rectangle.
  if (right <= left || height <= 0) return {};
  if (rightToLeft) return {floating.right - right, 0, floating.right - left, height};
  return {left - floating.left, 0, right - floating.left, height};
}

namespace {
// Clamping in intptr_t before narrowing keeps any stored value, negative or huge, within 0..100.
int Percent(std::intptr_t value) noexcept { return static_cast<int>(std::clamp<std::intptr_t>(value, 0, 100)); }
}  // namespace

// Truncates the removed part: 30 gives 255 - 7650 / 100 = 255 - 76 = 179.
int FloatingAlphaForPercent(std::intptr_t percent) noexcept { return 255 - Percent(percent) * 255 / 100; }

// Truncates the kept part instead: 30 gives 70 × 255 / 100 = 178, one less than the function
// above.
int AlphaForTransparencyPercent(std::intptr_t percent) noexcept { return (100 - Percent(percent)) * 255 / 100; }

int TransparencyPercentForAlpha(int alpha) noexcept {
  alpha = std::clamp(alpha, 0, 255);
  // 100 − alpha × 100 / 255 in units of 1/255, rounded half to even.
  const int numerator = 100 * 255 - alpha * 100;
  // Example: alpha 178 gives numerator 7700, and 7700 / 255 is 30 with rest 50, below half, so 30.
  int q = numerator / 255;
  const int rest = numerator % 255;
  if (2 * rest > 255 || (2 * rest == 255 && (q % 2) != 0)) ++q;
  return q;
}

namespace {
bool Contains(std::wstring_view text, std::wstring_view part) noexcept { return text.find(part) != std::wstring_view::npos; }
}  // namespace

unsigned FloatingCreationDelay(std::wstring_view exeLowerName, std::wstring_view className) noexcept {
  // The first matching rule wins; all delays are in milliseconds.
  if (exeLowerName == L"iexplore.exe" || exeLowerName == L"ieuser.exe") return 1000;
  if (exeLowerName == L"mmc.exe" && Contains(className, L"WindowsForms10.Window.8.app.0")) return 1000;
  if (className == L"#32770") return 300;
  return 100;
}

bool IsWpfHostClass(std::wstring_view className) noexcept {
  return className.size() > 50 && className.starts_with(L"HwndWrapper[") && className.ends_with(L"]");
}

}  // namespace dl::captionbuttons
