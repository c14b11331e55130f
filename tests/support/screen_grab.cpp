/*
 * Copies a screen rectangle into a top-down 32-bit DIB section with BitBlt and returns its pixels
 * with the top byte cleared, so each value reads 0xRRGGBB.
 */
#include "tests/support/screen_grab.h"

namespace dl::test {

ScreenGrab GrabScreen(const RECT& r) {
  ScreenGrab g;
  g.r = r;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty or inverted rectangle returns no pixels at all.
  if (w <= 0 || h <= 0) return g;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top row, which is the order At indexes in.
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    // GdiFlush makes sure the blit has reached bits before they are read.
    const auto* p = static_cast<const std::uint32_t*>(bits);
    g.pixels.assign(p, p + static_cast<std::size_t>(w) * h);
    for (auto& px : g.pixels) px &= 0xFFFFFF;
    ::SelectObject(memory, old);
  }
  if (bitmap) ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return g;
}

}  // namespace dl::test
