// The window-menu trigger on real windows and their real system menus: where the items go and
// that they come out again, an options sub-menu, windows that grey what they do not know,
// choices by message and by the keyboard, the application's own commands with the same id
// (a button of id 1300, an accelerator, its own menu), a window destroyed or a menu replaced
// while open, and what a thousand openings leave behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "library/activators/menu_description.h"
#include "library/activators/move_to_desktop_classes.h"
#include "library/captionbuttons/window_menu_classes.h"
#include "library/captionbuttons/window_menu_trigger.h"
#include "library/menus/command_ids.h"
#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "protocol/frame_codec.h"
#include "tests/activators/activators_fixture.h"
#include "tests/activators/move_request_recorder.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/pump.h"

namespace dl::captionbuttons::test {
namespace {

using activators::TMenuKind;
using activators::test::MoveRequestRecorder;
using dl::test::PumpUntil;

constexpr int kAppButtonId = 1300;

// What the application's own procedure saw of commands, and how it treats its system menu.
struct AppLog {
  std::vector<std::pair<WPARAM, LPARAM>> commands;     // WM_COMMAND
  std::vector<WPARAM> sysCommands;                      // WM_SYSCOMMAND
  bool greyUnknownItems = false;
  HWND button = nullptr;
};

LRESULT CALLBACK AppProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* log = reinterpret_cast<AppLog*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (log && msg == WM_COMMAND) log->commands.emplace_back(wParam, lParam);
  if (log && msg == WM_SYSCOMMAND) log->sysCommands.push_back(wParam);
  if (log && log->greyUnknownItems && msg == WM_INITMENUPOPUP) {
    // Like applications that grey every entry they did not put there themselves.
    const auto menu = reinterpret_cast<HMENU>(wParam);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ::EnableMenuItem(menu, i, MF_BYPOSITION | MF_GRAYED);
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND CreateAppWindow(AppLog& log) {
  static const ATOM cls = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AppProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DlWindowMenuTestApp";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return ::RegisterClassW(&wc);
  }();
  HWND wnd = ::CreateWindowExW(0, MAKEINTATOM(cls), L"Window menu test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                               400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
  log.button = ::CreateWindowExW(0, L"BUTTON", L"Own 1300", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 120, 30,
                                 wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAppButtonId)), nullptr, nullptr);
  return wnd;
}

// Texts of localised captions, packed and hex-encoded as the action takes them.
std::wstring Localized(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  protocol::NameValueList list(pairs.begin(), pairs.end());
  return model::AnsiToHex(protocol::PackNameValueList(list));
}

std::wstring Rule(const std::wstring& desktops, const std::wstring& triggerParams = L"") {
  return L"\\window_rule_name=52756C6531\\trigger=WINDOWMENUTRIGGER{\\name=WindowMenu" + triggerParams +
         L"\\agent={\\name=MoveTo\\action_name=MoveToVirtualDesktop}}"
         L"\\action=MOVETOVIRTUALDESKTOPACTION{\\name=MoveToVirtualDesktop\\desktop_list=" +
         model::StringToHex(desktops) + L"\\localized_params=" +
         Localized({{"MOVETOVIRTUALDESKTOP_Caption", "Mo&ve to"}, {"MVDA_AllDesktops", "All"}}) + L"}";
}

// An action whose only menu is for the options sub-menu.
class OptionsOnlyAction
    : public model::ObjectClass<OptionsOnlyAction, activators::TMessageHandlerAction, L"TOptionsOnlyAction"> {
 public:
  void CreateOperations() override {}
  bool HasMenuOfKind(TMenuKind kind, activators::IAgent*) override { return kind == TMenuKind::mkOptions; }
  std::wstring GetMenuStructure(TMenuKind kind, activators::IAgent*) override {
    if (kind != TMenuKind::mkOptions) return {};
    return L"\\item={" + activators::MenuItemText(L"Opt1", L"Option one", true, false, true) + L"}";
  }
};

struct MenuEntryInfo {
  std::wstring text;
  bool separator = false;
  bool subMenu = false;
  bool enabled = true;
  UINT id = 0;
};

std::vector<MenuEntryInfo> Entries(HMENU menu) {
  std::vector<MenuEntryInfo> out;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 127;
    ::GetMenuItemInfoW(menu, i, TRUE, &info);
    out.push_back({text, (info.fType & MFT_SEPARATOR) != 0, info.hSubMenu != nullptr,
                   !(info.fState & (MFS_GRAYED | MFS_DISABLED)), info.wID});
  }
  return out;
}

std::vector<std::wstring> Texts(HMENU menu) {
  std::vector<std::wstring> out;
  for (const auto& e : Entries(menu)) out.push_back(e.separator ? L"-" : e.text);
  return out;
}

class WindowMenuTriggerTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    static const bool once = [] {
      activators::RegisterMoveToDesktopClasses();
      RegisterWindowMenuClasses();
      model::RegisterObjectClass<OptionsOnlyAction>(L"OPTIONSONLYACTION");
      return true;
    }();
    (void)once;
    MoveRequestRecorder::Install();
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    MoveRequestRecorder::Uninstall();
  }
  void Make(const std::wstring& rule) {
    wnd = CreateAppWindow(app);
    windows.push_back(wnd);
    ext = ExtendWindow(rule, wnd);
    ASSERT_TRUE(ext);
    auto part = activators::TriggerOf(ext->GetTriggers()->GetItemByIndex(0).Get());
    trigger = model::RefPtr<TEAWindowMenuTrigger>(dynamic_cast<TEAWindowMenuTrigger*>(part.Get()));
    ASSERT_TRUE(trigger);
    ASSERT_TRUE(trigger->IsAttached());
    menu = ::GetSystemMenu(wnd, FALSE);
    ASSERT_TRUE(menu);
  }
  void Open() { ::SendMessageW(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE)); }
  void Close() {
    ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, MF_SYSMENU));
    // The closing marker, after which no command is a choice from the items any more.
    ASSERT_TRUE(PumpUntil([&] { return !trigger->ChoicesExpected(); }));
  }
  // The command id of the model's item of that name (0 when there is none).
  UINT CommandOf(const std::wstring& name) {
    if (!trigger->Model()) return 0;
    const auto find = [&](auto& self, menus::TMenuItem* parent) -> UINT {
      for (int i = 0; i < parent->Count(); ++i) {
        menus::TMenuItem* item = parent->Items(i);
        if (item->Name() == name) return item->Command();
        if (UINT id = self(self, item)) return id;
      }
      return 0;
    };
    return find(find, trigger->Model()->Items());
  }
  [[nodiscard]] bool AppSawCommand(UINT id) const {
    for (const auto& [w, l] : app.commands)
      if (LOWORD(w) == id) return true;
    for (WPARAM w : app.sysCommands)
      if (w == id) return true;
    return false;
  }

  AppLog app;
  HWND wnd = nullptr;
  HMENU menu = nullptr;
  model::RefPtr<extender::TWindowExtender> ext;
  model::RefPtr<TEAWindowMenuTrigger> trigger;
};

TEST_F(WindowMenuTriggerTest, ItemsGoBeforeTheFirstSeparatorWhileOpenTwiceAndComeOutAfter) {
  Make(Rule(L"1=Work;2=Home"));
  const std::vector<std::wstring> before = Texts(menu);
  const int separator = FirstSeparatorPosition(menu);
  ASSERT_GT(separator, 0);
  for (int round = 0; round < 2; ++round) {
    Open();
    std::vector<std::wstring> expected = before;
    expected.insert(expected.begin() + separator, {L"-", L"Mo&ve to"});
    EXPECT_EQ(Texts(menu), expected) << "round " << round;
    const HMENU sub = ::GetSubMenu(menu, separator + 1);
    ASSERT_TRUE(sub);
    EXPECT_EQ(Texts(sub), (std::vector<std::wstring>{L"Work", L"Home", L"All", L"-", L"", L"-", L""}));
    Close();
    EXPECT_EQ(Texts(menu), before) << "round " << round;
  }
}

TEST_F(WindowMenuTriggerTest, NoItemsLeaveTheMenuAsItWasWithoutALoneSeparator) {
  Make(Rule(L"x=Bad;0=Zero"));
  const std::vector<std::wstring> before = Texts(menu);
  Open();
  EXPECT_EQ(Texts(menu), before);
  EXPECT_EQ(trigger->Model(), nullptr);
  Close();
}

TEST_F(WindowMenuTriggerTest, OptionsItemsOnlyGetASeparatorAndTheCaptionedSubMenu) {
  Make(L"\\trigger=WINDOWMENUTRIGGER{\\name=WindowMenu\\Caption=" + model::StringToHex(L"Options") +
       L"\\agent={\\name=O\\action_name=Opt}}\\action=OPTIONSONLYACTION{\\name=Opt}");
  EXPECT_EQ(trigger->OptionsMenuCaption(), L"Options");
  const std::vector<std::wstring> before = Texts(menu);
  const int separator = FirstSeparatorPosition(menu);
  Open();
  std::vector<std::wstring> expected = before;
  expected.insert(expected.begin() + separator, {L"-", L"Options"});
  EXPECT_EQ(Texts(menu), expected);
  EXPECT_EQ(Texts(::GetSubMenu(menu, separator + 1)), std::vector<std::wstring>{L"Option one"});
  Close();
  EXPECT_EQ(Texts(menu), before);
}

TEST_F(WindowMenuTriggerTest, AMenuWithoutSeparatorsGetsTheItemsAtTheEnd) {
  Make(Rule(L"1=Work"));
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (Entries(menu)[i].separator) ::DeleteMenu(menu, i, MF_BYPOSITION);
  const std::vector<std::wstring> before = Texts(menu);
  Open();
  std::vector<std::wstring> expected = before;
  expected.insert(expected.end(), {L"-", L"Mo&ve to"});
  EXPECT_EQ(Texts(menu), expected);
  Close();
  EXPECT_EQ(Texts(menu), before);
}

TEST_F(WindowMenuTriggerTest, AWindowThatGreysWhatItDoesNotKnowStillShowsTheItemsEnabled) {
  app.greyUnknownItems = true;
  Make(Rule(L"1=Work"));
  const int separator = FirstSeparatorPosition(menu);
  Open();
  const auto entries = Entries(menu);
  EXPECT_TRUE(entries[separator + 1].subMenu);
  EXPECT_TRUE(entries[separator + 1].enabled);
  EXPECT_FALSE(entries[0].enabled) << "the window's own greying of its entries stays";
  Close();
}

TEST_F(WindowMenuTriggerTest, AChoiceRunsTheActionAndTheWindowNeverSeesIt) {
  Make(Rule(L"1=Work;7=Home"));
  Open();
  const UINT home = CommandOf(L"MVDA_MoveToVD2");
  ASSERT_NE(home, 0u);
  Close();
  // Choices of the window menu's sub-menus arrive as WM_COMMAND, posted before the marker.
  Open();
  ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  ::SendMessageW(wnd, WM_COMMAND, home, 0);
  ASSERT_EQ(MoveRequestRecorder::requests.size(), 1u);
  EXPECT_EQ(MoveRequestRecorder::requests[0].move.target, 7);
  EXPECT_EQ(MoveRequestRecorder::requests[0].move.switchFlag, 0);
  EXPECT_FALSE(AppSawCommand(home));
  // The same id again, now that the choice is made, is the application's.
  ::SendMessageW(wnd, WM_COMMAND, home, 0);
  EXPECT_EQ(MoveRequestRecorder::requests.size(), 1u);
  EXPECT_TRUE(AppSawCommand(home));
}

TEST_F(WindowMenuTriggerTest, AChoicePostedAfterTheMenuClosedStillReachesTheAction) {
  Make(Rule(L"1=Work;7=Home"));
  Open();
  const UINT home = CommandOf(L"MVDA_MoveToVD2");
  ASSERT_NE(home, 0u);
  ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // A system that posts the chosen command only once the menu has sent its last message.
  ::PostMessageW(wnd, WM_COMMAND, home, 0);
  ASSERT_TRUE(PumpUntil([&] { return !trigger->ChoicesExpected(); }));
  ASSERT_EQ(MoveRequestRecorder::requests.size(), 1u);
  EXPECT_EQ(MoveRequestRecorder::requests[0].move.target, 7);
  EXPECT_FALSE(AppSawCommand(home));
}

TEST_F(WindowMenuTriggerTest, TheApplicationsOwnCommandsWithTheSameIdAlwaysReachIt) {
  Make(Rule(L"1=Work;2=Home"));
  Open();
  // The application's button of id 1300, and a second one with the id the model's first desktop
  // item holds (ids are handed out from 1300 up, so each can meet an item's id).
  const UINT itemId = CommandOf(L"MVDA_MoveToVD1");
  ASSERT_GE(itemId, static_cast<UINT>(kAppButtonId));
  const HWND second = ::CreateWindowExW(0, L"BUTTON", L"Same as item", WS_CHILD | WS_VISIBLE, 10, 50, 120, 30, wnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(itemId)), nullptr, nullptr);
  const auto expectReached = [&](const char* when) {
    for (const auto& [button, id] : {std::pair{app.button, UINT(kAppButtonId)}, std::pair{second, itemId}}) {
      app.commands.clear();
      ::SendMessageW(button, BM_CLICK, 0, 0);                 // the button's own notification
      ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(id, 1), 0);  // an accelerator
      ASSERT_EQ(app.commands.size(), 2u) << when << ", id " << id;
      EXPECT_EQ(app.commands[0], std::make_pair(WPARAM(MAKEWPARAM(id, BN_CLICKED)), LPARAM(button))) << when;
      EXPECT_EQ(app.commands[1].first, WPARAM(MAKEWPARAM(id, 1))) << when;
    }
  };
  expectReached("while the menu is open");
  Close();
  expectReached("after the menu closed");
  // The application's own menu commands of those ids, once the menu is over.
  app.commands.clear();
  ::SendMessageW(wnd, WM_COMMAND, kAppButtonId, 0);
  ::SendMessageW(wnd, WM_COMMAND, itemId, 0);
  EXPECT_EQ(app.commands.size(), 2u);
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
}

// Keys for the open menu, pressed from another thread while the window's thread is in it.
void ChooseSecondDesktop(HWND, void*) {
  menus::test::PressKey('V');  // "Mo&ve to": opens the sub-menu, its first item selected
  ::Sleep(200);
  menus::test::PressKey(VK_DOWN);
  ::Sleep(100);
  menus::test::PressKey(VK_RETURN);
  ::Sleep(300);
  if (menus::test::MenuIsOpen()) menus::test::PressKey(VK_ESCAPE);
  if (menus::test::MenuIsOpen()) menus::test::PressKey(VK_ESCAPE);
}

void AltSpace() {
  INPUT input[4]{};
  for (INPUT& i : input) i.type = INPUT_KEYBOARD;
  input[0].ki.wVk = VK_MENU;
  input[1].ki.wVk = VK_SPACE;
  input[2].ki.wVk = VK_SPACE;
  input[2].ki.dwFlags = KEYEVENTF_KEYUP;
  input[3].ki.wVk = VK_MENU;
  input[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(4, input, sizeof(INPUT));
}

TEST_F(WindowMenuTriggerTest, TheKeyboardOpensTheMenuAndChoosesADesktop) {
  Make(Rule(L"3=Work;4=Home"));
  const std::vector<std::wstring> before = Texts(menu);
  ::SetForegroundWindow(wnd);
  ::SetFocus(wnd);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == wnd; }));
  {
    menus::test::WhenMenuOpens keys(&ChooseSecondDesktop, nullptr);
    AltSpace();
    EXPECT_TRUE(PumpUntil([] { return !MoveRequestRecorder::requests.empty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(keys.Opened());
  }
  ASSERT_EQ(MoveRequestRecorder::requests.size(), 1u);
  EXPECT_EQ(MoveRequestRecorder::requests[0].move.target, 4);
  ASSERT_TRUE(PumpUntil([&] { return !trigger->ChoicesExpected(); }));
  EXPECT_EQ(Texts(menu), before);
  // The window saw the keyboard open its menu (SC_KEYMENU), and nothing of the choice.
  EXPECT_TRUE(app.commands.empty());
  for (WPARAM w : app.sysCommands) EXPECT_EQ(w & 0xFFF0, WPARAM(SC_KEYMENU));
}

TEST_F(WindowMenuTriggerTest, AThousandDesktopsWithEveryByteInTheirCaptionsBuildAndGo) {
  // Every byte but the list's separator and the braces, which group entries in this format.
  std::wstring list;
  for (int i = 1; i <= 1000; ++i) {
    std::wstring caption;
    for (int c = 1; c < 256; ++c)
      if ((c + i) % 7 == 0 && c != ';' && c != '{' && c != '}') caption += static_cast<wchar_t>(c);
    list += std::to_wstring(i) + L"=" + caption + L";";
  }
  Make(Rule(list));
  const std::vector<std::wstring> before = Texts(menu);
  Open();
  const HMENU sub = ::GetSubMenu(menu, FirstSeparatorPosition(menu) + 1);
  ASSERT_TRUE(sub);
  EXPECT_EQ(::GetMenuItemCount(sub), 1000 + 5);  // the desktops, all, two separators, the sub-menu, the mode
  Close();
  EXPECT_EQ(Texts(menu), before);
}

TEST_F(WindowMenuTriggerTest, AWindowDestroyedWhileItsMenuIsOpenLeavesNothingBehind) {
  Make(Rule(L"1=Work"));
  const std::size_t idsBefore = menus::CommandIdsInUse();
  Open();
  EXPECT_GT(menus::CommandIdsInUse(), idsBefore);
  ::DestroyWindow(wnd);
  ASSERT_TRUE(PumpUntil([&] { return !trigger->IsAttached(); }));
  EXPECT_EQ(menus::CommandIdsInUse(), idsBefore);
}

TEST_F(WindowMenuTriggerTest, AMenuTheApplicationReplacedWhileOpenKeepsNoStrayItem) {
  Make(Rule(L"1=Work"));
  ::GetSystemMenu(wnd, TRUE);  // the window's own default menu from now on
  menu = ::GetSystemMenu(wnd, FALSE);
  const std::vector<std::wstring> fresh = Texts(menu);
  Open();
  const HMENU opened = menu;
  ::GetSystemMenu(wnd, TRUE);  // replaced (and the old one destroyed) while open
  ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(opened), 0);
  ASSERT_TRUE(PumpUntil([&] { return !trigger->ChoicesExpected(); }));
  EXPECT_EQ(Texts(::GetSystemMenu(wnd, FALSE)), fresh);
}

TEST_F(WindowMenuTriggerTest, AThousandOpeningsLeaveMenusGdiObjectsIdsAndItemsWhereTheyWere) {
  Make(Rule(L"1=A;2=B;3=C;4=D;5=E"));
  Open();
  Close();
  const int items = ::GetMenuItemCount(menu);
  const std::size_t ids = menus::CommandIdsInUse();
  const int menus0 = menus::test::MenuHighWater(), gdi0 = menus::test::GdiHighWater();
  for (int i = 0; i < 1000; ++i) {
    Open();
    ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return !trigger->ChoicesExpected(); }));
  EXPECT_EQ(::GetMenuItemCount(menu), items);
  EXPECT_EQ(menus::CommandIdsInUse(), ids);
  EXPECT_LE(menus::test::MenuHighWater(), menus0 + 10);
  EXPECT_LE(menus::test::GdiHighWater(), gdi0 + 10);
}

}  // namespace
}  // namespace dl::captionbuttons::test
