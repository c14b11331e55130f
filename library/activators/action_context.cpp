/*
 * Every routine here accepts a null agent: a parameter read falls back to its default, the run's
 * context falls back to the operation's last one, a clone is created by class name from the
 * modifications, and the full name is empty. ContextFlag reads through GetContextParam, and
 * EffectiveContext relies on ContextFlag.
 */
#include "library/activators/action_context.h"

#include "library/activators/message_activators.h"
#include "library/model/class_registry.h"

namespace dl::activators {

model::Variant GetContextParam(IAgent* context, std::wstring_view name, const model::Variant& def) {
  return context ? context->GetParamValue(name, def) : def;
}

bool ContextFlag(IAgent* context, std::wstring_view name) noexcept {
  try {
    // Any exception from the read or from AsBoolean becomes false, so the noexcept promise holds.
    return GetContextParam(context, name, false).AsBoolean();
  } catch (...) {
    return false;
  }
}

model::RefPtr<IAgent> EffectiveContext(IAgent* context, IOperation* operation) {
  if (!operation) return context;
  model::RefPtr<IAgent> last = operation->GetLastContext();
  if (!context) return last;
  if (last && ContextFlag(context, L"overridable_context")) return last;
  return context;
}

model::RefPtr<IAgent> CloneContext(IAgent* context, std::wstring_view modifications) {
  if (context) return context->CloneModified(modifications);
  return AgentOf(model::CreateObjectByClassName(modifications, kMessageAgentClassName).Get());
}

std::wstring ContextFullName(IAgent* agent, IWindowPartOwner* stop) {
  if (!agent) return {};
  std::wstring name = agent->GetName();
  const model::IItem* stopItem = stop;
  model::RefPtr<model::IItem> owner = agent->GetOwner();
  // Bounded: a chain of owners that loops must not hang the caller.
  for (int depth = 0; owner && depth < 64; ++depth) {
    // The walk ends at `stop`, or at the first owner that is not a window-part owner, whose name
    // is then left out.
    if (owner.Get() == stopItem || !owner.As<IWindowPartOwner>()) break;
    name = owner->GetName() + L"." + name;
    model::RefPtr<IWindowPart> part = owner.As<IWindowPart>();
    if (!part) break;
    owner = part->GetOwner();
  }
  return name;
}

}  // namespace dl::activators
