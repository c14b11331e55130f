#pragma once
// Measuring and painting owner-drawn menu items: items with images, bitmaps, or in menus that
// draw themselves. Sizes follow the system's menu metrics, scaled by the popup's font and
// spacing factors.
#include <windows.h>

namespace dl::menus {

class TMenuItem;

struct MenuScales {
  double font = 1.0;     // F: the menu font's height and the system menu height
  double spacing = 1.0;  // S: the gaps around glyphs and captions
};

// [x S]: a 96-DPI gap scaled and rounded to whole pixels.
[[nodiscard]] int ScaledGap(int pixels, double scale) noexcept;
// The system's menu item height (non-client metrics) and check-mark width.
[[nodiscard]] int SystemMenuHeight() noexcept;
[[nodiscard]] int SystemMenuCheckWidth() noexcept;

// WM_MEASUREITEM: width and height come in as the system passed them and go out as the item
// needs them, measured on `dc` with `font` selected.
void MeasureMenuItem(TMenuItem& item, HDC dc, HFONT font, const MenuScales& scales, int& width, int& height);

// WM_DRAWITEM: the item in its state, with `font`.
void DrawMenuItem(TMenuItem& item, const DRAWITEMSTRUCT& draw, HFONT font);

}  // namespace dl::menus
