// The dispatcher behind the library's real per-thread hooks: this thread gets its
// WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks through the stubs from the dispatcher's
// thread-local hook list, and windows reach the dispatcher only through them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "library/runtime/library_services.h"
#include "library/entry/dispatcher_environment.h"
#include "library/entry/hook_stubs.h"
#include "library/entry/hook_helpers.h"
#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/entry/thread_hook_client.h"
#include "library/windows/classification_atoms.h"
#include "library/windows/classification_windows.h"
#include "library/model/hex.h"
#include "library/rules/window_marks.h"
#include "tests/rules/dispatcher_fixture.h"

using namespace dl::windows;

namespace dl::rules::test {
namespace {

std::wstring Params(const wchar_t* name) {
  return std::wstring(L"\\window_rule_name=") + model::StringToHex(name);
}

// What library initialisation sets up for the hooks, done once for this process.
void PrepareProcessHooks() {
  static const bool done = [] {
    runtime::RegisterSharedMessages();
    runtime::ProcessLocalStorage::Instance().Open();
    windows::RegisterClassAtoms();
    entry::PrepareHookStubs();
    auto& services = runtime::Services();
    services.hookStubsEnabled.store(&entry::HookStubsEnabled);
    services.isTopLevelApplicationWindow.store(&windows::IsTopLevelApplicationWindow);
    entry::SetThreadHookClient(&entry::LibraryThreadHookClient());
    extender::RegisterWindowExtenderClass();
    return true;
  }();
  (void)done;
}

class DispatcherHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareProcessHooks();
    blocks->blocks[1] = {
        {L"DlHookRuled", "Hooked", RuleType::rtSpecific, 0x51u, Params(L"Hooked"), "alpha"},
        {L"DlHookRuled", "Captioned", RuleType::rtSpecific, 0x52u, Params(L"Captioned"), "beta"},
    };
    DispatcherEnvironment env = TestEnvironment(blocks, notices);
    env.ownsProcessHooks = true;
    env.createThreadHookList = entry::ThreadHookListMaker(env.reducedHookProcess);
    dispatcher = model::RefPtr<TRuleDispatcher>(new TRuleDispatcher(std::move(env)));
    dispatcher->Init(nullptr);
    ASSERT_EQ(runtime::Services().processHook.load(), static_cast<runtime::IRuleDispatcherForHooks*>(dispatcher.Get()));
    ASSERT_NE(runtime::Services().threadHookList.load(), nullptr);
    entry::EnsureThreadHooked();  // what the get-message hook does on the thread's first message
  }
  void TearDown() override {
    dispatcher->Done();
    EXPECT_EQ(runtime::Services().processHook.load(), nullptr);
    dispatcher.Reset();
    EXPECT_EQ(runtime::Services().threadHookList.load(), nullptr) << "the list goes with the dispatcher";
  }

  dl::test::ScopedClass ruled{L"DlHookRuled", RecordingWndProc};
  dl::test::ScopedClass plain{L"DlHookPlain", RecordingWndProc};
  std::shared_ptr<TestBlocks> blocks = std::make_shared<TestBlocks>();
  std::shared_ptr<std::vector<SentNotice>> notices = std::make_shared<std::vector<SentNotice>>();
  model::RefPtr<TRuleDispatcher> dispatcher;
};

TEST_F(DispatcherHooksTest, ShowingARuledWindowExtendsItAndDestroyingItUnregistersIt) {
  TestWindow w(L"DlHookRuled", L"alpha", false);
  EXPECT_FALSE(dispatcher->IsWindowExtended(w.get()));
  ::ShowWindow(w.get(), SW_SHOWNA);
  EXPECT_TRUE(dispatcher->IsWindowExtended(w.get()));
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0x51u));
  ASSERT_EQ(notices->size(), 1u);
  EXPECT_EQ(notices->front().notice.RuleName, "Hooked");

  const HWND wnd = w.get();
  w.Destroy();
  EXPECT_FALSE(dispatcher->IsWindowExtended(wnd));
  EXPECT_FALSE(dispatcher->IsRegistered(wnd));
  EXPECT_EQ(dispatcher->Sizes(), (TRuleDispatcher::ListSizes{0, 0, 0, 0, 0}));
}

TEST_F(DispatcherHooksTest, CaptionSetByTheApplicationReachesTheDispatcher) {
  TestWindow w(L"DlHookRuled", L"alpha", true);
  ASSERT_TRUE(dispatcher->IsWindowExtended(w.get()));
  ::SetWindowTextW(w.get(), L"beta");
  auto extender = dispatcher->FindExtender(w.get());
  ASSERT_TRUE(extender);
  EXPECT_EQ(extender->GetParamDefault(L"window_rule_name", L""), L"Captioned");
  ASSERT_EQ(notices->size(), 2u);
  EXPECT_EQ((*notices)[1].code, 15);
}

TEST_F(DispatcherHooksTest, ServiceCommandsSentToAWindowReachTheDispatcher) {
  TestWindow w(L"DlHookPlain", L"plain", true);
  ASSERT_TRUE(dispatcher->IsRegistered(w.get()));
  const UINT service = runtime::Messages().service;
  ::SendMessageW(w.get(), service, 3, 0);
  EXPECT_FALSE(dispatcher->IsRegistered(w.get())) << "command 3 unregisters a window without extender";
  ::SendMessageW(w.get(), service, 2, 0);
  EXPECT_TRUE(dispatcher->IsRegistered(w.get())) << "command 2 considers it";
}

TEST_F(DispatcherHooksTest, ThousandWindowsThroughTheHooksLeaveNothingBehind) {
  for (const wchar_t* cls : {L"DlHookRuled", L"DlHookPlain"}) TestWindow warm(cls, L"alpha", true);
  const auto sizes = dispatcher->Sizes();
  const DWORD gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  int extended = 0;
  for (int i = 0; i < 1000; ++i) {
    TestWindow w(i % 2 ? L"DlHookRuled" : L"DlHookPlain", i % 3 ? L"alpha" : L"beta", true);
    extended += dispatcher->IsWindowExtended(w.get()) ? 1 : 0;
    if (i % 7 == 0) ::SetWindowTextW(w.get(), L"gamma");
  }
  EXPECT_EQ(extended, 500);
  EXPECT_EQ(dispatcher->Sizes(), sizes);
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdi);
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS), user);
}

// The cost of a window that no rule matches: creating, showing and destroying it with the
// dispatcher active on a rule block against the same with the hooks in place but no rule
// block. Printed as a ratio; the bound only catches gross regressions (shared machines).
TEST_F(DispatcherHooksTest, UnmatchedWindowCostsLittleMoreThanWithoutRuleBlock) {
  auto cycle = [](int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) TestWindow w(L"DlHookPlain", L"unmatched", true);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / n;
  };
  cycle(50);
  auto blocks2 = std::make_shared<TestBlocks>();
  blocks2->currentId = 0;
  DispatcherEnvironment inactiveEnv = TestEnvironment(blocks2, notices);
  inactiveEnv.ownsProcessHooks = false;
  model::RefPtr<TRuleDispatcher> inactive(new TRuleDispatcher(std::move(inactiveEnv)));
  inactive->Init(nullptr);
  ASSERT_FALSE(inactive->IsActive());
  runtime::IRuleDispatcherForHooks* active = dispatcher.Get();
  double withRules = 0, without = 0;
  constexpr int kRounds = 4, kWindows = 100;
  for (int round = 0; round < kRounds; ++round) {
    runtime::Services().processHook.store(inactive.Get());
    without += cycle(kWindows);
    runtime::Services().processHook.store(active);
    withRules += cycle(kWindows);
  }
  inactive->Done();
  const double ratio = withRules / without;
  std::printf("unmatched window: %.1f us with rule block, %.1f us without; ratio %.3f\n", withRules / kRounds,
              without / kRounds, ratio);
  EXPECT_LT(ratio, 1.5);
}

// From a ruled window shown to its extender attached: the dispatcher extends it while the show
// is still on its way, so the time is that of the show itself. Measured against creating and
// showing a window that no rule matches, in the same run; printed as a ratio.
TEST_F(DispatcherHooksTest, ARuledWindowIsAttachedWhenItsShowReturns) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 3, kWindows = 30;
  double baseline = 0, showToAttached = 0;
  int attachedAtReturn = 0;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms up
    double plainUs = 0, ruledUs = 0;
    for (int i = 0; i < kWindows; ++i) {
      auto start = Clock::now();
      {
        TestWindow plainWindow(L"DlHookPlain", L"unmatched", false);
        ::ShowWindow(plainWindow.get(), SW_SHOWNA);
        plainUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      }
      TestWindow ruledWindow(L"DlHookRuled", L"alpha", false);
      start = Clock::now();
      ::ShowWindow(ruledWindow.get(), SW_SHOWNA);
      const bool attached = dispatcher->IsWindowExtended(ruledWindow.get());
      ruledUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (round > 0 && attached) ++attachedAtReturn;
    }
    if (round == 0) continue;
    baseline += plainUs / kWindows;
    showToAttached += ruledUs / kWindows;
  }
  EXPECT_EQ(attachedAtReturn, kRounds * kWindows);
  const double ratio = showToAttached / baseline;
  std::printf("ruled window shown to extender attached: %.1f us; unmatched window created and shown: %.1f us; "
              "ratio %.2f\n",
              showToAttached / kRounds, baseline / kRounds, ratio);
  EXPECT_LT(ratio, 20.0);  // catches gross regressions only (shared machines)
}

}  // namespace
}  // namespace dl::rules::test
