#include "library/captionbuttons/window_menu_classes.h"

#include "library/captionbuttons/window_menu_agent.h"
#include "library/captionbuttons/window_menu_trigger.h"
#include "library/model/class_registry.h"

namespace dl::captionbuttons {

// Registers the window-menu agent and trigger classes under their registry names, each only when
// the name is still free, so a second call changes nothing.
void RegisterWindowMenuClasses() noexcept {
  model::RegisterObjectClassUnlessTaken<TEAWindowMenuAgent>(kWindowMenuAgentClassName);
  model::RegisterObjectClassUnlessTaken<TEAWindowMenuTrigger>(kWindowMenuTriggerClassName);
}

}  // namespace dl::captionbuttons
