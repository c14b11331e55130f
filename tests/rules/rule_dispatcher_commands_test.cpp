// The main program's commands to the dispatcher and the refresh of every window, on real
// windows: what reaches the windows as service messages, and the state afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "library/runtime/shared_messages.h"
#include "library/extender/window_part_interfaces.h"
#include "library/model/hex.h"
#include "library/rules/window_marks.h"
#include "tests/rules/dispatcher_fixture.h"
#include "tests/support/pump.h"

namespace dl::rules::test {
namespace {

// Rule parameters naming the rule: window_rule_name set to the name in hex.
std::wstring Params(const wchar_t* name) {
  return std::wstring(L"\\window_rule_name=") + model::StringToHex(name);
}

// Two rules on distinct classes. Only Rule A's checksum is a parameter, so a republished block can
// change Rule A or leave it as it was, while Rule O keeps 0x0F0F.
std::vector<TestRule> Rules(std::uint32_t crcA) {
  return {{L"DlCmdRuled", "Rule A", RuleType::rtSpecific, crcA, Params(L"Rule A"), ""},
          {L"DlCmdOther", "Rule O", RuleType::rtSpecific, 0x0F0Fu, Params(L"Rule O"), ""}};
}

// Runs the pump with a predicate that is never met and no time to wait, so service messages
// already pending for the test windows reach RecordingWndProc. Then it takes the whole log,
// leaving it empty for the next step.
std::vector<ServiceRecord> Drain() {
  dl::test::PumpUntil([] { return false; }, std::chrono::milliseconds(0));
  std::vector<ServiceRecord> out;
  out.swap(ServiceLog());
  return out;
}

// Member order matters: the classes are registered before the fixture and the windows. Members are
// destroyed in reverse, so the windows go before the dispatcher is ended and the classes are
// unregistered last.
class DispatcherCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteServiceCommandsTo(f.dispatcher.Get());
    // Each window is considered directly. The hidden window matches Rule A but is not shown, so it
    // keeps only its parameters and gets no extender.
    for (TestWindow* w : {&ruled1, &ruled2, &other, &plain, &hidden}) d.ConsiderWindow(w->get(), kReasonEvent, 0, 0);
    ASSERT_TRUE(d.IsWindowExtended(ruled1.get()));
    ASSERT_TRUE(d.IsWindowExtended(other.get()));
    ASSERT_TRUE(d.HasWindowParams(hidden.get()));
    // Drops what setup produced, so every test starts with an empty log.
    Drain();
  }
  // The dispatcher sees the new block only when it next reads the service settings, as it does on
  // command 2.
  void Publish(std::uint32_t id, std::vector<TestRule> rules) {
    f.blocks->blocks[id] = std::move(rules);
    f.blocks->currentId = id;
  }

  dl::test::ScopedClass ruledClass{L"DlCmdRuled", RecordingWndProc};
  dl::test::ScopedClass otherClass{L"DlCmdOther", RecordingWndProc};
  dl::test::ScopedClass plainClass{L"DlCmdPlain", RecordingWndProc};
  DispatcherFixture f{Rules(0xA1u)};
  TRuleDispatcher& d = *f.dispatcher;
  TestWindow ruled1{L"DlCmdRuled", L"one", true};
  TestWindow ruled2{L"DlCmdRuled", L"two", true};
  TestWindow other{L"DlCmdOther", L"three", true};
  TestWindow plain{L"DlCmdPlain", L"four", true};
  TestWindow hidden{L"DlCmdRuled", L"five", false};
};

TEST_F(DispatcherCommandsTest, RulesChangedWithUnchangedChecksumsSendsNothing) {
  Publish(2, Rules(0xA1u));
  d.OnMessageFromServer(2, {});
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(d.IsWindowExtended(ruled1.get()));
  // One open at Init and one for command 2: the block is reread even though nothing in it changed.
  EXPECT_EQ(f.blocks->ruleBlockOpens, 2);
}

TEST_F(DispatcherCommandsTest, ChangedChecksumReappliesTheRule) {
  Publish(2, Rules(0xA2u));
  d.OnMessageFromServer(2, {});
  const auto sent = Drain();
  // Both visible ruled windows, 3 with kind 4 each; the other rule is unchanged, the
  // invisible window is not collected.
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) {
    EXPECT_TRUE(s.wnd == ruled1.get() || s.wnd == ruled2.get());
    EXPECT_EQ(s.code, 3u);
    EXPECT_EQ(s.arg, 4);
  }
  // The marks now carry the new checksum, which is why the refresh below finds nothing to send.
  EXPECT_EQ(ReadWindowMarks(ruled1.get()), std::optional<std::uint32_t>(0xA2u));
  EXPECT_TRUE(d.IsWindowExtended(ruled1.get()));
  d.RefreshAllWindows();
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DispatcherCommandsTest, WindowThatLostItsRuleIsToldOnceAndNotAgain) {
  // Only Rule O stays, so both shown DlCmdRuled windows lose their rule and are told 3 with kind
  // 0.
  Publish(2, {Rules(0xA1u)[1]});
  d.OnMessageFromServer(2, {});
  const auto sent = Drain();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.code, 3u);
    EXPECT_EQ(s.arg, 0);
  }
  EXPECT_FALSE(d.IsWindowExtended(ruled1.get()));
  EXPECT_FALSE(ReadWindowMarks(ruled1.get()));
  d.RefreshAllWindows();
  EXPECT_TRUE(Drain().empty()) << "the marks are gone: nothing more to say";
}

TEST_F(DispatcherCommandsTest, WindowThatGainedARuleIsConsidered) {
  std::vector<TestRule> rules = Rules(0xA1u);
  rules.push_back({L"DlCmdPlain", "Rule P", RuleType::rtSpecific, 0x9u, Params(L"Rule P"), ""});
  Publish(2, rules);
  // The plain window now matches Rule P. It gets command 2, which RecordingWndProc routes to
  // ConsiderWindow, and so it is extended.
  d.OnMessageFromServer(2, {});
  const auto sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wnd, plain.get());
  EXPECT_EQ(sent[0].code, 2u);
  EXPECT_TRUE(d.IsWindowExtended(plain.get()));
}

TEST_F(DispatcherCommandsTest, ServerGoneDetachesEverythingAndServerBackRefreshesEachWindowOnce) {
  // Command 3: the extended windows are ruled1, ruled2 and other. The plain window has no rule and
  // the hidden one no extender. Each extended window is told 3 with kind 1, last extender first.
  d.OnMessageFromServer(3, {});
  EXPECT_FALSE(d.IsActive());
  auto sent = Drain();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].wnd, other.get()) << "last extender first";
  for (const auto& s : sent) {
    EXPECT_EQ(s.code, 3u);
    EXPECT_EQ(s.arg, 1);
  }
  EXPECT_TRUE(d.GetExtendedWindowsList().empty());
  d.ConsiderWindow(ruled1.get(), kReasonEvent, 0, 0);
  EXPECT_FALSE(d.IsWindowExtended(ruled1.get())) << "inactive";

  // Command 33 with a packed integer 0 makes the dispatcher active again. The sorted comparison
  // below proves that each formerly extended window was considered exactly once and that no other
  // window was.
  d.OnMessageFromServer(33, runtime::PackIntegerField(0));
  EXPECT_TRUE(d.IsActive());
  sent = Drain();
  std::vector<HWND> considered;
  for (const auto& s : sent) {
    EXPECT_EQ(s.code, 2u);
    considered.push_back(s.wnd);
  }
  std::sort(considered.begin(), considered.end());
  std::vector<HWND> expected{ruled1.get(), ruled2.get(), other.get()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(considered, expected);
  for (HWND wnd : expected) EXPECT_TRUE(d.IsWindowExtended(wnd));
}

TEST_F(DispatcherCommandsTest, SettingChanges) {
  const int reads = f.blocks->settingsReads;
  // Outside explorer.exe this setting neither rereads the settings nor sends anything.
  d.OnMessageFromServer(4, "TabbedExplorerEnabled");
  EXPECT_TRUE(Drain().empty()) << "outside explorer.exe nothing happens";
  EXPECT_EQ(f.blocks->settingsReads, reads);
  Publish(2, {Rules(0xA1u)[1]});  // would change windows if a refresh ran
  d.OnMessageFromServer(4, "TabbedExplorerEnabled");
  d.OnMessageFromServer(4, "SomethingElse");
  EXPECT_TRUE(Drain().empty());
  // EventLogEnabled rereads the service settings once, yet the rule block published above is not
  // applied: no window hears of it.
  d.OnMessageFromServer(4, "EventLogEnabled");
  EXPECT_EQ(f.blocks->settingsReads, reads + 1);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DispatcherCommandsTest, RuleBlockThatCannotBeOpenedKeepsThePreviousOne) {
  // No block 99 exists, so openRuleBlock returns null and the dispatcher stays active on the rules
  // it had.
  f.blocks->currentId = 99;
  d.OnMessageFromServer(2, {});
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(d.IsActive());
  EXPECT_EQ(d.GetWindowRuleInfo(ruled1.get()).Name, "Rule A");
  f.blocks->currentId = 0;  // no block at all
  d.OnMessageFromServer(2, {});
  EXPECT_EQ(d.GetWindowRuleInfo(ruled1.get()).Name, "Rule A");
}

TEST_F(DispatcherCommandsTest, DoneEndsExtendersWithoutTouchingTheWindows) {
  auto extender = d.FindExtender(ruled1.get());
  ASSERT_TRUE(extender);
  d.Done();
  EXPECT_TRUE(Drain().empty()) << "nothing is sent to the windows";
  EXPECT_FALSE(extender->GetOwner());
  EXPECT_TRUE(d.GetExtendedWindowsList().empty());
  // After Done, each window still answers WM_GETTEXTLENGTH within the one-second limit with its
  // own text length.
  for (HWND wnd : {ruled1.get(), ruled2.get(), other.get(), plain.get()}) {
    DWORD_PTR length = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 1000, &length));
    EXPECT_EQ(static_cast<int>(length), ::GetWindowTextLengthW(wnd));
    EXPECT_GT(length, 0u);
  }
  EXPECT_EQ(ReadWindowMarks(ruled1.get()), std::optional<std::uint32_t>(0xA1u)) << "marks stay for the next copy";
  EXPECT_EQ(d.GetWindowRuleInfo(ruled1.get()).RuleType, RuleType::rtNone) << "no rule block any more";
}

TEST_F(DispatcherCommandsTest, UnloadingDropsTheServiceBlock) {
  // Command 44 drops the service block, so the next setting change has to open it again to read
  // the settings.
  d.OnMessageFromServer(44, {});
  const int reads = f.blocks->settingsReads;
  d.OnMessageFromServer(4, "EventLogEnabled");  // opens the service block again
  EXPECT_EQ(f.blocks->settingsReads, reads + 1);
}

// A window part told of its extender's property changes that needs the dispatcher from
// another thread to do its work (as a part that sends to a window whose hooks ask the
// dispatcher does). It waits for that thread at most two seconds and counts the times it
// had to give up: each one would be a deadlock without the time limit.
class DispatcherAskingSubscriber final : public model::TInterfacedObject,
                                         public virtual extender::IPropChangeSubscriber {
 public:
  explicit DispatcherAskingSubscriber(TRuleDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  // Starts a helper thread that asks the dispatcher for its extended windows, then polls every 5
  // ms, for up to 2 s, for the answer. If the dispatcher still held its lock here, the helper
  // would block and gaveUp would grow.
  void OnPropChanged(std::wstring_view, std::intptr_t) override {
    ++told;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The helper captures this, so the subscriber must stay alive until JoinHelpers has run.
    helpers_.emplace_back([this, answered] {
      (void)dispatcher_.GetExtendedWindowsList();
      answered->store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!answered->load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!answered->load()) ++gaveUp;
  }
  // Once nobody holds the dispatcher's locks any more, every helper ends.
  void JoinHelpers() {
    for (auto& helper : helpers_) helper.join();
    helpers_.clear();
  }
  std::atomic<int> told{0};
  std::atomic<int> gaveUp{0};

 private:
  TRuleDispatcher& dispatcher_;
  std::vector<std::thread> helpers_;
};

// The rule-change command arrives on the messenger client's thread while the windows' thread
// pumps. Whatever an extender's parts are told during the refresh, the dispatcher holds no
// lock while it tells them.
TEST_F(DispatcherCommandsTest, RefreshHoldsNoLockWhileExtenderPartsAreTold) {
  // The first ruled window's extender, taken as a window handler whose property changes reach the
  // subscriber.
  auto handler = d.FindExtender(ruled1.get()).As<extender::IWindowHandler>();
  ASSERT_TRUE(handler);
  model::RefPtr<DispatcherAskingSubscriber> subscriber(new DispatcherAskingSubscriber(d));
  handler->PropChangeSubscribe(subscriber.Get());

  // Same checksums as at setup, so the refresh sends nothing to the windows.
  Publish(2, Rules(0xA1u));
  std::atomic<bool> refreshed{false};
  // Command 2 runs on a second thread, as it would on the messenger client's. Meanwhile this
  // thread pumps for up to 30 s so its windows can answer anything the refresh sends them.
  std::thread messenger([&] {
    d.OnMessageFromServer(2, {});
    refreshed.store(true);
  });
  const bool done = dl::test::PumpUntil([&] { return refreshed.load(); }, std::chrono::seconds(30));
  // Order: the messenger ends first, then the helpers, which could still be waiting for a lock
  // before that; only then is the subscription dropped.
  messenger.join();
  subscriber->JoinHelpers();
  handler->PropChangeUnsubscribe(subscriber.Get());

  EXPECT_TRUE(done) << "the refresh did not end within 30 s";
  EXPECT_EQ(subscriber->gaveUp.load(), 0) << "told " << subscriber->told.load()
                                          << " time(s) while the dispatcher's lock was held";
  EXPECT_TRUE(Drain().empty()) << "unchanged checksums: nothing to send";
  const std::vector<HWND> collected = d.CollectWindows();
  for (HWND wnd : {ruled1.get(), ruled2.get(), other.get(), plain.get()})
    EXPECT_EQ(std::count(collected.begin(), collected.end(), wnd), 1) << "each shown window collected once";
  EXPECT_EQ(std::count(collected.begin(), collected.end(), hidden.get()), 0) << "a hidden window without extender is not";
}

// A noninvasive window on a thread that never answers: detaching waits for it at most a
// second, then goes on to the others.
TEST(DispatcherDetach, WindowThatDoesNotAnswerIsSkippedAfterTheTimeout) {
  dl::test::ScopedClass cls{L"DlCmdHung", RecordingWndProc};
  DispatcherFixture f{{{L"DlCmdHung", "Hung", RuleType::rtSpecific, 1, Params(L"Hung"), ""}}};
  RouteServiceCommandsTo(f.dispatcher.Get());
  TestWindow mine(L"DlCmdHung", L"mine", true);
  f.dispatcher->ConsiderWindow(mine.get(), kReasonEvent, 0, 0);

  // The thread answers while it is being registered, then stops pumping.
  HANDLE hangNow = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Four manual-reset events order the threads: created once the window exists, hangNow to stop
  // pumping, hanging once it has stopped, and release to let it end.
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE created = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE hanging = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND hungWnd = nullptr;
  std::thread hung([&] {
    // The window belongs to the second thread and is marked with the noninvasive property before
    // it is considered.
    hungWnd = ::CreateWindowExW(0, L"DlCmdHung", L"hung", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, dl::test::Instance(), nullptr);
    ::SetPropW(hungWnd, MAKEINTATOM(runtime::Messages().noninvasiveAtom), reinterpret_cast<HANDLE>(1));
    ::SetEvent(created);
    // Pumps while input arrives (WAIT_OBJECT_0 + 1). The loop ends when hangNow is set or after 5
    // s with nothing to do.
    while (::MsgWaitForMultipleObjects(1, &hangNow, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    ::SetEvent(hanging);
    ::WaitForSingleObject(release, 20000);  // does not pump: the window does not answer
    ::DestroyWindow(hungWnd);
  });
  ASSERT_EQ(::WaitForSingleObject(created, 5000), WAIT_OBJECT_0);
  ASSERT_NE(runtime::Messages().noninvasiveAtom, 0);
  // Considered while its thread still pumps, so registering it does not stall.
  f.dispatcher->ConsiderWindow(hungWnd, kReasonEvent, 0, 0);
  ::SetEvent(hangNow);
  ASSERT_EQ(::WaitForSingleObject(hanging, 5000), WAIT_OBJECT_0);
  // Extended in the order considered: mine first, hungWnd last.
  EXPECT_EQ(f.dispatcher->GetExtendedWindowsList(), (std::vector<HWND>{mine.get(), hungWnd}));
  Drain();

  const auto start = std::chrono::steady_clock::now();
  // Command 3 detaches the last extender first, so hungWnd is tried first and mine is told only
  // after that wait runs out. The 2.5 s bound leaves room over the one-second wait.
  f.dispatcher->OnMessageFromServer(3, {});
  const auto took = std::chrono::steady_clock::now() - start;
  ::SetEvent(release);
  hung.join();
  for (HANDLE h : {hangNow, release, created, hanging}) ::CloseHandle(h);

  EXPECT_LT(took, std::chrono::milliseconds(2500));
  const auto sent = Drain();
  bool mineTold = false;
  for (const auto& s : sent) mineTold |= s.wnd == mine.get() && s.code == 3u && s.arg == 1;
  EXPECT_TRUE(mineTold) << "the window after the one that hung was still told";
  EXPECT_FALSE(f.dispatcher->IsWindowExtended(mine.get()));
}

// The messenger client's thread refreshes 500 windows of a thread that has stopped pumping:
// the refresh must not wait for any of them. Each window still gets its one notice once its
// thread pumps again.
TEST(DispatcherRefresh, WindowsOfAThreadThatDoesNotPumpNeverStallTheRefresh) {
  constexpr int kWindows = 500;
  dl::test::ScopedClass cls{L"DlCmdCrowd", RecordingWndProc};
  DispatcherFixture f{{{L"DlCmdCrowd", "Crowd", RuleType::rtSpecific, 1, Params(L"Crowd"), ""}}};
  RouteServiceCommandsTo(f.dispatcher.Get());
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE pumpAgain = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<HWND> windows;
  std::vector<int> notices;
  // The crowd thread owns the 500 windows: it creates and considers each, pumps once and clears
  // the shared log, then blocks without pumping until pumpAgain is set.
  std::thread crowd([&] {
    std::vector<std::unique_ptr<TestWindow>> own;
    for (int i = 0; i < kWindows; ++i) {
      own.push_back(std::make_unique<TestWindow>(L"DlCmdCrowd", L"crowd", true));
      f.dispatcher->ConsiderWindow(own.back()->get(), kReasonEvent, 0, 0);
      windows.push_back(own.back()->get());
    }
    dl::test::PumpUntil([] { return false; }, std::chrono::milliseconds(0));
    ServiceLog().clear();
    ::SetEvent(ready);
    ::WaitForSingleObject(pumpAgain, 120000);  // does not pump: its windows do not answer
    // Counts, per window, the service messages with code 3 and kind 4 that the new checksum
    // causes. The condition is met once every window has exactly one.
    const auto sentTo = [&] {
      notices.assign(kWindows, 0);
      for (const auto& s : ServiceLog())
        for (int i = 0; i < kWindows; ++i)
          if (s.wnd == windows[i] && s.code == 3u && s.arg == 4) ++notices[i];
      return std::count(notices.begin(), notices.end(), 1) == kWindows;
    };
    dl::test::PumpUntil(sentTo, std::chrono::seconds(30));
    for (auto& w : own) {
      HWND wnd = w->get();
      w->Destroy();
      // Each destroyed window is also unregistered by hand with kUnregDestroyed, so the dispatcher
      // drops it.
      f.dispatcher->UnregisterWindow(wnd, kUnregDestroyed);
    }
  });
  ASSERT_EQ(::WaitForSingleObject(ready, 120000), WAIT_OBJECT_0);
  ASSERT_EQ(f.dispatcher->GetExtendedWindowsList().size(), static_cast<std::size_t>(kWindows));

  // Block 2 changes the checksum from 1 to 2, so each of the 500 windows is due a 3 with kind 4.
  f.blocks->blocks[2] = {{L"DlCmdCrowd", "Crowd", RuleType::rtSpecific, 2, Params(L"Crowd 2"), ""}};
  f.blocks->currentId = 2;
  const auto start = std::chrono::steady_clock::now();
  f.dispatcher->OnMessageFromServer(2, {});
  // Measured before pumpAgain is set, so the time is that of a refresh whose target windows cannot
  // answer.
  const auto took = std::chrono::steady_clock::now() - start;
  ::SetEvent(pumpAgain);
  crowd.join();
  for (HANDLE h : {ready, pumpAgain}) ::CloseHandle(h);

  std::printf("refresh of %d windows of a thread that does not pump: %lld ms\n", kWindows,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // Waiting even a tenth of the caption time-out (100 ms) per window would take 5 s.
  EXPECT_LT(took, std::chrono::milliseconds(kWindows * 10));
  // The crowd thread filled notices; joining it above makes the values visible here.
  EXPECT_EQ(std::count(notices.begin(), notices.end(), 1), kWindows) << "every window told once, none twice";
}

}  // namespace
}  // namespace dl::rules::test
