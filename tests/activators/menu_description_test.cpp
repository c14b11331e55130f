// Menu descriptions read into a tree, the value readers and the entry writers, without Windows.
#include <gtest/gtest.h>

#include <string>

#include "library/activators/menu_description.h"
#include "library/model/error.h"

namespace {
using namespace dl::activators;

// Returns the first setting with that key in the entry's item list, or nullptr. Tests dereference
// it directly where the key must exist.
const MenuItemSetting* Find(const MenuEntry& entry, MenuItemKey key) {
  for (const auto& setting : entry.item)
    if (setting.key == key) return &setting;
  return nullptr;
}

TEST(MenuDescriptionParse, ItemsAndSeparatorInOrderUnknownKeysLeftOut) {
  const MenuDescription d = ParseMenuDescription(
      L"\\item={\\name=A\\type=item\\Enabled=True\\checked=False\\Caption=Alpha\\colour=red}"
      L"\\unknown={\\x=1}\\item={\\name=S\\type=separator}");
  ASSERT_EQ(d.entries.size(), 2u);
  const MenuEntry& a = d.entries[0];
  ASSERT_EQ(a.item.size(), 5u);  // "colour" is not a key of an item
  EXPECT_EQ(a.item[0].key, MenuItemKey::kName);
  EXPECT_EQ(a.item[0].value, L"A");
  EXPECT_EQ(a.item[4].key, MenuItemKey::kCaption);
  EXPECT_EQ(a.item[4].value, L"Alpha");
  EXPECT_EQ(Find(d.entries[1], MenuItemKey::kType)->value, L"separator");
}

TEST(MenuDescriptionParse, KeysAreMatchedExactly) {
  // Keys are case-sensitive. Name, caption and enabled match nothing, so only the lowercase name=B
  // survives.
  const MenuEntry e = ParseMenuItemDescription(L"\\Name=A\\caption=x\\enabled=0\\name=B");
  ASSERT_EQ(e.item.size(), 1u);
  EXPECT_EQ(e.item[0].value, L"B");
}

TEST(MenuDescriptionParse, DoubledBracesStillMakeTheItem) {
  // The extra pair of braces around the item's value does not hide its keys.
  const MenuDescription d = ParseMenuDescription(L"\\item={{\\name=A\\Caption=X}}");
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(Find(d.entries[0], MenuItemKey::kName)->value, L"A");
  EXPECT_EQ(Find(d.entries[0], MenuItemKey::kCaption)->value, L"X");
}

TEST(MenuDescriptionParse, SubItemsAreReadIntoTheItem) {
  // An items value is parsed into a nested MenuDescription that the setting owns through its items
  // pointer.
  const MenuDescription d = ParseMenuDescription(L"\\item={\\name=P\\items={\\item={\\name=B\\Caption=Beta}}}");
  ASSERT_EQ(d.entries.size(), 1u);
  const MenuItemSetting* items = Find(d.entries[0], MenuItemKey::kItems);
  ASSERT_NE(items, nullptr);
  ASSERT_NE(items->items, nullptr);
  ASSERT_EQ(items->items->entries.size(), 1u);
  EXPECT_EQ(Find(items->items->entries[0], MenuItemKey::kName)->value, L"B");
}

TEST(MenuDescriptionParse, ImageListKeysKeepTheirOrder) {
  // An image_list is an entry of its own kind, with its keys in imageList. The unknown x is
  // dropped, leaving three in text order.
  const MenuDescription d = ParseMenuDescription(L"\\image_list={\\res_name=STRIP\\width=24\\mask_color=255\\x=1}");
  ASSERT_EQ(d.entries.size(), 1u);
  const MenuEntry& list = d.entries[0];
  EXPECT_EQ(list.kind, MenuEntry::Kind::kImageList);
  ASSERT_EQ(list.imageList.size(), 3u);
  EXPECT_EQ(list.imageList[0].key, ImageListKey::kResName);  // before the width: loaded at 16
  EXPECT_EQ(list.imageList[1].key, ImageListKey::kWidth);
}

// Nested(n) wraps the leaf in n levels, so the chain holds n + 1 items; Nested(3) gives a depth of
// 4.
std::wstring Nested(int depth) {
  std::wstring text = L"\\item={\\name=leaf\\Caption=Leaf}";
  for (int i = 0; i < depth; ++i) text = L"\\item={\\name=L" + std::to_wstring(i) + L"\\items={" + text + L"}}";
  return text;
}

// Counts description levels by following the first entry's items down, and stops where a level is
// empty or has no items setting.
int Depth(const MenuDescription& d) {
  int depth = 0;
  const MenuDescription* level = &d;
  while (level && !level->entries.empty()) {
    const MenuItemSetting* items = Find(level->entries[0], MenuItemKey::kItems);
    level = items ? items->items.get() : nullptr;
    ++depth;
  }
  return depth;
}

TEST(MenuDescriptionParse, NestingIsBoundedAtTheMaximumDepth) {
  EXPECT_EQ(Depth(ParseMenuDescription(Nested(3))), 4);
  // Unbounded, Nested(100) would give 101 levels; the parse stops at kMaxMenuDescriptionDepth.
  EXPECT_EQ(Depth(ParseMenuDescription(Nested(100))), kMaxMenuDescriptionDepth);
}

TEST(MenuDescriptionParse, BadInputGivesWhatCanBeRead) {
  struct Case {
    const wchar_t* text;
    std::size_t entries;
  };
  // Each malformed text is paired with the number of top-level entries the parser still yields.
  // None may throw, since an exception would fail the loop.
  for (const Case& c : {Case{L"\\item={\\name=A", 1}, Case{L"}}}\\item=}", 1}, Case{L"\\item=\\item={}", 0},
                        Case{L"", 0}, Case{L"{{{{", 0}, Case{L"\\image_list=", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMenuDescription(c.text).entries.size(), c.entries);
  }
}

TEST(MenuDescriptionParse, TenThousandItems) {
  std::wstring text;
  for (int i = 0; i < 10000; ++i) text += L"\\item={\\name=I" + std::to_wstring(i) + L"\\Caption=Item}";
  const MenuDescription d = ParseMenuDescription(text);
  ASSERT_EQ(d.entries.size(), 10000u);
  // Checks the last entry too, so no item was lost or reordered on the way.
  EXPECT_EQ(Find(d.entries[9999], MenuItemKey::kName)->value, L"I9999");
}

TEST(MenuDescriptionValues, BooleansNumbersAndFallbacks) {
  // Booleans match True, true and FALSE regardless of case, plus -1 and 0. Anything else, the
  // empty text included, throws EConvertError.
  EXPECT_TRUE(ReadMenuBoolean(L"True"));
  EXPECT_TRUE(ReadMenuBoolean(L"true"));
  EXPECT_TRUE(ReadMenuBoolean(L"-1"));
  EXPECT_FALSE(ReadMenuBoolean(L"FALSE"));
  EXPECT_FALSE(ReadMenuBoolean(L"0"));
  EXPECT_THROW((void)ReadMenuBoolean(L"yes"), dl::model::EConvertError);
  EXPECT_THROW((void)ReadMenuBoolean(L""), dl::model::EConvertError);
  // The number readers never throw. An unreadable image index gives -1, a mask colour gives
  // kMenuNoColor, and a width gives 0.
  EXPECT_EQ(ReadImageIndex(L"3"), 3);
  EXPECT_EQ(ReadImageIndex(L"three"), -1);
  EXPECT_EQ(ReadImageListNumber(ImageListKey::kMaskColor, L"x"), kMenuNoColor);
  EXPECT_EQ(ReadImageListNumber(ImageListKey::kMaskColor, L"16711935"), 16711935);
  EXPECT_EQ(ReadImageListNumber(ImageListKey::kWidth, L"wide"), 0);
}

TEST(MenuDescriptionWriters, TheirTextsExactly) {
  // The last flag chooses between hex_caption and a plain Caption.
  EXPECT_EQ(MenuItemText(L"M1", L"Desk 1", true, false, true),
            L"\\name=M1\\type=item\\Enabled=True\\checked=False\\hex_caption=4465736B2031");
  EXPECT_EQ(MenuItemText(L"M2", L"Desk 2", false, true, false),
            L"\\name=M2\\type=item\\Enabled=False\\checked=True\\Caption=Desk 2");
  EXPECT_EQ(SeparatorText(L"S"), L"\\name=S\\type=separator");
  // SubMenuText puts type=menu and the caption before the given items, wrapped in items={...}.
  EXPECT_EQ(SubMenuText(L"D", L"Desktops", L"\\item={\\name=x}"),
            L"\\name=D\\type=menu\\Caption=Desktops\\items={\\item={\\name=x}}");
}

TEST(MenuDescriptionWriters, WrittenEntriesReadBack) {
  // Braces, a backslash and an equals sign would cut the plain form short, so the caption must go
  // out as hex_caption.
  const std::wstring caption = L"Desk {1}\\=";  // needs the hex form
  const std::wstring text = L"\\item={" + MenuItemText(L"M1", caption, true, true, true) + L"}\\item={" +
                            SeparatorText(L"S") + L"}\\item={" +
                            SubMenuText(L"D", L"Desktops", L"\\item={" + MenuItemText(L"M2", L"Two", false, false, false) + L"}") +
                            L"}";
  const MenuDescription d = ParseMenuDescription(text);
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(Find(d.entries[0], MenuItemKey::kHexCaption)->value, L"4465736B207B317D5C3D");
  // A boolean written by MenuItemText reads back through ReadMenuBoolean.
  EXPECT_TRUE(ReadMenuBoolean(Find(d.entries[0], MenuItemKey::kChecked)->value));
  const MenuItemSetting* sub = Find(d.entries[2], MenuItemKey::kItems);
  ASSERT_TRUE(sub && sub->items);
  ASSERT_EQ(sub->items->entries.size(), 1u);
  EXPECT_EQ(Find(sub->items->entries[0], MenuItemKey::kCaption)->value, L"Two");
}

}  // namespace
