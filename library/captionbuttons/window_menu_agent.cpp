#include "library/captionbuttons/window_menu_agent.h"

#include "library/activators/menu_description_builder.h"

namespace dl::captionbuttons {

using activators::TMenuKind;

void TEAWindowMenuAgent::AddMenuItems(menus::TMenuItem* parent, TMenuKind kind) {
  if (!parent) return;
  const model::RefPtr<activators::IAction> action = activators::FindAction(Owner(), GetActionName());
  if (!action || !action->HasMenuOfKind(kind, this)) return;
  const std::wstring description = action->GetMenuStructure(kind, this);
  if (description.empty()) return;
  // The model lives no longer than the trigger that holds this agent.
  activators::BuildMenuItems(parent, description, [this](menus::TMenuItem& item) { ItemClicked(item); },
                             static_cast<int>(kind));
}

void TEAWindowMenuAgent::ItemClicked(menus::TMenuItem& item) {
  // Looked up again: the rule may have been refreshed since the menu opened.
  const model::RefPtr<activators::IAction> action = activators::FindAction(Owner(), GetActionName());
  if (!action) return;
  model::RefPtr<TEAWindowMenuAgent> hold(this);
  (void)action->ExecuteMenuCommand(item.Name(), this, static_cast<TMenuKind>(item.Tag()));
}

}  // namespace dl::captionbuttons
