#include "library/activators/activator_classes.h"

#include "library/activators/hot_keys_trigger.h"
#include "library/activators/message_activators.h"
#include "library/activators/operations.h"
#include "library/model/class_registry.h"

namespace dl::activators {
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

void RegisterActivatorClasses() noexcept {
  RegisterUnlessTaken<TOperation>(kOperationClassName);
  RegisterUnlessTaken<TMessageAgent>(kMessageAgentClassName);
  RegisterUnlessTaken<TWMCreateMessageTrigger>(kWMCreateMessageTriggerClassName);
  RegisterUnlessTaken<THotKeysAgent>(kHotKeysAgentClassName);
  RegisterUnlessTaken<THotKeysTrigger>(kHotKeysTriggerClassName);
}

}  // namespace dl::activators
