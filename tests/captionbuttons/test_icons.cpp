/*
 * Helpers build real icons in this process and describe them the way a skin blob does. SolidIcon
 * makes a 32-bit square of one colour with an all-zero mask, so the colour shows everywhere.
 * HandleValue narrows a handle to the 32-bit value a blob entry carries, and Image packs a name,
 * that value, the sizes and an optional inverted handle into an ImageSpec. DrawnCentre draws an
 * icon on white and reads back its middle pixel. Tests make icons with SolidIcon, publish them
 * through Image and check the drawing with DrawnCentre.
 */
#include "tests/captionbuttons/test_icons.h"

#include <vector>

namespace dl::captionbuttons::test {

platform::UniqueIcon SolidIcon(int size, std::uint32_t color) {
  // A zero alpha byte is taken as opaque; for example 0xFF0000 becomes 0xFFFF0000. Without this
  // the icon would draw fully transparent.
  if ((color >> 24) == 0) color |= 0xFF000000u;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = size;
  // A negative height makes the DIB top-down. The fill covers all size×size pixels either way.
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  platform::UniqueBitmap colour(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  // When the DIB cannot be made, an empty icon handle is returned.
  if (!colour) return {};
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) pixels[i] = color;
  // Monochrome rows are padded to 16-bit words, (size + 15) / 16 × 2 bytes each; for size 16 that
  // is 2 bytes × 16 rows = 32 bytes. All zeros means the AND mask keeps no background, so the
  // colour bitmap alone is drawn.
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0);
  platform::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, maskBits.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  // CreateIconIndirect copies both bitmaps, so colour and mask can be freed when their owners go
  // out of scope here.
  return platform::UniqueIcon(::CreateIconIndirect(&info));
}

std::uint32_t HandleValue(HICON icon) {
  // Keeps only the low 32 bits of the handle, the width that a blob entry holds.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon));
}

protocol::skin_blob::ImageSpec Image(const std::string& name, HICON icon, int width, int height, int margins,
                                     HICON inverted) {
  // The field order is handle, width, height, margins and inverted handle, the same order the
  // invalid-handle test writes by hand.
  return {name, {HandleValue(icon), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                 static_cast<std::uint32_t>(margins), HandleValue(inverted)}};
}

std::uint32_t DrawnCentre(HICON icon) {
  HDC screen = ::GetDC(nullptr);
  // The memory DC and bitmap match the screen format, so DrawIconEx blends the icon the way it
  // would on the display.
  HDC dc = ::CreateCompatibleDC(screen);
  platform::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 16, 16));
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap.get());
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  // Pixel (8, 8) is the middle of the 16×16 area the icon was drawn into.
  const COLORREF c = ::GetPixel(dc, 8, 8);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // A COLORREF keeps red in its lowest byte; the value is rebuilt as 0xRRGGBB to match the tests'
  // colour constants.
  return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace dl::captionbuttons::test
