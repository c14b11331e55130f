#pragma once
// The routines every action shares for the agent that runs it (its context): a context
// parameter, which context a run uses, a modified copy of a context, and the dotted name a
// log line gives it.
#include <string>
#include <string_view>

#include "library/activators/activator_interfaces.h"

namespace dl::activators {

// The agent's value of `name`, or `def` without an agent.
[[nodiscard]] model::Variant GetContextParam(IAgent* context, std::wstring_view name, const model::Variant& def);
// A boolean context parameter; false without an agent, and for text that is no boolean.
[[nodiscard]] bool ContextFlag(IAgent* context, std::wstring_view name) noexcept;

// Without an operation, the context. Without a context, the operation's last one. With both,
// the operation's last context when there is one and the context lets it be overridden.
[[nodiscard]] model::RefPtr<IAgent> EffectiveContext(IAgent* context, IOperation* operation);

// The context's CloneModified; without a context, a new "MESSAGEAGENT" of the modifications.
[[nodiscard]] model::RefPtr<IAgent> CloneContext(IAgent* context, std::wstring_view modifications);

// The agent's name preceded by the names of the window-part owners above it, each followed by
// a dot, up to (not including) `stop`. Empty without an agent.
[[nodiscard]] std::wstring ContextFullName(IAgent* agent, IWindowPartOwner* stop);

}  // namespace dl::activators
