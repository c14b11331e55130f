/*
 * Builds the flat caption buttons' colour scheme from the system's current caption colours,
 * converting each into the alpha-ahead form the button entries use.
 */
#include "library/captionbuttons/caption_color_scheme.h"

#include <windows.h>

namespace dl::captionbuttons {
namespace {

// 0x00BBGGRR to opaque 0xAARRGGBB.
std::uint32_t Argb(COLORREF c, std::uint32_t alpha = 0xFF) noexcept {
  // Example: COLORREF 0x00112233 (red 0x33, green 0x22, blue 0x11) with alpha 0xFF yields
  // 0xFF332211.
  return (alpha << 24) | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace

TWin10ColorScheme SystemCaptionColorScheme() noexcept {
  const COLORREF active = ::GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF inactive = ::GetSysColor(COLOR_INACTIVECAPTION);
  const COLORREF activeText = ::GetSysColor(COLOR_CAPTIONTEXT);
  const COLORREF inactiveText = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  TWin10ColorScheme scheme;
  // The title-bar entries keep the COLORREF byte order and only gain opaque alpha.
  scheme.titleBar[0] = 0xFF000000u | inactive;
  scheme.titleBar[1] = 0xFF000000u | active;
  // A zero background paints nothing, so the normal and inactive states show only the glyph.
  scheme.buttons[kColorStateNormal] = {0, Argb(activeText)};
  scheme.buttons[kColorStatePressed] = {Argb(activeText, 0x60), Argb(activeText)};
  scheme.buttons[kColorStateHot] = {Argb(activeText, 0x30), Argb(activeText)};
  scheme.buttons[kColorStateInactive] = {0, Argb(inactiveText)};
  scheme.buttons[kColorStateInactiveHot] = {Argb(inactiveText, 0x30), Argb(inactiveText)};
  return scheme;
}

}  // namespace dl::captionbuttons
