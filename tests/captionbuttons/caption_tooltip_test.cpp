// The caption buttons' tool tip under the real mouse (xdotool) on real windows under Wine: the
// hint is the operation's caption with the hot key the rule binds to it; it shows 20 pixels below
// the cursor, ends at the monitor's right edge near it, and hides when the cursor leaves the
// button, on a press and when the window loses activation.
#include <windows.h>

#include <commctrl.h>

#include "library/captionbuttons/caption_button_classes.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/caption_click_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using dl::test::PumpUntil;

// Two buttons of operations A and B; the hot-key trigger binds Ctrl+Alt+D to A.
const std::wstring kRule =
    L"\\trigger=CAPTIONBUTTONTRIGGER{"
    L"\\agent={\\name=BA\\action_name=Act\\action_kind=concrete\\operation_name=A}"
    L"\\agent={\\name=BB\\action_name=Act\\action_kind=concrete\\operation_name=B}}"
    L"\\trigger=HOTKEYSTRIGGER{\\name=Keys"
    L"\\agent={\\name=K\\hotkey=Ctrl+Alt+68\\action_name=Act\\action_kind=concrete\\operation_name=A}}"
    L"\\action=TESTCYCLEACTION{\\name=Act}";

class CaptionToolTipTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    ParkMouse();
  }
  void Make(int x, int y) {
    wnd = NewCountingWindow(x, y);
    ASSERT_TRUE(wnd);
    windows.push_back(wnd);
    ext = ExtendWindow(kRule, wnd);
    ASSERT_TRUE(ext);
    PumpUntil([] { return false; }, 100ms);
    trigger = CaptionTrigger(*ext);
    ASSERT_TRUE(trigger && trigger->IsAttached());
    buttons = Buttons(*trigger);
    ASSERT_EQ(buttons.size(), 2u);
  }
  [[nodiscard]] const CaptionToolTip& Tip() const { return trigger->ToolTip(); }
  bool WaitShown() {
    return PumpUntil([&] { return Tip().State() == TToolTipState::ttsVisible && ::IsWindowVisible(Tip().Window()); }, 5s);
  }
  bool WaitHidden() {
    return PumpUntil([&] { return Tip().State() == TToolTipState::ttsHidden && !::IsWindowVisible(Tip().Window()); }, 5s);
  }
  [[nodiscard]] std::wstring TipText() const {
    wchar_t text[256] = {};
    TTTOOLINFOW info{};
    info.cbSize = 64;
    info.hwnd = ext->GetServiceWnd();
    info.uId = reinterpret_cast<UINT_PTR>(wnd);
    info.lpszText = text;
    ::SendMessageW(Tip().Window(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
  }
  [[nodiscard]] RECT TipRect() const {
    RECT r{};
    ::GetWindowRect(Tip().Window(), &r);
    return r;
  }

  HWND wnd = nullptr;
  model::RefPtr<extender::TWindowExtender> ext;
  model::RefPtr<TEACaptionButtonTrigger> trigger;
  std::vector<model::RefPtr<TEACaptionButtonAgent>> buttons;
};

TEST_F(CaptionToolTipTest, HoverShowsTheCaptionWithTheBoundHotKeyBelowTheCursorAndLeavingHidesIt) {
  Make(120, 100);
  EXPECT_EQ(buttons[0]->GetHint(), L"Caption A (Ctrl+Alt+D)");
  EXPECT_EQ(buttons[1]->GetHint(), L"Caption B");
  const POINT at = Center(buttons[0]->GetScreenRect());
  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.1"));
  ASSERT_TRUE(WaitShown()) << "no tool tip over the button";
  EXPECT_EQ(Tip().CurrentAgent(), buttons[0].Get());
  EXPECT_EQ(TipText(), L"Caption A (Ctrl+Alt+D)");
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const RECT r = TipRect();
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_EQ(r.top, cursor.y + 20);
  EXPECT_TRUE(Screenshot("caption_tooltip_hint"));

  // The next button's own hint, without a shortcut.
  ASSERT_TRUE(Mouse("mousemove " + At(Center(buttons[1]->GetScreenRect())) + " sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return Tip().CurrentAgent() == buttons[1].Get() && Tip().State() == TToolTipState::ttsVisible; }, 5s));
  EXPECT_EQ(TipText(), L"Caption B");

  // Off the buttons, into the client area: the tip goes.
  ASSERT_TRUE(Mouse("mousemove " + At(POINT{at.x, at.y + 100}) + " sleep 0.1"));
  EXPECT_TRUE(WaitHidden()) << "the tip stayed after the cursor left the button";
  EXPECT_EQ(Tip().CurrentAgent(), nullptr);
}

TEST_F(CaptionToolTipTest, NearTheMonitorsRightEdgeTheTipEndsExactlyAtIt) {
  const int screenRight = ::GetSystemMetrics(SM_CXSCREEN);
  Make(screenRight - 640, 100);  // the window's right edge at the screen's
  const POINT at = Center(buttons[0]->GetScreenRect());
  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.1"));
  ASSERT_TRUE(WaitShown());
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const RECT r = TipRect();
  ASSERT_GT(cursor.x + (r.right - r.left), screenRight) << "the tip would not pass the edge: the case shows nothing";
  EXPECT_EQ(r.right, screenRight);
  EXPECT_EQ(r.top, cursor.y + 20);
  EXPECT_TRUE(Screenshot("caption_tooltip_right_edge"));
}

TEST_F(CaptionToolTipTest, APressAndTheLossOfActivationHideTheTip) {
  Make(120, 100);
  const POINT at = Center(buttons[1]->GetScreenRect());
  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.1"));
  ASSERT_TRUE(WaitShown());
  ASSERT_TRUE(Mouse("mousedown 1 sleep 0.1"));
  EXPECT_TRUE(WaitHidden()) << "the tip stayed over a pressed button";
  ASSERT_TRUE(Mouse("mousemove " + At(POINT{at.x, at.y + 100}) + " sleep 0.1 mouseup 1 sleep 0.1"));
  PumpUntil([&] { return !buttons[1]->IsLeftButtonDown(); }, 3s);
  EXPECT_TRUE(activators::test::TestCycleAction::runs.empty());

  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.1"));
  ASSERT_TRUE(WaitShown());
  HWND other = NewCountingWindow(300, 450, 200, 150);  // takes the foreground
  windows.push_back(other);
  EXPECT_TRUE(WaitHidden()) << "the tip stayed after the window lost activation";
}

}  // namespace
}  // namespace dl::captionbuttons::test
