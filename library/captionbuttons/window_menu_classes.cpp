#include "library/captionbuttons/window_menu_classes.h"

#include "library/captionbuttons/window_menu_agent.h"
#include "library/captionbuttons/window_menu_trigger.h"
#include "library/model/class_registry.h"

namespace dl::captionbuttons {
namespace {

template <typename T>
void RegisterUnlessTaken(const wchar_t* name) noexcept {
  try {
    if (!model::FindObjectClass(name)) model::RegisterObjectClass<T>(name);
  } catch (...) {
    // Taken meanwhile: the class that holds the name is the one to use.
  }
}

}  // namespace

void RegisterWindowMenuClasses() noexcept {
  RegisterUnlessTaken<TEAWindowMenuAgent>(kWindowMenuAgentClassName);
  RegisterUnlessTaken<TEAWindowMenuTrigger>(kWindowMenuTriggerClassName);
}

}  // namespace dl::captionbuttons
