#pragma once
// The window-appearance trigger and its agent: TWMCreateMessageTrigger runs its agents once
// each time the extender attaches, when the attach-complete service message (code 1) that the
// extender posts at the end of its attach comes through the window's message path.
#include "library/activators/agents.h"
#include "library/activators/triggers.h"

namespace dl::activators {

inline constexpr wchar_t kMessageAgentClassName[] = L"MESSAGEAGENT";
inline constexpr wchar_t kWMCreateMessageTriggerClassName[] = L"WMCREATEMESSAGETRIGGER";

class TMessageTrigger : public model::ObjectClass<TMessageTrigger, TTrigger, L"TMessageTrigger"> {
 public:
  TMessageTrigger() = default;

 protected:
  void InitObject() override;
};

class TWMCreateMessageTrigger
    : public model::ObjectClass<TWMCreateMessageTrigger, TMessageTrigger, L"TWMCreateMessageTrigger"> {
 public:
  TWMCreateMessageTrigger() = default;
  void AfterMessage(subclassing::WindowMessage& message, bool beforeHandled) override;
};

class TMessageAgent : public model::ObjectClass<TMessageAgent, TAgent, L"TMessageAgent"> {
 public:
  TMessageAgent() = default;
  [[nodiscard]] std::wstring RegistryClassName() const override { return kMessageAgentClassName; }
};

}  // namespace dl::activators
