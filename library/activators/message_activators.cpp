/*
 * Message triggers take the message agent's class name. The window-creation trigger runs its
 * actions after the base has handled the service message carrying the attach-complete code.
 */
#include "library/activators/message_activators.h"

#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::activators {

void TMessageTrigger::InitObject() {
  TTrigger::InitObject();
  SetAgentClassName(kMessageAgentClassName);
}

void TWMCreateMessageTrigger::AfterMessage(subclassing::WindowMessage& message, bool beforeHandled) {
  TMessageTrigger::AfterMessage(message, beforeHandled);
  if (message.Msg == platform::ServiceMessage() && message.WParam == protocol::kSvcAttachComplete) ExecuteActions();
}

}  // namespace dl::activators
