#pragma once
// TMessageHandlerAction: an action that also sees the window's messages, and can tell its
// observers later, from the window's message loop, through the service message (code 23).
#include "library/activators/actions.h"

namespace dl::activators {

class TMessageHandlerAction
    : public model::ObjectClass<TMessageHandlerAction, TAction, L"TMessageHandlerAction">,
      public virtual IMessageHandler {
 public:
  TMessageHandlerAction() = default;

  void AttachWindow() override;
  void DetachWindow() override;

  // Claims the deferred notification meant for this action (or for its class).
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  void AfterMessage(subclassing::WindowMessage&, bool) override {}

  // Posts the notification to the window; observers are told once the current call is over.
  void PostNotify();

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

}  // namespace dl::activators
