// Triggers on real extended windows: the window-appearance trigger runs its agents once per
// attach, after the attach; delays run on one timer from the extender, equal delays in one
// tick and in list order; a new firing restarts them; a destroyed window runs nothing later.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "protocol/service_codes.h"
#include "tests/activators/activators_fixture.h"
#include "library/subclassing/timer.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::activators::test {
namespace {

using dl::test::PumpUntil;
using Runs = std::vector<ActionRun>;
// Each run of TestCycleAction is appended here, so tests read runs by index in the order they ran.
Runs& runs = TestCycleAction::runs;

// The trigger is named Appear so tests can look it up. Agents refer to the action by
// action_name=Act.
std::wstring Rule(const std::wstring& agents) {
  return L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Appear" + agents + L"}\\action=TESTCYCLEACTION{\\name=Act}";
}

// Each agent runs operation A of Act directly. `more` is placed inside the agent's braces, so it
// adds settings such as lag, type or id.
std::wstring Agent(const std::wstring& name, const std::wstring& more = L"") {
  return L"\\agent={\\name=" + name + L"\\action_name=Act\\action_kind=concrete\\operation_name=A" + more + L"}";
}

// The context of each run is the running agent's name (see M1 below), so this gives the agents in
// run order.
std::vector<std::wstring> Contexts() {
  std::vector<std::wstring> names;
  for (const auto& run : runs) names.push_back(run.context);
  return names;
}

using TriggerTest = ActivatorsFixture;

TEST_F(TriggerTest, AppearanceTriggerRunsItsAgentOncePerAttachAfterTheAttachReturned) {
  HWND wnd = nullptr;
  auto ext = Extend(Rule(L"\\agent={\\name=M1\\action_name=Act}"), &wnd);
  ASSERT_TRUE(ext);
  // Extend has returned and nothing ran, so the agent runs only later, from pumped messages.
  EXPECT_TRUE(runs.empty()) << "the agent ran inside the attach";
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 1; }));
  // Extra pumping gives a duplicate run time to show.
  PumpUntil([] { return false; }, 300ms);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].attachReturned);
  EXPECT_EQ(runs[0].operation, L"A");  // the next operation of a fresh action
  EXPECT_EQ(runs[0].context, L"M1");

  // Messages alone do not fire it again; a new attach does, once.
  ::SendMessageW(wnd, WM_APP, 0, 0);
  ::SetWindowTextW(wnd, L"still here");
  // Pumping lets any late firing from these messages arrive before the count is checked.
  PumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(runs.size(), 1u);
  ext->DetachWindow();
  // Detaching and attaching again counts as a new appearance.
  ext->AttachWindow(wnd);
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 2; }));
  PumpUntil([] { return false; }, 300ms);
  ASSERT_EQ(runs.size(), 2u);
  // This agent has no concrete operation, so each run takes the action's next operation: A first,
  // then B.
  EXPECT_EQ(runs[1].operation, L"B") << "a next-operation agent cycles";
}

TEST_F(TriggerTest, DelaysFollowTheLagSettingsAndEqualDelaysRunInOneTickInListOrder) {
  // lag_enabled -1 means on and 0 off. An interval of -1 excludes the agent whether the lag is on
  // or off.
  auto ext = Extend(Rule(Agent(L"Now") +                                             // no delay
                         Agent(L"Late1", L"\\lag_enabled=-1\\lag_interval=300") +     // 300 ms
                         Agent(L"Late2", L"\\lag_enabled=-1\\lag_interval=300") +     // 300 ms, same tick
                         Agent(L"Disabled", L"\\lag_enabled=0\\lag_interval=500") +   // lag off: at once
                         Agent(L"Out", L"\\lag_enabled=0\\lag_interval=-1") +         // excluded
                         Agent(L"OutToo", L"\\lag_enabled=-1\\lag_interval=-1")));    // excluded
  ASSERT_TRUE(ext);
  ASSERT_TRUE(PumpUntil([] { return runs.size() >= 4; }, 3s));
  PumpUntil([] { return false; }, 600ms);
  // Undelayed agents run first in list order, then the delayed ones.
  ASSERT_EQ(Contexts(), (std::vector<std::wstring>{L"Now", L"Disabled", L"Late1", L"Late2"}));
  EXPECT_LT(Ms(runs[0], runs[1]), 100.0) << "a disabled lag must not delay";
  const double late = Ms(runs[0], runs[2]);
  std::printf("delayed agents ran %.1f ms and %.1f ms after the firing\n", late, Ms(runs[0], runs[3]));
  // 295 ms allows 5 ms of timer early-fire slack against the 300 ms delay.
  EXPECT_GE(late, 295.0) << "a 300 ms delay ran early";
  EXPECT_LT(Ms(runs[2], runs[3]), 30.0) << "equal delays must run in one tick";
  auto trigger = Trigger(*ext, L"Appear");
  ASSERT_TRUE(trigger);
  ASSERT_TRUE(trigger->LagTimer());
  // After the last delayed agent ran, the lag timer is left disabled.
  EXPECT_FALSE(trigger->LagTimer()->Enabled()) << "the timer keeps running with nothing left to run";
}

TEST_F(TriggerTest, DifferentDelaysRunOneAfterTheOtherOnTheSameTimer) {
  auto ext = Extend(Rule(Agent(L"Now") + Agent(L"Later", L"\\lag_enabled=-1\\lag_interval=250") +
                         Agent(L"Soon", L"\\lag_enabled=-1\\lag_interval=100")));
  ASSERT_TRUE(ext);
  ASSERT_TRUE(PumpUntil([] { return runs.size() >= 3; }, 3s));
  // Soon (100 ms) runs before Later (250 ms) although it is listed after it: delayed agents run by
  // interval.
  ASSERT_EQ(Contexts(), (std::vector<std::wstring>{L"Now", L"Soon", L"Later"}));
  std::printf("100 ms agent after %.1f ms, 250 ms agent after %.1f ms\n", Ms(runs[0], runs[1]), Ms(runs[0], runs[2]));
  EXPECT_GE(Ms(runs[0], runs[1]), 95.0);
  // The 150 ms between the two delays, less 5 ms of slack.
  EXPECT_GE(Ms(runs[1], runs[2]), 145.0);
  // Two timers: the lag timer is re-armed for the second step rather than a new one being added.
  EXPECT_EQ(ext->Timers().Count(), 2u) << "one lag timer beside the hook check's, reused for both steps";
}

TEST_F(TriggerTest, ANewFiringRestartsEveryDelay) {
  auto ext = Extend(Rule(Agent(L"Now") + Agent(L"Late", L"\\lag_enabled=-1\\lag_interval=300")));
  ASSERT_TRUE(ext);
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 1; }));
  PumpUntil([] { return false; }, 150ms);
  auto trigger = Trigger(*ext, L"Appear");
  ASSERT_TRUE(trigger);
  // Fires again 150 ms into the 300 ms delay.
  trigger->ExecuteActions();
  // Undelayed agents run inside ExecuteActions itself, before it returns.
  ASSERT_EQ(runs.size(), 2u) << "the undelayed agent runs at once again";
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 3; }, 2s));
  PumpUntil([] { return false; }, 400ms);
  ASSERT_EQ(Contexts(), (std::vector<std::wstring>{L"Now", L"Now", L"Late"})) << "the first delay was not cancelled";
  // The pending delay was restarted: Late runs 300 ms after the second firing, not the first.
  EXPECT_GE(Ms(runs[1], runs[2]), 295.0) << "the delay counts from the second firing";
}

TEST_F(TriggerTest, AWindowDestroyedWhileADelayIsPendingRunsNothingAndLeavesNoTimer) {
  HWND wnd = nullptr;
  auto ext = Extend(Rule(Agent(L"Now") + Agent(L"Late", L"\\lag_enabled=-1\\lag_interval=300")), &wnd);
  ASSERT_TRUE(ext);
  ASSERT_TRUE(PumpUntil([] { return runs.size() == 1; }));
  auto trigger = Trigger(*ext, L"Appear");
  // The delay is still pending when the window goes.
  ASSERT_TRUE(trigger && trigger->LagTimer() && trigger->LagTimer()->Enabled());
  ::DestroyWindow(wnd);
  // The owner is told once, with the destroyed reason.
  EXPECT_EQ(owner->closes, (std::vector<int>{protocol::kUnregDestroyed}));
  PumpUntil([] { return false; }, 600ms);
  EXPECT_EQ(runs.size(), 1u) << "a delayed agent ran for a destroyed window";
  // Destruction releases the lag timer and detaches the trigger. The extender is left with no
  // timers and no service window.
  EXPECT_EQ(trigger->LagTimer(), nullptr);
  EXPECT_FALSE(trigger->IsAttached());
  EXPECT_EQ(ext->Timers().Count(), 0u);
  EXPECT_EQ(ext->GetServiceWnd(), nullptr);
}

TEST_F(TriggerTest, BadAgentsAreSkippedAndTheOthersKept) {
  HWND wnd = nullptr;
  // BadNumber and BadFlag fail construction on unreadable values. Alien has an unknown type. The
  // second Good repeats a name. Lost names an action that does not exist.
  auto ext = Extend(Rule(L"\\agent={\\name=Good\\action_name=Act}"
                         L"\\agent={\\name=BadNumber\\action_name=Act\\lag_interval=soon}"
                         L"\\agent={\\name=BadFlag\\action_name=Act\\lag_enabled=maybe}"
                         L"\\agent={\\name=Alien\\type=NOSUCHAGENT\\action_name=Act}"
                         L"\\agent={\\name=Good\\action_name=Act\\action_kind=concrete\\operation_name=C}"
                         L"\\agent={\\name=Lost\\action_name=NoSuchAction}"),
                    &wnd);
  ASSERT_TRUE(ext);
  auto trigger = Trigger(*ext, L"Appear");
  ASSERT_TRUE(trigger);
  std::vector<std::wstring> names;
  ForEachAgent(trigger->GetAgents().Get(), false, [&](IAgent& a) { names.push_back(a.GetName()); });
  // After skipping, the agent list holds the first Good and Lost.
  EXPECT_EQ(names[0], L"Good");
  EXPECT_EQ(names[1], L"Lost");
  EXPECT_EQ(std::count(names.begin(), names.end(), L"Good"), 1) << "a second agent of the same name is dropped";
  // Checks the first agent's class.
  EXPECT_NE(dynamic_cast<TMessageAgent*>(trigger->GetAgents()->GetItems(0).Get()), nullptr)
      << "an agent without \"type\" is of the trigger's default class";
  ASSERT_TRUE(PumpUntil([] { return !runs.empty(); }));
  PumpUntil([] { return false; }, 200ms);
  // Lost stays in the list but runs nothing.
  ASSERT_EQ(Contexts(), std::vector<std::wstring>{L"Good"}) << "an agent naming no action must do nothing";
  // The first Good runs the next operation, A; the dropped one would have run C.
  EXPECT_EQ(runs[0].operation, L"A") << "the first Good stays";
  int failures = 0;
  // Only the two unreadable values log a construction failure, so the unknown type and the
  // duplicate are skipped without one.
  for (const auto& line : sink->lines) failures += line.text.find(L"TTrigger;agent;MESSAGEAGENT;construction failed") != std::wstring::npos;
  EXPECT_EQ(failures, 2);
  // The window keeps working.
  EXPECT_EQ(::SendMessageW(wnd, WM_APP, 0, 0), 0x600D);
  EXPECT_EQ(ext->GetWnd(), wnd);
}

TEST_F(TriggerTest, UnbalancedBracesInARuleLeaveTheWindowWorking) {
  // The rules have a missing closing brace, extra opening braces, stray closing braces, and nested
  // empty agents.
  for (const wchar_t* rule : {L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Broken\\agent={\\name=X\\action_name=Act}",
                              L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=B\\agent={{{\\name=X}\\action=TESTCYCLEACTION{\\name=Act}",
                              L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=B\\agent=}}}\\name=X}}\\action=TESTCYCLEACTION{\\name=Act}",
                              L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=B\\agent={\\combo_agent={\\agent={}}}"}) {
    HWND wnd = nullptr;
    auto ext = Extend(rule, &wnd);
    ASSERT_TRUE(ext) << rule;
    // Pumping lets any deferred firing happen before the window is checked.
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(::SendMessageW(wnd, WM_APP, 0, 0), 0x600D) << rule;
    EXPECT_EQ(ext->GetWnd(), wnd) << rule;
  }
}

TEST_F(TriggerTest, AgentsObserveTheirActionAndRegisterAsSpecialAgentsWhileBound) {
  auto ext = Extend(Rule(L"\\agent={\\name=One\\action_name=Act\\agent_id=7}\\agent={\\name=Two\\action_name=Act}"
                         L"\\agent={\\name=Stray\\action_name=Missing\\agent_id=8}"));
  ASSERT_TRUE(ext);
  auto action = Action(*ext, L"Act");
  ASSERT_TRUE(action);
  // One and Two observe Act. Stray names a missing action, so it observes nothing.
  EXPECT_EQ(action->GetPublisher()->GetObservers()->GetCount(), 2);
  auto special = AgentOf(ext->GetSpecialAgent(7).Get());
  ASSERT_TRUE(special);
  EXPECT_EQ(special->GetName(), L"One");
  EXPECT_TRUE(ext->GetSpecialAgent(8)) << "an id registers even when the action is missing";
  // Unbind detaches the agents from the action and drops every special-agent id.
  ext->Unbind();
  EXPECT_EQ(action->GetPublisher()->GetObservers()->GetCount(), 0);
  EXPECT_FALSE(ext->GetSpecialAgent(7));
  EXPECT_FALSE(ext->GetSpecialAgent(8));
  // The extender is bound again after the checks.
  ext->Bind();
}

}  // namespace
}  // namespace dl::activators::test

namespace dl::activators::test {
namespace {

TEST_F(TriggerTest, AnExtenderWithItsPartsIsFreedOnceItsOwnerLetsItGo) {
  // Live extenders are counted before the scope, so leftovers from other tests do not count.
  const long before = extender::TWindowExtender::LiveCount();
  {
    HWND wnd = nullptr;
    // COUNTEDAGENT instances are counted while alive. Late is delayed 200 ms and registered under
    // id 3, so the test can fetch it.
    auto ext = Extend(Rule(Agent(L"Now", L"\\type=COUNTEDAGENT") +
                           Agent(L"Late", L"\\type=COUNTEDAGENT\\lag_enabled=-1\\lag_interval=200\\agent_id=3")),
                      &wnd);
    ASSERT_TRUE(ext);
    ASSERT_TRUE(PumpUntil([] { return runs.size() == 1; }));
    auto action = Action(*ext, L"Act");
    auto agent = AgentOf(ext->GetSpecialAgent(3).Get());
    ASSERT_TRUE(action && agent);
    // Runs leave contexts behind on the operations, a preview and a menu hold them too.
    ASSERT_TRUE(action->ExecuteOperation(L"B", agent.Get()));
    ASSERT_TRUE(action->ApplyHoverEffect(L"C", agent.Get()));
    // The menu text the action shows for its extended UI.
    TestCycleAction::menuText = L"\\item={\\name=A}";
    action->ShowExtendedUI(TUIContext::ucCaptionButton, agent.Get());
    ASSERT_TRUE(action->ExtendedUIMenuOpen());
    // The window goes while the delay is pending, as it does for a user.
    ::DestroyWindow(wnd);
    // Destroying the window makes the owner let go of its extender.
    ASSERT_TRUE(owner->extenders.empty());
    // The local action and agent references still keep both agents alive at this point.
    EXPECT_EQ(CountedAgent::live, 2);
  }
  // Once the local references leave the scope, nothing may keep the extender or its agents alive.
  EXPECT_EQ(extender::TWindowExtender::LiveCount(), before) << "a cycle keeps the extender alive";
  EXPECT_EQ(CountedAgent::live, 0) << "a cycle keeps agents alive";
}

}  // namespace
}  // namespace dl::activators::test
