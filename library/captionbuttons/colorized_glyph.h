#pragma once
// Flat caption buttons: a glyph recoloured to one foreground colour on a background colour,
// drawn with GDI+ (the process's instance, held for the drawing).
#include <windows.h>

#include <cstdint>

#include "library/captionbuttons/gdiplus_instance.h"

namespace dl::captionbuttons {

// A fully transparent background would let presses fall through layered windows, an opaque one
// would hide the title bar's own colour: the background's alpha stays within 1..254.
[[nodiscard]] constexpr std::uint32_t LimitBackgroundAlpha(std::uint32_t argb) noexcept {
  const std::uint32_t alpha = argb >> 24;
  const std::uint32_t limited = alpha < 1 ? 1 : (alpha > 254 ? 254 : alpha);
  return (limited << 24) | (argb & 0x00FFFFFFu);
}

// Fills `r` with `background` (0xAARRGGBB, alpha limited) and draws `glyph` centred in it at
// `target` size, every pixel's colour replaced by `foreground`'s (the glyph's alpha kept).
// `source` is the glyph's size as the skin gives it (0: its picture's own). False, and nothing
// drawn, when GDI+ is not running or the glyph is not a usable icon.
bool DrawColorizedGlyph(HDC dc, const RECT& r, HICON glyph, SIZE source, SIZE target, std::uint32_t background,
                        std::uint32_t foreground, GdiPlusInstance* gdiPlus) noexcept;

}  // namespace dl::captionbuttons
