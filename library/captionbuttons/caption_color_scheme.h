#pragma once
// The colours of flat, recoloured caption buttons: for each button state a background and a
// foreground (0xAARRGGBB; a background of 0 paints no background), and the title bar's own
// colours. Until the title-bar colour computation exists the scheme is taken from the system's
// caption colours.
#include <cstdint>

namespace dl::captionbuttons {

struct TWin10ColorSchemeEntry {
  std::uint32_t background = 0;
  std::uint32_t foreground = 0;
};

// State index of the flat painting: 0 normal, 1 pressed, 2 hot, 3 inactive, 4 inactive hot.
inline constexpr int kColorStateNormal = 0;
inline constexpr int kColorStatePressed = 1;
inline constexpr int kColorStateHot = 2;
inline constexpr int kColorStateInactive = 3;
inline constexpr int kColorStateInactiveHot = 4;

struct TWin10ColorScheme {
  std::uint32_t titleBar[2] = {0, 0};  // [0] inactive, [1] active, 0x00BBGGRR with alpha on top
  TWin10ColorSchemeEntry buttons[5];
};

[[nodiscard]] constexpr int ColorStateIndex(bool pressed, bool hot, bool active) noexcept {
  if (pressed) return kColorStatePressed;
  if (hot) return active ? kColorStateHot : kColorStateInactiveHot;
  return active ? kColorStateNormal : kColorStateInactive;
}

// The system's active and inactive caption colours and caption texts as a scheme: the normal
// states paint no background, hover lays a translucent veil of the text colour, pressing a
// stronger one.
[[nodiscard]] TWin10ColorScheme SystemCaptionColorScheme() noexcept;

}  // namespace dl::captionbuttons
