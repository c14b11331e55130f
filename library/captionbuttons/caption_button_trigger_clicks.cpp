// The trigger's side of the buttons' mouse handling: the tool tip and the menu after a long press.
#include "library/captionbuttons/caption_button_trigger.h"
#include "platform/callback_guard.h"

namespace dl::captionbuttons {

void TEACaptionButtonTrigger::ActivateToolTip(TEACaptionButtonAgent* agent) {
  extender::IWindowHandler* handler = GetWindowHandler();
  if (!handler || !IsAttached()) return;
  toolTip_.Activate(*handler, agent);
}

void TEACaptionButtonTrigger::HideToolTipWindow(bool fullHide) { toolTip_.Hide(fullHide); }

void TEACaptionButtonTrigger::UpdateHintText(TEACaptionButtonAgent* agent) {
  if (toolTip_.CurrentAgent() != agent) return;
  toolTip_.UpdateText(agent, IsFullscreenWindow());
}

void TEACaptionButtonTrigger::FindHoverButton(const subclassing::WindowMessage& message) {
  hoverValid_ = false;
  hoverButton_ = nullptr;
  hoverFullscreen_ = false;
  const HWND wnd = Wnd();
  RECT window{};
  if (!IsAttached() || !wnd || !::GetWindowRect(wnd, &window)) return;
  hoverPoint_ = message.LParam;
  hoverValid_ = true;
  if (message.WParam != HTCAPTION || ::IsRectEmpty(&hitBlock_)) return;
  const int x = static_cast<short>(LOWORD(message.LParam));
  const int y = static_cast<short>(HIWORD(message.LParam));
  const POINT relative{x - window.left, y - window.top};
  // The window's top edge is never a button's (it sizes the window).
  if (!::PtInRect(&hitBlock_, relative) || y == window.top) return;
  for (const HitRect& h : hitRects_) {
    if (!::PtInRect(&h.rect, relative)) continue;
    hoverButton_ = h.button.Get();
    break;
  }
  if (!hoverButton_) return;
  // Only visible buttons are placed: a change of visibility runs the layout again.
  extender::IWindowHandler* handler = GetWindowHandler();
  if (handler && handler->GetProp(L"IsInGhostMode", 0) == 1) {
    hoverButton_ = nullptr;
    return;
  }
  // Known until the window moves, sizes or changes its styles (see BeforeMessage).
  if (!fullscreenKnown_) {
    fullscreen_ = IsFullscreenWindow();
    fullscreenKnown_ = true;
  }
  hoverFullscreen_ = fullscreen_;
}

void TEACaptionButtonTrigger::CreateMenuOnLeftButtonHoldTimer() {
  extender::IWindowHandler* handler = GetWindowHandler();
  if (!menuOnLeftClickEnabled_ || menuOnLeftButtonHoldTimer_ || !handler) return;
  menuOnLeftButtonHoldTimer_ = handler->CreateNewTimer();
  if (!menuOnLeftButtonHoldTimer_) return;
  menuOnLeftButtonHoldTimer_->SetInterval(static_cast<UINT>(menuOnLeftClickDelay_ > 0 ? menuOnLeftClickDelay_ : 200));
  menuOnLeftButtonHoldTimer_->SetOnTimer([this](subclassing::Timer&) { OnMenuOnLeftButtonHoldTimer(); });
}

void TEACaptionButtonTrigger::StartTimer_MenuOnLeftButtonHold(TEACaptionButtonAgent* clickedAgent) {
  if (!menuOnLeftClickEnabled_ || !menuOnLeftButtonHoldTimer_) return;
  clickedAgent_ = model::RefPtr<TEACaptionButtonAgent>(clickedAgent);
  menuOnLeftButtonHoldTimer_->SetEnabled(false);
  menuOnLeftButtonHoldTimer_->SetEnabled(true);
}

void TEACaptionButtonTrigger::StopTimer_MenuOnLeftButtonHold() {
  if (!menuOnLeftClickEnabled_ || !menuOnLeftButtonHoldTimer_) return;
  clickedAgent_.Reset();
  menuOnLeftButtonHoldTimer_->SetEnabled(false);
}

void TEACaptionButtonTrigger::OnMenuOnLeftButtonHoldTimer() {
  // One shot.
  if (menuOnLeftButtonHoldTimer_) menuOnLeftButtonHoldTimer_->SetEnabled(false);
  const model::RefPtr<TEACaptionButtonAgent> agent = std::move(clickedAgent_);
  if (!agent || !agent->IsLeftButtonDown()) return;
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  POINT cursor{};
  if (!(::GetAsyncKeyState(button) & 0x8000) || !::GetCursorPos(&cursor) || !agent->MouseOnButton(cursor.x, cursor.y))
    return;
  platform::GuardCallback("TEACaptionButtonTrigger: menu on hold", [&] {
    // A release far off every button ends the press without a click; then the menu opens.
    subclassing::WindowMessage release{WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(0x8000, 0x8000), 0};
    agent->BeforeMessage(release);
    agent->PopupMenu();
  });
}

}  // namespace dl::captionbuttons
