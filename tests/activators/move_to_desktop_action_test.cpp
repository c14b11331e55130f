// The move-to-desktop action on real extended windows: the request each operation and each
// menu command sends, the desktop list from the rule and from the main program (command 28
// through the extender), the window's current desktop read from its root owner, the menu mode,
// the remembered menu context, MDI children, and a link that is not up.
#include "library/activators/move_to_desktop_action.h"
#include "library/activators/server_desktop_list.h"
#include "library/activators/virtual_desktops_plugin.h"

#include "library/activators/move_to_desktop_classes.h"
#include "library/activators/menu_description.h"
#include "library/model/hex.h"
#include "tests/activators/activators_fixture.h"
#include "tests/activators/move_request_recorder.h"

namespace dl::activators::test {
namespace {

// HexBytes copies each character of the hex text into a byte string, the form the message data
// takes in OnMessageFromServer.
std::wstring Hex(std::wstring_view text) { return model::StringToHex(text); }
std::string HexBytes(std::wstring_view text) {
  const std::wstring hex = Hex(text);
  return std::string(hex.begin(), hex.end());
}

// An agent "A" of a silent trigger, and the action under the name the main program's lists reach.
std::wstring Rule(const std::wstring& agentParams, const std::wstring& desktops = L"1=Work;5=Home",
                  const std::wstring& actionName = L"MoveToVirtualDesktop") {
  // The window rule name is hex-encoded, the agent A of trigger T names the action and carries
  // agentParams, and the action's desktop list is hex-encoded. The default list gives desktops 1
  // and 5.
  return L"\\window_rule_name=52756C6531\\trigger=TESTMESSAGETRIGGER{\\name=T\\agent={\\name=A\\action_name=" +
         actionName + agentParams + L"}}\\action=MOVETOVIRTUALDESKTOPACTION{\\name=" + actionName +
         L"\\desktop_list=" + Hex(desktops) + L"}";
}

class MoveToDesktopActionTest : public ActivatorsFixture {
 protected:
  void SetUp() override {
    // The move-to-desktop classes are registered before any rule naming them is parsed. The
    // recorder is installed so that nothing leaves the process.
    ActivatorsFixture::SetUp();
    RegisterMoveToDesktopClasses();
    MoveRequestRecorder::Install();
  }
  void TearDown() override {
    // The fixture tears down first, so any request sent while its windows go away is still
    // recorded instead of sent.
    ActivatorsFixture::TearDown();
    MoveRequestRecorder::Uninstall();
  }
  void Make(const std::wstring& params, HWND wnd = nullptr) {
    // With a window given, that window is extended and remembered. Otherwise Extend creates one
    // into this->wnd. The first action and trigger T's first agent are then kept.
    ext = wnd ? ExtendWindow(params, wnd) : Extend(params, &this->wnd);
    if (wnd) this->wnd = wnd;
    ASSERT_TRUE(ext);
    auto part = ActionOf(ext->GetActions()->GetItemByIndex(0).Get());
    action = model::RefPtr<TMoveToVirtualDesktopAction>(dynamic_cast<TMoveToVirtualDesktopAction*>(part.Get()));
    ASSERT_TRUE(action);
    auto agents = Trigger(*ext, L"T")->GetAgents();
    agent = agents->GetItems(0);
  }
  [[nodiscard]] std::uint32_t Low32() const {
    // Requests carry only the low 32 bits of the window handle, so Sent compares against those.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(wnd));
  }
  // The targets and switch flags sent so far.
  [[nodiscard]] std::vector<std::pair<int, int>> Sent() const {
    std::vector<std::pair<int, int>> out;
    // Every recorded request must go to VirtualDesktops with code 29 for this window. The EXPECTs
    // flag a wrong one but still collect it.
    for (const RecordedRequest& r : MoveRequestRecorder::requests) {
      EXPECT_EQ(r.receiver, L"VirtualDesktops");
      EXPECT_EQ(r.code, 29);
      EXPECT_EQ(r.move.window, Low32());
      out.emplace_back(r.move.target, r.move.switchFlag);
    }
    return out;
  }
  // The names of the checked items anywhere in the caption-button menu.
  std::vector<std::wstring> Checked() {
    std::vector<std::wstring> out;
    const std::wstring text = action->GetMenuStructure(TMenuKind::mkCaptionButton, agent.Get());
    // A generic lambda gets itself as self to recurse into items. A checked sub-item is pushed
    // before its parent's name.
    const auto walk = [&](auto& self, const MenuDescription& menu) -> void {
      for (const MenuEntry& entry : menu.entries) {
        std::wstring name;
        bool checked = false;
        for (const MenuItemSetting& s : entry.item) {
          if (s.key == MenuItemKey::kName) name = s.value;
          if (s.key == MenuItemKey::kChecked) checked = ReadMenuBoolean(s.value);
          if (s.key == MenuItemKey::kItems && s.items) self(self, *s.items);
        }
        if (checked) out.push_back(name);
      }
    };
    walk(walk, ParseMenuDescription(text));
    return out;
  }

  HWND wnd = nullptr;
  model::RefPtr<extender::TWindowExtender> ext;
  model::RefPtr<TMoveToVirtualDesktopAction> action;
  model::RefPtr<IAgent> agent;
};

TEST_F(MoveToDesktopActionTest, EachOperationSendsItsTargetWhateverDesktopIdTheAgentCarries) {
  // The agent carries desktop_id=5 and switch=-1. Each operation's target is checked, and the
  // switch flag -1 comes from the agent every time.
  Make(Rule(L"\\desktop_id=5\\switch=-1"));
  struct Case {
    const wchar_t* operation;
    bool sent;
    int target;
  };
  // The targets: the given desktop 5, 0 for all desktops, -2 for next and -3 for previous. An
  // unknown name returns false and sends nothing.
  const Case cases[] = {{L"MOVETOVIRTUALDESKTOP", true, 5},
                        {L"MOVETOALLVIRTUALDESKTOPS", true, 0},
                        {L"MOVETONEXTVIRTUALDESKTOP", true, -2},
                        {L"MOVETOPREVVIRTUALDESKTOP", true, -3},
                        {L"NOSUCHOPERATION", false, -1}};
  for (const Case& c : cases) {
    MoveRequestRecorder::requests.clear();
    EXPECT_EQ(action->ExecuteOperation(c.operation, agent.Get()), c.sent) << c.operation;
    if (c.sent) EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{c.target, -1}})) << c.operation;
    else EXPECT_TRUE(Sent().empty()) << c.operation;
  }
  // The current and next operations stay the first one whatever ran.
  EXPECT_EQ(action->GetCurrentOperation()->GetName(), L"MOVETOVIRTUALDESKTOP");
  EXPECT_EQ(action->GetNextOperation()->GetName(), L"MOVETOVIRTUALDESKTOP");
}

TEST_F(MoveToDesktopActionTest, WithoutDesktopIdOrWithoutALinkNothingIsSent) {
  // Without a desktop_id the plain move has no target. With the link down, Send fails and the
  // next-desktop operation reports false as well.
  Make(Rule(L""));
  EXPECT_FALSE(action->ExecuteOperation(L"MOVETOVIRTUALDESKTOP", agent.Get()));
  MoveRequestRecorder::connected = false;
  EXPECT_FALSE(action->ExecuteOperation(L"MOVETONEXTVIRTUALDESKTOP", agent.Get()));
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
}

TEST_F(MoveToDesktopActionTest, MenuCommandsWithDesktopsOneAndFive) {
  Make(Rule(L""));
  // The suffix is a position in the list, not an id: 2 sends desktop 5 and 0 sends the
  // all-desktops target. 3 is past a two-entry list, so nothing is sent. The _switch form sends
  // flag -1 and the plain form 0.
  EXPECT_FALSE(action->ExecuteMenuCommand(L"MVDA_MoveToVD3", agent.Get(), TMenuKind::mkNormal));
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(action->ExecuteMenuCommand(L"MVDA_MoveToVD_switch2", agent.Get(), TMenuKind::mkNormal));
  EXPECT_TRUE(action->ExecuteMenuCommand(L"MVDA_MoveToVD0", agent.Get(), TMenuKind::mkCaptionButton));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{5, -1}, {0, 0}}));
  // The run's log line names the menu it came from.
  const auto lines = sink->lines;
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().text.find(L";TMoveToVirtualDesktopAction;MOVETOVIRTUALDESKTOP;T.A.CaptionButtonContextMenu;"),
            std::wstring::npos)
      << lines.back().text;
}

TEST_F(MoveToDesktopActionTest, TheModeItemTwiceRestoresTheLayoutAndLogsOnThenOff) {
  Make(Rule(L""));
  const std::wstring first = action->GetMenuStructure(TMenuKind::mkNormal, agent.Get());
  // The mode item only flips MoveAndSwitch, so it moves nothing and returns false. While the mode
  // is on, the menu layout differs; after the second flip it must match the first text exactly.
  EXPECT_FALSE(action->ExecuteMenuCommand(L"MVDA_MoveMode", agent.Get(), TMenuKind::mkNormal));
  EXPECT_TRUE(action->MoveAndSwitch());
  EXPECT_NE(action->GetMenuStructure(TMenuKind::mkNormal, agent.Get()), first);
  EXPECT_FALSE(action->ExecuteMenuCommand(L"MVDA_MoveMode", agent.Get(), TMenuKind::mkNormal));
  EXPECT_EQ(action->GetMenuStructure(TMenuKind::mkNormal, agent.Get()), first);
  std::vector<std::wstring> modes;
  for (const auto& line : sink->lines) {
    if (line.text.find(L";MOVEANDSWITCH_ON;") != std::wstring::npos) modes.push_back(L"on");
    if (line.text.find(L";MOVEANDSWITCH_OFF;") != std::wstring::npos) modes.push_back(L"off");
  }
  EXPECT_EQ(modes, (std::vector<std::wstring>{L"on", L"off"}));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(MoveToDesktopActionTest, OverridableContextRepeatsTheMoveChosenFromTheMenu) {
  // Each pass makes a fresh window and records a menu move to the second desktop, 5, without
  // switching.
  for (const bool overridable : {true, false}) {
    MoveRequestRecorder::requests.clear();
    Make(Rule(overridable ? L"\\overridable_context=-1" : L"\\overridable_context=0"));
    ASSERT_TRUE(action->ExecuteMenuCommand(L"MVDA_MoveToVD2", agent.Get(), TMenuKind::mkCaptionButton));
    // A click of the agent runs the first operation with its own context, or the menu's.
    agent->Execute();
    // With an overridable context, the agent's click repeats the menu's target and flag. Without
    // it, the agent's own context has no desktop_id and sends nothing more.
    if (overridable) EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{5, 0}, {5, 0}}));
    else EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{5, 0}}));
  }
}

TEST_F(MoveToDesktopActionTest, CurrentDesktopIsReadFromTheRootOwner) {
  // The property is set on the root owner, not on the extended window, so the action must walk up
  // the owner chain.
  const HWND root = NewWindow();
  const HWND owned = ::CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_SYSMENU, 0, 0, 50, 50, root, nullptr,
                                       nullptr, nullptr);
  windows.push_back(owned);
  Make(Rule(L"", L"1=Work;2=Home"), owned);
  EXPECT_TRUE(Checked().empty());
  // The test expects the value 0x80000002 to check both the plain and the switch item at position
  // 2, and 0x80000000 to check only MVDA_MoveToVD0.
  ASSERT_TRUE(::SetPropW(root, L"{9A881187-4F25-478E-91AF-2A7E698A36E5}", reinterpret_cast<HANDLE>(0x80000002u)));
  EXPECT_EQ(Checked(), (std::vector<std::wstring>{L"MVDA_MoveToVD2", L"MVDA_MoveToVD_switch2"}));
  ::SetPropW(root, L"{9A881187-4F25-478E-91AF-2A7E698A36E5}", reinterpret_cast<HANDLE>(0x80000000u));
  EXPECT_EQ(Checked(), std::vector<std::wstring>{L"MVDA_MoveToVD0"});
  ::RemovePropW(root, L"{9A881187-4F25-478E-91AF-2A7E698A36E5}");
}

TEST_F(MoveToDesktopActionTest, DesktopListFromTheMainProgramReplacesTheRulesAndAnEmptyOneDisables) {
  // Command 28 replaces the rule's list. The test expects a non-numeric, zero or negative id to be
  // dropped, leaving one entry. Empty or non-hex data empties the list, which disables the action
  // and empties its menu.
  Make(Rule(L"\\desktop_id=9", L"1=Work"));
  EXPECT_TRUE(action->IsEnabled());
  struct Case {
    std::string data;
    std::size_t count;
  };
  const Case cases[] = {{HexBytes(L"9=Nine;x=Bad;0=Zero;-4=Neg"), 1}, {"", 0},
                        {"not hex at all", 0},                        {HexBytes(L"1=A;2=B;3=C"), 3}};
  for (const Case& c : cases) {
    ext->OnMessageFromServer(wnd, L"MoveToVirtualDesktop", 28, c.data);
    EXPECT_EQ(action->Desktops().size(), c.count) << c.data;
    EXPECT_EQ(action->IsEnabled(), c.count > 0) << c.data;
    EXPECT_EQ(action->GetMenuStructure(TMenuKind::mkNormal, agent.Get()).empty(), c.count == 0) << c.data;
  }
  // Another command code, or another receiver name, leaves the list alone.
  ext->OnMessageFromServer(wnd, L"MoveToVirtualDesktop", 27, "");
  ext->OnMessageFromServer(wnd, L"Other", 28, "");
  EXPECT_EQ(action->Desktops().size(), 3u);
  // A disabled action sends nothing.
  ext->OnMessageFromServer(wnd, L"MoveToVirtualDesktop", 28, "");
  EXPECT_FALSE(action->ExecuteOperation(L"MOVETOVIRTUALDESKTOP", agent.Get()));
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
}

TEST_F(MoveToDesktopActionTest, AnActionOfAnotherNameKeepsTheListOfItsRule) {
  // Here the action's name is not MoveToVirtualDesktop, so the pushed list never reaches it.
  Make(Rule(L"", L"1=Work", L"Elsewhere"));
  ext->OnMessageFromServer(wnd, L"MoveToVirtualDesktop", 28, HexBytes(L"1=A;2=B"));
  EXPECT_EQ(action->Desktops(), (DesktopList{{1, L"Work"}}));
}

// The main program pushes the list when the process registers, not for each window ruled later:
// such a window starts with the last list the process received, unless its rule has one.
TEST_F(MoveToDesktopActionTest, AWindowRuledAfterAPushStartsWithTheLastList) {
  // Clears the process-wide last list so that pushes from earlier tests don't show up. It is
  // called again at the end for the tests that follow.
  ForgetServerDesktopList();
  Make(Rule(L"", L""));
  EXPECT_TRUE(action->Desktops().empty()) << "nothing was pushed yet";
  EXPECT_FALSE(action->IsEnabled());
  model::RefPtr<TVirtualDesktopsPlugin> plugin(new TVirtualDesktopsPlugin());
  // A push through the plugin is kept process-wide; code 27 is not a desktop list and is ignored.
  plugin->OnMessageFromServer(28, HexBytes(L"1=A;2=B"));
  plugin->OnMessageFromServer(27, HexBytes(L"7=Other"));  // not a desktop list
  const HWND later = NewWindow();
  Make(Rule(L"", L""), later);
  EXPECT_EQ(action->Desktops(), (DesktopList{{1, L"A"}, {2, L"B"}}));
  EXPECT_TRUE(action->IsEnabled());
  const HWND withItsOwn = NewWindow();
  // A rule with its own list keeps it over the pushed one.
  Make(Rule(L"", L"1=Work"), withItsOwn);
  EXPECT_EQ(action->Desktops(), (DesktopList{{1, L"Work"}})) << "the rule's own list stays";
  ForgetServerDesktopList();
}

TEST_F(MoveToDesktopActionTest, AnMdiChildGetsNoActionAndNoMenu) {
  const HWND frame = NewWindow();
  CLIENTCREATESTRUCT ccs{};
  const HWND client = ::CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, frame,
                                        nullptr, nullptr, &ccs);
  ASSERT_TRUE(client);
  const HWND child = ::CreateMDIWindowW(L"STATIC", L"child", WS_SYSMENU | WS_CAPTION, 0, 0, 100, 100, client,
                                        nullptr, 0);
  ASSERT_TRUE(child);
  // An MDI child is not a proper window for the action, so it stays unattached and its menu
  // structure is empty.
  Make(Rule(L"\\desktop_id=1"), child);
  EXPECT_FALSE(action->IsAttached());
  EXPECT_FALSE(action->IsProperWindow(child));
  EXPECT_EQ(action->GetMenuStructure(TMenuKind::mkNormal, agent.Get()), L"");
}

}  // namespace
}  // namespace dl::activators::test
