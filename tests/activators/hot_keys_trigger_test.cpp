// Hot keys on real extended windows: an agent holds its combination's global atom from attach
// to detach (windows with one combination share it), a notification runs only the agents of
// the atom pressed and never reaches the application, operations learn their shortcut at
// bind, and the recogniser notifies the foreground window for advertised combinations only.
// Global atoms belong to the whole session: every test checks that none of ours is left.
#include <cstdio>
#include <string>
#include <vector>

#include "library/activators/hot_key_recogniser.h"
#include "library/activators/hot_key_shortcut_text.h"
#include "library/activators/hot_keys_trigger.h"
#include "library/activators/operations.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"
#include "tests/activators/activators_fixture.h"
#include "tests/activators/hot_key_atoms.h"
#include "tests/support/logged_window.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::activators::test {
namespace {

using dl::test::PumpUntil;
std::vector<ActionRun>& runs = TestCycleAction::runs;

constexpr TKeyInfo kCtrlAltD{68, TKeyInfo::Bit(TShiftKey::skCtrl) | TKeyInfo::Bit(TShiftKey::skAlt)};

ATOM FindOurAtom(TKeyInfo key) { return ::GlobalFindAtomW(HotKeyAtomName(key).c_str()); }

// An agent of the hot-key trigger: name, key text, then more pairs.
std::wstring Agent(const std::wstring& name, const std::wstring& key, const std::wstring& more = L"") {
  return L"\\agent={\\name=" + name + L"\\hotkey=" + key + L"\\action_name=Act" + more + L"}";
}

std::wstring Rule(const std::wstring& agents) {
  return L"\\trigger=HOTKEYSTRIGGER{\\name=Keys" + agents + L"}\\action=TESTCYCLEACTION{\\name=Act}";
}

std::vector<std::wstring> Contexts() {
  std::vector<std::wstring> names;
  for (const auto& run : runs) names.push_back(run.context);
  return names;
}

void Notify(HWND wnd, LPARAM atom) { ::SendMessageW(wnd, platform::ServiceMessage(), protocol::kSvcHotKey, atom); }

class HotKeysTest : public ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    ASSERT_TRUE(HotKeyAtomsInTheSession().empty()) << "hot-key atoms were in the session before the test";
    ProcessHotKeyModifiers().Reset();
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    // Nothing of ours may outlive a test in the session's atom table.
    for (const std::wstring& name : HotKeyAtomsInTheSession())
      ADD_FAILURE() << "left behind: " << std::string(name.begin(), name.end());
  }
};

TEST_F(HotKeysTest, TheAtomExistsExactlyWhileSomeAttachedWindowAdvertisesTheCombination) {
  ASSERT_EQ(FindOurAtom(kCtrlAltD), 0) << "an earlier run left the atom";
  HWND first = nullptr, second = nullptr;
  auto a = Extend(Rule(Agent(L"K", L"Ctrl+Alt+68")), &first);
  ASSERT_TRUE(a);
  const ATOM atom = FindOurAtom(kCtrlAltD);
  ASSERT_NE(atom, 0);
  auto trigger = Trigger(*a, L"Keys");
  ASSERT_TRUE(trigger);
  model::RefPtr<IHotKeysAgent> agent = model::QueryAs<IHotKeysAgent>(trigger->GetAgents()->GetItems(0).Get());
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->GetAtom(), atom);
  EXPECT_EQ(agent->GetHotKeyInfo(), kCtrlAltD.Value());

  // The second window, the same combination written otherwise: the same atom, one more reference.
  auto b = Extend(Rule(Agent(L"K", L"alt+CTRL+68")), &second);
  ASSERT_TRUE(b);
  EXPECT_EQ(FindOurAtom(kCtrlAltD), atom);
  a->DetachWindow();
  EXPECT_EQ(FindOurAtom(kCtrlAltD), atom) << "one window still advertises it";
  EXPECT_EQ(agent->GetAtom(), 0);
  b->DetachWindow();
  EXPECT_EQ(FindOurAtom(kCtrlAltD), 0) << "nobody advertises it any more";
  // Attached again, advertised again; detached twice, released once.
  a->AttachWindow(first);
  EXPECT_NE(FindOurAtom(kCtrlAltD), 0);
  a->DetachWindow();
  a->DetachWindow();
  EXPECT_EQ(FindOurAtom(kCtrlAltD), 0);
}

TEST_F(HotKeysTest, ANotificationRunsOnlyTheAgentsOfItsAtomAndTheApplicationNeverSeesIt) {
  constexpr TKeyInfo kCtrlE{69, TKeyInfo::Bit(TShiftKey::skCtrl)};
  dl::test::WindowLog log;
  HWND wnd = dl::test::CreateLoggedWindow(&log);
  windows.push_back(wnd);
  auto ext = ExtendWindow(Rule(Agent(L"First", L"Ctrl+Alt+68", L"\\action_kind=concrete\\operation_name=A") +
                               Agent(L"Second", L"Ctrl+69", L"\\action_kind=concrete\\operation_name=B") +
                               Agent(L"Again", L"Ctrl+Alt+68", L"\\action_kind=concrete\\operation_name=C") +
                               // An agent of another class holds no atom: it runs for none.
                               L"\\agent={\\type=MESSAGEAGENT\\name=Plain\\action_name=Act}"),
                          wnd);
  ASSERT_TRUE(ext);
  const UINT service = platform::ServiceMessage();
  const auto seen = [&] {
    int n = 0;
    for (UINT m : log.messages) n += m == service;
    return n;
  };
  // The extender's own attach-complete message reaches the application; ours must not.
  PumpUntil([] { return false; }, 100ms);
  const int before = seen();

  Notify(wnd, FindOurAtom(kCtrlAltD));
  ASSERT_EQ(Contexts(), (std::vector<std::wstring>{L"First", L"Again"}));
  EXPECT_EQ(runs[0].operation, L"A");
  EXPECT_EQ(runs[1].operation, L"C");
  runs.clear();
  Notify(wnd, FindOurAtom(kCtrlE));
  EXPECT_EQ(Contexts(), (std::vector<std::wstring>{L"Second"}));
  runs.clear();

  // Only the low 16 bits name the atom; 0 runs nothing; an atom of nobody here runs nothing.
  Notify(wnd, static_cast<LPARAM>(0x7FFF0000) | FindOurAtom(kCtrlE));
  EXPECT_EQ(Contexts(), (std::vector<std::wstring>{L"Second"}));
  runs.clear();
  Notify(wnd, 0);
  const ATOM foreign = ::GlobalAddAtomW(L"hot keys test: somebody else's atom");
  ASSERT_NE(foreign, 0);
  Notify(wnd, foreign);
  ::GlobalDeleteAtom(foreign);
  Notify(wnd, 0xC123);  // most likely no atom at all
  PumpUntil([] { return false; }, 100ms);
  EXPECT_TRUE(runs.empty());
  auto trigger = Trigger(*ext, L"Keys");
  ASSERT_TRUE(trigger);
  EXPECT_EQ(dynamic_cast<THotKeysTrigger*>(trigger.Get())->CurrentAtom(), 0xC123);
  EXPECT_EQ(seen(), before) << "a hot-key notification reached the application";
  // Other service codes are not the trigger's.
  ::SendMessageW(wnd, service, protocol::kSvcHotKey + 1, FindOurAtom(kCtrlAltD));
  EXPECT_TRUE(runs.empty());
}

TEST_F(HotKeysTest, AgentsWithDelaysRunAfterTheirDelayForTheirOwnCombination) {
  HWND wnd = nullptr;
  auto ext = Extend(Rule(Agent(L"Late", L"Ctrl+Alt+68", L"\\lag_enabled=-1\\lag_interval=150")), &wnd);
  ASSERT_TRUE(ext);
  Notify(wnd, FindOurAtom(kCtrlAltD));
  EXPECT_TRUE(runs.empty());
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 1; }, 2s));
  EXPECT_EQ(runs[0].context, L"Late");
}

TEST_F(HotKeysTest, BindTellsTheOperationsTheirShortcutUnlessTheAgentIsCustom) {
  struct Case {
    const char* what;
    std::wstring more;
    std::uint32_t a, b, c;  // hot keys the operations end with
  };
  const std::uint32_t k = kCtrlAltD.Value();
  const Case cases[] = {
      {"next operation: every operation", L"", k, k, k},
      {"concrete: the operation named", L"\\action_kind=concrete\\operation_name=b", 0, k, 0},
      {"concrete, no such operation", L"\\action_kind=concrete\\operation_name=Z", 0, 0, 0},
      {"custom: none", L"\\Custom=-1", 0, 0, 0},
      {"custom 0 written out", L"\\Custom=0\\action_kind=concrete\\operation_name=C", 0, 0, k},
  };
  for (const Case& c : cases) {
    auto ext = Extend(Rule(Agent(L"K", L"Ctrl+Alt+68", c.more)));
    ASSERT_TRUE(ext) << c.what;
    auto action = Action(*ext, L"Act");
    ASSERT_TRUE(action);
    auto operations = action->GetOperations();
    EXPECT_EQ(operations->GetItems(model::Variant(L"A"))->GetHotKeyInfo(), c.a) << c.what;
    EXPECT_EQ(operations->GetItems(model::Variant(L"B"))->GetHotKeyInfo(), c.b) << c.what;
    EXPECT_EQ(operations->GetItems(model::Variant(L"C"))->GetHotKeyInfo(), c.c) << c.what;
    EXPECT_NE(FindOurAtom(kCtrlAltD), 0) << c.what << ": the key is advertised in every case";
  }
}

TEST_F(HotKeysTest, AShowUiAgentAdvertisesOnlyWhenItsActionHasAMenu) {
  // No menu: the agent gives up its key and stays unattached.
  auto without = Extend(Rule(Agent(L"K", L"Ctrl+Alt+68", L"\\action_kind=show_ui\\context=1")));
  ASSERT_TRUE(without);
  auto agent = model::QueryAs<IHotKeysAgent>(Trigger(*without, L"Keys")->GetAgents()->GetItems(0).Get());
  EXPECT_EQ(agent->GetHotKeyInfo(), 0u);
  EXPECT_EQ(agent->GetAtom(), 0);
  EXPECT_FALSE(Trigger(*without, L"Keys")->GetAgents()->GetItems(0)->IsAttached());
  EXPECT_EQ(FindOurAtom(kCtrlAltD), 0);
  EXPECT_EQ(FindOurAtom(TKeyInfo{}), 0);

  // With a menu for the hot-key context: advertised, and the key opens it.
  TestCycleAction::menuText = L"\\item={\\name=A\\Caption=41}";
  HWND wnd = nullptr;
  auto with = Extend(Rule(Agent(L"K", L"Ctrl+Alt+68", L"\\action_kind=show_ui\\context=1")), &wnd);
  ASSERT_TRUE(with);
  const ATOM atom = FindOurAtom(kCtrlAltD);
  ASSERT_NE(atom, 0);
  Notify(wnd, atom);
  ASSERT_EQ(Opener().requests.size(), 1u);
}

TEST_F(HotKeysTest, KeyTextsThatAreNoKeyAreAdvertisedUnderTheErrorKeyOrNotAtAll) {
  // 'Ctrl+' reads as the error value, advertised under key 65535, which no key produces.
  auto error = Extend(Rule(Agent(L"K", L"Ctrl+")));
  ASSERT_TRUE(error);
  EXPECT_NE(FindOurAtom(kKeyInfoError), 0);
  // Key 0 and no key text at all advertise nothing; the trigger still attaches.
  auto none = Extend(Rule(Agent(L"K", L"Ctrl+0") + L"\\agent={\\name=NoKey\\action_name=Act}"));
  ASSERT_TRUE(none);
  EXPECT_EQ(FindOurAtom(TKeyInfo{0, TKeyInfo::Bit(TShiftKey::skCtrl)}), 0);
  EXPECT_TRUE(Trigger(*none, L"Keys")->IsAttached());
  // A trigger without agents has nothing to advertise and is not attached.
  auto empty = Extend(L"\\trigger=HOTKEYSTRIGGER{\\name=Keys}\\action=TESTCYCLEACTION{\\name=Act}");
  ASSERT_TRUE(empty);
  auto trigger = Trigger(*empty, L"Keys");
  EXPECT_TRUE(!trigger || !trigger->IsAttached());
  // Key texts of any bytes and lengths are only texts.
  std::wstring odd = L"Ctrl+";
  for (int i = 0; i < 4000; ++i) {
    const auto c = static_cast<wchar_t>(1 + (i * 7919) % 0xFFFE);
    if (c != L'\\' && c != L'{' && c != L'}') odd += c;  // the parameter string's own syntax
  }
  auto weird = Extend(Rule(Agent(L"K", L"Ctrl+" + std::to_wstring(0x7FFFFFFF)) + Agent(L"L", odd)));
  EXPECT_TRUE(weird);
}

TEST_F(HotKeysTest, TwoHundredWindowsWithTwoHundredCombinationsLeaveNoAtomBehind) {
  std::vector<model::RefPtr<extender::TWindowExtender>> extenders;
  std::vector<TKeyInfo> checked;
  for (int i = 0; i < 200; ++i) {
    const TKeyInfo key{static_cast<std::uint16_t>(0x1000 + i), TKeyInfo::Bit(TShiftKey::skShift)};
    checked.push_back(key);
    extenders.push_back(Extend(Rule(Agent(L"K", KeyInfoToText(key)))));
    ASSERT_TRUE(extenders.back());
  }
  int present = 0;
  for (TKeyInfo key : checked) present += FindOurAtom(key) != 0;
  EXPECT_EQ(present, 200);
  EXPECT_EQ(HotKeyAtomsInTheSession().size(), 200u);
  // Windows destroyed without a detach: the extenders detach when their window goes.
  for (HWND w : windows) ::DestroyWindow(w);
  windows.clear();
  PumpUntil([] { return false; }, 50ms);
  int left = 0;
  for (TKeyInfo key : checked) left += FindOurAtom(key) != 0;
  EXPECT_EQ(left, 0);
}

TEST_F(HotKeysTest, TheRecogniserNotifiesTheForegroundWindowForAdvertisedCombinationsOnly) {
  constexpr TKeyInfo kShiftD{68, TKeyInfo::Bit(TShiftKey::skShift)};
  constexpr TKeyInfo kD{68, 0};
  HWND wnd = nullptr;
  auto ext = Extend(Rule(Agent(L"ShiftD", L"Shift+68") + Agent(L"D", L"68") + Agent(L"CtrlAltD", L"Ctrl+Alt+68")), &wnd);
  ASSERT_TRUE(ext);
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == wnd; }, 3s)) << "the window did not get the foreground";
  constexpr std::uint16_t kUp = kRawKeyBreak;
  // Shift down, D, D up, Shift up, D: 'Shift+68' and then '68'.
  EXPECT_EQ(RecogniseRawKey(16, 0), 0);
  EXPECT_EQ(RecogniseRawKey(68, 0), FindOurAtom(kShiftD));
  EXPECT_EQ(RecogniseRawKey(68, kUp), 0) << "a key release looks nothing up";
  EXPECT_EQ(RecogniseRawKey(16, kUp), 0);
  EXPECT_EQ(RecogniseRawKey(68, 0), FindOurAtom(kD));
  // A combination nobody advertises notifies nobody.
  EXPECT_EQ(RecogniseRawKey(17, 0), 0);
  EXPECT_EQ(RecogniseRawKey(69, 0), 0);
  EXPECT_EQ(RecogniseRawKey(18, 0), 0);
  EXPECT_EQ(RecogniseRawKey(68, 0), FindOurAtom(kCtrlAltD));
  RecogniseRawKey(17, kUp);
  RecogniseRawKey(18, kUp);
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 3; }, 2s));
  EXPECT_EQ(Contexts(), (std::vector<std::wstring>{L"ShiftD", L"D", L"CtrlAltD"}));

  // Raw input that cannot be read is no key, and no input is ever taken from the application.
  EXPECT_FALSE(RecogniseHotKey(nullptr));
  EXPECT_FALSE(RecogniseHotKey(reinterpret_cast<HRAWINPUT>(static_cast<std::uintptr_t>(0xDEAD0000))));
  EXPECT_FALSE(RecogniseHotKeyInput(wnd, nullptr));
}

TEST(HotKeyShortcutText, ModifiersThenTheKeyNameMenusUseAndPauseByName) {
  using enum TShiftKey;
  EXPECT_EQ(KeyInfoToShortcutText(TKeyInfo{19, TKeyInfo::Bit(skCtrl)}), L"Ctrl+Pause");
  EXPECT_EQ(KeyInfoToShortcutText(kCtrlAltD), L"Ctrl+Alt+D");
  EXPECT_EQ(KeyInfoToShortcutText(TKeyInfo{112, static_cast<std::uint8_t>(TKeyInfo::Bit(skWin) | TKeyInfo::Bit(skShift))}),
            L"Win+Shift+F1");
  EXPECT_EQ(KeyInfoToShortcutText(TKeyInfo{0x21, 0}), L"PgUp");
  EXPECT_EQ(KeyInfoToShortcutText(TKeyInfo{0xFFFF, TKeyInfo::Bit(skAlt)}), L"Alt+");
}

}  // namespace
}  // namespace dl::activators::test
