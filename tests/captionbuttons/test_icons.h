#pragma once
// Icons made in this process, for skin tests: a square of one colour, and the blob entries
// that name them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "protocol/skin_blob.h"

namespace dl::captionbuttons::test {

// A size×size icon filled with `color` (0xAARRGGBB, opaque when alpha is 0).
[[nodiscard]] platform::UniqueIcon SolidIcon(int size, std::uint32_t color);

// The 32-bit value the main program would publish for the handle.
[[nodiscard]] std::uint32_t HandleValue(HICON icon);

// An image of the skin: its name, the icon, the sizes the skin gives for it.
[[nodiscard]] protocol::skin_blob::ImageSpec Image(const std::string& name, HICON icon, int width = 16,
                                                   int height = 16, int margins = 0, HICON inverted = nullptr);

// The colour of the middle pixel when the icon is drawn at 16×16 on white.
[[nodiscard]] std::uint32_t DrawnCentre(HICON icon);

}  // namespace dl::captionbuttons::test
