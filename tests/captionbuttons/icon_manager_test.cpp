// A skin's icon manager over icons made in this process: lookups, the background
// fall-backs, reloads in place, and handles that name no usable icon.
#include <gtest/gtest.h>

#include "library/captionbuttons/icon_manager.h"
#include "tests/captionbuttons/test_icons.h"

namespace sb = dl::protocol::skin_blob;
using namespace dl::captionbuttons;
using dl::captionbuttons::test::Image;
using dl::captionbuttons::test::SolidIcon;

namespace {

// Colours are written as 0xRRGGBB with a zero alpha byte, which SolidIcon turns into opaque;
// DrawnCentre reports a pixel in the same 0xRRGGBB layout, so the tests compare the two directly.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kGrey = 0x808080;

// Each test builds its own manager, so no icon list, DPI or option from one test is seen by
// another.
dl::model::RefPtr<TIconManager> Manager() { return dl::model::RefPtr<TIconManager>(new TIconManager("Test")); }

// Packs the image specs, plus an options string when one is given, into the blob text that
// SetIconList takes; with no options the skin's options stay empty.
std::string IconList(std::vector<sb::ImageSpec> images, std::optional<std::string> options = std::nullopt) {
  sb::SkinSpec skin;
  skin.options = std::move(options);
  skin.images = std::move(images);
  return sb::WriteIconList(skin);
}

// The five 16×16 icons live as long as the test. The blobs carry only their handle values, so a
// handle must stay alive while any manager built in the test body still refers to it.
class IconManager : public ::testing::Test {
 protected:
  dl::platform::UniqueIcon red = SolidIcon(16, kRed), green = SolidIcon(16, kGreen), blue = SolidIcon(16, kBlue),
                           yellow = SolidIcon(16, kYellow), grey = SolidIcon(16, kGrey);
};

}  // namespace

// Lookups ignore case and return the very same object. The skin's width, height and margins come
// back unchanged. The main and inverted glyphs draw red and green. An unknown name gives nullptr,
// and a list with no options leaves desaturation off.
TEST_F(IconManager, ImagesAreFoundByNameWithoutRegardToCaseAndDrawTheirIcons) {
  auto m = Manager();
  ASSERT_TRUE(m->SetIconList(IconList({Image("NextDesktop", red.get(), 18, 14, 2, green.get())}), 96));
  const TIcon* icon = m->GetIcon("NEXTDESKTOP");
  ASSERT_TRUE(TIcon::IsValid(icon));
  EXPECT_EQ(icon, m->GetIcon("nextdesktop"));
  EXPECT_EQ(icon->Width(), 18);
  EXPECT_EQ(icon->Height(), 14);
  EXPECT_EQ(icon->Margins(), 2);
  // DrawnCentre draws the 16×16 icon on white; every pixel here is opaque, so the centre pixel is
  // exactly the icon's own colour.
  EXPECT_EQ(dl::captionbuttons::test::DrawnCentre(icon->GetGlyph(iiMain)), kRed);
  EXPECT_EQ(dl::captionbuttons::test::DrawnCentre(icon->GetGlyph(iiInverted)), kGreen);
  EXPECT_EQ(m->GetIcon("PREVIOUSDESKTOP"), nullptr);
  EXPECT_FALSE(m->DesaturatedIcons());
}

// Image leaves the inverted handle as nullptr, published as 0. The manager is then expected to
// hand back the main handle for iiInverted.
TEST_F(IconManager, InvertedGlyphFallsBackToTheMainHandle) {
  auto m = Manager();
  m->SetIconList(IconList({Image("X", red.get())}), 96);
  EXPECT_EQ(m->GetIcon("X")->GetGlyph(iiInverted), red.get());
}

// Each handle value must leave the image known by name but not valid, and loading it must not
// leave a Win32 error code behind.
TEST_F(IconManager, HandlesThatNameNoUsableIconMakeTheImageInvalid) {
  // The value of an icon handle that is already destroyed, so it no longer names any icon.
  auto destroyed = SolidIcon(16, kRed);
  const HICON gone = destroyed.get();
  destroyed.reset();
  // A real GDI handle, but of a bitmap, to show that a live handle of the wrong kind is refused
  // too.
  dl::platform::UniqueBitmap notAnIcon(::CreateBitmap(4, 4, 1, 32, nullptr));
  struct Case {
    const char* name;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"zero", 0},
      {"destroyed icon", dl::captionbuttons::test::HandleValue(gone)},
      {"a bitmap, not an icon", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(notAnIcon.get()))},
      {"made up", 0x00ABCDEFu},
  };
  for (const Case& c : cases) {
    auto m = Manager();
    sb::ImageSpec image{"CAPTIONBUTTONBACKGROUND", {c.value, 26, 18, 2, 0}};
    ::SetLastError(0);
    m->SetIconList(IconList({image}), 96);
    // SetLastError(0) runs just before the load, so this catches any error code that checking the
    // handle leaves set.
    EXPECT_EQ(::GetLastError(), 0u) << c.name;
    const TIcon* icon = m->GetIcon("CAPTIONBUTTONBACKGROUND");
    ASSERT_NE(icon, nullptr) << c.name;  // the name is known, the picture is not usable
    EXPECT_FALSE(TIcon::IsValid(icon)) << c.name;
    // The main normal background is the CAPTIONBUTTONBACKGROUND image, so it is not valid either.
    EXPECT_FALSE(TIcon::IsValid(m->GetMainBackgroundIcon(bgsNormal))) << c.name;
  }
}

// The expected fall-backs are these. A missing _INACTIVE_HOT takes _HOT. A missing _HOT_SMALL
// takes the normal-size _HOT. bgsTight takes the plain image. A missing glow stays nullptr.
TEST_F(IconManager, BackgroundLookupsFallBackAsDocumented) {
  auto m = Manager();
  m->SetIconList(IconList({Image("CAPTIONBUTTONBACKGROUND", red.get()), Image("CAPTIONBUTTONBACKGROUND_HOT", green.get()),
                           Image("CAPTIONBUTTONBACKGROUND_DOWN", blue.get()),
                           Image("CAPTIONBUTTONBACKGROUND_INACTIVE", yellow.get()),
                           Image("CAPTIONBUTTONBACKGROUND_SMALL", grey.get())}),
                 96);
  const auto normal = m->GetBackgroundIconSetForAgent(false, bgsNormal, 0);
  EXPECT_EQ(normal[bgiMain]->Handle(iiMain), red.get());
  EXPECT_EQ(normal[bgiPressed]->Handle(iiMain), blue.get());
  EXPECT_EQ(normal[bgiHot]->Handle(iiMain), green.get());
  EXPECT_EQ(normal[bgiInactive]->Handle(iiMain), yellow.get());
  EXPECT_EQ(normal[bgiInactiveHot]->Handle(iiMain), green.get()) << "no _INACTIVE_HOT: the _HOT image";
  // With no glow image the slot is nullptr, not an invalid icon, unlike the pressed slot in the
  // next test.
  EXPECT_EQ(normal[bgiGlow], nullptr);

  const auto small = m->GetBackgroundIconSetForAgent(false, bgsSmall, 0);
  EXPECT_EQ(small[bgiMain]->Handle(iiMain), grey.get());
  EXPECT_EQ(small[bgiHot]->Handle(iiMain), green.get()) << "no _HOT_SMALL: the normal size";
  EXPECT_EQ(small[bgiInactiveHot]->Handle(iiMain), green.get());
  EXPECT_EQ(m->GetMainBackgroundIcon(bgsTight)->Handle(iiMain), red.get());

  // Composited without _DWM images: the plain ones.
  const auto composited = m->GetBackgroundIconSetForAgent(true, bgsNormal, 2);
  // Composited with no _DWM images at all, position 2 still gets the plain image.
  EXPECT_EQ(composited[bgiMain]->Handle(iiMain), red.get());
  EXPECT_EQ(composited[bgiGlow], nullptr);
}

// With _DWM images present, composited lookups at position 2 take the _DWM_RIGHT variants, and a
// _GLOW_DWM image fills the glow slot.
TEST_F(IconManager, CompositedLookupsTakeTheDwmPartAndTheGlow) {
  auto m = Manager();
  m->SetIconList(IconList({Image("CAPTIONBUTTONBACKGROUND", red.get()),
                           Image("CAPTIONBUTTONBACKGROUND_DWM", green.get()),
                           Image("CAPTIONBUTTONBACKGROUND_DWM_RIGHT", blue.get()),
                           Image("CAPTIONBUTTONBACKGROUND_HOT_DWM_RIGHT", yellow.get()),
                           Image("CAPTIONBUTTONBACKGROUND_GLOW_DWM", grey.get(), 30, 20)}),
                 96);
  const auto right = m->GetBackgroundIconSetForAgent(true, bgsNormal, 2);
  EXPECT_EQ(right[bgiMain]->Handle(iiMain), blue.get());
  EXPECT_EQ(right[bgiHot]->Handle(iiMain), yellow.get());
  EXPECT_EQ(right[bgiInactiveHot]->Handle(iiMain), yellow.get());
  // The slot is filled but holds no usable icon, because no _DOWN image of any kind exists.
  EXPECT_FALSE(TIcon::IsValid(right[bgiPressed])) << "no _DOWN image at all: painting falls back to the main one";
  ASSERT_NE(right[bgiGlow], nullptr);
  EXPECT_EQ(right[bgiGlow]->Handle(iiMain), grey.get());
  // Small composited buttons always take the middle part.
  EXPECT_EQ(m->GetBackgroundIconSetForAgent(true, bgsSmall, 2)[bgiMain]->Handle(iiMain), green.get());
  // The same position without composition ignores every _DWM image.
  EXPECT_EQ(m->GetBackgroundIconSetForAgent(false, bgsNormal, 2)[bgiMain]->Handle(iiMain), red.get());
}

// At 144 DPI the scale is 144/96 = 1.5, so the 30×20 glow becomes 45×30, while the plain 30×20
// background keeps its skin size.
TEST_F(IconManager, GlowImagesScaleToTheSystemDpi) {
  auto m = Manager();
  const std::string list = IconList({Image("CAPTIONBUTTONBACKGROUND_GLOW_DWM", grey.get(), 30, 20),
                                     Image("CAPTIONBUTTONBACKGROUND", red.get(), 30, 20)});
  m->SetIconList(list, 144);
  EXPECT_EQ(m->GetIcon("CAPTIONBUTTONBACKGROUND_GLOW_DWM")->Width(), 45);
  EXPECT_EQ(m->GetIcon("CAPTIONBUTTONBACKGROUND_GLOW_DWM")->Height(), 30);
  EXPECT_EQ(m->GetIcon("CAPTIONBUTTONBACKGROUND")->Width(), 30) << "only the glow scales";
  // The same list at another DPI is loaded again, from the skin's own sizes.
  EXPECT_TRUE(m->SetIconList(list, 96));
  EXPECT_EQ(m->GetIcon("CAPTIONBUTTONBACKGROUND_GLOW_DWM")->Width(), 30);
}

// Objects handed out by GetIcon keep their addresses across reloads, so callers may hold the
// pointers.
TEST_F(IconManager, ReloadKeepsTheObjectsAndAnUnchangedListIsNotReloaded) {
  auto m = Manager();
  const std::string first = IconList({Image("A", red.get()), Image("B", green.get())});
  ASSERT_TRUE(m->SetIconList(first, 96));
  const TIcon* a = m->GetIcon("A");
  const TIcon* b = m->GetIcon("B");
  // The same text at the same DPI is not reloaded, and SetIconList returns false.
  EXPECT_FALSE(m->SetIconList(first, 96));

  // The "desaturated_icons" option switches DesaturatedIcons on for this list.
  ASSERT_TRUE(m->SetIconList(IconList({Image("A", blue.get())}, "desaturated_icons"), 96));
  EXPECT_EQ(m->GetIcon("A"), a) << "updated in place";
  EXPECT_EQ(a->Handle(iiMain), blue.get());
  // B is missing from the new list, but its object stays at the same address, so a pointer held
  // since the first load can still be passed to IsValid.
  EXPECT_EQ(m->GetIcon("B"), b) << "a held reference stays safe";
  // The kept object for a dropped name no longer holds a usable icon.
  EXPECT_FALSE(TIcon::IsValid(b));
  EXPECT_TRUE(m->DesaturatedIcons());
}

// The entries appended after the good one carry only a name. The tail is a length that points past
// the end of the string. The manager must keep GOOD and register none of the broken ones.
TEST_F(IconManager, MalformedEntriesAreSkipped) {
  auto m = Manager();
  std::string list = IconList({Image("GOOD", red.get())});
  sb::AppendEntry(list, "SHORT");
  sb::AppendEntry(list, "abc");  // not a record
  sb::AppendEntry(list, "TRUNCATED");
  list += std::string("\xFF\xFF\xFF\x7F", 4) + "rest";  // a length that lies
  m->SetIconList(list, 96);
  EXPECT_TRUE(TIcon::IsValid(m->GetIcon("GOOD")));
  // Entries without a full record are not registered at all, so lookups give nullptr rather than
  // an invalid icon.
  EXPECT_EQ(m->GetIcon("SHORT"), nullptr);
  EXPECT_EQ(m->GetIcon("TRUNCATED"), nullptr);
}
