#pragma once
// The popup-menu opener of actions' extended user interface: builds the action's menu
// description into a popup menu owned by the extender's service window and shows it there.
#include <memory>

#include "library/activators/extended_ui_menu.h"

namespace dl::activators {

[[nodiscard]] std::unique_ptr<ExtendedUIMenu> OpenExtendedUIPopup(const ExtendedUIMenuRequest& request);

}  // namespace dl::activators
