// Actions on a real extended window: the current/next cycle, the context rules ("transient",
// "overridable_context", "ignore_enabled_state"), the hover preview, "localized_params", the
// event-log lines, the extended-UI menu seam, deferred notification and the stored position.
#include <cstdio>

#include "library/activators/action_context.h"
#include "library/activators/extended_ui_popup.h"
#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "protocol/frame_codec.h"
#include "protocol/service_codes.h"
#include "platform/registered_messages.h"
#include "tests/activators/activators_fixture.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::activators::test {
namespace {

using dl::test::PumpUntil;
// The runs TestCycleAction records, in order; each gives the operation run and the name of the
// context it ran in.
std::vector<ActionRun>& runs = TestCycleAction::runs;

// Rule "Rule1" (hex) with one silent trigger T whose agents carry the context flags.
const std::wstring kRule =
    L"\\window_rule_name=52756C6531"
    L"\\trigger=TESTMESSAGETRIGGER{\\name=T"
    L"\\agent={\\name=Plain\\action_name=Act}"
    L"\\agent={\\name=Transient\\action_name=Act\\transient=-1}"
    L"\\agent={\\name=Override\\action_name=Act\\overridable_context=-1}"
    L"\\agent={\\name=Ignore\\action_name=Act\\ignore_enabled_state=True}"
    L"\\agent={\\name=Menu\\action_name=Act\\action_kind=show_ui}}"
    L"\\action=TESTCYCLEACTION{\\name=Act}";

// Extends a window with kRule, fetches the action "Act" and attaches a counting observer to its
// publisher, so each test starts with no runs and no updates.
class ActionTest : public ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    ext = Extend(kRule, &wnd);
    ASSERT_TRUE(ext);
    action = Action(*ext, L"Act");
    ASSERT_TRUE(action);
    observer = new CountingObserver();
    action->GetPublisher()->Attach(observer.Get());
  }
  // Looks the agent up by key among the agents of trigger T.
  model::RefPtr<IAgent> Agent(const std::wstring& name) {
    auto trigger = Trigger(*ext, L"T");
    auto agents = trigger->GetAgents();
    return agents->GetItems(agents->IndexByKey(name));
  }
  static std::wstring Name(const model::RefPtr<IOperation>& op) { return op ? op->GetName() : L"(none)"; }
  static std::wstring Name(const model::RefPtr<IAgent>& agent) { return agent ? agent->GetName() : L"(none)"; }
  // The action's lines as the sink received them, after the process and thread ids.
  std::vector<std::wstring> Lines() const { return sink->ActionLines(); }
  // The part of a log line after the ids: rule name, window class, window handle in eight
  // upper-case hex digits, action class and operation, each followed by a semicolon.
  std::wstring LinePrefix(const std::wstring& operation) const {
    wchar_t handle[24];
    std::swprintf(handle, 24, L"%08llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(wnd)));
    return L"Rule1;" + ext->GetWndClassName() + L";" + handle + L";TTestCycleAction;" + operation + L";";
  }

  HWND wnd = nullptr;
  model::RefPtr<extender::TWindowExtender> ext;
  model::RefPtr<TestCycleAction> action;
  model::RefPtr<CountingObserver> observer;
};

TEST_F(ActionTest, NextOperationsCycleThroughABAndC) {
  auto plain = Agent(L"Plain");
  struct Step {
    const wchar_t* ran;
    const wchar_t* current;
    const wchar_t* next;
  };
  // Each step gives the operation that ran and the expected current and next; after C, next wraps
  // to A.
  const Step steps[] = {{L"A", L"A", L"B"}, {L"B", L"B", L"C"}, {L"C", L"C", L"A"}, {L"A", L"A", L"B"}};
  for (const Step& step : steps) {
    plain->Execute();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().operation, step.ran);
    EXPECT_EQ(Name(action->GetCurrentOperation()), step.current);
    EXPECT_EQ(Name(action->GetNextOperation()), step.next);
    EXPECT_EQ(Name(action->GetOperations()->GetItems(std::wstring(step.ran))->GetLastContext()), L"Plain");
  }
  // One observer update for each of the four successful runs.
  EXPECT_EQ(observer->updates, 4);
  EXPECT_EQ(action->GetLastAppliedOperationName(), L"A");
}

TEST_F(ActionTest, ATransientContextRunsButIsNotRemembered) {
  EXPECT_TRUE(action->ExecuteOperation(L"B", Agent(L"Transient").Get()));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].context, L"Transient");
  // The transient context is not stored on B, so B does not become current and next stays at the
  // start.
  EXPECT_FALSE(action->GetOperations()->GetItems(std::wstring(L"B"))->GetLastContext());
  EXPECT_FALSE(action->GetCurrentOperation());
  EXPECT_EQ(Name(action->GetNextOperation()), L"A");
  EXPECT_EQ(observer->updates, 1) << "observers are told all the same";
  EXPECT_EQ(Name(action->LastAppliedContext()), L"Transient");
}

// Runs 1 and 2 ask for A with the overridable context and with none; both get A's remembered
// context, Plain. Run 3 keeps Transient because it is not overridable. Run 4 is C, never run
// before, so Override stands.
TEST_F(ActionTest, TheRememberedContextReplacesAnOverridableOneOrAMissingOne) {
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Plain").Get()));
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Override").Get()));
  ASSERT_TRUE(action->ExecuteOperation(L"A", nullptr));
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Transient").Get()));
  // An operation never run has no remembered context: the overridable one is used.
  ASSERT_TRUE(action->ExecuteOperation(L"C", Agent(L"Override").Get()));
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[1].context, L"Plain");
  EXPECT_EQ(runs[2].context, L"Plain");
  EXPECT_EQ(runs[3].context, L"Transient");
  EXPECT_EQ(runs[4].context, L"Override");
}

TEST_F(ActionTest, ADisabledActionRefusesUnlessTheContextIgnoresIt) {
  action->SetEnabled(false);
  action->SetEnabled(false);
  // Setting disabled twice gives only one update, because the second call changes nothing.
  EXPECT_EQ(observer->updates, 1) << "only a change is announced";
  EXPECT_FALSE(action->IsEnabled());
  EXPECT_FALSE(action->ExecuteOperation(L"A", Agent(L"Plain").Get()));
  EXPECT_FALSE(action->ExecuteNextOperation(nullptr));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(action->ExecuteOperation(L"A", Agent(L"Ignore").Get()));
  EXPECT_EQ(runs.size(), 1u);
  action->SetEnabled(true);
  EXPECT_TRUE(action->ExecuteOperation(L"B", Agent(L"Plain").Get()));
  // Detached, it refuses as disabled.
  ext->DetachWindow();
  EXPECT_FALSE(action->IsEnabled());
  EXPECT_FALSE(action->ExecuteOperation(L"C", Agent(L"Plain").Get()));
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(ActionTest, AnOperationNotOfferedStillRunsButNothingIsRemembered) {
  // The operation runs although the action does not offer it; it is neither current nor
  // remembered, yet it becomes the last applied name.
  EXPECT_TRUE(action->ExecuteOperation(L"ELSEWHERE", Agent(L"Plain").Get()));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(action->GetCurrentOperation());
  EXPECT_EQ(Name(action->GetNextOperation()), L"A");
  EXPECT_EQ(action->GetLastAppliedOperationName(), L"ELSEWHERE");
  EXPECT_FALSE(action->ExecuteOperation(L"FAIL", Agent(L"Plain").Get()));
  // The update counted comes from the first run only.
  EXPECT_EQ(observer->updates, 1) << "a failed run announces nothing";
}

TEST_F(ActionTest, AHoverPreviewHoldsRunsBackUntilItIsRemoved) {
  EXPECT_FALSE(action->RemoveHoverEffect()) << "no preview in effect";
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Plain").Get()));
  // While B is previewed a real run answers true but is only held back; removing the preview
  // applies the held operation, C, for real.
  ASSERT_TRUE(action->ApplyHoverEffect(L"B", Agent(L"Plain").Get()));
  EXPECT_EQ(action->GetHoverOperationName(), L"B");
  EXPECT_TRUE(action->HoverInEffect());
  EXPECT_TRUE(action->ExecuteOperation(L"C", Agent(L"Plain").Get())) << "answers true while previewing";
  ASSERT_EQ(runs.size(), 2u) << "nothing is applied while a preview is in effect";
  EXPECT_TRUE(action->RemoveHoverEffect());
  EXPECT_FALSE(action->HoverInEffect());
  EXPECT_EQ(action->GetHoverOperationName(), L"");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].operation, L"C") << "the last applied operation is applied for real";
  // A preview whose operation fails leaves no preview in effect.
  EXPECT_FALSE(action->ApplyHoverEffect(L"FAIL", nullptr));
  EXPECT_FALSE(action->HoverInEffect());
}

// Packs the pairs in the length-prefixed list encoding and turns the bytes into hex text, as the
// localized_params value expects.
std::wstring LocalizedHex(const protocol::NameValueList& pairs) {
  return model::AnsiToHex(protocol::PackNameValueList(pairs));
}

TEST_F(ActionTest, LocalizedParamsChangeOnlyTheNamedOperationsCaption) {
  struct Case {
    const char* what;
    std::wstring value;
    const wchar_t* a;
    const wchar_t* b;
  };
  const std::string lying = std::string("\x40\0\0\0", 4) + "B_Caption";  // claims 64 bytes
  // Caption keys match without regard to case, pairs with other names are ignored, and an odd
  // trailing hex digit still leaves the rest readable. A length running past the end, hex text
  // that does not start as hex, and an empty value leave every caption as its default.
  const Case cases[] = {
      {"one caption", LocalizedHex({{"b_caption", "Bee"}, {"Other", "x"}}), L"Caption A", L"Bee"},
      {"two captions", LocalizedHex({{"A_Caption", "Ay"}, {"B_CAPTION", "Bee"}}), L"Ay", L"Bee"},
      {"no caption pair", LocalizedHex({{"MOVETOVIRTUALDESKTOP_Caption", "x"}}), L"Caption A", L"Caption B"},
      {"lying length", model::AnsiToHex(lying), L"Caption A", L"Caption B"},
      {"odd length", LocalizedHex({{"B_Caption", "Bee"}}) + L"4", L"Caption A", L"Bee"},
      {"not hex", L"ZZ" + LocalizedHex({{"B_Caption", "Bee"}}), L"Caption A", L"Caption B"},
      {"empty", L"", L"Caption A", L"Caption B"},
  };
  for (const Case& c : cases) {
    // The action is made by class name alone, outside any extender, so only its parameter string
    // sets the captions.
    auto object = model::CreateObjectByClassName(L"\\name=L\\localized_params=" + c.value, L"TESTCYCLEACTION");
    auto localized = ActionOf(object.Get());
    ASSERT_TRUE(localized) << c.what;
    EXPECT_EQ(localized->GetOperations()->GetItems(0)->GetCaption(), c.a) << c.what;
    EXPECT_EQ(localized->GetOperations()->GetItems(1)->GetCaption(), c.b) << c.what;
    EXPECT_EQ(localized->GetOperations()->GetItems(2)->GetCaption(), L"Caption C") << c.what;
  }
}

TEST_F(ActionTest, EachRunWritesItsLineToTheEventLoggerExactly) {
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Plain").Get()));
  ASSERT_TRUE(action->ExecuteOperation(L"ELSE", nullptr));
  // A context with nothing stored, first without a name, then with one.
  auto bare = CloneContext(nullptr, L"");
  ASSERT_TRUE(bare);
  ASSERT_TRUE(action->ExecuteOperation(L"B", bare.Get()));
  bare->SetName(L"Solo");
  ASSERT_TRUE(action->ExecuteOperation(L"C", bare.Get()));
  ASSERT_TRUE(action->ExecuteOperation(L"A", nullptr));
  EXPECT_FALSE(action->ExecuteOperation(L"THROW", Agent(L"Plain").Get()));
  EXPECT_FALSE(action->ExecuteOperation(L"FAIL", Agent(L"Plain").Get()));
  // Seven runs give six lines: the plain FAIL run writes nothing. With no context and no stored
  // one the fields read "-;-"; a named bare context shows its name and "-" for the parameters.
  const std::vector<std::wstring> expected = {
      LinePrefix(L"A") + L"T.Plain;\\name=Plain",
      LinePrefix(L"ELSE") + L"-;-",
      LinePrefix(L"B") + L"-;-",
      LinePrefix(L"C") + L"Solo;-",
      LinePrefix(L"A") + L"T.Plain;\\name=Plain",  // no context: the operation's last one
      LinePrefix(L"THROW") + L"T.Plain;\\name=Plain;{broken| really}",
  };
  EXPECT_EQ(Lines(), expected);
  // Every line goes to the receiver "EventLogger" with command 75.
  for (const auto& line : sink->lines) {
    EXPECT_EQ(line.receiver, L"EventLogger");
    EXPECT_EQ(line.command, 75u);
  }
  // Logging off: nothing.
  model::SetEventLogEnabled(false);
  const std::size_t before = sink->lines.size();
  ASSERT_TRUE(action->ExecuteOperation(L"A", Agent(L"Plain").Get()));
  EXPECT_FALSE(action->ExecuteOperation(L"THROW", Agent(L"Plain").Get()));
  EXPECT_EQ(sink->lines.size(), before);
}

TEST_F(ActionTest, TheExtendedMenuOpensThroughTheOpenerAndRunsTheChosenCommand) {
  auto menuAgent = Agent(L"Menu");
  // No menu text: nothing opens.
  menuAgent->Execute();
  EXPECT_TRUE(Opener().requests.empty());
  EXPECT_FALSE(action->ExtendedUIMenuOpen());

  TestCycleAction::menuText = L"\\item={\\name=B\\Caption=426565}";
  menuAgent->Execute();
  ASSERT_EQ(Opener().requests.size(), 1u);
  const ExtendedUIMenuRequest& request = Opener().requests[0];
  EXPECT_EQ(request.window, wnd);
  EXPECT_EQ(request.serviceWindow, ext->GetServiceWnd());
  EXPECT_NE(request.serviceWindow, nullptr);
  EXPECT_EQ(request.menuText, TestCycleAction::menuText);
  // An agent run maps to the caption-button menu kind, and the action keeps the agent as the
  // menu's context.
  EXPECT_EQ(request.kind, TMenuKind::mkCaptionButton);
  EXPECT_TRUE(action->ExtendedUIMenuOpen());
  EXPECT_EQ(Name(action->ExtendedUIContext()), L"Menu");

  // The user's choice runs as a menu command in the agent's context; the log line says where from.
  ASSERT_TRUE(request.execute(L"B", TMenuKind::mkCaptionButton));
  EXPECT_EQ(TestCycleAction::menuCommands, std::vector<std::wstring>{L"B"});
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().back(), LinePrefix(L"B") + L"T.Menu.CaptionButtonContextMenu;\\name=Menu");

  // Showing again closes the open menu first; with the text gone it shows nothing.
  TestCycleAction::menuText.clear();
  // The open menu is closed before anything else; with the text empty nothing new opens, so the
  // count of requests stays at one.
  action->ShowExtendedUI(TUIContext::ucCaptionButton, menuAgent.Get());
  EXPECT_EQ(Opener().closed, 1);
  EXPECT_EQ(Opener().requests.size(), 1u);
  EXPECT_FALSE(action->ExtendedUIMenuOpen());

  // Disabled: nothing at all, an open menu stays as it is.
  TestCycleAction::menuText = L"\\item={\\name=C}";
  action->ShowExtendedUI(TUIContext::ucHotkey, menuAgent.Get());
  ASSERT_EQ(Opener().requests.size(), 2u);
  action->SetEnabled(false);
  // Disabled, ShowExtendedUI neither opens nor closes: the hot-key menu opened just before stays
  // open.
  action->ShowExtendedUI(TUIContext::ucCaptionButton, menuAgent.Get());
  EXPECT_EQ(Opener().requests.size(), 2u);
  EXPECT_TRUE(action->ExtendedUIMenuOpen());
  // Another UI context has no extended UI.
  action->SetEnabled(true);
  // A UI context with no extended UI still closes the open menu, which raises closed to two, but
  // opens nothing.
  action->ShowExtendedUI(static_cast<TUIContext>(7), menuAgent.Get());
  EXPECT_EQ(Opener().requests.size(), 2u);
  EXPECT_EQ(Opener().closed, 2);

  // Closing forgets the context; a stale choice then runs nothing. Detaching closes as well.
  action->ShowExtendedUI(TUIContext::ucCaptionButton, menuAgent.Get());
  ASSERT_EQ(Opener().requests.size(), 3u);
  // The execute callback of the last request is kept to be called after its menu is closed.
  auto stale = Opener().requests.back().execute;
  action->CloseExtendedUI();
  EXPECT_EQ(Opener().closed, 3);
  EXPECT_FALSE(stale(L"C", TMenuKind::mkCaptionButton));
  action->ShowExtendedUI(TUIContext::ucCaptionButton, menuAgent.Get());
  ext->DetachWindow();
  EXPECT_EQ(Opener().closed, 4);
}

// The library's own opener: a real popup menu of the extender's service window, chosen by its
// access key, runs the item's command on the action in the agent's context.
TEST_F(ActionTest, ThePopupOpenerShowsTheMenuAndTheChosenItemRunsAsACommand) {
  // Uses the library's popup opener instead of the recording one; it is reset at the end so later
  // tests get no popup.
  SetExtendedUIMenuOpener(&OpenExtendedUIPopup);
  TestCycleAction::menuText = L"\\item={\\name=B\\Caption=&Beta}\\item={\\name=G\\Caption=&Gamma}";
  auto menuAgent = Agent(L"Menu");
  ::SetForegroundWindow(wnd);  // the menu takes the keyboard from the foreground window
  {
    // The watcher runs its callback when a popup menu appears, pressing G to choose the item whose
    // access key it is.
    menus::test::WhenMenuOpens watcher(
        [](HWND menuWindow, void*) {
          menus::test::PressKey('G');
          // A menu the key did not close is escaped, so that a failure ends instead of waiting.
          for (int i = 0; i < 30 && ::IsWindowVisible(menuWindow); ++i) ::Sleep(100);
          if (::IsWindowVisible(menuWindow)) menus::test::PressKey(VK_ESCAPE);
        },
        nullptr);
    menuAgent->Execute();
    // The chosen item runs as a menu command on a later message, so the test pumps until one is
    // recorded.
    EXPECT_TRUE(dl::test::PumpUntil([] { return !TestCycleAction::menuCommands.empty(); }));
    EXPECT_TRUE(watcher.Opened()) << "no popup menu opened";
  }
  EXPECT_EQ(TestCycleAction::menuCommands, std::vector<std::wstring>{L"G"});
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().back(), LinePrefix(L"G") + L"T.Menu.CaptionButtonContextMenu;\\name=Menu");
  // An empty description opens nothing.
  TestCycleAction::menuText = L"\\unknown=1";
  action->ShowExtendedUI(TUIContext::ucCaptionButton, menuAgent.Get());
  EXPECT_FALSE(action->ExtendedUIMenuOpen());
  SetExtendedUIMenuOpener(nullptr);
}

// With no opener, running the menu agent opens nothing and runs no operation, and the window still
// answers WM_APP as its procedure does.
TEST_F(ActionTest, WithoutAnOpenerShowingTheMenuChangesNothing) {
  SetExtendedUIMenuOpener(nullptr);
  TestCycleAction::menuText = L"\\item={\\name=B}";
  Agent(L"Menu")->Execute();
  EXPECT_FALSE(action->ExtendedUIMenuOpen());
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(::SendMessageW(wnd, WM_APP, 0, 0), 0x600D);
}

TEST_F(ActionTest, DeferredNotificationReachesObserversFromTheMessageLoop) {
  // PostNotify only posts the service message to the window, so observers are told once the
  // message loop delivers it.
  action->PostNotify();
  EXPECT_EQ(observer->updates, 0) << "told before the current call finished";
  ASSERT_TRUE(PumpUntil([&] { return observer->updates == 1; }));
  // Meant for another action: not claimed, nobody told.
  const UINT service = platform::ServiceMessage();
  ::SendMessageW(wnd, service, protocol::kSvcNotifyObservers, 12345);
  EXPECT_EQ(observer->updates, 1);
  // Meant for the action's class: told.
  ::SendMessageW(wnd, service, protocol::kSvcNotifyObservers, reinterpret_cast<LPARAM>(&action->GetClass()));
  EXPECT_EQ(observer->updates, 2);
  // Posted, then the window is gone: nothing happens.
  action->PostNotify();
  ::DestroyWindow(wnd);
  PumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(observer->updates, 2);
  action->PostNotify();  // no window: posts nothing
}

TEST_F(ActionTest, AStoredPositionIsPutBackOnce) {
  ::SetWindowPos(wnd, nullptr, 50, 60, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  action->StorePosition();
  ::SetWindowPos(wnd, nullptr, 150, 160, 400, 250, SWP_NOZORDER | SWP_NOACTIVATE);
  // The first flag asks for the position and the second for the size, so only the stored left and
  // top come back.
  EXPECT_TRUE(action->RestorePosition(true, false));
  RECT rc{};
  ::GetWindowRect(wnd, &rc);
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.top, 60);
  EXPECT_EQ(rc.right - rc.left, 400) << "size was not asked for";
  EXPECT_FALSE(action->RestorePosition(true, true)) << "a stored position is used once";
}

}  // namespace
}  // namespace dl::activators::test

namespace dl::activators::test {
namespace {

// What the frame's procedure saw: how many times it got message 0x87D3, and how many opener
// requests existed when the last one came.
struct MetroLog {
  int menuMessages = 0;
  std::size_t openerCallsAtMessage = 0;
};
MetroLog metroLog;

LRESULT CALLBACK MetroFrameProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The message is counted and answered with 0 instead of going to DefWindowProcW.
  if (msg == 0x87D3) {
    ++metroLog.menuMessages;
    // Taking the opener's request count here shows whether the message came before the menu was
    // opened.
    metroLog.openerCallsAtMessage = Opener().requests.size();
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

using MetroFrameMenuTest = ActivatorsFixture;

TEST_F(MetroFrameMenuTest, AModernAppFrameIsToldBeforeTheMenuOpensOverIt) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = MetroFrameProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  // The window class is registered under this name, and the assertion further down checks that the
  // extender counts the window as a modern app frame.
  wc.lpszClassName = L"QL_MetroFrameWindow";
  ASSERT_TRUE(::RegisterClassW(&wc));
  HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                                 nullptr, wc.hInstance, nullptr);
  windows.push_back(frame);
  auto ext = ExtendWindow(L"\\trigger=TESTMESSAGETRIGGER{\\name=T\\agent={\\name=Menu\\action_name=Act\\action_kind=show_ui}}"
                          L"\\action=TESTCYCLEACTION{\\name=Act}",
                          frame);
  ASSERT_TRUE(ext);
  ASSERT_TRUE(ext->IsMetroFrame());
  TestCycleAction::menuText = L"\\item={\\name=A}";
  Trigger(*ext, L"T")->GetAgents()->GetItems(0)->Execute();
  ASSERT_EQ(Opener().requests.size(), 1u);
  EXPECT_EQ(metroLog.menuMessages, 1);
  // A count of zero when the message came means the frame was told before the opener was called.
  EXPECT_EQ(metroLog.openerCallsAtMessage, 0u) << "the frame was told after the menu opened";
  // Without menu text nothing is sent.
  TestCycleAction::menuText.clear();
  // With no menu text the action opens nothing, and the frame gets no message either.
  Trigger(*ext, L"T")->GetAgents()->GetItems(0)->Execute();
  EXPECT_EQ(metroLog.menuMessages, 1);
}

}  // namespace
}  // namespace dl::activators::test
