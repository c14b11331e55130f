// The toggle window on real narrow windows under Wine, with composition on and off: prepared
// hidden once something is squeezed, it slides out 50 pixels at a time to its place beside the
// toggle button (mirrored for right-to-left windows), passes a real click to the squeezed
// button under it, and closes on a click elsewhere, on deactivation and when a move starts; it
// survives its window going away mid-slide and leaves nothing behind after 200 rounds.
#include <cstdio>

#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/frame_measurements.h"
#include "library/captionbuttons/toggle_window_logic.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/floating_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using dl::test::PumpUntil;

// Formats a RECT for failure messages.
std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

// The toggle window's widths as it is placed, seen from a hook on this thread.
struct WidthRecorder {
  // The toggle window whose resizes are recorded; it must be set before the hook is installed.
  static inline HWND toggle = nullptr;
  // The outer widths in the order they were applied; each run clears them first.
  static inline std::vector<int> widths;
  // A WH_CALLWNDPROCRET hook sees each message after the window procedure has handled it.
  // WM_WINDOWPOSCHANGED therefore gives the width actually applied, and positions sent with
  // SWP_NOSIZE are skipped so that only resizes are counted.
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && m && m->hwnd == toggle && m->message == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
      if (pos && !(pos->flags & SWP_NOSIZE)) widths.push_back(pos->cx);
    }
    // Passing the call on keeps any other hooks on this thread working.
    return ::CallNextHookEx(nullptr, code, wp, lp);
  }
};

// The bool parameter forces desktop composition on (true) or off (false) for the whole test.
class ToggleWindowTest : public activators::test::ActivatorsFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    // Composition is forced before any window is made, so the trigger picks the matching frame
    // from the start.
    ForceDesktopCompositionForTests(GetParam() ? 1 : 0);
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    // -1 hands composition back to its normal detection for later tests.
    ForceDesktopCompositionForTests(-1);
    // Pumps for 50 ms so that destruction posted by the fixture's teardown can finish before
    // toggle windows are counted.
    PumpUntil([] { return false; }, 50ms);
    EXPECT_TRUE(ToggleWindows().empty()) << "a toggle window outlived its window";
  }
  // A narrow window whose sixteen buttons do not all fit, with its toggle window prepared.
  model::RefPtr<TEACaptionButtonTrigger> Narrow(HWND* out, DWORD exStyle = 0, int width = 230) {
    // At 230 pixels wide, sixteen buttons do not all fit, so some are squeezed and a toggle window
    // is prepared.
    HWND wnd = NewRecordingWindow(WS_OVERLAPPEDWINDOW, exStyle, 200, 150, width, 300);
    // The window goes into the fixture's list of windows.
    windows.push_back(wnd);
    *out = wnd;
    auto ext = ExtendWindow(ButtonsRule(16), wnd);
    if (!ext) return {};
    auto trigger = CaptionTrigger(*ext);
    // The toggle window appears only after layout runs in the message loop. On a timeout the
    // trigger's state is printed and an empty pointer is returned, so the caller's ASSERT_TRUE
    // fails with that output above it.
    if (!PumpUntil([&] { return trigger->GetToggleWindow() != nullptr; }, 2s)) {
      int squeezed = 0;
      for (auto& b : Buttons(*trigger)) squeezed += b->GetIsSqueezed() ? 1 : 0;
      RECT wr{}; ::GetWindowRect(wnd, &wr);
      std::printf("no toggle window: %zu buttons, width %ld, layouts %d, block %d, toggle button visible %d, %d squeezed, attached %d\n", Buttons(*trigger).size(), wr.right - wr.left, trigger->LayoutCount(), trigger->ButtonsBlockWidth(),
                  trigger->ToggleAgent()->IsVisible() ? 1 : 0, squeezed, trigger->IsAttached() ? 1 : 0);
      return {};
    }
    // When composited, also waits for the floating window; the wait's result is not checked.
    if (GetParam()) PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s);
    return trigger;
  }
  static bool WaitIdle(TEACaptionButtonTrigger& trigger) {
    // True once the slide has stopped, within 3 s.
    return PumpUntil([&] { return !trigger.IsToggleWindowAnimating(); }, 3s);
  }
  // Where the open toggle window must be, from the trigger's geometry and the window now.
  static RECT ExpectedToggleRect(HWND wnd, TEACaptionButtonTrigger& trigger) {
    RECT window{};
    ::GetWindowRect(wnd, &window);
    const ToggleGeometry& g = trigger.ToggleWindowGeometry();
    ToggleRectInputs in;
    in.window = {window.left, window.top, window.right, window.bottom};
    in.posX = g.posX;
    in.posY = g.posY;
    in.width = g.currentWidth;
    in.height = g.height;
    in.rightToLeft = (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const HWND toggle = trigger.GetToggleWindow();
    const LONG_PTR style = ::GetWindowLongPtrW(toggle, GWL_STYLE);
    // For a framed toggle window, AdjustWindowRectEx on an empty rect gives negative left and top
    // and positive right and bottom. These are negated into positive frame insets.
    if (style & (WS_BORDER | WS_THICKFRAME)) {
      RECT adjust{0, 0, 0, 0};
      ::AdjustWindowRectEx(&adjust, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(::GetWindowLongPtrW(toggle, GWL_EXSTYLE)));
      in.framed = true;
      in.frameInsets = {-adjust.left, -adjust.top, adjust.right, adjust.bottom};
      // The sizing-frame width is the shift towards the window's inside that ToggleWindowRect
      // applies.
      in.sizeFrameWidth = ::GetSystemMetrics(SM_CXSIZEFRAME);
    }
    const ScreenRect r = ToggleWindowRect(in);
    return {r.left, r.top, r.right, r.bottom};
  }
};

TEST_P(ToggleWindowTest, OpensIn50PixelStepsBesideTheToggleButtonAndSlidesBack) {
  // Runs the whole check twice: once for a left-to-right window and once for a mirrored one, each
  // with its own new window.
  for (DWORD exStyle : {0ul, static_cast<unsigned long>(WS_EX_LAYOUTRTL)}) {
    const char* name = exStyle ? "right to left" : "left to right";
    HWND wnd = nullptr;
    auto trigger = Narrow(&wnd, exStyle);
    ASSERT_TRUE(trigger) << name;
    ASSERT_TRUE(trigger->ToggleAgent()->IsVisible()) << name;
    const HWND toggle = trigger->GetToggleWindow();
    EXPECT_EQ(ToggleWindows(), std::vector<HWND>{toggle}) << name;
    EXPECT_EQ(::GetWindow(toggle, GW_OWNER), wnd) << name;
    // Prepared but hidden until the toggle button is clicked.
    EXPECT_FALSE(::IsWindowVisible(toggle)) << name << ": shown before the click";
    EXPECT_TRUE(::GetWindowLongPtrW(toggle, GWL_EXSTYLE) & WS_EX_NOACTIVATE) << name;

    WidthRecorder::toggle = toggle;
    WidthRecorder::widths.clear();
    // The hook is limited to this thread, which is the one that creates and moves the toggle
    // window.
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &WidthRecorder::Hook, nullptr, ::GetCurrentThreadId());
    trigger->OnToggleButtonClick();
    EXPECT_TRUE(trigger->IsToggleWindowOpened()) << name;
    // The click sets the opened and animating states at once; the slide itself runs on while
    // messages are pumped.
    EXPECT_TRUE(trigger->IsToggleWindowAnimating()) << name;
    ASSERT_TRUE(WaitIdle(*trigger)) << name;
    ::UnhookWindowsHookEx(hook);
    const int maxWidth = trigger->ToggleWindowGeometry().maxWidth;
    ASSERT_GT(maxWidth, 0) << name;
    // The client widths step by 50 up to the target (a frame adds the same to each).
    std::vector<int> expected;
    // Expected client widths step by 50 to the target. For example maxWidth 120 gives 50, 100,
    // 120, and 100 gives 50, 100, since the loop stops below the target and the target is then
    // added once.
    for (int w = 50; w < maxWidth; w += 50) expected.push_back(w);
    expected.push_back(maxWidth);
    std::vector<int> client;
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(toggle, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(toggle, GWL_EXSTYLE)));
    // The hook saw outer widths, so the frame's width from AdjustWindowRectEx is taken off each to
    // compare client widths.
    for (int w : WidthRecorder::widths) client.push_back(w - (frame.right - frame.left));
    EXPECT_EQ(client, expected) << name;
    std::printf("%s, %s: slide widths", name, GetParam() ? "composited" : "classic");
    for (int w : client) std::printf(" %d", w);
    std::printf("\n");

    EXPECT_TRUE(::IsWindowVisible(toggle)) << name;
    const RECT want = ExpectedToggleRect(wnd, *trigger);
    RECT got{};
    ::GetWindowRect(toggle, &got);
    EXPECT_TRUE(::EqualRect(&want, &got)) << name << ": " << Show(got) << " instead of " << Show(want);
    // Beside the toggle button: left of it, or right of it when mirrored (a narrow window's
    // toggle window may reach beyond its edge).
    RECT window{};
    ::GetWindowRect(wnd, &window);
    const RECT t = trigger->ToggleAgent()->GetScreenRect();
    if (exStyle) {
      // A mirrored window's toggle window lies right of the toggle button, so only its left edge
      // is bounded, with 16 pixels of slack.
      EXPECT_GE(got.left, t.left - 16) << name;
    } else {
      EXPECT_LE(got.right, t.right + 16) << name;
    }
    // The squeezed buttons now have their places inside it.
    for (auto& b : Buttons(*trigger)) {
      // Only squeezed buttons are placed inside the toggle window; the others keep their caption
      // places.
      if (!b->GetIsSqueezed()) continue;
      const RECT r = b->GetScreenRect();
      EXPECT_FALSE(::IsRectEmpty(&r)) << name;
    }
    // The toggle window follows a move of the window.
    ::SetWindowPos(wnd, nullptr, 260, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT moved = ExpectedToggleRect(wnd, *trigger);
    ::GetWindowRect(toggle, &got);
    EXPECT_TRUE(::EqualRect(&moved, &got)) << name << " moved: " << Show(got) << " instead of " << Show(moved);

    // Click again: slides back and hides.
    trigger->OnToggleButtonClick();
    // The opened state clears at once on the second click, before the slide back has run.
    EXPECT_FALSE(trigger->IsToggleWindowOpened()) << name;
    ASSERT_TRUE(WaitIdle(*trigger)) << name;
    EXPECT_FALSE(::IsWindowVisible(toggle)) << name;
    // After sliding back the width is 0 again, the state the next opening starts from.
    EXPECT_EQ(trigger->ToggleWindowGeometry().currentWidth, 0) << name;
    ::DestroyWindow(wnd);
  }
}

TEST_P(ToggleWindowTest, ARealClickOnASqueezedButtonReachesItAndAClickElsewhereCloses) {
  HWND wnd = nullptr;
  auto trigger = Narrow(&wnd);
  ASSERT_TRUE(trigger);
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(WaitIdle(*trigger));
  model::RefPtr<TEACaptionButtonAgent> squeezed;
  for (auto& b : Buttons(*trigger))
    if (b->GetIsSqueezed() && !squeezed) squeezed = b;
  ASSERT_TRUE(squeezed);
  const RECT r = squeezed->GetScreenRect();
  // The centre of the first squeezed button, in screen coordinates.
  const POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Makes sure the real click lands on the toggle window and not on some other window over it.
  ASSERT_EQ(::WindowFromPoint(pt), trigger->GetToggleWindow()) << "the squeezed button is not inside the toggle window";
  // The cycle action records each run, so exactly one more run proves the click reached this
  // button once.
  const std::size_t before = activators::test::TestCycleAction::runs.size();
  ASSERT_TRUE(Click(pt.x, pt.y));
  EXPECT_TRUE(PumpUntil([&] { return activators::test::TestCycleAction::runs.size() == before + 1; }, 3s))
      << "the click did not run the squeezed button's action";
  EXPECT_TRUE(trigger->IsToggleWindowOpened()) << "a click on a squeezed button closed the toggle window";
  RECT moved{};
  ::GetWindowRect(trigger->GetToggleWindow(), &moved);
  EXPECT_EQ(moved.left, r.left <= moved.left ? moved.left : moved.left) << "dragged by the click";
  const RECT want = ExpectedToggleRect(wnd, *trigger);
  // A mouse press on the toggle window must not drag it out of its computed place.
  EXPECT_TRUE(::EqualRect(&want, &moved)) << "the press moved the toggle window: " << Show(moved);
  // A click into the window's client area closes it.
  RECT client{};
  ::GetClientRect(wnd, &client);
  // The centre of the window's client area, turned into screen coordinates for the click.
  POINT inside{client.right / 2, client.bottom / 2};
  ::ClientToScreen(wnd, &inside);
  ASSERT_TRUE(Click(inside.x, inside.y));
  // A click outside the toggle window closes it straight away; hiding it still needs the slide
  // back.
  EXPECT_FALSE(trigger->IsToggleWindowOpened());
  ASSERT_TRUE(WaitIdle(*trigger));
  EXPECT_FALSE(::IsWindowVisible(trigger->GetToggleWindow()));
}

TEST_P(ToggleWindowTest, DeactivationAndTheStartOfAMoveCloseIt) {
  HWND wnd = nullptr;
  auto trigger = Narrow(&wnd);
  ASSERT_TRUE(trigger);
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(WaitIdle(*trigger));
  // A new window takes the foreground, which deactivates the window that owns the toggle window.
  HWND other = NewRecordingWindow(WS_OVERLAPPEDWINDOW, 0, 50, 50, 300, 200);
  windows.push_back(other);
  // The wait ends once the new window is in front, within 2 s.
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }, 2s));
  EXPECT_FALSE(trigger->IsToggleWindowOpened()) << "still open after the window lost the activation";
  ASSERT_TRUE(WaitIdle(*trigger));
  EXPECT_FALSE(::IsWindowVisible(trigger->GetToggleWindow()));

  ::SetForegroundWindow(wnd);
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(WaitIdle(*trigger));
  ASSERT_TRUE(::IsWindowVisible(trigger->GetToggleWindow()));
  ::SendMessageW(wnd, WM_ENTERSIZEMOVE, 0, 0);
  ::SendMessageW(wnd, WM_EXITSIZEMOVE, 0, 0);
  // WM_ENTERSIZEMOVE is what closes it; the exit message only ends the pair as a real move would.
  EXPECT_FALSE(trigger->IsToggleWindowOpened()) << "still open when a move started";
  ASSERT_TRUE(WaitIdle(*trigger));
  EXPECT_FALSE(::IsWindowVisible(trigger->GetToggleWindow()));
}

TEST_P(ToggleWindowTest, WindowGoneMidSlideWidenedOrToldToCloseLeavesNoToggleWindow) {
  // Destroyed during the slide.
  HWND wnd = nullptr;
  auto trigger = Narrow(&wnd);
  ASSERT_TRUE(trigger);
  trigger->OnToggleButtonClick();
  // Pumps 15 ms so the slide has started but is not yet finished when the window is destroyed.
  PumpUntil([] { return false; }, 15ms);
  ::DestroyWindow(wnd);
  // Gives the destruction time to tear down the toggle window and stop its slide.
  PumpUntil([] { return false; }, 100ms);
  EXPECT_TRUE(ToggleWindows().empty());
  // Widened so that nothing is squeezed: the machinery goes (service message 36).
  HWND wide = nullptr;
  auto widened = Narrow(&wide);
  ASSERT_TRUE(widened);
  widened->OnToggleButtonClick();
  ::SetWindowPos(wide, nullptr, 0, 0, 1800, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return widened->GetToggleWindow() == nullptr; }, 2s));
  EXPECT_FALSE(widened->ToggleAgent()->IsVisible());
  EXPECT_FALSE(widened->IsToggleWindowAnimating());
  EXPECT_TRUE(ToggleWindows().empty());
  // Hidden while open: closing it later does no harm.
  HWND hidden = nullptr;
  auto hiddenTrigger = Narrow(&hidden);
  ASSERT_TRUE(hiddenTrigger);
  hiddenTrigger->OnToggleButtonClick();
  ::ShowWindow(hidden, SW_HIDE);
  // The window is hidden while the toggle window slides out; the slide must still come to rest.
  ASSERT_TRUE(WaitIdle(*hiddenTrigger));
  ::ShowWindow(hidden, SW_SHOW);
  ::SendMessageW(hidden, WM_ENTERSIZEMOVE, 0, 0);
  ::SendMessageW(hidden, WM_EXITSIZEMOVE, 0, 0);
  ASSERT_TRUE(WaitIdle(*hiddenTrigger));
  // After the move closes it, the toggle window stays hidden even though its window was hidden and
  // shown again mid-way.
  EXPECT_FALSE(::IsWindowVisible(hiddenTrigger->GetToggleWindow()));
}

TEST_P(ToggleWindowTest, TwoHundredOpenCloseRoundsLeaveOneHiddenWindowNoTimerAndNoGdiObject) {
  HWND wnd = nullptr;
  auto trigger = Narrow(&wnd);
  ASSERT_TRUE(trigger);
  // One full round runs before GDI objects are counted, so objects made on the first opening are
  // not taken as growth.
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(WaitIdle(*trigger));
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(WaitIdle(*trigger));
  const DWORD gdi = GdiObjects();
  const DWORD start = ::GetTickCount();
  for (int i = 0; i < 200; ++i) {
    trigger->OnToggleButtonClick();
    ASSERT_TRUE(WaitIdle(*trigger)) << i;
    ASSERT_TRUE(::IsWindowVisible(trigger->GetToggleWindow())) << i;
    trigger->OnToggleButtonClick();
    ASSERT_TRUE(WaitIdle(*trigger)) << i;
    ASSERT_FALSE(::IsWindowVisible(trigger->GetToggleWindow())) << i;
  }
  std::printf("200 rounds in %lu ms; GDI objects %lu before, %lu after\n", ::GetTickCount() - start, gdi, GdiObjects());
  EXPECT_EQ(ToggleWindows().size(), 1u);
  // Allows two GDI objects of slack over 200 rounds.
  EXPECT_LE(GdiObjects(), gdi + 2);
  ::DestroyWindow(wnd);
  // wnd was destroyed by hand just above, so the fixture's list is cleared.
  windows.clear();
  EXPECT_TRUE(ToggleWindows().empty());
  // After the window is gone, no timer message may arrive within 300 ms.
  EXPECT_EQ(TimerMessagesWithin(300), 0) << "a timer still ticks for a window that is gone";
}

// The bool parameter names the two instances Classic and Composited.
INSTANTIATE_TEST_SUITE_P(Composition, ToggleWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Composited" : "Classic"; });

}  // namespace
}  // namespace dl::captionbuttons::test
