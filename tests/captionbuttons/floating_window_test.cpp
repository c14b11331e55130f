// The floating window over a composited caption, on real windows under Wine (composition forced
// on in this process; run under a compositing manager so that Wine shows per-pixel alpha): it
// appears after its delay exactly over the caption's right end, layered, click-through and
// never active; it follows the window through moves, sizes, maximize, minimize and restore, by
// the real mouse and by SetWindowPos; it stays directly above the window in z-order; it goes
// with the window, with the last button, with composition; and it leaves nothing behind.
#include <algorithm>
#include <cstdio>

#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/floating_window_logic.h"
#include "library/captionbuttons/frame_measurements.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/floating_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using dl::test::PumpUntil;

std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

RECT WindowRect(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  return r;
}

class FloatingWindowTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    ForceDesktopCompositionForTests(1);
    CaptionPresses().clear();
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    ForceDesktopCompositionForTests(-1);
    PumpUntil([] { return false; }, 50ms);
    EXPECT_TRUE(FloatingWindows().empty()) << "a floating window outlived its window";
  }
  HWND NewWindow(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0, int width = 640, HWND owner = nullptr) {
    HWND wnd = NewRecordingWindow(style, exStyle, 150, 120, width, 320, owner);
    windows.push_back(wnd);
    return wnd;
  }
  model::RefPtr<TEACaptionButtonTrigger> Extended(HWND wnd, const std::wstring& rule = ButtonsRule(3)) {
    auto ext = ExtendWindow(rule, wnd);
    return ext ? CaptionTrigger(*ext) : model::RefPtr<TEACaptionButtonTrigger>();
  }
  // Extended and its floating window shown; null trigger when it never came.
  model::RefPtr<TEACaptionButtonTrigger> Floating(HWND wnd, const std::wstring& rule = ButtonsRule(3)) {
    auto trigger = Extended(wnd, rule);
    if (!trigger) return trigger;
    if (!PumpUntil([&] { return trigger->FloatingWindowReady() && ::IsWindowVisible(trigger->FloatingWindow()); }, 3s))
      return {};
    return trigger;
  }
  // The floating window lies where it must, and is shown exactly when the window is.
  static void ExpectOverCaption(HWND wnd, TEACaptionButtonTrigger& trigger, const std::string& when) {
    const HWND floating = trigger.FloatingWindow();
    ASSERT_TRUE(floating && ::IsWindow(floating)) << when;
    const RECT expected = ExpectedFloatingRect(wnd, trigger);
    const RECT actual = WindowRect(floating);
    EXPECT_TRUE(::EqualRect(&expected, &actual)) << when << ": " << Show(actual) << " instead of " << Show(expected);
    EXPECT_TRUE(::IsWindowVisible(floating)) << when;
    EXPECT_EQ(::GetWindow(wnd, GW_HWNDPREV), floating) << when << ": not directly above the window";
  }
};

TEST_F(FloatingWindowTest, CompositionAloneDecidesThatAFloatingWindowComesAfterItsDelay) {
  // Off: never one.
  ForceDesktopCompositionForTests(0);
  HWND plain = NewWindow();
  auto classic = Extended(plain);
  ASSERT_TRUE(classic && classic->IsAttached());
  PumpUntil([] { return false; }, 400ms);
  EXPECT_FALSE(classic->FloatingWindow());
  EXPECT_TRUE(FloatingWindows().empty());
  EXPECT_EQ(classic->GetWindow(), plain);

  // On: one after the delay (100 ms for such a window), not at once.
  ForceDesktopCompositionForTests(1);
  HWND wnd = NewWindow();
  const DWORD start = ::GetTickCount();
  auto trigger = Extended(wnd);
  ASSERT_TRUE(trigger && trigger->IsAttached());
  EXPECT_FALSE(trigger->FloatingWindow()) << "created before its delay";
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s));
  const DWORD elapsed = ::GetTickCount() - start;
  std::printf("floating window after %lu ms\n", elapsed);
  EXPECT_GE(elapsed, 90u);
  const HWND floating = trigger->FloatingWindow();
  ASSERT_EQ(FloatingWindows(), std::vector<HWND>{floating});
  EXPECT_EQ(::GetWindow(floating, GW_OWNER), wnd);
  const LONG_PTR ex = ::GetWindowLongPtrW(floating, GWL_EXSTYLE);
  for (LONG_PTR bit : {LONG_PTR{WS_EX_LAYERED}, LONG_PTR{WS_EX_TRANSPARENT}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOOLWINDOW}})
    EXPECT_EQ(ex & bit, bit) << std::hex << bit;
  EXPECT_EQ(::GetWindowLongPtrW(floating, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_CAPTION), WS_POPUP);
  EXPECT_EQ(::GetForegroundWindow(), wnd) << "the floating window took the activation";
  EXPECT_EQ(trigger->GetWindow(), floating) << "the buttons are not laid out against the floating window";
  EXPECT_EQ(trigger->FloatingWindowTransparency(), 255);
  ExpectOverCaption(wnd, *trigger, "created");
  // The buttons lie inside it, and it reaches no further right than the window.
  for (auto& b : Buttons(*trigger)) {
    const RECT r = b->GetScreenRect();
    RECT in{};
    const RECT f = WindowRect(floating);
    EXPECT_TRUE(::IntersectRect(&in, &r, &f) && ::EqualRect(&in, &r)) << Show(r) << " outside " << Show(f);
  }
  EXPECT_LE(WindowRect(floating).right, WindowRect(wnd).right);
}

TEST_F(FloatingWindowTest, RealClicksPassThroughToTheWindowsOwnButtonsAndReachTheExtraOnes) {
  HWND wnd = NewWindow();
  const OwnButtons own = FindOwnButtons(wnd);
  ASSERT_TRUE(own.Found());
  auto trigger = Floating(wnd);
  ASSERT_TRUE(trigger);
  const HWND floating = trigger->FloatingWindow();
  // The floating window lies over the own buttons too, and takes no point of them.
  const RECT f = WindowRect(floating);
  ASSERT_LT(f.left, own.left);
  EXPECT_EQ(::WindowFromPoint(POINT{own.left + 2, own.y}), wnd);

  // An extra button: the click goes through the floating window to the window, whose button
  // takes it and runs its action once.
  auto buttons = Buttons(*trigger);
  const RECT b = buttons[1]->GetScreenRect();
  const POINT onButton{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  EXPECT_EQ(::WindowFromPoint(onButton), wnd);
  const std::size_t runsBefore = activators::test::TestCycleAction::runs.size();
  ASSERT_TRUE(Click(onButton.x, onButton.y));
  EXPECT_TRUE(PumpUntil([&] { return activators::test::TestCycleAction::runs.size() == runsBefore + 1; }, 3s))
      << "the click did not run the button's action";
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(activators::test::TestCycleAction::runs.size(), runsBefore + 1);
  EXPECT_TRUE(buttons[1]->MouseOnButton(onButton.x, onButton.y));

  // The own maximize button (the middle one of three) maximizes, and the floating window follows.
  const int ownWidth = (own.right - own.left) / 3;
  const POINT maximize{own.left + ownWidth + ownWidth / 2, own.y};
  ASSERT_TRUE(Click(maximize.x, maximize.y));
  ASSERT_TRUE(PumpUntil([&] { return ::IsZoomed(wnd) != FALSE; }, 3s)) << "the click did not reach maximize";
  PumpUntil([] { return false; }, 100ms);
  ExpectOverCaption(wnd, *trigger, "maximized by its own button");

  // Restore by the same button, then close by the own close button: no floating window stays.
  const OwnButtons ownMax = FindOwnButtons(wnd);
  ASSERT_TRUE(ownMax.Found());
  const int w = (ownMax.right - ownMax.left) / 3;
  ASSERT_TRUE(Click(ownMax.left + w + w / 2, ownMax.y));
  ASSERT_TRUE(PumpUntil([&] { return !::IsZoomed(wnd); }, 3s));
  PumpUntil([] { return false; }, 100ms);
  ExpectOverCaption(wnd, *trigger, "restored by its own button");
  const OwnButtons ownAgain = FindOwnButtons(wnd);
  ASSERT_TRUE(Click(ownAgain.right - w / 2, ownAgain.y));
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }, 3s)) << "the close button did not close";
  EXPECT_FALSE(::IsWindow(floating));
  EXPECT_TRUE(FloatingWindows().empty());
}

// Samples, on every tick of the mouse script (which also runs inside the system's move and size
// loops), whether the floating window lies where it must at that moment.
struct FollowSampler {
  static inline HWND wnd = nullptr;
  static inline TEACaptionButtonTrigger* trigger = nullptr;
  static inline int samples = 0, misplaced = 0;
  static inline std::string first;
  static void Tick() {
    if (!trigger || !::IsWindow(wnd) || !trigger->FloatingWindow()) return;
    ++samples;
    const RECT expected = ExpectedFloatingRect(wnd, *trigger);
    const RECT actual = WindowRect(trigger->FloatingWindow());
    if (!::EqualRect(&expected, &actual)) {
      if (misplaced++ == 0) first = Show(actual) + " instead of " + Show(expected);
    }
  }
};

TEST_F(FloatingWindowTest, TheRealMouseMovingAndSizingTheWindowFindsItOverTheCaptionAtEveryStep) {
  HWND wnd = NewWindow();
  auto trigger = Floating(wnd);
  ASSERT_TRUE(trigger);
  FollowSampler::wnd = wnd;
  FollowSampler::trigger = trigger.Get();
  FollowSampler::samples = FollowSampler::misplaced = 0;
  // Grab the caption left of the buttons and drag in steps; then the right edge.
  RECT r = WindowRect(wnd);
  const int captionY = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  std::vector<POINT> path;
  for (int i = 1; i <= 6; ++i) path.push_back({r.left + 120 + 20 * i, captionY + 10 * i});
  ASSERT_TRUE(Drag({r.left + 120, captionY}, path, &FollowSampler::Tick));
  const RECT moved = WindowRect(wnd);
  EXPECT_EQ(moved.left - r.left, 120) << "the drag did not move the window";
  EXPECT_EQ(moved.top - r.top, 60) << "the drag did not move the window";
  ExpectOverCaption(wnd, *trigger, "after the drag");
  r = moved;
  const int edgeY = (r.top + r.bottom) / 2;
  path.clear();
  for (int i = 1; i <= 5; ++i) path.push_back({r.right - 2 - 20 * i, edgeY});
  ASSERT_TRUE(Drag({r.right - 2, edgeY}, path, &FollowSampler::Tick));
  EXPECT_EQ(WindowRect(wnd).right - r.right, -100) << "the drag did not size the window";
  ExpectOverCaption(wnd, *trigger, "after sizing by the right edge");
  std::printf("%d samples during the drags, %d misplaced%s%s\n", FollowSampler::samples, FollowSampler::misplaced,
              FollowSampler::misplaced ? ", first: " : "", FollowSampler::first.c_str());
  EXPECT_GT(FollowSampler::samples, 20);
  EXPECT_EQ(FollowSampler::misplaced, 0) << FollowSampler::first;
  FollowSampler::trigger = nullptr;
}

TEST_F(FloatingWindowTest, HundredMovesSizesAndEveryShowStateKeepItOverTheCaption) {
  HWND wnd = NewWindow();
  auto trigger = Floating(wnd);
  ASSERT_TRUE(trigger);
  for (int i = 0; i < 100; ++i) {
    const int x = 40 + (i * 37) % 400, y = 30 + (i * 53) % 300;
    const int width = 420 + (i * 29) % 500;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (i % 3 == 0 ? 0 : SWP_NOSIZE);
    ::SetWindowPos(wnd, nullptr, x, y, width, 320, flags);
    ExpectOverCaption(wnd, *trigger, "move " + std::to_string(i));
    if (HasFailure()) break;
  }
  ::ShowWindow(wnd, SW_MAXIMIZE);
  ExpectOverCaption(wnd, *trigger, "maximized");
  ::ShowWindow(wnd, SW_MINIMIZE);
  PumpUntil([] { return false; }, 50ms);
  EXPECT_FALSE(::IsWindowVisible(trigger->FloatingWindow())) << "shown over a minimized window";
  ::ShowWindow(wnd, SW_RESTORE);
  PumpUntil([] { return false; }, 50ms);
  ExpectOverCaption(wnd, *trigger, "restored from minimized");
  ::ShowWindow(wnd, SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(trigger->FloatingWindow())) << "shown over a hidden window";
  ::ShowWindow(wnd, SW_SHOW);
  ExpectOverCaption(wnd, *trigger, "shown again");
  // Right to left: over the mirrored caption's left end.
  HWND rtl = NewWindow(WS_OVERLAPPEDWINDOW, WS_EX_LAYOUTRTL);
  auto mirrored = Floating(rtl);
  ASSERT_TRUE(mirrored);
  ExpectOverCaption(rtl, *mirrored, "right to left");
  ::SetWindowPos(rtl, nullptr, 300, 200, 500, 320, SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectOverCaption(rtl, *mirrored, "right to left, moved and sized");
}

TEST_F(FloatingWindowTest, AnotherWindowOnTopCoversBothAndTopmostTakesItAlong) {
  HWND wnd = NewWindow();
  auto trigger = Floating(wnd);
  ASSERT_TRUE(trigger);
  const HWND floating = trigger->FloatingWindow();
  HWND other = NewWindow(WS_OVERLAPPEDWINDOW, 0, 700);  // shown and activated over both
  PumpUntil([] { return false; }, 50ms);
  // Walking down from the top: the other window comes first, then the floating window, then wnd.
  std::vector<HWND> order;
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (w == other || w == floating || w == wnd) order.push_back(w);
  EXPECT_EQ(order, (std::vector<HWND>{other, floating, wnd}));
  // Back on top: the floating window with it.
  ::SetForegroundWindow(wnd);
  ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PumpUntil([] { return false; }, 50ms);
  order.clear();
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (w == other || w == floating || w == wnd) order.push_back(w);
  EXPECT_EQ(order, (std::vector<HWND>{floating, wnd, other}));
  // Topmost: the floating window too, still directly above.
  ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(::GetWindowLongPtrW(floating, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(::GetWindow(wnd, GW_HWNDPREV), floating);
  ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEST_F(FloatingWindowTest, TransparencyFollowsTheWindowsPropertyAndItsOwnLayeredAlpha) {
  // Made transparent by the application itself before the floating window comes: its alpha.
  HWND layered = NewWindow(WS_OVERLAPPEDWINDOW, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(layered, 0, 200, LWA_ALPHA);
  auto own = Floating(layered);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->FloatingWindowTransparency(), 200);
  // The property, in percent: 40 gives 153; nonsense is held to the range. (One window each:
  // the value arrives once, as the window-appearance trigger sets it.)
  struct Case {
    std::intptr_t percent;
    int alpha;
  } cases[] = {{40, 153}, {0, 255}, {100, 0}, {-7, 255}, {1000, 0}};
  for (const auto& c : cases) {
    HWND wnd = NewWindow();
    auto ext = ExtendWindow(ButtonsRule(3), wnd);
    ASSERT_TRUE(ext);
    auto trigger = CaptionTrigger(*ext);
    ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s));
    ext->SetProp(L"CurrentWindowTransparency", c.percent);
    EXPECT_EQ(trigger->FloatingWindowTransparency(), c.alpha) << c.percent;
    ::DestroyWindow(wnd);
  }
  // Set before the floating window exists: taken at its creation.
  HWND late = NewWindow();
  auto lateExt = ExtendWindow(ButtonsRule(2), late);
  ASSERT_TRUE(lateExt);
  lateExt->SetProp(L"CurrentWindowTransparency", 40);
  auto lateTrigger = CaptionTrigger(*lateExt);
  ASSERT_TRUE(PumpUntil([&] { return lateTrigger->FloatingWindowReady(); }, 3s));
  EXPECT_EQ(lateTrigger->FloatingWindowTransparency(), 153);
}

TEST_F(FloatingWindowTest, CompositionLastButtonAndTheWindowsEndTakeItAway) {
  HWND wnd = NewWindow();
  auto ext = ExtendWindow(ButtonsRule(2), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s));
  // Composition off, while it is open: gone at once, and the buttons back on the frame.
  ForceDesktopCompositionForTests(0);
  ::SendMessageW(wnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
  EXPECT_FALSE(trigger->FloatingWindow());
  EXPECT_TRUE(FloatingWindows().empty());
  EXPECT_EQ(trigger->GetWindow(), wnd);
  // On again: back after its delay.
  ForceDesktopCompositionForTests(1);
  ::SendMessageW(wnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s));
  ExpectOverCaption(wnd, *trigger, "composition on again");
  // The rule's switch, through the window property: composition counts as off.
  ext->SetProp(L"ForceDisableComposition", 1);
  EXPECT_FALSE(trigger->FloatingWindow());
  EXPECT_TRUE(FloatingWindows().empty());
  PumpUntil([] { return false; }, 300ms);
  EXPECT_FALSE(trigger->FloatingWindow()) << "came back while composition is switched off for the window";
  // Another window: the last visible button goes, and so does the floating window.
  HWND other = NewWindow();
  ext = ExtendWindow(ButtonsRule(2), other);
  ASSERT_TRUE(ext);
  trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s));
  // The last visible button goes: so does the floating window.
  for (auto& b : Buttons(*trigger)) b->SetParamValue(L"visible", model::Variant(std::wstring(L"0")));
  trigger->Changed();
  EXPECT_FALSE(trigger->FloatingWindow());
  EXPECT_TRUE(FloatingWindows().empty());
  PumpUntil([] { return false; }, 300ms);
  EXPECT_FALSE(trigger->FloatingWindow()) << "came back without a button to show";
}

TEST_F(FloatingWindowTest, WindowsThatGoAwayEarlyOrWithTheirOwnerLeaveNothing) {
  // Destroyed before the delay ran out.
  HWND early = NewWindow();
  auto trigger = Extended(early);
  ASSERT_TRUE(trigger);
  ::DestroyWindow(early);
  PumpUntil([] { return false; }, 400ms);
  EXPECT_TRUE(FloatingWindows().empty());
  // Hidden before the delay ran out: none shown until the window is.
  HWND hidden = NewWindow();
  auto waiting = Extended(hidden);
  ASSERT_TRUE(waiting);
  ::ShowWindow(hidden, SW_HIDE);
  PumpUntil([] { return false; }, 400ms);
  for (HWND f : FloatingWindows()) EXPECT_FALSE(::IsWindowVisible(f));
  ::ShowWindow(hidden, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return waiting->FloatingWindow() && ::IsWindowVisible(waiting->FloatingWindow()); }, 3s));
  ExpectOverCaption(hidden, *waiting, "shown after a hidden start");
  // Owned by a window that is destroyed: both go, the floating window with them.
  HWND ownerWnd = NewWindow();
  HWND owned = NewWindow(WS_OVERLAPPEDWINDOW, 0, 500, ownerWnd);
  auto ownedTrigger = Floating(owned);
  ASSERT_TRUE(ownedTrigger);
  const HWND floating = ownedTrigger->FloatingWindow();
  ::DestroyWindow(ownerWnd);
  EXPECT_FALSE(::IsWindow(owned));
  EXPECT_FALSE(::IsWindow(floating));
  // Destroyed by someone else while the window lives: made anew on the next change.
  HWND wnd = NewWindow();
  auto again = Floating(wnd);
  ASSERT_TRUE(again);
  ::DestroyWindow(again->FloatingWindow());
  again->Changed();
  ASSERT_TRUE(PumpUntil([&] { return again->FloatingWindowReady() && ::IsWindow(again->FloatingWindow()); }, 3s));
  ExpectOverCaption(wnd, *again, "made anew");
}

TEST_F(FloatingWindowTest, TwoHundredExtendedWindowsComeAndGoWithoutLeavingWindowsTimersOrGdiObjects) {
  // One round first: what a process keeps once (classes, caches) is not a leak.
  {
    HWND wnd = NewWindow();
    ASSERT_TRUE(Floating(wnd));
    ::DestroyWindow(wnd);
    PumpUntil([] { return false; }, 50ms);
  }
  const DWORD gdi = GdiObjects();
  // Wine counts no GDI objects per process: the floating windows' own DCs and bitmaps are
  // followed one by one.
  std::vector<HGDIOBJ> objects;
  for (int i = 0; i < 200; ++i) {
    HWND wnd = NewWindow();
    auto trigger = Extended(wnd);
    ASSERT_TRUE(trigger);
    // Every other window lives long enough to get its floating window.
    if (i % 2 == 0) {
      ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady(); }, 3s)) << i;
      const HDC dc = trigger->FloatingWindowMemoryDc();
      ASSERT_TRUE(dc) << i;
      objects.push_back(dc);
      objects.push_back(::GetCurrentObject(dc, OBJ_BITMAP));
      ASSERT_EQ(::GetObjectType(objects.back()), static_cast<DWORD>(OBJ_BITMAP)) << i;
    }
    ::DestroyWindow(wnd);
  }
  int alive = 0;
  for (HGDIOBJ o : objects) alive += ::GetObjectType(o) != 0 ? 1 : 0;
  EXPECT_EQ(alive, 0) << "DCs and bitmaps of floating windows outlived them";
  windows.clear();
  EXPECT_TRUE(FloatingWindows().empty());
  EXPECT_EQ(TimerMessagesWithin(400), 0) << "a timer still ticks for windows that are gone";
  std::printf("GDI objects %lu before, %lu after 200 windows\n", gdi, GdiObjects());
  EXPECT_LE(GdiObjects(), gdi + 2);
}

}  // namespace
}  // namespace dl::captionbuttons::test
