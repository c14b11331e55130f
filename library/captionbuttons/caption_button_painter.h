#pragma once
// Paints one caption button into a DC whose coordinates are the window DC's: the flat recoloured look, the skin's background image (over the
// visual style's caption background where one is drawn), or the classic push-button frame,
// then the button's picture centred and scaled for the DPI.
#include <windows.h>

#include "library/captionbuttons/caption_color_scheme.h"
#include "library/captionbuttons/gdiplus_instance.h"
#include "library/captionbuttons/icon_manager.h"

namespace dl::captionbuttons {

struct ButtonPaintInputs {
  HDC dc = nullptr;
  RECT rect{};        // the button's rectangle in the window DC (layout rectangle + origin)
  bool squeezed = false;
  bool composited = false;
  bool doubleBuffered = false;
  bool toolStyle = false;
  bool toggle = false;
  bool win8OrLater = false;
  bool vistaOrLater = true;
  int toggleWindowOffset = 0;       // squeezed buttons: the toggle window's scroll offset
  int toggleWindowClientHeight = 0;

  bool hot = false;
  bool pressed = false;
  bool active = true;

  const TIcon* picture = nullptr;   // the image, or the down image when hot or pressed
  TIconIndex glyph = iiMain;        // iiInverted when hot or pressed
  TBackgroundIconSet backgrounds{};

  // Themed, non-composited title-bar buttons: the caption background under the button.
  HANDLE theme = nullptr;
  int windowWidth = 0;
  int captionStripHeight = 0;       // caption plus frame, scaled for the DPI

  const TWin10ColorScheme* scheme = nullptr;  // flat painting when set
  bool applicationFrame = false;
  bool maximized = false;
  GdiPlusInstance* gdiPlus = nullptr;

  int nonClientDpi = 96;
};

// The rectangle the button is painted in (steps of the geometry above, before the background's
// margins are applied).
[[nodiscard]] RECT ButtonPaintRect(const ButtonPaintInputs& in) noexcept;

// Which background the state shows: pressed, hot (inactive hot for an inactive window),
// inactive, or the main one where the chosen one is missing.
[[nodiscard]] const TIcon* StateBackground(const TBackgroundIconSet& set, bool pressed, bool hot, bool active) noexcept;

// Paints the button; `in.dc` is the target (a buffer for double-buffered buttons). Returns the
// rectangle painted (empty when nothing was).
RECT PaintCaptionButton(const ButtonPaintInputs& in) noexcept;

}  // namespace dl::captionbuttons
