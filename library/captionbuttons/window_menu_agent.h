#pragma once
// TEAWindowMenuAgent ("WINDOWMENUAGENT"): one action's entries in the window menu. Asked by
// its trigger each time the menu opens, it adds the menu its action describes for that kind of
// place (the window menu itself, or its options sub-menu); a chosen entry runs the action's
// menu command.
#include "library/activators/agents.h"
#include "library/menus/menu_item.h"

namespace dl::captionbuttons {

inline constexpr wchar_t kWindowMenuAgentClassName[] = L"WINDOWMENUAGENT";

class TEAWindowMenuAgent
    : public model::ObjectClass<TEAWindowMenuAgent, activators::TAgent, L"TEAWindowMenuAgent"> {
 public:
  TEAWindowMenuAgent() = default;
  [[nodiscard]] std::wstring RegistryClassName() const override { return kWindowMenuAgentClassName; }

  // Adds the action's menu of `kind` under `parent`; nothing without a parent, an action, or a
  // description. A description the builder refuses leaves the items built before the fault.
  void AddMenuItems(menus::TMenuItem* parent, activators::TMenuKind kind);

 private:
  // The chosen item's command, with this agent as the context, for the item's kind.
  void ItemClicked(menus::TMenuItem& item);
};

}  // namespace dl::captionbuttons
