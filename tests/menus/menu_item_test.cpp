// Menu items against real Win32 menus: insertion and its errors, command ids, handles built and
// rebuilt, the entry flags Windows gets, radio groups, defaults, finding items, menu characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/menus/command_ids.h"
#include "library/menus/menu.h"
#include "library/menus/menu_error.h"
#include "library/menus/shortcut_text.h"
#include "library/runtime/process_local_storage.h"

namespace {
using namespace dl::menus;

// Ownership passes to parent; the returned raw pointer stays valid while the parent keeps the
// item.
TMenuItem* AddItem(TMenuItem* parent, const std::wstring& caption) {
  auto item = std::make_unique<TMenuItem>();
  item->SetCaption(caption);
  TMenuItem* raw = item.get();
  parent->Add(std::move(item));
  return raw;
}

// Reads an entry by position; a position that does not exist fails the test through the EXPECT and
// returns whatever info holds.
MENUITEMINFOW EntryAt(HMENU menu, int pos, std::wstring* text = nullptr) {
  wchar_t buffer[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = buffer;
  // One less than the buffer, so a full caption still ends in a zero.
  info.cch = 255;
  EXPECT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &info));
  if (text) *text = buffer;
  return info;
}

// Gives the message of an EMenuError, or "(no error)" when none is thrown; other exceptions pass
// through.
std::wstring MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EMenuError& e) {
    return e.Message();
  }
  return L"(no error)";
}

class MenuItemTest : public ::testing::Test {
 protected:
  // Opened once for the suite, before any menu item is created.
  static void SetUpTestSuite() { ASSERT_TRUE(dl::runtime::ProcessLocalStorage::Instance().Open()); }
};

TEST_F(MenuItemTest, CommandIdsStartAt1300AndAFreedIdComesBackFirst) {
  // Command ids count across the process, so this test only holds when no other item is alive.
  ASSERT_EQ(CommandIdsInUse(), 0u) << "this test needs the first items of the process";
  auto first = std::make_unique<TMenuItem>();
  auto second = std::make_unique<TMenuItem>();
  EXPECT_EQ(first->Command(), 1300);
  EXPECT_EQ(second->Command(), 1301);
  first.reset();
  auto third = std::make_unique<TMenuItem>();
  // The freed 1300 is handed out again before 1302, and only the two live items count as in use.
  EXPECT_EQ(third->Command(), 1300);
  EXPECT_EQ(CommandIdsInUse(), 2u);
}

TEST_F(MenuItemTest, InsertionErrorsCarryTheirMessages) {
  TPopupMenu menu;
  TMenuItem* a = AddItem(menu.Items(), L"A");
  // A already has a parent, so inserting it again fails.
  EXPECT_EQ(MessageOf([&] { menu.Items()->Insert(0, a); }), L"Menu inserted twice");
  auto loose = std::make_unique<TMenuItem>();
  // The level holds one item, so index 5 for insert, 1 for delete and 0 on childless A are all out
  // of range.
  EXPECT_EQ(MessageOf([&] { menu.Items()->Insert(5, loose.get()); }), L"Menu index out of range");
  EXPECT_EQ(MessageOf([&] { menu.Items()->Delete(1); }), L"Menu index out of range");
  EXPECT_EQ(MessageOf([&] { (void)a->Items(0); }), L"Menu index out of range");
  EXPECT_EQ(MessageOf([&] { (void)menu.Items()->Remove(loose.get()); }), L"Sub-menu is not in menu");
  // An item cannot be put below itself.
  TMenuItem* child = AddItem(loose.get(), L"Child");
  EXPECT_EQ(MessageOf([&] { child->Add(loose.get()); }), L"Menu inserted twice");
  EXPECT_EQ(MessageOf([&] { loose->Add(loose.get()); }), L"Menu inserted twice");
}

TEST_F(MenuItemTest, GroupIndexesNeverDecreaseAlongALevel) {
  TPopupMenu menu;
  TMenuItem* a = AddItem(menu.Items(), L"A");
  a->SetGroupIndex(3);
  // A new item at the end takes its predecessor's group index, here 3.
  TMenuItem* b = AddItem(menu.Items(), L"B");  // takes the previous item's 3
  EXPECT_EQ(b->GroupIndex(), 3);
  auto c = std::make_unique<TMenuItem>();
  c->SetGroupIndex(5);
  // Inserting an item with 5 before B raises B to 5, so the indexes never fall along the level;
  // lowering B below its predecessor is refused.
  menu.Items()->Insert(1, c.release());  // between A and B: B rises to 5
  EXPECT_EQ(b->GroupIndex(), 5);
  EXPECT_EQ(MessageOf([&] { b->SetGroupIndex(1); }), L"GroupIndex cannot be less than a previous menu item's GroupIndex");
}

TEST_F(MenuItemTest, HandleShowsTheItemsAndFollowsLayoutChanges) {
  TPopupMenu menu;
  TMenuItem* open = AddItem(menu.Items(), L"&Open");
  TMenuItem* save = AddItem(menu.Items(), L"&Save");
  // The shortcut text follows a tab in the entry's caption.
  save->SetShortCut(kShortCutCtrl | 'S');
  HMENU handle = menu.Handle();
  ASSERT_TRUE(::IsMenu(handle));
  ASSERT_EQ(::GetMenuItemCount(handle), 2);
  std::wstring text;
  EXPECT_EQ(EntryAt(handle, 1, &text).wID, save->Command());
  EXPECT_EQ(text, L"&Save\tCtrl+S");

  // Changing a caption updates the existing entry; hiding an item removes its entry from the
  // handle.
  open->SetCaption(L"&Open...");
  EntryAt(handle, 0, &text);
  EXPECT_EQ(text, L"&Open...");
  save->SetVisible(false);
  EXPECT_EQ(::GetMenuItemCount(handle), 1);
  save->SetVisible(true);
  // A first child turns Save into a sub-menu entry whose handle is Save's, and its caption loses
  // the shortcut text.
  AddItem(save, L"&Copy");  // Save becomes a sub-menu
  const MENUITEMINFOW entry = EntryAt(handle, 1, &text);
  ASSERT_NE(entry.hSubMenu, nullptr);
  EXPECT_EQ(entry.hSubMenu, save->HandleIfMade());
  EXPECT_EQ(text, L"&Save");  // no shortcut text on a sub-menu
  EXPECT_EQ(::GetMenuItemCount(entry.hSubMenu), 1);
  // Deleting the item removes its entry and destroys its sub-menu handle.
  menu.Items()->Delete(1);
  EXPECT_EQ(::GetMenuItemCount(handle), 1);
  EXPECT_FALSE(::IsMenu(entry.hSubMenu));
}

TEST_F(MenuItemTest, EntryTypesAndStatesAsWindowsGetsThem) {
  TPopupMenu menu;
  TMenuItem* radio = AddItem(menu.Items(), L"Radio");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  TMenuItem* grey = AddItem(menu.Items(), L"Grey");
  grey->SetEnabled(false);
  TMenuItem* bold = AddItem(menu.Items(), L"Bold");
  bold->SetDefault(true);
  TMenuItem* column = AddItem(menu.Items(), L"Column");
  column->SetBreak(TMenuBreak::mbBarBreak);
  AddItem(menu.Items(), L"-");
  HMENU handle = menu.Handle();
  // Radio, checked, disabled, default, bar break and separator each map to their Windows type or
  // state bit.
  EXPECT_TRUE(EntryAt(handle, 0).fType & MFT_RADIOCHECK);
  EXPECT_TRUE(EntryAt(handle, 0).fState & MFS_CHECKED);
  EXPECT_TRUE(EntryAt(handle, 1).fState & MFS_GRAYED);
  EXPECT_TRUE(EntryAt(handle, 2).fState & MFS_DEFAULT);
  EXPECT_TRUE(EntryAt(handle, 3).fType & MFT_MENUBARBREAK);
  EXPECT_TRUE(EntryAt(handle, 4).fType & MFT_SEPARATOR);
  EXPECT_FALSE(EntryAt(handle, 0).fType & MFT_OWNERDRAW);
  // Checking and enabling touch the existing entry.
  grey->SetEnabled(true);
  EXPECT_FALSE(EntryAt(handle, 1).fState & MFS_GRAYED);
  radio->SetChecked(false);
  EXPECT_FALSE(EntryAt(handle, 0).fState & MFS_CHECKED);
  // With images the entries become owner drawn.
  TCustomImageList images;
  // Setting an image list makes the entries owner drawn; removing it makes them plain again.
  menu.SetImages(&images);
  EXPECT_TRUE(EntryAt(handle, 0).fType & MFT_OWNERDRAW);
  menu.SetImages(nullptr);
  EXPECT_FALSE(EntryAt(handle, 0).fType & MFT_OWNERDRAW);
}

TEST_F(MenuItemTest, RadioItemsOfAGroupUncheckEachOtherAndOneDefaultPerLevel) {
  TPopupMenu menu;
  TMenuItem* a = AddItem(menu.Items(), L"A");
  TMenuItem* b = AddItem(menu.Items(), L"B");
  TMenuItem* other = AddItem(menu.Items(), L"Other group");
  for (TMenuItem* item : {a, b, other}) item->SetRadioItem(true);
  // Other is in group 1, so only A and B, both in group 0, uncheck each other: checking B clears A
  // but leaves Other checked.
  other->SetGroupIndex(1);
  a->SetChecked(true);
  other->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());
  // Only one default per level: setting B clears A.
  a->SetDefault(true);
  b->SetDefault(true);
  EXPECT_FALSE(a->Default());
  EXPECT_TRUE(b->Default());
}

TEST_F(MenuItemTest, FindItemByCommandHandleAndShortcutDepthFirst) {
  TPopupMenu menu;
  TMenuItem* file = AddItem(menu.Items(), L"File");
  TMenuItem* recent = AddItem(file, L"Recent");
  TMenuItem* deep = AddItem(recent, L"Deep");
  deep->SetShortCut(kShortCutAlt | VK_F4);
  (void)menu.Handle();
  // The search goes depth first, by command id, sub-menu handle or shortcut; id 1 matches no item.
  EXPECT_EQ(menu.FindItem(deep->Command(), TFindItemKind::fkCommand), deep);
  EXPECT_EQ(menu.FindItem(reinterpret_cast<UINT_PTR>(recent->HandleIfMade()), TFindItemKind::fkHandle), recent);
  EXPECT_EQ(menu.FindItem(kShortCutAlt | VK_F4, TFindItemKind::fkShortCut), deep);
  EXPECT_EQ(menu.FindItem(1, TFindItemKind::fkCommand), nullptr);
  // Find matches the caption "Recent" from "recent" among File's children.
  EXPECT_EQ(file->Find(L"recent"), recent);
  EXPECT_TRUE(menu.OwnsHandle(recent->HandleIfMade()));
  int clicks = 0;
  deep->OnClick = [&](TMenuItem&) { ++clicks; };
  // DispatchCommand returns true when it finds the item, and keeps returning true after the item
  // is disabled; clicks counts every OnClick across these calls.
  EXPECT_TRUE(menu.DispatchCommand(deep->Command()));
  EXPECT_TRUE(menu.IsShortCut(kShortCutAlt | VK_F4));
  deep->SetEnabled(false);
  EXPECT_TRUE(menu.DispatchCommand(deep->Command()));  // found, but a disabled item does not click
  EXPECT_EQ(clicks, 2);
}

TEST_F(MenuItemTest, AutomaticKeysOnTheHandleAndManualLevelsKeepTheirCaptions) {
  TPopupMenu menu;
  // Without keys: Options takes O, Print keeps its P, Paste gets a and Open gets e, and
  // RethinkHotkeys reports the change.
  for (const wchar_t* caption : {L"Open", L"Options", L"&Print", L"Paste"}) AddItem(menu.Items(), caption);
  EXPECT_TRUE(menu.Items()->RethinkHotkeys());
  HMENU handle = menu.Handle();
  const wchar_t* expected[] = {L"Op&en", L"&Options", L"&Print", L"P&aste"};
  for (int i = 0; i < 4; ++i) {
    std::wstring text;
    EntryAt(handle, i, &text);
    EXPECT_EQ(text, expected[i]);
  }
  TMenuItem* sub = AddItem(menu.Items(), L"Sub");
  // A manual level keeps its captions: RethinkHotkeys changes nothing and returns false.
  sub->SetAutoHotkeys(TMenuItemAutoFlag::maManual);
  AddItem(sub, L"Plain");
  EXPECT_FALSE(sub->RethinkHotkeys());
  EXPECT_EQ(sub->Items(0)->Caption(), L"Plain");
}

TEST_F(MenuItemTest, SeparatorsFirstDoubledAndLastAreHidden) {
  TPopupMenu menu;
  // The leading separator, the first of the doubled pair and the trailing one are hidden, leaving
  // A, one separator and B on the handle.
  for (const wchar_t* caption : {L"-", L"&A", L"-", L"-", L"&B", L"-"}) AddItem(menu.Items(), caption);
  EXPECT_TRUE(menu.Items()->RethinkLines());
  HMENU handle = menu.Handle();
  ASSERT_EQ(::GetMenuItemCount(handle), 3);
  EXPECT_TRUE(EntryAt(handle, 1).fType & MFT_SEPARATOR);
  EXPECT_FALSE(menu.Items()->Items(2)->Visible());
  EXPECT_TRUE(menu.Items()->Items(3)->Visible());
}

TEST_F(MenuItemTest, PopupFlagsFollowAlignmentButtonAndAnimation) {
  TPopupMenu menu;
  menu.Alignment = TPopupAlignment::paRight;
  menu.TrackButton = TTrackButton::tbLeftButton;
  // The left button adds no bit, so right alignment alone gives TPM_RIGHTALIGN.
  EXPECT_EQ(menu.TrackFlags(), static_cast<UINT>(TPM_RIGHTALIGN));
  menu.Alignment = TPopupAlignment::paCenter;
  menu.TrackButton = TTrackButton::tbRightButton;
  menu.MenuAnimation = maTopToBottom;
  // Center alignment, the right button and top-to-bottom animation each add their own flag.
  EXPECT_EQ(menu.TrackFlags(), static_cast<UINT>(TPM_CENTERALIGN | TPM_RIGHTBUTTON | TPM_VERPOSANIMATION));
  menu.MenuAnimation = maNone;
  // Turning animation off sets TPM_NOANIMATION.
  EXPECT_EQ(menu.TrackFlags() & TPM_NOANIMATION, static_cast<UINT>(TPM_NOANIMATION));
}

TEST_F(MenuItemTest, MenuCharactersExecuteSelectOrClose) {
  TPopupMenu menu;
  TMenuItem* alpha = AddItem(menu.Items(), L"&Alpha");
  AddItem(menu.Items(), L"&Beta");
  AddItem(menu.Items(), L"&Bravo");
  AddItem(menu.Items(), L"B&ox");
  TMenuItem* gone = AddItem(menu.Items(), L"&Gone");
  gone->SetEnabled(false);
  AddItem(menu.Items(), L"Zulu");  // no key: found by its first letter
  HMENU handle = menu.Handle();
  // The result packs the item index and an action: 2 executes, 3 selects, 1 closes, 0 means no
  // match. Alpha alone has a, so item 0 executes; Beta and Bravo share b (B&ox's key is o), so
  // item 1 is selected; disabled Gone closes; Zulu has no key and is found by its first letter at
  // 5; nothing has q.
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'a'), MAKELRESULT(0, 2));
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'b'), MAKELRESULT(1, 3));  // two items: select the first
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'g'), MAKELRESULT(0, 1));  // disabled: close
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'z'), MAKELRESULT(5, 2));
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'q'), 0);
  // With Beta highlighted the key moves on to the next item that has it, Bravo, not the last.
  MENUITEMINFOW hilite{};
  hilite.cbSize = sizeof(hilite);
  hilite.fMask = MIIM_STATE;
  hilite.fState = MFS_HILITE;
  // Highlights Beta by position and checks the highlight took, so the next b moves on to Bravo at
  // 2.
  ASSERT_TRUE(::SetMenuItemInfoW(handle, 1, TRUE, &hilite));
  ASSERT_TRUE(::GetMenuState(handle, 1, MF_BYPOSITION) & MF_HILITE);
  EXPECT_EQ(menu.ProcessMenuChar(handle, L'b'), MAKELRESULT(2, 3));
  (void)alpha;
}

TEST_F(MenuItemTest, ShortcutTextBothWays) {
  struct Case {
    TShortCut shortCut;
    const wchar_t* text;
  };
  // Each shortcut gives its text, including Win as a modifier and short key names such as BkSp,
  // PgUp and VolUp; numpad 7 gives just "7".
  for (const Case& c : {Case{kShortCutCtrl | 'S', L"Ctrl+S"}, Case{kShortCutWin | kShortCutShift | VK_F5, L"Win+Shift+F5"},
                        Case{kShortCutAlt | VK_BACK, L"Alt+BkSp"}, Case{VK_PRIOR, L"PgUp"}, Case{VK_NUMPAD7, L"7"},
                        Case{kShortCutCtrl | kShortCutAlt | VK_DELETE, L"Ctrl+Alt+Del"}, Case{VK_VOLUME_UP, L"VolUp"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
  }
  // Parsing ignores case, takes ^ as Ctrl and accepts modifiers in any order; an unknown key name
  // gives 0, and 0xFF gives empty text.
  EXPECT_EQ(TextToShortCut(L"ctrl+s"), kShortCutCtrl | 'S');
  EXPECT_EQ(TextToShortCut(L"^Alt+F4"), kShortCutCtrl | kShortCutAlt | VK_F4);
  EXPECT_EQ(TextToShortCut(L"Shift+Win+Esc"), kShortCutShift | kShortCutWin | VK_ESCAPE);
  EXPECT_EQ(TextToShortCut(L"Ctrl+NoSuchKey"), 0);
  EXPECT_EQ(ShortCutToText(0xFF), L"");
}

}  // namespace
