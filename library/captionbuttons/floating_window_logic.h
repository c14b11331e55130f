#pragma once
// Where the floating window lies over a composited caption, the region it keeps, and the
// alpha arithmetic of the transparency properties. Pure functions; no <windows.h>.
#include <cstdint>
#include <string_view>

#include "library/captionbuttons/caption_layout_logic.h"

namespace dl::captionbuttons {

// The buttons are drawn this far inside the floating window: room for the hover glow.
inline constexpr int kFloatingDrawShift = 7;
// Added to the frame's non-client height when the floating window is created.
inline constexpr int kFloatingExtraHeight = 2 * kFloatingDrawShift;

struct FloatingPlacementInputs {
  ScreenRect window;           // the foreign window (screen), current or about to be
  int buttonsBlockWidth = 0;   // width of the title-bar buttons' block, window's right end
  int height = 0;              // the floating window's height
  int shiftX = 0, shiftY = 0;  // offset for frames that sit differently when not maximized
  int drawShiftX = kFloatingDrawShift, drawShiftY = kFloatingDrawShift;
  bool maximized = false;
  bool rightToLeft = false;    // the foreign window is mirrored: the block sits at its left end
};
// The floating window's screen rectangle.
[[nodiscard]] ScreenRect FloatingWindowRect(const FloatingPlacementInputs& in) noexcept;

// Whether a floating window now at `current` must move to `target`: its top, and its left edge
// (its right edge for a mirrored window), differ.
[[nodiscard]] bool FloatingWindowMustMove(const ScreenRect& current, const ScreenRect& target, bool rightToLeft) noexcept;

// The part of the floating window that stays visible, in its own coordinates: its columns over
// the foreign window, its full height. Empty when they do not overlap.
[[nodiscard]] ScreenRect FloatingClipRect(const ScreenRect& floating, const ScreenRect& window, int height,
                                          bool rightToLeft) noexcept;

// Constant alpha for a transparency percentage (the window property "CurrentWindowTransparency",
// written by any process): 255 − percent × 255 / 100, the percentage held to 0..100.
[[nodiscard]] int FloatingAlphaForPercent(std::intptr_t percent) noexcept;
// Alpha of a window with transparency percentage T: (100 − T) × 255 / 100, T held to 0..100.
[[nodiscard]] int AlphaForTransparencyPercent(std::intptr_t percent) noexcept;
// The transparency percentage of a window whose alpha is `alpha`: 100 − alpha / 255 × 100,
// rounded to the nearest integer, halves to even.
[[nodiscard]] int TransparencyPercentForAlpha(int alpha) noexcept;

// How long after a window needs a floating window it is created, in ms: slow hosts get longer.
// exeLowerName: the process's executable name in lower case; className: the foreign window's.
[[nodiscard]] unsigned FloatingCreationDelay(std::wstring_view exeLowerName, std::wstring_view className) noexcept;

// A WPF host window ("HwndWrapper[...]", longer than 50 characters) hides its owned windows
// itself; a hide of the floating window there is let through.
[[nodiscard]] bool IsWpfHostClass(std::wstring_view className) noexcept;

}  // namespace dl::captionbuttons
