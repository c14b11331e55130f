// Timers on a service window, and the collection that maps WM_TIMER ids to them.
#include <gtest/gtest.h>

#include <memory>

#include "library/runtime/process_local_storage.h"
#include "library/subclassing/timer_collection.h"
#include "library/subclassing/utility_window.h"
#include "tests/support/logged_window.h"

using namespace dl::subclassing;

namespace {

// Message-only utility window whose handler offers each message to the timer collection first and
// passes whatever the collection does not claim to DefWindowProcA.
struct ServiceWindow {
  TimerCollection timers;
  HWND wnd = nullptr;
  void Handle(HWND window, WindowMessage& message) noexcept {
    if (!timers.ProcessMessage(message))
      message.Result = ::DefWindowProcA(window, static_cast<UINT>(message.Msg), message.WParam, message.LParam);
  }
  ServiceWindow() {
    wnd = AllocateUtilityWindow(MakeWndMethod<&ServiceWindow::Handle>(this), HWND_MESSAGE);
    // The collection gets the window only after it exists; without a window CreateNewTimer returns
    // null, as NoServiceWindowNoTimer checks.
    timers.SetWindowHandle(wnd);
  }
  ~ServiceWindow() {
    // Timers are cleared while the window they were set on still exists, then the window goes.
    timers.Clear();
    DeallocateUtilityWindow(wnd);
  }
};

WindowMessage TimerMessage(WPARAM id) { return WindowMessage{WM_TIMER, id, 0, 0}; }

class Timers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dl::runtime::ProcessLocalStorage::Instance().Open()); }
};

// With seed 100 the two timers get ids 100 and 101; the id picks the timer.
TEST_F(Timers, IdSeedMapsWmTimerIdsToTimersByIndex) {
  ServiceWindow service;
  service.timers.SetIdSeed(100);
  int fired[2] = {0, 0};
  Timer* first = service.timers.CreateNewTimer();
  Timer* second = service.timers.CreateNewTimer();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->TimerId(), 100);
  EXPECT_EQ(second->TimerId(), 101);
  first->SetOnTimer([&](Timer&) { ++fired[0]; });
  second->SetOnTimer([&](Timer&) { ++fired[1]; });

  struct Case {
    WindowMessage message;
    bool handled;
    int first, second;
  } cases[] = {
      {TimerMessage(100), true, 1, 0},
      {TimerMessage(101), true, 1, 1},
      {TimerMessage(99), false, 1, 1},
      {TimerMessage(102), false, 1, 1},
      {WindowMessage{WM_APP, 100, 0, 0}, false, 1, 1},
  };
  // Fire counts add up across cases: 100 fires the first timer and 101 the second. 99 is below the
  // seed and 102 is past the last timer, so neither is claimed, and WM_APP with wParam 100 is not
  // claimed either.
  for (const Case& c : cases) {
    EXPECT_EQ(service.timers.ProcessMessage(c.message), c.handled) << c.message.WParam;
    EXPECT_EQ(fired[0], c.first);
    EXPECT_EQ(fired[1], c.second);
  }
}

TEST_F(Timers, NoServiceWindowNoTimer) {
  TimerCollection timers;
  EXPECT_EQ(timers.CreateNewTimer(), nullptr);
  EXPECT_FALSE(timers.ProcessMessage(TimerMessage(0)));
}

TEST_F(Timers, EnabledTimerFiresThroughTheWindowAndStopsWhenDisabled) {
  ServiceWindow service;
  service.timers.SetIdSeed(7);
  Timer* timer = service.timers.CreateNewTimer();
  int fired = 0;
  timer->SetInterval(10);
  // The interval is 10 ms; the handler disables its own timer on the second tick.
  timer->SetOnTimer([&](Timer& t) {
    ++fired;
    if (fired == 2) t.SetEnabled(false);
  });
  EXPECT_EQ(fired, 0);
  timer->SetEnabled(true);
  ASSERT_TRUE(dl::test::PumpUntil([&] { return fired >= 2; }));
  // Disabled from inside its handler: a generous wait sees no third tick.
  dl::test::PumpUntil([&] { return fired > 2; }, std::chrono::milliseconds(300));
  EXPECT_EQ(fired, 2);
}

TEST_F(Timers, ClearingFromInsideAHandlerClearsOnceAndKeepsTheRunningHandlerAlive) {
  ServiceWindow service;
  service.timers.SetIdSeed(100);
  int destroyed = 0;
  // A handler whose state, when destroyed, clears the collection again (re-entry).
  struct Guard {
    TimerCollection* timers;
    int* destroyed;
    ~Guard() {
      ++*destroyed;
      timers->Clear();
    }
  };
  // The lambda becomes the Guard's only owner, so destroying the handler runs ~Guard, which calls
  // Clear again on the collection.
  std::shared_ptr<Guard> guard(new Guard{&service.timers, &destroyed});
  Timer* first = service.timers.CreateNewTimer();
  service.timers.CreateNewTimer();
  bool afterClearStillValid = false;
  first->SetOnTimer([guard = std::move(guard), &afterClearStillValid](Timer& t) {
    guard->timers->Clear();
    afterClearStillValid = t.TimerId() == 100 && guard->destroyed != nullptr;
  });
  // Clear runs inside the handler, yet the handler still reads its timer and captures afterwards.
  // The Guard is destroyed exactly once, and the re-entrant Clear finds nothing left.
  EXPECT_TRUE(service.timers.ProcessMessage(TimerMessage(100)));
  EXPECT_TRUE(afterClearStillValid);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(service.timers.Count(), 0u);
  Timer* fresh = service.timers.CreateNewTimer();
  ASSERT_NE(fresh, nullptr);
  // After clearing, ids start again from the seed.
  EXPECT_EQ(fresh->TimerId(), 100);
}

}  // namespace
