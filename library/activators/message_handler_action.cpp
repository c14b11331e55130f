/*
 * Hooks the action into its window's message handler for as long as it is attached. PostNotify
 * posts the service message carrying this action's address. BeforeMessage later claims that
 * message on the window's loop and calls NotifyObservers.
 */
#include "library/activators/message_handler_action.h"

#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::activators {

void TMessageHandlerAction::AttachWindow() {
  TAction::AttachWindow();
  if (IWindowHandler* handler = Handler()) handler->AttachMessageHandler(this);
}

void TMessageHandlerAction::DetachWindow() {
  // Unhooked before the base detaches, the reverse of the order used in AttachWindow.
  if (IWindowHandler* handler = Handler()) handler->DetachMessageHandler(this);
  TAction::DetachWindow();
}

void TMessageHandlerAction::PostNotify() {
  IWindowHandler* handler = Handler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  // Without a live window nothing is posted, so that notification is never delivered.
  if (!wnd || !::IsWindow(wnd)) return;
  ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcNotifyObservers, reinterpret_cast<LPARAM>(this));
}

bool TMessageHandlerAction::BeforeMessage(subclassing::WindowMessage& message) {
  if (message.Msg != platform::ServiceMessage() || message.WParam != protocol::kSvcNotifyObservers) return false;
  // lParam is only compared, never followed: the action it named may be gone by now.
  const auto target = static_cast<std::uintptr_t>(message.LParam);
  // A message naming the class is claimed by each action of that class that sees it.
  if (target != reinterpret_cast<std::uintptr_t>(this) && target != reinterpret_cast<std::uintptr_t>(&GetClass()))
    return false;
  NotifyObservers();
  // True claims the message for this handler.
  return true;
}

void* TMessageHandlerAction::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IMessageHandler::kIid) return static_cast<IMessageHandler*>(this);
  return TAction::FindInterface(iid);
}

}  // namespace dl::activators
