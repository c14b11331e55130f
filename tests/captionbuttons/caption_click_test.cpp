// Caption buttons under the real mouse (xdotool) on real windows under Wine's own frames: a
// click runs the button's action once and the window's own procedure never sees the press; a
// press dragged off and released runs nothing while the pressed look follows the cursor; a right
// click opens the action's desktops menu at the cursor; a long press opens it too; a double click
// is two clicks, never the caption's maximize; the toggle button's click reaches its trigger.
// Then what must not break a window: missing, disabled, failing and window-destroying actions,
// and the capture taken by someone else.
#include <cstdlib>
#include <stdexcept>

#include "library/activators/extended_ui_popup.h"
#include "library/activators/move_to_desktop_classes.h"
#include "library/captionbuttons/caption_button_classes.h"
#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "protocol/virtual_desktops.h"
#include "tests/activators/activators_fixture.h"
#include "tests/activators/move_request_recorder.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/caption_click_support.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using activators::test::MoveRequestRecorder;
using activators::test::Opener;
using activators::test::TestCycleAction;
using dl::test::PumpUntil;

// An action whose operation "KILL" destroys the window it acts for, from inside the click.
class DestroyingAction : public model::ObjectClass<DestroyingAction, TestCycleAction, L"TDestroyingAction"> {
 public:
  bool ApplyOperation(const std::wstring& operationName, activators::IAgent* context) override {
    if (operationName == L"A" && victim) ::DestroyWindow(victim);
    return TestCycleAction::ApplyOperation(operationName, context);
  }
  static inline HWND victim = nullptr;
};

void Settle(std::chrono::milliseconds time = 150ms) { PumpUntil([] { return false; }, time); }

class CaptionClickTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    activators::RegisterMoveToDesktopClasses();
    static const bool once = [] {
      model::RegisterObjectClass<DestroyingAction>(L"TESTDESTROYINGACTION");
      return true;
    }();
    (void)once;
    MoveRequestRecorder::Install();
    Seen() = {};
    ParkMouse();  // the real cursor, left over a button by the test before, would hover it
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    MoveRequestRecorder::Uninstall();
  }
  // A counting window extended with the rule; its trigger and buttons.
  void Make(const std::wstring& rule, int x = 120, int y = 100) {
    wnd = NewCountingWindow(x, y);
    ASSERT_TRUE(wnd);
    windows.push_back(wnd);
    ext = ExtendWindow(rule, wnd);
    ASSERT_TRUE(ext);
    Settle(100ms);
    trigger = CaptionTrigger(*ext);
    ASSERT_TRUE(trigger && trigger->IsAttached());
    buttons = Buttons(*trigger);
    Seen() = {};
  }
  [[nodiscard]] POINT ButtonCenter(std::size_t i) const { return Center(buttons.at(i)->GetScreenRect()); }
  // Target and switch flag of each request so far, all of them move requests for this window.
  [[nodiscard]] std::vector<std::pair<int, int>> Sent() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : MoveRequestRecorder::requests) {
      EXPECT_EQ(r.receiver, L"VirtualDesktops");
      EXPECT_EQ(r.code, 29);
      EXPECT_EQ(r.move.window, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(wnd)));
      out.emplace_back(r.move.target, r.move.switchFlag);
    }
    return out;
  }
  // Nothing held: no capture, no button down or pressed.
  void ExpectIdle(const char* when) {
    EXPECT_EQ(::GetCapture(), nullptr) << when;
    for (auto& b : buttons) {
      EXPECT_FALSE(b->IsLeftButtonDown()) << when;
      EXPECT_FALSE(b->IsRightButtonDown()) << when;
      EXPECT_FALSE(b->IsPressed()) << when;
    }
  }
  // A press and release sent to the window as the system sends them under the button's capture.
  void SendClick(POINT screen) {
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    POINT client = screen;
    ::ScreenToClient(wnd, &client);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  }

  HWND wnd = nullptr;
  model::RefPtr<extender::TWindowExtender> ext;
  model::RefPtr<TEACaptionButtonTrigger> trigger;
  std::vector<model::RefPtr<TEACaptionButtonAgent>> buttons;
};

using Sends = std::vector<std::pair<int, int>>;

TEST_F(CaptionClickTest, ARealClickSendsOneMoveRequestAndTheWindowNeverSeesThePress) {
  Make(MoveButtonsRule());
  ASSERT_EQ(buttons.size(), 3u);
  for (auto& b : buttons) EXPECT_TRUE(b->IsVisible());
  RECT before{};
  ::GetWindowRect(wnd, &before);
  ASSERT_TRUE(Mouse("mousemove " + At(ButtonCenter(0)) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([] { return !MoveRequestRecorder::requests.empty(); }, 3s));
  Settle(300ms);
  EXPECT_EQ(Sent(), (Sends{{protocol::kTargetNextDesktop, 0}}));
  EXPECT_EQ(Seen().ncLButtonDown, 0) << "the press reached the window's procedure";
  EXPECT_TRUE(Seen().sysCommands.empty()) << "the window started a move or another system command";
  RECT after{};
  ::GetWindowRect(wnd, &after);
  EXPECT_TRUE(::EqualRect(&before, &after));
  ExpectIdle("after the click");

  // The second button asks for the previous desktop.
  ASSERT_TRUE(Mouse("mousemove " + At(ButtonCenter(1)) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([] { return MoveRequestRecorder::requests.size() == 2; }, 3s));
  EXPECT_EQ(Sent(), (Sends{{protocol::kTargetNextDesktop, 0}, {protocol::kTargetPreviousDesktop, 0}}));
  EXPECT_EQ(Seen().ncLButtonDown, 0);
}

TEST_F(CaptionClickTest, APressDraggedOffAndReleasedRunsNothingAndThePressedLookFollowsTheCursor) {
  Make(MoveButtonsRule());
  const POINT on = ButtonCenter(0);
  const POINT off{on.x, on.y + 80};  // in the client area, below the caption
  auto& b = buttons[0];
  ASSERT_TRUE(Mouse("mousemove " + At(on) + " sleep 0.2 mousedown 1 sleep 0.1"));
  ASSERT_TRUE(PumpUntil([&] { return b->IsPressed(); }, 3s)) << "the press did not reach the button";
  EXPECT_EQ(::GetCapture(), wnd);
  ASSERT_TRUE(Mouse("mousemove " + At(off) + " sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return !b->IsPressed(); }, 3s)) << "drawn pressed with the cursor off the button";
  EXPECT_TRUE(b->IsLeftButtonDown());
  ASSERT_TRUE(Mouse("mousemove " + At(on) + " sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return b->IsPressed(); }, 3s)) << "not drawn pressed with the cursor back on it";
  ASSERT_TRUE(Mouse("mousemove " + At(off) + " sleep 0.1 mouseup 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return !b->IsLeftButtonDown(); }, 3s));
  Settle(300ms);
  EXPECT_TRUE(MoveRequestRecorder::requests.empty()) << "a release off the button ran the action";
  EXPECT_EQ(Seen().ncLButtonDown, 0);
  ExpectIdle("after the release");
}

struct MenuLook {
  RECT rect{};
  int items = 0;
  UINT workState = 0;
  UINT homeState = 0;
  bool shot = false;
  WORD key = VK_ESCAPE;
};

void LookAndChoose(HWND menuWindow, void* context) {
  auto& look = *static_cast<MenuLook*>(context);
  ::GetWindowRect(menuWindow, &look.rect);
  const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  if (menu) {
    look.items = ::GetMenuItemCount(menu);
    look.workState = ::GetMenuState(menu, 0, MF_BYPOSITION);
    look.homeState = ::GetMenuState(menu, 1, MF_BYPOSITION);
  }
  if (look.key == VK_RETURN) {
    look.shot = Screenshot("caption_click_desktops_menu");
    menus::test::PressKey(VK_DOWN);
  }
  menus::test::PressKey(look.key);
  // A menu the keys did not close is escaped, so that a failure ends instead of waiting.
  for (int i = 0; i < 30 && ::IsWindowVisible(menuWindow); ++i) ::Sleep(100);
  if (::IsWindowVisible(menuWindow)) menus::test::PressKey(VK_ESCAPE);
}

TEST_F(CaptionClickTest, ARightClickOpensTheDesktopsMenuAtTheCursorAndTheChoiceMovesTheWindow) {
  activators::SetExtendedUIMenuOpener(&activators::OpenExtendedUIPopup);
  Make(MoveButtonsRule());
  // The main program has put the window on desktop 5.
  ASSERT_TRUE(::SetPropW(wnd, protocol::kDesktopIdProperty, reinterpret_cast<HANDLE>(0x80000005u)));
  const POINT at = ButtonCenter(0);
  MenuLook look;
  look.key = VK_RETURN;  // after Down: the first desktop
  {
    menus::test::WhenMenuOpens watcher(&LookAndChoose, &look);
    ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.2 click 3 sleep 0.1"));
    EXPECT_TRUE(PumpUntil([] { return !MoveRequestRecorder::requests.empty(); }, 5s));
    EXPECT_TRUE(watcher.Opened()) << "no menu opened";
  }
  EXPECT_EQ(Sent(), (Sends{{1, 0}}));
  EXPECT_TRUE(look.shot) << "no screenshot of the menu";
  // At the cursor (or moved inside the screen by the system).
  EXPECT_LE(std::abs(look.rect.left - at.x), 2) << look.rect.left << " for " << at.x;
  EXPECT_LE(std::abs(look.rect.top - at.y), 2) << look.rect.top << " for " << at.y;
  // Both desktops, "all desktops", the move-and-switch sub-menu and the mode item.
  EXPECT_GE(look.items, 5);
  EXPECT_FALSE(look.workState & MF_CHECKED);
  EXPECT_TRUE(look.homeState & MF_CHECKED) << "the current desktop is not checked";
  EXPECT_EQ(Seen().ncRButtonDown + Seen().ncRButtonUp + Seen().contextMenu, 0) << "the window saw the right click";
  ExpectIdle("after the menu");

  // Escape closes it and sends nothing.
  MoveRequestRecorder::requests.clear();
  MenuLook escape;
  {
    menus::test::WhenMenuOpens watcher(&LookAndChoose, &escape);
    // Past the double-click time, so that the system makes this press no double click.
    const double wait = ::GetDoubleClickTime() / 1000.0 + 0.2;
    ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep " + std::to_string(wait) + " click 3 sleep 0.1"));
    EXPECT_TRUE(PumpUntil([&] { return watcher.Opened() && !menus::test::MenuIsOpen(); }, 5s))
        << "opened " << watcher.Opened() << ", still open " << menus::test::MenuIsOpen() << ", right button held "
        << buttons[0]->IsRightButtonDown() << ", right presses the window saw " << Seen().ncRButtonDown;
  }
  Settle(300ms);
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
  EXPECT_EQ(Seen().contextMenu, 0);
  ExpectIdle("after Escape");
  activators::SetExtendedUIMenuOpener(nullptr);
}

TEST_F(CaptionClickTest, TheMenuButtonOpensTheMenuOnALeftClickAndNeverRunsTheAction) {
  Make(MoveButtonsRule());
  ASSERT_TRUE(Mouse("mousemove " + At(ButtonCenter(2)) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([] { return !Opener().requests.empty(); }, 3s));
  Settle(200ms);
  ASSERT_EQ(Opener().requests.size(), 1u);
  EXPECT_EQ(Opener().requests[0].window, wnd);
  EXPECT_FALSE(Opener().requests[0].menuText.empty());
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
  ExpectIdle("after the menu button");
}

TEST_F(CaptionClickTest, ALongPressOpensTheMenuAndItsReleaseRunsNothingWhileAShortClickStillRuns) {
  Make(MoveButtonsRule(L"\\menu_on_left_click_enabled=-1\\menu_on_left_click_delay=200"));
  const POINT at = ButtonCenter(0);
  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.2 mousedown 1 sleep 0.6 mouseup 1 sleep 0.2"));
  EXPECT_TRUE(PumpUntil([] { return !Opener().requests.empty(); }, 3s)) << "held 600 ms: no menu";
  Settle(300ms);
  EXPECT_EQ(Opener().requests.size(), 1u);
  EXPECT_TRUE(MoveRequestRecorder::requests.empty()) << "the release after the menu ran the action";
  ExpectIdle("after the long press");

  ASSERT_TRUE(Mouse("mousemove " + At(at) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([] { return !MoveRequestRecorder::requests.empty(); }, 3s));
  Settle(400ms);  // longer than the delay: a timer left running would open the menu now
  EXPECT_EQ(Sent(), (Sends{{protocol::kTargetNextDesktop, 0}}));
  EXPECT_EQ(Opener().requests.size(), 1u) << "a short click opened the menu";
}

TEST_F(CaptionClickTest, ADoubleClickOnAButtonIsTwoClicksAndBesideTheButtonsStillMaximizes) {
  Make(MoveButtonsRule());
  ASSERT_TRUE(Mouse("mousemove " + At(ButtonCenter(0)) + " sleep 0.2 click --repeat 2 --delay 60 1 sleep 0.2"));
  EXPECT_TRUE(PumpUntil([] { return MoveRequestRecorder::requests.size() >= 2; }, 3s));
  Settle(300ms);
  EXPECT_FALSE(::IsZoomed(wnd)) << "a double click on a button maximized the window";
  EXPECT_EQ(Sent(), (Sends{{protocol::kTargetNextDesktop, 0}, {protocol::kTargetNextDesktop, 0}}));
  EXPECT_EQ(Seen().ncLButtonDblClk + Seen().ncLButtonDown, 0);
  ExpectIdle("after the double click");

  RECT window{};
  ::GetWindowRect(wnd, &window);
  const POINT caption{window.left + 80, ButtonCenter(0).y};
  ASSERT_TRUE(Mouse("mousemove " + At(caption) + " sleep 0.2 click --repeat 2 --delay 60 1 sleep 0.2"));
  EXPECT_TRUE(PumpUntil([&] { return ::IsZoomed(wnd) != FALSE; }, 3s)) << "the caption's own double click is gone";
  EXPECT_EQ(MoveRequestRecorder::requests.size(), 2u);
}

TEST_F(CaptionClickTest, TheToggleButtonsClickReachesItsTriggerWithItsHint) {
  Make(MoveButtonsRule(L"\\toggle_button=-1\\toggle_button_hint=" + model::StringToHex(L"More buttons")));
  auto toggle = trigger->ToggleAgent();
  ASSERT_TRUE(toggle && toggle->IsVisible());
  EXPECT_EQ(toggle->GetHint(), L"More buttons");
  ASSERT_TRUE(Mouse("mousemove " + At(Center(toggle->GetScreenRect())) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return trigger->ToggleButtonClicks() == 1; }, 3s));
  Settle(200ms);
  EXPECT_EQ(trigger->ToggleButtonClicks(), 1);
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
  EXPECT_EQ(Seen().ncLButtonDown, 0);
  ExpectIdle("after the toggle click");
}

// ---------------------------------------------------------------------------------------------
// What must not break the window.

TEST_F(CaptionClickTest, ButtonsOfAMissingOrDisabledActionAreHiddenAndNeverClick) {
  Make(L"\\trigger=CAPTIONBUTTONTRIGGER{\\agent={\\name=Gone\\action_name=Nowhere}"
       L"\\agent={\\name=Off\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}}"
       L"\\action=MOVETOVIRTUALDESKTOPACTION{\\name=Move}");
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_FALSE(buttons[0]->IsVisible()) << "a button without an action is shown";
  EXPECT_FALSE(buttons[1]->IsVisible()) << "a button of a disabled action is shown";
  RECT window{};
  ::GetWindowRect(wnd, &window);
  // Wherever they would be, the caption row is the window's: no button there takes a press.
  const int y = window.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  for (int x = window.left; x < window.right; ++x) {
    ASSERT_FALSE(trigger->ButtonAt(x, y)) << x;
    for (auto& b : buttons) ASSERT_FALSE(b->MouseOnButton(x, y)) << x;
  }
  // A press the window's own procedure must get: the trigger redirects nothing to a hidden button.
  subclassing::WindowMessage press{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(window.right - 150, y), 0};
  for (auto& b : buttons) EXPECT_FALSE(b->BeforeMessage(press));
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
  ExpectIdle("after presses where hidden buttons would be");
}

TEST_F(CaptionClickTest, ASeparatorWithoutAnActionStaysInTheRowAndTakesNoMouse) {
  Make(MoveButtonsRule(L"\\agent={\\name=Sep\\type=CAPTIONBUTTONSEPARATOR}\\agent={\\name=After\\action_name=Move}"));
  ASSERT_EQ(buttons.size(), 5u);
  auto& separator = buttons[3];
  EXPECT_TRUE(separator->IsVisible()) << "the separator left the row";
  EXPECT_TRUE(buttons[4]->IsVisible());
  const POINT at = Center(separator->GetScreenRect());
  ASSERT_TRUE(separator->MouseOnButton(at.x, at.y));
  ::SendMessageW(wnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x, at.y));
  EXPECT_NE(trigger->ToolTip().CurrentAgent(), separator.Get()) << "a separator asked for a tool tip";
  subclassing::WindowMessage press{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y), 0};
  EXPECT_FALSE(separator->BeforeMessage(press));
  ExpectIdle("after the separator");
}

TEST_F(CaptionClickTest, AWindowTurnedFullScreenIgnoresPressesAndHoverOnItsButtons) {
  Make(MoveButtonsRule());
  const POINT at = ButtonCenter(0);
  // Hovered once while windowed: the tool tip is asked for.
  ::SendMessageW(wnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(trigger->ToolTip().CurrentAgent(), buttons[0].Get());
  trigger->HideToolTipWindow(true);
  // Full screen, as a player makes itself: the row's old place covers the monitor now.
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  ::SetWindowLongPtrW(wnd, GWL_STYLE, style & ~(WS_CAPTION | WS_THICKFRAME));
  ::SetWindowPos(wnd, HWND_TOP, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  Settle();
  ASSERT_TRUE(trigger->IsFullscreenWindow());
  ::SendMessageW(wnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x, at.y));
  for (auto& b : buttons) {
    subclassing::WindowMessage press{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y), 0};
    EXPECT_FALSE(b->BeforeMessage(press));
  }
  EXPECT_EQ(trigger->ToolTip().CurrentAgent(), nullptr);
  ExpectIdle("on a full-screen window");
  EXPECT_TRUE(MoveRequestRecorder::requests.empty());
}

TEST_F(CaptionClickTest, AnActionThatBecomesDisabledHidesItsButtonAndRunsTheLayoutAgain) {
  Make(MoveButtonsRule());
  ASSERT_TRUE(buttons[0]->IsVisible());
  const int layouts = trigger->LayoutCount();
  auto action = activators::ActionOf(ext->GetActions()->GetItemByName(L"Move").Get());
  auto receiver = model::QueryAs<extender::IServerMessageReceiver>(action.Get());
  ASSERT_TRUE(receiver);
  receiver->OnMessageFromServer(protocol::kCommandDesktopList, "");  // no desktops any more
  EXPECT_TRUE(PumpUntil([&] { return !buttons[0]->IsVisible(); }, 3s));
  for (auto& b : buttons) EXPECT_FALSE(b->IsVisible());
  EXPECT_GT(trigger->LayoutCount(), layouts);
  RECT r = buttons[0]->GetScreenRect();
  EXPECT_FALSE(trigger->ButtonAt(Center(r).x, Center(r).y));
}

TEST_F(CaptionClickTest, AFailingActionAWindowDestroyedByTheClickAndACaptureTakenElsewhereLeaveNothingHeld) {
  // An action that throws: the click ends, the window lives on.
  Make(L"\\trigger=CAPTIONBUTTONTRIGGER{\\agent={\\name=T\\action_name=Act\\action_kind=concrete\\operation_name=THROW}}"
       L"\\action=TESTCYCLEACTION{\\name=Act}");
  ASSERT_EQ(buttons.size(), 1u);
  SendClick(ButtonCenter(0));
  ASSERT_EQ(TestCycleAction::runs.size(), 1u);
  EXPECT_EQ(TestCycleAction::runs[0].operation, L"THROW");
  EXPECT_TRUE(::IsWindow(wnd));
  ExpectIdle("after an action that threw");

  // The capture taken by another window while the button is held: no click, nothing pressed.
  const POINT at = ButtonCenter(0);
  ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(buttons[0]->IsPressed());
  HWND other = NewCountingWindow(400, 400, 200, 150);
  windows.push_back(other);
  ::SetCapture(other);
  EXPECT_FALSE(buttons[0]->IsLeftButtonDown());
  EXPECT_FALSE(buttons[0]->IsPressed());
  ::ReleaseCapture();
  POINT client = at;
  ::ScreenToClient(wnd, &client);
  ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  EXPECT_EQ(TestCycleAction::runs.size(), 1u) << "a release after the capture went elsewhere clicked";
  ExpectIdle("after the capture went elsewhere");

  // The window destroyed from inside its button's click.
  Make(L"\\trigger=CAPTIONBUTTONTRIGGER{\\agent={\\name=K\\action_name=Act\\action_kind=concrete\\operation_name=A}}"
       L"\\action=TESTDESTROYINGACTION{\\name=Act}");
  DestroyingAction::victim = wnd;
  ASSERT_TRUE(Mouse("mousemove " + At(ButtonCenter(0)) + " sleep 0.2 click 1 sleep 0.1"));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }, 3s));
  DestroyingAction::victim = nullptr;
  EXPECT_EQ(TestCycleAction::runs.size(), 2u);
  EXPECT_EQ(::GetCapture(), nullptr);
  // The other windows still work.
  EXPECT_TRUE(::IsWindow(other));
  EXPECT_TRUE(Screenshot("caption_click_after_bad_input"));
}

TEST_F(CaptionClickTest, AClickWhileTheWindowIsHungRunsOnceWhenItAnswersAgainAndLeavesNothingHeld) {
  Make(MoveButtonsRule());
  // Press and release arrive while the window's thread answers nothing for two seconds.
  ASSERT_TRUE(MouseWhileHung("mousemove " + At(ButtonCenter(0)) + " sleep 0.2 click 1 sleep 0.1", 2000));
  EXPECT_TRUE(PumpUntil([] { return !MoveRequestRecorder::requests.empty(); }, 3s));
  Settle(300ms);
  EXPECT_EQ(Sent(), (Sends{{protocol::kTargetNextDesktop, 0}}));
  EXPECT_EQ(Seen().ncLButtonDown, 0);
  ExpectIdle("after the hang");
}

}  // namespace
}  // namespace dl::captionbuttons::test
