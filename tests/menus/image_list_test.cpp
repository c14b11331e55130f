// The image list over comctl32: sizes, change signals, loading a bitmap strip from this module,
// normal and disabled (embossed) drawing, read back from the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "library/menus/image_list.h"
#include "library/menus/menu_error.h"
#include "platform/handles.h"
#include "tests/menus/menus_test_support.h"

namespace {
using namespace dl::menus;
using dl::platform::ScopedSelectObject;
using dl::platform::UniqueBitmap;
using dl::platform::UniqueMemoryDc;

// A 32-bit canvas of a given colour, for reading pixels back.
struct Canvas {
  // A top-down 32-bit DIB (negative height) selected into a memory DC and filled with one colour;
  // pixels are read back through GetPixel, not through the bits pointer.
  Canvas(int w, int h, COLORREF fill) : dc(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    old = ::SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, w, h};
    dl::platform::UniqueBrush brush(::CreateSolidBrush(fill));
    ::FillRect(dc.get(), &all, brush.get());
  }
  // Puts the DC's old object back before the members are destroyed, so the bitmap is no longer
  // selected when it is deleted.
  ~Canvas() { ::SelectObject(dc.get(), old); }
  COLORREF At(int x, int y) const { return ::GetPixel(dc.get(), x, y); }
  UniqueMemoryDc dc;
  UniqueBitmap bitmap;
  HGDIOBJ old = nullptr;
};

TEST(ImageListTest, ImpossibleSizesRaise) {
  // A zero width, a zero height and a height of 32769 must each raise EInvalidOperation with this
  // message.
  for (auto [w, h] : {std::pair{16, 0}, std::pair{0, 16}, std::pair{16, 32769}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    try {
      TCustomImageList list(w, h);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), L"Invalid image size");
    }
  }
}

TEST(ImageListTest, SameWidthChangesNothingANewWidthEmptiesTheList) {
  TCustomImageList list;
  int changes = 0;
  TChangeLink link;
  // The link is called with the list that changed.
  link.OnChange = [&](TCustomImageList& sender) {
    EXPECT_EQ(&sender, &list);
    ++changes;
  };
  list.RegisterChanges(link);
  // Loading the strip gives four images and one change signal for the whole load.
  ASSERT_TRUE(list.ResInstLoad(::GetModuleHandleW(nullptr), TResType::rtBitmap, dl::menus::test::kStripResource,
                               dl::menus::test::kStripMask));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(changes, 1);  // one signal for the whole load
  // Setting the width the list already has sends no signal and keeps the images; a new width
  // empties the list and signals once.
  list.SetWidth(16);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Count(), 4);
  list.SetWidth(24);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list.Count(), 0);
  list.UnRegisterChanges(link);
  // After unregistering, the link has no sender and later changes are not heard.
  EXPECT_EQ(link.Sender(), nullptr);
  list.SetWidth(16);
  EXPECT_EQ(changes, 2);
}

TEST(ImageListTest, AMissingResourceLoadsNothing) {
  TCustomImageList list;
  EXPECT_FALSE(list.ResInstLoad(::GetModuleHandleW(nullptr), TResType::rtBitmap, L"NOSUCHBITMAP", kColorNone));
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageListTest, DrawsImagesWithTheMaskTransparent) {
  TCustomImageList list;
  ASSERT_TRUE(list.ResInstLoad(::GetModuleHandleW(nullptr), TResType::rtBitmap, dl::menus::test::kStripResource,
                               dl::menus::test::kStripMask));
  Canvas canvas(64, 16, RGB(255, 255, 255));
  // Each image goes to its own 16-pixel cell; the centres show the image colours, and the magenta
  // pixels at the frame edges stay the white ground.
  for (int i = 0; i < 4; ++i) list.Draw(canvas.dc.get(), i * 16, 0, i, true);
  EXPECT_EQ(canvas.At(8, 8), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(24, 8), RGB(0, 160, 0));
  EXPECT_EQ(canvas.At(40, 8), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(56, 8), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));  // the magenta frame is transparent
  EXPECT_EQ(canvas.At(31, 8), RGB(255, 255, 255));
}

TEST(ImageListTest, ADisabledImageIsShadowOverHighlightOnePixelDownAndRight) {
  TCustomImageList list;
  ASSERT_TRUE(list.ResInstLoad(::GetModuleHandleW(nullptr), TResType::rtBitmap, dl::menus::test::kStripResource,
                               dl::menus::test::kStripMask));
  const COLORREF ground = RGB(10, 20, 30);
  Canvas canvas(20, 20, ground);
  // Drawn disabled: the opaque area takes the shadow colour, and a highlight copy shifted one
  // pixel down and right shows at (15,15) and (15,7), just past the opaque square, where only the
  // shifted copy reaches.
  list.Draw(canvas.dc.get(), 0, 0, 3, false);  // the black square: opaque from (1,1) to (14,14)
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(canvas.At(7, 7), shadow);
  EXPECT_EQ(canvas.At(15, 15), highlight);  // the highlight copy sticks out below and right
  EXPECT_EQ(canvas.At(15, 7), highlight);
  EXPECT_EQ(canvas.At(0, 0), ground);
  EXPECT_EQ(canvas.At(18, 18), ground);
}

}  // namespace
