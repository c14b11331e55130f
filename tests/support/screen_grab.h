#pragma once
// What the screen shows in a rectangle, as the user sees it: 0xRRGGBB per pixel, row by row.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace dl::test {

struct ScreenGrab {
  RECT r{};
  std::vector<std::uint32_t> pixels;  // empty when the rectangle is empty or the grab failed
  // x, y: screen coordinates inside r.
  [[nodiscard]] std::uint32_t At(int x, int y) const { return pixels[(y - r.top) * (r.right - r.left) + (x - r.left)]; }
  bool operator==(const ScreenGrab& other) const { return pixels == other.pixels; }
};

[[nodiscard]] ScreenGrab GrabScreen(const RECT& r);

}  // namespace dl::test
