/*
 * Recolours an icon into a flat glyph. ReadIconPixels turns the icon into a top-down,
 * straight-alpha ARGB array. DrawColorizedGlyph copies the target rectangle into a 32-bit DIB
 * section, fills it with the alpha-limited background through GDI+, and draws the array through a
 * colour matrix that gives every pixel the foreground colour. It then copies the result back.
 * Every failing check returns false before that final copy, so the target DC is only written on
 * success.
 */
#include "library/captionbuttons/colorized_glyph.h"

#include <vector>

#include "platform/handles.h"
#include "platform/system_functions.h"

namespace dl::captionbuttons {
namespace {

constexpr int kPixelFormat32bppARGB = 0x0026200A;
constexpr int kUnitPixel = 2;
constexpr DWORD kNoMirrorBitmap = 0x80000000;  // NOMIRRORBITMAP: copies keep their orientation

struct ArgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // top-down, straight alpha
};

// The icon's colour and mask bitmaps as straight ARGB; icons without alpha take it from the mask.
bool ReadIconPixels(HICON icon, ArgbPicture& out) {
  ICONINFO info{};
  // GetIconInfo hands over new colour and mask bitmaps; the UniqueBitmap owners below delete both
  // on every return path.
  if (!icon || !::GetIconInfo(icon, &info)) return false;
  platform::UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
  if (!color) return false;  // a monochrome icon has no glyph shape worth recolouring
  BITMAP bm{};
  // Sizes above 1024 in either direction are refused, which bounds the pixel buffer at 1024×1024
  // entries.
  if (!::GetObjectW(color.get(), sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 1024 ||
      bm.bmHeight > 1024)
    return false;
  out.width = bm.bmWidth;
  out.height = bm.bmHeight;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = out.width;
  // A negative height asks GetDIBits for top-down rows, which is the row order the array is later
  // given to GDI+ as scan0.
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  platform::ScopedWindowDc screen(nullptr);
  if (!screen.get() || ::GetDIBits(screen.get(), color.get(), 0, out.height, out.pixels.data(), &bi, DIB_RGB_COLORS) == 0)
    return false;
  bool hasAlpha = false;
  // Any pixel with a non-zero alpha byte counts as a real alpha channel; only an all-zero alpha
  // plane falls back to the mask.
  for (std::uint32_t p : out.pixels) hasAlpha = hasAlpha || (p >> 24) != 0;
  if (hasAlpha || !mask) return true;
  std::vector<std::uint32_t> maskPixels(out.pixels.size(), 0);
  BITMAPINFO mi = bi;
  if (::GetDIBits(screen.get(), mask.get(), 0, out.height, maskPixels.data(), &mi, DIB_RGB_COLORS) == 0) return false;
  // Worked example: a set mask pixel (0x00FFFFFF) makes the pixel 0, fully transparent; a clear
  // mask pixel keeps the colour and forces alpha to 0xFF.
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = (maskPixels[i] & 0x00FFFFFFu) ? 0 : (out.pixels[i] | 0xFF000000u);
  return true;
}

// GDI+ objects released at the end of the scope.
template <auto Dispose>
struct GdipObject {
  // Dispose is a member pointer into the GDI+ function table. It is called on p only when a
  // creation call has filled it.
  void* p = nullptr;
  ~GdipObject() {
    if (p) (platform::Gdiplus().*Dispose)(p);
  }
};

}  // namespace

// A non-positive source size falls back to the picture's own size, and a non-positive target size
// to the source. The whole picture is always the source rectangle of the draw, so source only
// decides target's default.
bool DrawColorizedGlyph(HDC dc, const RECT& r, HICON glyph, SIZE source, SIZE target, std::uint32_t background,
                        std::uint32_t foreground, GdiPlusInstance* gdiPlus) noexcept {
  try {
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (!dc || width <= 0 || height <= 0) return false;
    GdiPlusUse use(gdiPlus);
    if (!use) return false;
    const auto& gdip = platform::Gdiplus();
    ArgbPicture picture;
    if (!ReadIconPixels(glyph, picture)) return false;
    if (source.cx <= 0 || source.cy <= 0) source = {picture.width, picture.height};
    if (target.cx <= 0 || target.cy <= 0) target = source;

    // GDI+ draws into a buffer of its own under the rectangle: whatever transform or mirroring
    // the target DC carries applies to one plain copy back.
    platform::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    platform::UniqueBitmap buffer(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !buffer) return false;
    platform::ScopedSelectObject selected(memory.get(), buffer.get());
    ::BitBlt(memory.get(), 0, 0, width, height, dc, r.left, r.top, SRCCOPY | kNoMirrorBitmap);
    {
      // graphics is declared first and destroyed last, at the end of this inner block, before
      // GdiFlush and the copy back. All of its drawing is therefore in the DIB when BitBlt reads
      // it.
      GdipObject<&platform::GdiplusFunctions::deleteGraphics> graphics;
      if (gdip.createFromHdc(memory.get(), &graphics.p) != 0 || !graphics.p) return false;
      GdipObject<&platform::GdiplusFunctions::deleteBrush> brush;
      // The fill's alpha is clamped to 1..254, so 0x00FF0000 is filled as 0x01FF0000.
      if (gdip.createSolidFill(LimitBackgroundAlpha(background), &brush.p) != 0) return false;
      gdip.fillRectangleI(graphics.p, brush.p, 0, 0, width, height);

      GdipObject<&platform::GdiplusFunctions::disposeImage> bitmap;
      if (gdip.createBitmapFromScan0(picture.width, picture.height, picture.width * 4, kPixelFormat32bppARGB,
                                     reinterpret_cast<BYTE*>(picture.pixels.data()), &bitmap.p) != 0)
        return false;
      // Red, green and blue become the foreground's; alpha is kept.
      float matrix[25] = {};
      // Row-major 5×5 GDI+ colour matrix. The diagonal entries for red, green and blue stay zero,
      // which drops the source colour, and the fifth row adds the foreground's channels as
      // constants. Alpha passes through unchanged. Example: foreground 0xFF336699 gives 0.2, 0.4
      // and 0.6; the foreground's own alpha is not used.
      matrix[3 * 5 + 3] = 1.0f;
      matrix[4 * 5 + 0] = static_cast<float>((foreground >> 16) & 0xFF) / 255.0f;
      matrix[4 * 5 + 1] = static_cast<float>((foreground >> 8) & 0xFF) / 255.0f;
      matrix[4 * 5 + 2] = static_cast<float>(foreground & 0xFF) / 255.0f;
      matrix[4 * 5 + 4] = 1.0f;
      GdipObject<&platform::GdiplusFunctions::disposeImageAttributes> attributes;
      if (gdip.createImageAttributes(&attributes.p) != 0 ||
          gdip.setImageAttributesColorMatrix(attributes.p, 0 /* default adjust */, TRUE, matrix, nullptr, 0) != 0)
        return false;
      // Centred with integer division: a 24-wide rectangle and a 16-wide target give x = 4. A
      // target larger than r gets a negative offset and is cut off by the buffer's edges.
      const int x = (width - target.cx) / 2, y = (height - target.cy) / 2;
      gdip.drawImageRectRectI(graphics.p, bitmap.p, x, y, target.cx, target.cy, 0, 0, picture.width, picture.height,
                              kUnitPixel, attributes.p, nullptr, nullptr);
    }
    ::GdiFlush();
    ::BitBlt(dc, r.left, r.top, width, height, memory.get(), 0, 0, SRCCOPY | kNoMirrorBitmap);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace dl::captionbuttons
