// The caption-button trigger on real windows under Wine's own frames: its buttons sit side by
// side directly in front of the window's own buttons (found by hit test from another process),
// answer hit tests as caption without taking the sizing edge, are squeezed behind the toggle
// button as the window narrows, and survive bad parameters and style changes.
#include <algorithm>
#include <cstdio>

#include "library/captionbuttons/caption_button_classes.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using dl::test::PumpUntil;

class CaptionButtonTriggerTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
  }
  // A window of that style, extended with the rule, with its trigger.
  model::RefPtr<TEACaptionButtonTrigger> ExtendStyled(HWND wnd, const std::wstring& rule) {
    windows.push_back(wnd);
    auto ext = ExtendWindow(rule, wnd);
    if (!ext) return {};
    PumpUntil([] { return false; }, 50ms);
    return CaptionTrigger(*ext);
  }
};

struct StyleCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  bool maximize;
};

const StyleCase kStyles[] = {
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, false},
    {"no maximize box", WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, 0, false},
    {"context help only", WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, false},
    {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false},
    {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, false},
    {"maximized", WS_OVERLAPPEDWINDOW, 0, true},
    {"right to left", WS_OVERLAPPEDWINDOW, WS_EX_LAYOUTRTL, false},
};

// The buttons of a window, as screen rectangles, in rule order (rightmost first).
std::vector<RECT> ScreenRects(TEACaptionButtonTrigger& trigger) {
  std::vector<RECT> rects;
  for (auto& b : Buttons(trigger)) rects.push_back(b->GetScreenRect());
  return rects;
}

bool RightToLeft(HWND wnd) { return (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; }

// Side by side, each in front of the one before, the first touching `edge` (the own buttons'
// left edge, or their right edge in a right-to-left window).
void ExpectRowAt(const std::vector<RECT>& rects, int edge, bool rtl, const char* name) {
  ASSERT_FALSE(rects.empty()) << name;
  EXPECT_EQ(rtl ? rects[0].left : rects[0].right, edge) << name;
  for (std::size_t i = 1; i < rects.size(); ++i) {
    EXPECT_EQ(rtl ? rects[i].left : rects[i].right, rtl ? rects[i - 1].right : rects[i - 1].left) << name << " button " << i;
    EXPECT_EQ(rects[i].top, rects[0].top) << name;
    EXPECT_EQ(rects[i].bottom, rects[0].bottom) << name;
  }
}

TEST_F(CaptionButtonTriggerTest, StylesPlaceThreeButtonsDirectlyInFrontOfTheWindowsOwnButtons) {
  for (const StyleCase& c : kStyles) {
    for (int shift : {0, 2}) {
      HWND wnd = NewStyledWindow(c.style, c.exStyle);
      ASSERT_TRUE(wnd) << c.name;
      if (c.maximize) ::ShowWindow(wnd, SW_MAXIMIZE);
      // The window's own answers, before anything of the library is in place.
      const OwnButtons own = FindOwnButtons(wnd);
      ASSERT_TRUE(own.Found()) << c.name;
      auto trigger = ExtendStyled(wnd, ButtonsRule(3, shift ? L"\\buttons_shift=2" : L""));
      ASSERT_TRUE(trigger) << c.name;
      ASSERT_TRUE(trigger->IsAttached()) << c.name;
      // And after: the buttons took none of them.
      const OwnButtons ownAfter = FindOwnButtons(wnd);
      EXPECT_EQ(ownAfter.left, own.left) << c.name;
      EXPECT_EQ(ownAfter.right, own.right) << c.name;
      const std::vector<RECT> rects = ScreenRects(*trigger);
      const bool rtl = RightToLeft(wnd);
      const int gap = shift * trigger->StdBtnWidthValue();
      std::printf("%s, shift %d: own buttons %d..%d (measured %d), extra buttons %ld..%ld\n", c.name, shift, own.left, own.right, trigger->MeasuredOwnButtonsExtent(),
                  rects.back().left, rects.front().right);
      if (c.exStyle & WS_EX_CONTEXTHELP) {
        // Wine draws no help button: the row keeps the room of one in front of the close button.
        const int room = own.left - gap - rects[0].right;
        EXPECT_GE(room, 0) << c.name;
        EXPECT_LE(room, trigger->StdBtnWidthValue()) << c.name;
        ExpectRowAt(rects, rects[0].right, false, c.name);
      } else {
        ExpectRowAt(rects, rtl ? own.right + gap : own.left - gap, rtl, c.name);
      }
      // Every button sits inside the caption bar, below the top edge, above the client area.
      RECT window{}, client{};
      ::GetWindowRect(wnd, &window);
      ::GetClientRect(wnd, &client);
      ::MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
      for (const RECT& r : rects) {
        EXPECT_GE(r.top, window.top) << c.name;
        EXPECT_LE(r.bottom, client.top) << c.name;
        EXPECT_GT(r.left, window.left) << c.name;
      }
      ::DestroyWindow(wnd);
    }
  }
}

TEST_F(CaptionButtonTriggerTest, StylesKeepEveryButtonPixelCaptionAndTheSizingEdgeAboveIt) {
  // A window that draws its own caption answers HTCLIENT everywhere: over the buttons the
  // answer becomes caption, except on the top sizing edge; elsewhere it stays the window's.
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300, true);
  // The row moved up to the window's top edge, so that buttons reach into the sizing edge.
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, L"\\vertical_shift_enabled=-1\\vertical_shift_mode=1\\vertical_buttons_shift=0"));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  const std::vector<RECT> rects = ScreenRects(*trigger);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  ASSERT_EQ(rects[0].top, window.top) << "the shifted row starts at the window's top";
  const int edge = ::GetSystemMetrics(SM_CYFRAME);
  RECT area{rects.back().left - 3, window.top, rects.front().right + 3, rects[0].bottom + 3};
  const HitGrid grid = ScanHits(wnd, area);
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(area.bottom - area.top));
  int caption = 0, top = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const int code = grid[y - area.top][x - area.left];
      bool onButton = false;
      for (const RECT& r : rects) onButton = onButton || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      // The window's own answer on its top row; the sizing edge below it over a button.
      const int expected = !onButton || y == window.top ? HTCLIENT : (y < window.top + edge ? HTTOP : HTCAPTION);
      ASSERT_EQ(code, expected) << "at " << x << "," << y;
      caption += code == HTCAPTION;
      top += code == HTTOP;
    }
  }
  EXPECT_GT(caption, 0);
  EXPECT_GT(top, 0);

  // A ghost-mode window ignores its buttons: the window's own answer everywhere.
  auto ext = owner->extenders.back();
  ext->SetProp(L"IsInGhostMode", 1);
  const HitGrid ghost = ScanHits(wnd, rects[1]);
  ASSERT_FALSE(ghost.empty());
  for (const auto& row : ghost)
    for (int code : row) ASSERT_EQ(code, HTCLIENT);
}

TEST_F(CaptionButtonTriggerTest, APressOnAButtonInASelfDrawnCaptionBecomesTheButtonsNonClientPress) {
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300, true);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  auto buttons = Buttons(*trigger);
  const RECT r = buttons[1]->GetScreenRect();
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ScreenToClient(wnd, &pt);
  SelfDrawnPresses() = 0;
  ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  EXPECT_TRUE(buttons[1]->IsLeftButtonDown());
  EXPECT_FALSE(buttons[0]->IsLeftButtonDown() || buttons[2]->IsLeftButtonDown());
  EXPECT_EQ(SelfDrawnPresses(), 0) << "the window saw a press its button took";

  // Below the caption strip the press is the window's.
  ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y + 100));
  EXPECT_EQ(SelfDrawnPresses(), 1);
  ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y + 100));
  EXPECT_FALSE(buttons[1]->IsLeftButtonDown());
}

TEST_F(CaptionButtonTriggerTest, NarrowedStepByStepButtonsSqueezeBehindAToggleShownExactlyWhenNeeded) {
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 1200, 300);
  const OwnButtons own = FindOwnButtons(wnd);
  ASSERT_TRUE(own.Found());
  auto trigger = ExtendStyled(wnd, ButtonsRule(8));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  RECT window{};
  ::GetWindowRect(wnd, &window);
  const int ownFromRight = window.right - own.left;  // the own buttons keep to the right edge
  const int frame = ::GetSystemMetrics(SM_CXFRAME);
  int lastSqueezed = 0;
  int steps = 0;
  for (int width = 1200; width >= 150; width -= 25, ++steps) {
    ::SetWindowPos(wnd, nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(wnd, &window);
    // The system keeps a window at least its minimum tracking width (larger at high DPI).
    ASSERT_EQ(window.right - window.left, std::max(width, static_cast<int>(::GetSystemMetrics(SM_CXMINTRACK))));
    auto buttons = Buttons(*trigger);
    int squeezed = 0;
    bool seenSqueezed = false;
    for (auto& b : buttons) {
      if (b->GetIsSqueezed()) {
        ++squeezed;
        seenSqueezed = true;
        continue;
      }
      EXPECT_FALSE(seenSqueezed) << "width " << width << ": a button after a squeezed one stayed";
      const RECT r = b->GetScreenRect();
      EXPECT_LE(r.right, window.right - ownFromRight) << "width " << width << ": over the own buttons";
      EXPECT_GE(r.left, window.left + frame) << "width " << width << ": over the caption's left edge";
    }
    const auto toggle = trigger->ToggleAgent();
    EXPECT_EQ(toggle->IsVisible(), squeezed > 0) << "width " << width;
    if (toggle->IsVisible()) {
      const RECT t = toggle->GetScreenRect();
      EXPECT_LE(t.right, window.right - ownFromRight) << "width " << width;
      EXPECT_GE(t.left, window.left + frame) << "width " << width;
      for (auto& b : buttons) {
        if (b->GetIsSqueezed()) continue;
        const RECT r = b->GetScreenRect();
        EXPECT_TRUE(t.right <= r.left || t.left >= r.right) << "width " << width << ": the toggle overlaps a button";
      }
    }
    EXPECT_GE(squeezed, lastSqueezed) << "width " << width << ": a narrower window squeezes no fewer";
    lastSqueezed = squeezed;
  }
  std::printf("%d steps; at %ld pixels %d of 8 buttons squeezed\n", steps, window.right - window.left, lastSqueezed);
  EXPECT_GT(lastSqueezed, 0);
  EXPECT_LT(lastSqueezed, 8) << "the narrowest window still shows a button beside the toggle";
  const OwnButtons narrow = FindOwnButtons(wnd);
  ::GetWindowRect(wnd, &window);
  EXPECT_EQ(window.right - narrow.left, ownFromRight) << "the own buttons lost pixels to the extra ones";
  // Wide again: everything back in the title bar, the toggle hidden.
  ::SetWindowPos(wnd, nullptr, 0, 0, 1200, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (auto& b : Buttons(*trigger)) EXPECT_FALSE(b->GetIsSqueezed());
  EXPECT_FALSE(trigger->ToggleAgent()->IsVisible());
}

TEST_F(CaptionButtonTriggerTest, ToggleButtonParameterPutsEveryButtonBehindAVisibleToggle) {
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0);
  const OwnButtons own = FindOwnButtons(wnd);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, L"\\toggle_button=-1"));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  for (auto& b : Buttons(*trigger)) EXPECT_TRUE(b->GetIsSqueezed());
  EXPECT_TRUE(trigger->ToggleAgent()->IsVisible());
  EXPECT_EQ(trigger->ToggleAgent()->GetCorner(), corner::kSingle);
  EXPECT_EQ(trigger->ToggleAgent()->GetScreenRect().right, own.left);
  // Squeezed buttons have no place on the screen while no toggle window shows them.
  const RECT r = Buttons(*trigger)[0]->GetScreenRect();
  EXPECT_TRUE(::IsRectEmpty(&r));
}

TEST_F(CaptionButtonTriggerTest, BadParametersAndManyButtonsNeitherCrashNorPlaceButtonsOverTheOwnOnes) {
  struct Case {
    const wchar_t* more;
    int count;
  } cases[] = {
      {L"\\buttons_shift=abc\\vertical_shift_mode=xyz\\toggle_button=maybe\\vertical_buttons_shift=1e9", 3},
      {L"\\buttons_shift=-50", 3},
      {L"\\buttons_shift=2147483647", 3},
      {L"\\vertical_shift_enabled=-1\\vertical_buttons_shift=-99999", 3},
      {L"", 200},
  };
  for (const Case& c : cases) {
    HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0);
    auto trigger = ExtendStyled(wnd, ButtonsRule(c.count, c.more));
    ASSERT_TRUE(trigger && trigger->IsAttached()) << c.more;
    RECT window{};
    ::GetWindowRect(wnd, &window);
    const int ownLeft = window.right - ::GetSystemMetrics(SM_CXFRAME) - 1 - trigger->SystemButtonsWidth();
    for (auto& b : Buttons(*trigger)) {
      if (b->GetIsSqueezed() || !b->IsVisible()) continue;
      const RECT r = b->GetScreenRect();
      EXPECT_LE(r.right, ownLeft) << c.more;
      EXPECT_GE(r.left, window.left) << c.more;
    }
    EXPECT_EQ(trigger->GetVerticalShiftMode(), TVerticalShiftMode::vsmAboutWindowTop) << c.more;
    ::DestroyWindow(wnd);
  }
}

TEST_F(CaptionButtonTriggerTest, ZeroWidthMinimizedAndRestyledWindowsKeepHitTestsTheirOwn) {
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  const std::vector<RECT> before = ScreenRects(*trigger);

  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(wnd, SW_MINIMIZE);
  const int layouts = trigger->LayoutCount();
  ::SendMessageW(wnd, WM_NCPAINT, 1, 0);
  EXPECT_EQ(trigger->LayoutCount(), layouts) << "a minimized window is laid out";
  ::ShowWindow(wnd, SW_RESTORE);
  ::SetWindowPos(wnd, nullptr, 0, 0, 640, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ScreenRects(*trigger)[0].right, before[0].right);

  // Caption removed: no button is hit; the window answers for itself.
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  ::SetWindowLongPtrW(wnd, GWL_STYLE, style & ~WS_CAPTION);
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  const RECT r = before[1];
  for (int x = r.left; x < r.right; x += 3)
    EXPECT_NE(::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, (r.top + r.bottom) / 2)), HTCAPTION) << x;
  EXPECT_EQ(trigger->ButtonAt((r.left + r.right) / 2, (r.top + r.bottom) / 2).Get(), nullptr);

  // Caption back: the buttons are back where they were.
  ::SetWindowLongPtrW(wnd, GWL_STYLE, style);
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(ScreenRects(*trigger)[0].right, before[0].right);

  // Tool-window style toggled: the row follows the small buttons once the posted re-layout runs.
  ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, ::GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ASSERT_TRUE(PumpUntil([&] { return ScreenRects(*trigger)[0].right != before[0].right; }, 2s));
  const OwnButtons tool = FindOwnButtons(wnd);
  ASSERT_TRUE(tool.Found());
  EXPECT_EQ(ScreenRects(*trigger)[0].right, tool.left);
  ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, ::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ASSERT_TRUE(PumpUntil([&] { return ScreenRects(*trigger)[0].right == before[0].right; }, 2s));
}

TEST_F(CaptionButtonTriggerTest, AWindowWithoutCaptionGetsNoButtons) {
  HWND wnd = NewStyledWindow(WS_POPUP | WS_THICKFRAME, 0);
  windows.push_back(wnd);
  auto ext = ExtendWindow(ButtonsRule(3), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  EXPECT_FALSE(trigger && trigger->IsAttached());
  RECT window{};
  ::GetWindowRect(wnd, &window);
  EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(window.right - 60, window.top + 10)), HTCLIENT);
}

TEST_F(CaptionButtonTriggerTest, ActivityFollowsActivationAndTheOwnerChain) {
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0);
  auto trigger = ExtendStyled(wnd, ButtonsRule(1));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == wnd; }));
  EXPECT_TRUE(trigger->GetWindowActive());
  HWND other = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0);
  windows.push_back(other);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }));
  EXPECT_FALSE(trigger->GetWindowActive());
  // A window it owns taking the foreground leaves it active.
  HWND owned = ::CreateWindowExW(0, L"DlCaptionButtonsTestWindow", L"owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 300,
                                 200, wnd, nullptr, nullptr, nullptr);
  windows.push_back(owned);
  ::SetForegroundWindow(wnd);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == wnd; }));
  ::SetForegroundWindow(owned);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == owned; }));
  EXPECT_TRUE(trigger->GetWindowActive());
}

}  // namespace
}  // namespace dl::captionbuttons::test
