// Menu descriptions built into real menus under Wine: the items and their states, sub-menus
// and their images, the shared click handler with name and kind, bad input, and a thousand
// builds that leave no menu, GDI object or command id behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "library/activators/menu_description.h"
#include "library/activators/menu_description_builder.h"
#include "library/menus/command_ids.h"
#include "library/menus/menu.h"
#include "library/model/error.h"
#include "library/runtime/process_local_storage.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/pump.h"

namespace {
using namespace dl::activators;
using namespace dl::menus;
using namespace dl::menus::test;

// Passed as the kind argument to BuildMenuItems; the tests expect it to land in each built item's
// Tag, and the click handler reads it back from there.
constexpr int kCaptionButtonKind = 2;

// Records what the shared handler last saw: the clicked item's Name and Tag, and how many clicks
// came. kind starts at -1 so that "no click yet" differs from a kind of 0.
struct Clicks {
  std::wstring name;
  std::intptr_t kind = -1;
  int count = 0;
  // The returned lambda captures this, so each click writes into this Clicks object's fields.
  MenuClickEvent Handler() {
    return [this](TMenuItem& item) {
      name = item.Name();
      kind = item.Tag();
      ++count;
    };
  }
};

class MenuDescriptionBuilderTest : public ::testing::Test {
 protected:
  // Opens the process-local storage once for the whole suite, before any menu is built. A failure
  // stops set-up.
  static void SetUpTestSuite() { ASSERT_TRUE(dl::runtime::ProcessLocalStorage::Instance().Open()); }
  // A fresh popup for each test. Tests that need to watch a menu being destroyed build into a
  // local TPopupMenu instead.
  TPopupMenu menu_;
  Clicks clicks_;
};

// Visible is not in the description, so the test expects it to default to true. GetMenuItemCount
// confirms that both items reached the native menu, not only the item list.
TEST_F(MenuDescriptionBuilderTest, ItemsAndASeparator) {
  BuildMenuItems(menu_.Items(),
                 L"\\item={\\name=A\\type=item\\Enabled=True\\checked=False\\Caption=Alpha}\\item={\\name=S\\type=separator}",
                 clicks_.Handler(), kCaptionButtonKind);
  ASSERT_EQ(menu_.Items()->Count(), 2);
  TMenuItem* a = menu_.Items()->Items(0);
  EXPECT_EQ(a->Name(), L"A");
  EXPECT_EQ(a->Caption(), L"Alpha");
  EXPECT_TRUE(a->Enabled());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(a->Tag(), kCaptionButtonKind);
  EXPECT_TRUE(menu_.Items()->Items(1)->IsLine());
  EXPECT_EQ(::GetMenuItemCount(menu_.Handle()), 2);
}

// Only the leaf gets the handler. Dispatching B's command id reaches it with B's own name and the
// kind given at the top level, which the sub-items inherit.
TEST_F(MenuDescriptionBuilderTest, SubItemsClickWithTheirNameAndTheParentsKindTheParentHasNoHandler) {
  BuildMenuItems(menu_.Items(), L"\\item={\\name=P\\Caption=Parent\\items={\\item={\\name=B\\Caption=Beta}}}",
                 clicks_.Handler(), kCaptionButtonKind);
  TMenuItem* parent = menu_.Items()->Items(0);
  EXPECT_FALSE(parent->OnClick);
  ASSERT_EQ(parent->Count(), 1);
  TMenuItem* b = parent->Items(0);
  ASSERT_TRUE(menu_.DispatchCommand(b->Command()));
  EXPECT_EQ(clicks_.name, L"B");
  EXPECT_EQ(clicks_.kind, kCaptionButtonKind);
}

// The item with image_index=two falls back to -1, and checked=-1 counts as true. Type menubarbreak
// becomes mbBarBreak, and hex_caption fills Caption.
TEST_F(MenuDescriptionBuilderTest, DoubledBracesHexCaptionsBreaksAndImageIndexes) {
  BuildMenuItems(menu_.Items(),
                 L"\\item={{\\name=A\\Caption=X}}\\item={\\name=H\\hex_caption=4465736B2031\\image_index=2}"
                 L"\\item={\\name=C\\Caption=Column\\type=menubarbreak\\image_index=two\\checked=-1}",
                 clicks_.Handler(), 0);
  ASSERT_EQ(menu_.Items()->Count(), 3);
  EXPECT_EQ(menu_.Items()->Items(0)->Name(), L"A");
  EXPECT_EQ(menu_.Items()->Items(1)->Caption(), L"Desk 1");
  EXPECT_EQ(menu_.Items()->Items(1)->ImageIndex(), 2);
  EXPECT_EQ(menu_.Items()->Items(2)->Break(), TMenuBreak::mbBarBreak);
  EXPECT_EQ(menu_.Items()->Items(2)->ImageIndex(), -1);
  EXPECT_TRUE(menu_.Items()->Items(2)->Checked());
}

// Image-list keys are applied in text order. D2 sets width 32 before naming the resource, so the
// 64-pixel strip is cut into two images. D1 names it first and then changes the width.
TEST_F(MenuDescriptionBuilderTest, ImageListLoadsWithTheSizeSetBeforeItsResourceName) {
  const std::wstring strip = L"MENUTESTSTRIP";
  BuildMenuItems(menu_.Items(),
                 L"\\item={\\name=D1\\Caption=Default width\\items={\\image_list={\\res_name=" + strip +
                     L"\\width=32\\mask_color=16711935}\\item={\\name=x\\Caption=x\\image_index=0}}}"
                     L"\\item={\\name=D2\\Caption=Wide\\items={\\image_list={\\width=32\\res_name=" + strip +
                     L"}\\item={\\name=y\\Caption=y}}}",
                 clicks_.Handler(), 0);
  TCustomImageList* first = menu_.Items()->Items(0)->SubMenuImages();
  TCustomImageList* second = menu_.Items()->Items(1)->SubMenuImages();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Loaded at the default 16 when its name came; the width that follows empties the list again.
  EXPECT_EQ(first->Width(), 32);
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(second->Count(), 2);  // 64 pixels cut at 32
  // Reloading replaces the list object. The test expects 4 images, since 64 / 16 = 4: a width of
  // 16 after the name, equal to the default it loaded at, keeps the images.
  LoadSubMenuImages(menu_.Items()->Items(1), L"\\res_name=" + strip + L"\\width=16");
  EXPECT_NE(menu_.Items()->Items(1)->SubMenuImages(), second);  // a new list in place of the old
  EXPECT_EQ(menu_.Items()->Items(1)->SubMenuImages()->Count(), 4);
  // A sub-item with images is owner drawn.
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE;
  // Asks about position 0 (TRUE means by position) in D1's sub-menu, fetching only the type flags
  // that MIIM_FTYPE requests.
  ASSERT_TRUE(::GetMenuItemInfoW(menu_.Items()->Items(0)->Handle(), 0, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
}

// A res_name that finds no bitmap leaves that item without one, while the next item still loads
// its own. A missing resource for the image_list still creates the list, only empty.
TEST_F(MenuDescriptionBuilderTest, AMissingBitmapLeavesNoBitmapAndAnEmptyList) {
  BuildMenuItems(menu_.Items(),
                 L"\\item={\\name=A\\Caption=A\\res_name=NOSUCHBITMAP}\\item={\\name=B\\Caption=B\\res_name=MENUTESTSTRIP}"
                 L"\\image_list={\\res_name=NOSUCHBITMAP}",
                 clicks_.Handler(), 0);
  ASSERT_EQ(menu_.Items()->Count(), 2);
  EXPECT_FALSE(menu_.Items()->Items(0)->HasBitmap());
  EXPECT_TRUE(menu_.Items()->Items(1)->HasBitmap());
  ASSERT_NE(menu_.Items()->SubMenuImages(), nullptr);
  EXPECT_EQ(menu_.Items()->SubMenuImages()->Count(), 0);
}

// Items are added as they are built. A is already in the menu when B's Enabled=perhaps throws, and
// C is never reached, so a caller catching EConvertError keeps a partial menu.
TEST_F(MenuDescriptionBuilderTest, ABadBooleanRaisesAndTheItemsBeforeItStay) {
  const std::wstring description =
      L"\\item={\\name=A\\Caption=A}\\item={\\name=B\\Caption=B\\Enabled=perhaps}\\item={\\name=C\\Caption=C}";
  EXPECT_THROW(BuildMenuItems(menu_.Items(), description, clicks_.Handler(), 0), dl::model::EConvertError);
  ASSERT_EQ(menu_.Items()->Count(), 1);
  EXPECT_EQ(menu_.Items()->Items(0)->Name(), L"A");
}

// Unknown keys, unbalanced braces, a null parent and an empty item text must not throw or break
// the native menu. Every command id taken here must be free again once the local menu dies.
TEST_F(MenuDescriptionBuilderTest, UnbalancedBracesAndUnknownKeysBuildWhatTheyCan) {
  const std::size_t idsBefore = CommandIdsInUse();
  {
    TPopupMenu menu;
    BuildMenuItems(menu.Items(), L"\\item={\\name=A\\Caption=A\\colour=red}\\sound=loud\\item={\\name=B\\items={\\item={",
                   clicks_.Handler(), 0);
    // Starts with stray closing braces, then an item whose value opens with a closing brace.
    BuildMenuItems(menu.Items(), L"}}}}\\item=}{", clicks_.Handler(), 0);
    BuildMenuItems(nullptr, L"\\item={\\name=X}", clicks_.Handler(), 0);
    BuildMenuItem(menu.Items(), L"", clicks_.Handler(), 0);
    // Only A is pinned. What the broken tail yields is left open, so the count is checked with GE.
    ASSERT_GE(menu.Items()->Count(), 1);
    EXPECT_EQ(menu.Items()->Items(0)->Name(), L"A");
    EXPECT_TRUE(::IsMenu(menu.Handle()));
  }
  // The local menu is gone by now, so every id its items took must have been returned.
  EXPECT_EQ(CommandIdsInUse(), idsBefore);
}

TEST_F(MenuDescriptionBuilderTest, TenThousandItems) {
  std::wstring description;
  // Ten thousand flat items with the same caption. The native count must match as well, not just
  // the item list.
  for (int i = 0; i < 10000; ++i) description += L"\\item={\\name=I" + std::to_wstring(i) + L"\\Caption=Item}";
  BuildMenuItems(menu_.Items(), description, clicks_.Handler(), 0);
  ASSERT_EQ(menu_.Items()->Count(), 10000);
  EXPECT_TRUE(menu_.Items()->RethinkHotkeys());
  EXPECT_EQ(::GetMenuItemCount(menu_.Handle()), 10000);
}

TEST_F(MenuDescriptionBuilderTest, NestingAHundredLevelsStopsAtTheBound) {
  std::wstring description = L"\\item={\\name=leaf\\Caption=Leaf}";
  for (int i = 0; i < 100; ++i)
    description = L"\\item={\\name=L" + std::to_wstring(i) + L"\\Caption=Level\\items={" + description + L"}}";
  BuildMenuItems(menu_.Items(), description, clicks_.Handler(), 0);
  int depth = 0;
  // Steps down through first children, counting each level that still has children, the root list
  // included.
  for (TMenuItem* item = menu_.Items(); item->Count() > 0; item = item->Items(0)) ++depth;
  EXPECT_EQ(depth, kMaxMenuDescriptionDepth);
  EXPECT_TRUE(::IsMenu(menu_.Handle()));
}

// Thirty items, a separator, a checked and a disabled one, and a sub-menu with its images.
std::wstring ThirtyItems() {
  std::wstring description;
  // Item 3 is disabled and item 1 is checked. The last argument true makes MenuItemText write
  // hex_caption, as the writer tests show.
  for (int i = 0; i < 25; ++i)
    description += L"\\item={" + MenuItemText(L"M" + std::to_wstring(i), L"Desk " + std::to_wstring(i), i != 3, i == 1, true) + L"}";
  description += L"\\item={" + SeparatorText(L"S") + L"}";
  // Width, height and mask are set before res_name, so the strip loads straight at 16×16.
  std::wstring sub = L"\\image_list={\\width=16\\height=16\\mask_color=16711935\\res_name=MENUTESTSTRIP}";
  for (int i = 0; i < 3; ++i)
    sub += L"\\item={\\name=D" + std::to_wstring(i) + L"\\Caption=Sub " + std::to_wstring(i) +
           L"\\image_index=" + std::to_wstring(i) + L"}";
  // The top level ends up with 27 entries: 25 items, the separator and the sub-menu.
  description += L"\\item={" + SubMenuText(L"Sub", L"More", sub) + L"}";
  return description;
}

// Checks the probes themselves. 300 brushes and 300 popup menus left unfreed must each raise a
// high-water mark by at least 250, or the no-leak test below would prove nothing.
TEST_F(MenuDescriptionBuilderTest, TheLeakProbesSeeALeak) {
  const int gdi = GdiHighWater(), menus = MenuHighWater();
  std::vector<HBRUSH> leaked;
  std::vector<HMENU> leakedMenus;
  for (int i = 0; i < 300; ++i) {
    leaked.push_back(::CreateSolidBrush(RGB(1, 2, 3)));
    leakedMenus.push_back(::CreatePopupMenu());
  }
  EXPECT_GE(GdiHighWater() - gdi, 250);
  EXPECT_GE(MenuHighWater() - menus, 250);
  // Freed here so the later tests in the process don't start with them.
  for (HBRUSH b : leaked) ::DeleteObject(b);
  for (HMENU m : leakedMenus) ::DestroyMenu(m);
}

TEST_F(MenuDescriptionBuilderTest, AThousandBuildsLeaveNoMenuGdiObjectOrCommandIdBehind) {
  const std::wstring description = ThirtyItems();
  // Each call builds into a local TPopupMenu that is destroyed, with its items, sub-menu and image
  // list, when the lambda returns. An ASSERT failure only leaves the lambda.
  auto cycle = [&] {
    TPopupMenu menu;
    BuildMenuItems(menu.Items(), description, clicks_.Handler(), kCaptionButtonKind);
    menu.Items()->RethinkHotkeys();
    HMENU handle = menu.Handle();
    // 27 top-level entries; index 26 is the sub-menu, whose own handle must be a live menu.
    ASSERT_EQ(::GetMenuItemCount(handle), 27);
    ASSERT_TRUE(::IsMenu(menu.Items()->Items(26)->Handle()));
  };
  cycle();  // whatever is made once per process (fonts, the image-list library) is made now
  // Baselines are taken after the warm-up build, so one-time allocations don't count as leaks.
  const std::size_t ids = CommandIdsInUse();
  const DWORD gdiCount = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD userCount = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  const int gdi = GdiHighWater(), menus = MenuHighWater();
  for (int i = 0; i < 1000; ++i) cycle();
  EXPECT_EQ(CommandIdsInUse(), ids);
  // Windows counts; Wine answers 0 and the probes stand in.
  EXPECT_LE(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdiCount + 5);
  EXPECT_LE(::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS), userCount + 5);
  EXPECT_LT(GdiHighWater() - gdi, 50);
  EXPECT_LT(MenuHighWater() - menus, 50);
  // A new item is expected to get kFirstCommandId plus the number of ids still in use. This shows
  // the ids freed by a thousand cycles are handed out again rather than the counter running past
  // them.
  auto next = std::make_unique<TMenuItem>();
  EXPECT_EQ(next->Command(), kFirstCommandId + ids);
}

TEST_F(MenuDescriptionBuilderTest, APopupBuiltFromADescriptionIsChosenByKeyWithNameAndKind) {
  OwnerWindow owner;
  // Gives the popup the test's owner window before it is shown.
  menu_.SetWindowHandle(owner.get());
  BuildMenuItems(menu_.Items(), ThirtyItems(), clicks_.Handler(), kCaptionButtonKind);
  {
    // "More" opens the sub-menu; its items got S, U, B served from the last: Sub 2 takes S,
    // Sub 1 U, Sub 0 B.
    WhenMenuOpens watcher(
        [](HWND, void*) {
          PressKey('M');
          ::Sleep(300);
          PressKey('U');
        },
        nullptr);
    menu_.Popup(60, 60);
    // Pumps messages until the handler has counted a click.
    EXPECT_TRUE(dl::test::PumpUntil([&] { return clicks_.count > 0; }));
  }
  // U chose Sub 1, which is named D1, and the kind came from the top-level build.
  EXPECT_EQ(clicks_.name, L"D1");
  EXPECT_EQ(clicks_.kind, kCaptionButtonKind);
}

}  // namespace
