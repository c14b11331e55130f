#include "library/activators/activator_interfaces.h"

namespace dl::activators {

// The extender's faces carry the GUIDs; the full interfaces derive from them, so a dynamic
// cast reaches them from any part and answers nothing for a part of another kind.
model::RefPtr<ITrigger> TriggerOf(model::IInterface* part) noexcept {
  model::RefPtr<extender::ITrigger> face = model::RefPtr<model::IInterface>(part).As<extender::ITrigger>();
  return dynamic_cast<ITrigger*>(face.Get());
}

model::RefPtr<IAgent> AgentOf(model::IInterface* part) noexcept {
  model::RefPtr<extender::IAgent> face = model::RefPtr<model::IInterface>(part).As<extender::IAgent>();
  return dynamic_cast<IAgent*>(face.Get());
}

model::RefPtr<IAction> ActionOf(model::IInterface* part) noexcept {
  model::RefPtr<extender::IAction> face = model::RefPtr<model::IInterface>(part).As<extender::IAction>();
  return dynamic_cast<IAction*>(face.Get());
}

model::RefPtr<IAction> FindAction(IWindowPartOwner* owner, std::wstring_view name) {
  extender::TWindowParts* actions = owner ? owner->GetActions() : nullptr;
  if (!actions) return {};
  return ActionOf(actions->GetItemByName(name).Get());
}

}  // namespace dl::activators
