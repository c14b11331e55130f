// The text rules of the move to another desktop: the desktop list from the main program, the
// desktop property's value, the targets of the operations, the desktop menus and the commands
// their items name.
#include <gtest/gtest.h>

#include "library/activators/menu_description.h"
#include "library/activators/move_to_desktop_text.h"
#include "library/model/hex.h"

namespace dl::activators {
namespace {

// ParseDesktopList reads hex-encoded text, so each case writes its "id=caption;" pairs in plain
// text and encodes them here first.
std::wstring Hex(std::wstring_view text) { return model::StringToHex(text); }

TEST(DesktopList, KeepsPositiveIdsInOrderAndDropsTheRest) {
  // Ids that are not numbers, or are zero, drop their entry; the others stay in the order they
  // came: "x=Bad" and "0=Zero" vanish, and 1 then 2 remain.
  EXPECT_EQ(ParseDesktopList(Hex(L"1=Work;2=Home;x=Bad;0=Zero")), (DesktopList{{1, L"Work"}, {2, L"Home"}}));
  // Negative or empty ids, pairs without '=', and an id beyond the int range (99999999999) are
  // dropped. An empty caption after '=' is kept as "" for 7. "$10" is read as hexadecimal, giving
  // id 16.
  EXPECT_EQ(ParseDesktopList(Hex(L"5=A;-3=Neg;=Empty;junk;7=;99999999999=Huge;$10=HexId")),
            (DesktopList{{5, L"A"}, {7, L""}, {16, L"HexId"}}));
}

TEST(DesktopList, EmptyOrBrokenHexGivesWhatDecodedBeforeTheFault) {
  // Empty input gives an empty list, and so does text with no hex digits at all.
  EXPECT_TRUE(ParseDesktopList(L"").empty());
  EXPECT_TRUE(ParseDesktopList(L"ZZZZ").empty());
  // "1=A;2=B" then a broken pair: the entries before it stay, nothing is padded on.
  EXPECT_EQ(ParseDesktopList(Hex(L"1=A;2=B") + L"3G"), (DesktopList{{1, L"A"}, {2, L"B"}}));
  // A lone trailing digit is dropped the same way: decoding stops at the incomplete pair, and only
  // the text decoded before it is parsed.
  EXPECT_EQ(ParseDesktopList(Hex(L"1=A") + L"3"), (DesktopList{{1, L"A"}}));
}

TEST(DesktopList, AThousandEntriesAndWrittenBack) {
  std::wstring text;
  DesktopList expected;
  for (int i = 1; i <= 1000; ++i) {
    // Every entry ends with ';', including the last, giving "1=D1;2=D2;...;1000=D1000;".
    text += std::to_wstring(i) + L"=D" + std::to_wstring(i) + L";";
    expected.push_back({i, L"D" + std::to_wstring(i)});
  }
  const DesktopList list = ParseDesktopList(Hex(text));
  EXPECT_EQ(list, expected);
  // DesktopListText writes the list back in the form ParseDesktopList reads, so parsing its output
  // gives the same thousand entries.
  EXPECT_EQ(ParseDesktopList(DesktopListText(list)), expected);
}

TEST(DesktopProperty, ZeroIsNoneAndTheLow31BitsAreTheDesktop) {
  // A property of zero means no desktop and maps to -1, not to 0, because 0 is the all-desktops
  // id.
  EXPECT_EQ(DesktopIdFromProperty(0), -1);
  // With the top bit set the low 31 bits are the id: 0x80000002 gives 2.
  EXPECT_EQ(DesktopIdFromProperty(0x80000002u), 2);
  EXPECT_EQ(DesktopIdFromProperty(0x80000000u), 0);  // all desktops
  EXPECT_EQ(DesktopIdFromProperty(7), 7);
  // Every bit set keeps only the low 31: 0xFFFFFFFF gives 0x7FFFFFFF.
  EXPECT_EQ(DesktopIdFromProperty(0xFFFFFFFFu), 0x7FFFFFFF);
}

TEST(OperationTarget, ByOperationNameWhateverTheContextCarries) {
  // Moving to a desktop passes the context's desktop through unchanged, even -1.
  EXPECT_EQ(OperationTarget(kMoveToDesktopOperation, 4), 4);
  EXPECT_EQ(OperationTarget(kMoveToDesktopOperation, -1), -1);
  // The fixed operations ignore the context: all desktops is 0, next is -2 and previous is -3.
  EXPECT_EQ(OperationTarget(kMoveToAllDesktopsOperation, 4), 0);
  EXPECT_EQ(OperationTarget(kMoveToNextDesktopOperation, 4), -2);
  EXPECT_EQ(OperationTarget(kMoveToPreviousDesktopOperation, 4), -3);
  // Names that match no operation give -1, whatever the context carries.
  EXPECT_EQ(OperationTarget(L"movetovirtualdesktop", 4), -1);
  EXPECT_EQ(OperationTarget(L"OTHER", 4), -1);
}

// Item numbers are positions in the list, counted from 1, not desktop ids: VD2 means the second
// desktop, id 5, and VD3 is past the end, so it has no target.
TEST(DesktopMenuCommand, TargetsAndSwitchFlagWithDesktopsOneAndFive) {
  const DesktopList desktops{{1, L"One"}, {5, L"Five"}};
  struct Case {
    const wchar_t* name;
    std::optional<int> target;
    bool switchToTarget;
    bool toggleMode;
  };
  // "_switch" matches in any case and can come before "ToVD", but the "MVDA_MoveToVD" prefix must
  // match exactly: the lower-case name gives nothing.
  const Case cases[] = {
      {L"MVDA_MoveToVD_switch2", 5, true, false},  {L"MVDA_MoveToVD0", 0, false, false},
      {L"MVDA_MoveToVD1", 1, false, false},        {L"MVDA_MoveToVD3", std::nullopt, false, false},
      {L"MVDA_MoveToVD-1", std::nullopt, false, false}, {L"MVDA_MoveToVDx", std::nullopt, false, false},
      {L"MVDA_MoveToVD_SWITCH1", 1, true, false},  {L"MVDA_Move_switchToVD2", 5, true, false},
      {L"MVDA_MoveMode", std::nullopt, false, true}, {L"MVDA_SubMenu", std::nullopt, false, false},
      {L"", std::nullopt, false, false},           {L"mvda_movetovd1", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const DesktopMenuCommand command = ParseDesktopMenuCommand(c.name, desktops);
    EXPECT_EQ(command.target, c.target) << c.name;
    // The switch flag is compared only when there is a target, since without one it has no effect.
    EXPECT_EQ(command.target.has_value() && command.switchToTarget, c.target.has_value() && c.switchToTarget) << c.name;
    EXPECT_EQ(command.toggleMode, c.toggleMode) << c.name;
  }
}

// The names of the items of one level, in order, and of the checked ones.
struct Level {
  // Names of all items of the level, in menu order; the other vectors follow the same order,
  // except checked.
  std::vector<std::wstring> names;
  std::vector<std::wstring> checked;
  // One caption per item, empty when the item has none.
  std::vector<std::wstring> captions;
  // One pointer per item, null when the item has no submenu.
  std::vector<const MenuDescription*> subMenus;
};

// Flattens one menu level. When an item has both a hex caption and a plain caption, the one that
// comes later in its settings wins.
Level Read(const MenuDescription& menu) {
  Level level;
  for (const MenuEntry& entry : menu.entries) {
    std::wstring name, caption;
    bool checked = false;
    const MenuDescription* sub = nullptr;
    for (const MenuItemSetting& s : entry.item) {
      if (s.key == MenuItemKey::kName) name = s.value;
      if (s.key == MenuItemKey::kChecked) checked = ReadMenuBoolean(s.value);
      // Hex captions are decoded here, so tests compare plain text.
      if (s.key == MenuItemKey::kHexCaption) caption = model::HexToString(s.value);
      if (s.key == MenuItemKey::kCaption) caption = s.value;
      if (s.key == MenuItemKey::kItems) sub = s.items.get();
    }
    level.names.push_back(name);
    if (checked) level.checked.push_back(name);
    level.captions.push_back(caption);
    level.subMenus.push_back(sub);
  }
  return level;
}

TEST(DesktopMenu, WindowMenuHoldsOneSubMenuWithMoveItemsAllSwitchSubMenuAndMode) {
  const DesktopList desktops{{1, L"Work"}, {2, L"Home"}};
  DesktopMenuCaptions captions;
  captions.subMenu = L"Move to";
  captions.allDesktops = L"All";
  captions.moveSwitchTo = L"Move and switch";
  captions.switchMode = L"Switch too";
  // Two desktops, current desktop 2, plain move mode, window menu.
  const MenuDescription top = ParseMenuDescription(DesktopMenuText(desktops, 2, false, TMenuKind::mkNormal, captions));
  const Level outer = Read(top);
  // In the window menu every desktop item is wrapped in one submenu.
  ASSERT_EQ(outer.names, std::vector<std::wstring>{L"MVDA_SubMenu"});
  EXPECT_EQ(outer.captions[0], L"Move to");
  ASSERT_NE(outer.subMenus[0], nullptr);
  const Level inner = Read(*outer.subMenus[0]);
  // Desktops in list order, then all desktops (VD0), a separator, the move-and-switch submenu, a
  // separator and the mode toggle.
  EXPECT_EQ(inner.names, (std::vector<std::wstring>{L"MVDA_MoveToVD1", L"MVDA_MoveToVD2", L"MVDA_MoveToVD0",
                                                    L"MVDA_Separator1", L"MVDA_Move_SubMenu", L"MVDA_Separator2",
                                                    L"MVDA_MoveMode"}));
  // Only the current desktop, id 2 at position 2, is checked.
  EXPECT_EQ(inner.checked, std::vector<std::wstring>{L"MVDA_MoveToVD2"});
  EXPECT_EQ(inner.captions[0], L"Work");
  EXPECT_EQ(inner.captions[2], L"All");
  EXPECT_EQ(inner.captions[4], L"Move and switch");
  ASSERT_NE(inner.subMenus[4], nullptr);
  const Level switches = Read(*inner.subMenus[4]);
  // The switch submenu repeats the desktops under "_switch" names and checks the current desktop
  // too.
  EXPECT_EQ(switches.names, (std::vector<std::wstring>{L"MVDA_MoveToVD_switch1", L"MVDA_MoveToVD_switch2"}));
  EXPECT_EQ(switches.checked, std::vector<std::wstring>{L"MVDA_MoveToVD_switch2"});
}

TEST(DesktopMenu, MoveAndSwitchModeSwapsTheLevelsAndCaptionButtonKeepsThemOnTop) {
  const DesktopList desktops{{3, L"A"}};
  DesktopMenuCaptions captions;
  captions.moveTo = L"Only move";
  // Switch mode on, caption-button menu, current desktop 0.
  const MenuDescription menu = ParseMenuDescription(DesktopMenuText(desktops, 0, true, TMenuKind::mkCaptionButton, captions));
  const Level top = Read(menu);
  // The caption button keeps the items at the top level. Switch mode swaps the levels: the top
  // items now move and switch, and the plain move items go into the nested submenu.
  EXPECT_EQ(top.names, (std::vector<std::wstring>{L"MVDA_MoveToVD_switch1", L"MVDA_MoveToVD0", L"MVDA_Separator1",
                                                  L"MVDA_Move_SubMenu", L"MVDA_Separator2", L"MVDA_MoveMode"}));
  // Current desktop 0 checks the all-desktops item, and the mode item is checked because switch
  // mode is on.
  EXPECT_EQ(top.checked, (std::vector<std::wstring>{L"MVDA_MoveToVD0", L"MVDA_MoveMode"}));
  EXPECT_EQ(top.captions[3], L"Only move");
  // Desktop id 3 still becomes item 1, its position in the list.
  EXPECT_EQ(Read(*top.subMenus[3]).names, std::vector<std::wstring>{L"MVDA_MoveToVD1"});
}

TEST(DesktopMenu, NothingForOptionsOrWithoutDesktops) {
  // The options menu kind gets no desktop menu, and neither does an empty desktop list.
  EXPECT_EQ(DesktopMenuText({{1, L"A"}}, 1, false, TMenuKind::mkOptions, {}), L"");
  EXPECT_EQ(DesktopMenuText({}, 1, false, TMenuKind::mkNormal, {}), L"");
}

TEST(DesktopMenu, CaptionsWithEveryByteSurviveAsHex) {
  std::wstring caption;
  // ';' is left out because it ends an entry in the list text, and the caption would be cut there.
  for (wchar_t c = 1; c < 256; ++c)
    if (c != L';') caption += c;
  const DesktopList desktops = ParseDesktopList(Hex(L"4=" + caption));
  ASSERT_EQ(desktops.size(), 1u);
  // Passing -1 as the current desktop matches no desktop id.
  const Level top = Read(ParseMenuDescription(DesktopMenuText(desktops, -1, false, TMenuKind::mkCaptionButton, {})));
  // The caption goes through the list's hex, the menu's hex caption and Read's decoding without
  // losing any character.
  EXPECT_EQ(top.captions[0], desktops[0].caption);
}

}  // namespace
}  // namespace dl::activators
