// The mouse on a caption button: hover (tool tip), left press with the pressed look following
// the cursor and a click on release, right press with the menu on release, double click as a
// second press. What the button takes never reaches the window's own procedure, so the window
// neither drags nor maximizes nor opens its window menu for it.
#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "platform/registered_messages.h"
#include "protocol/message_names.h"
#include "protocol/service_codes.h"

namespace dl::captionbuttons {

using subclassing::WindowMessage;

namespace {

POINT PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

UINT ConsolePatchMessage() {
  static const UINT message = platform::RegisterMessageWithFallback(protocol::kConsolePatchMessage);
  return message;
}

}  // namespace

bool TEACaptionButtonAgent::PointOnButton(const WindowMessage& message, bool client) {
  POINT pt = PointOf(message.LParam);
  if (client) {
    extender::IWindowHandler* handler = Handler();
    if (!handler || !::ClientToScreen(handler->GetWnd(), &pt)) return false;
  }
  return MouseOnButton(pt.x, pt.y);
}

bool TEACaptionButtonAgent::OnButton(const WindowMessage& message) {
  return message.WParam == HTCAPTION && PointOnButton(message, false);
}

void TEACaptionButtonAgent::TakeCapture() {
  extender::IWindowHandler* handler = Handler();
  if (!handler) return;
  const HWND wnd = handler->GetWnd();
  if (handler->IsConsole()) {
    // Only the console's own process can capture the mouse for its window.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(wnd, ConsolePatchMessage(), protocol::kConsolePatchCapture, 1, SMTO_ABORTIFHUNG, 500, &ignored);
    return;
  }
  ::SetCapture(wnd);
}

void TEACaptionButtonAgent::ReleaseOwnCapture() {
  extender::IWindowHandler* handler = Handler();
  if (!handler) return;
  const HWND wnd = handler->GetWnd();
  if (handler->IsConsole()) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(wnd, ConsolePatchMessage(), protocol::kConsolePatchCapture, 0, SMTO_ABORTIFHUNG, 500, &ignored);
    return;
  }
  // Only our own capture: another window's is not ours to end.
  if (::GetCapture() == wnd) ::ReleaseCapture();
}

void TEACaptionButtonAgent::CancelPresses() {
  const bool wasPressed = pressed_;
  const bool left = mouseLButtonDown_;
  const bool any = mouseLButtonDown_ || mouseRButtonDown_;
  mouseLButtonDown_ = false;
  mouseRButtonDown_ = false;
  pressed_ = false;
  if (!any) return;
  TEACaptionButtonTrigger* trigger = Trigger();
  if (left && trigger) trigger->StopTimer_MenuOnLeftButtonHold();
  ReleaseOwnCapture();
  if (wasPressed) Redraw();
}

// The messages a button looks at.
static bool ButtonTakes(UINT msg) {
  switch (msg) {
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      return true;
    default:
      return msg == platform::ServiceMessage();
  }
}

bool TEACaptionButtonAgent::BeforeMessage(WindowMessage& message) {
  const UINT msg = static_cast<UINT>(message.Msg);
  // Every message of the window passes here: the others leave at once.
  if (!ButtonTakes(msg)) return false;
  TEACaptionButtonTrigger* trigger = Trigger();
  if (!trigger || !IsAttached() || isSeparator_) return false;
  // Squeezed buttons take the mouse only while the toggle window shows them.
  if (!isToggleAgent_ && squeezed_ && !(trigger->IsToggleButtonVisible() && trigger->IsToggleWindowOpened()))
    return false;
  switch (msg) {
    case WM_NCMOUSEMOVE: {
      // Every move over the caption reaches every button: the trigger has found the one under
      // the point for all of them already.
      const bool known = !squeezed_ && trigger->HoverKnownFor(message.LParam);
      const bool on = known ? trigger->HoverButton() == this : OnButton(message);
      if (on && !(known ? trigger->HoverOnFullscreenWindow() : trigger->IsFullscreenWindow())) {
        if (!squeezed_) Redraw();
        trigger->ActivateToolTip(this);
      }
      return false;
    }
    case WM_NCLBUTTONDOWN:
      return OnLeftDown(message);
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
      return OnLeftUp(message);
    case WM_NCLBUTTONDBLCLK:
      if (!OnButton(message)) return false;
      // A double click on a button is two presses, never the caption's maximize.
      if (extender::IWindowHandler* handler = Handler())
        ::SendMessageW(handler->GetWnd(), WM_NCLBUTTONDOWN, message.WParam, message.LParam);
      message.Result = 0;
      return true;
    case WM_NCRBUTTONDOWN:
      return OnRightDown(message);
    case WM_NCRBUTTONUP:
    case WM_RBUTTONUP:
      return OnRightUp(message);
    case WM_MOUSEMOVE:
      return OnMouseMove(message);
    case WM_CAPTURECHANGED:
      // The capture went elsewhere while a button was held (another window took it, or the
      // window lost it): the press ends without a click, and nothing stays pressed.
      if ((mouseLButtonDown_ || mouseRButtonDown_) && Handler() && !Handler()->IsConsole() &&
          reinterpret_cast<HWND>(message.LParam) != Handler()->GetWnd())
        CancelPresses();
      return false;
    case WM_CANCELMODE:
      CancelPresses();
      return false;
    default:
      break;
  }
  if (msg == platform::ServiceMessage() && message.WParam == protocol::kSvcCaptionButtonsRestyled &&
      message.LParam == 1 && !isToggleAgent_)
    RefreshFromAction();
  return false;
}

bool TEACaptionButtonAgent::OnLeftDown(WindowMessage& message) {
  if (!OnButton(message)) return false;
  TEACaptionButtonTrigger* trigger = Trigger();
  if (!trigger || trigger->IsFullscreenWindow()) return false;
  extender::IWindowHandler* handler = Handler();
  if (trigger->CheckComposition() && handler) ::SetActiveWindow(handler->GetWnd());
  trigger->HideToolTipWindow(true);
  TakeCapture();
  mouseLButtonDown_ = true;
  pressed_ = true;
  if (HasPopupMenu()) trigger->StartTimer_MenuOnLeftButtonHold(this);
  Redraw();
  message.Result = 0;
  return true;
}

bool TEACaptionButtonAgent::OnLeftUp(WindowMessage& message) {
  if (!mouseLButtonDown_) return false;
  const bool client = message.Msg == WM_LBUTTONUP;
  mouseLButtonDown_ = false;
  pressed_ = false;
  ReleaseOwnCapture();
  if (TEACaptionButtonTrigger* trigger = Trigger()) trigger->StopTimer_MenuOnLeftButtonHold();
  Redraw();
  if (!PointOnButton(message, client)) return false;
  message.Result = 0;
  // Last: the action may close the window, and this button with it.
  model::RefPtr<TEACaptionButtonAgent> hold(this);
  Click();
  return true;
}

bool TEACaptionButtonAgent::OnRightDown(WindowMessage& message) {
  if (!OnButton(message)) return false;
  TEACaptionButtonTrigger* trigger = Trigger();
  if (!trigger || trigger->IsFullscreenWindow()) return false;
  trigger->HideToolTipWindow(true);
  if (!isQuickbooksWindow_) TakeCapture();
  mouseRButtonDown_ = true;
  message.Result = 0;
  return true;
}

bool TEACaptionButtonAgent::OnRightUp(WindowMessage& message) {
  if (!mouseRButtonDown_) return false;
  const bool client = message.Msg == WM_RBUTTONUP;
  extender::IWindowHandler* handler = Handler();
  if (!client && !isQuickbooksWindow_ && !(handler && handler->IsMetroFrame())) return false;
  mouseRButtonDown_ = false;
  if (!isQuickbooksWindow_) ReleaseOwnCapture();
  if (!PointOnButton(message, client)) return false;
  message.Result = 0;
  model::RefPtr<TEACaptionButtonAgent> hold(this);
  PopupMenu();
  return true;
}

bool TEACaptionButtonAgent::OnMouseMove(WindowMessage& message) {
  if (mouseLButtonDown_) {
    const bool on = PointOnButton(message, true);
    if (on != pressed_) {
      pressed_ = on;
      Redraw();
    }
    message.Result = 0;
    return true;
  }
  if (mouseRButtonDown_) {
    message.Result = 0;
    return true;
  }
  return false;
}

}  // namespace dl::captionbuttons
