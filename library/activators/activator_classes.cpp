/*
 * Registers the five object classes of operations, message and hot-key agents, and their triggers
 * under their class-name constants, each only while its name is still free, so a class registered
 * earlier under that name keeps it.
 */
#include "library/activators/activator_classes.h"

#include "library/activators/hot_keys_trigger.h"
#include "library/activators/message_activators.h"
#include "library/activators/operations.h"
#include "library/model/class_registry.h"

namespace dl::activators {

void RegisterActivatorClasses() noexcept {
  model::RegisterObjectClassUnlessTaken<TOperation>(kOperationClassName);
  model::RegisterObjectClassUnlessTaken<TMessageAgent>(kMessageAgentClassName);
  model::RegisterObjectClassUnlessTaken<TWMCreateMessageTrigger>(kWMCreateMessageTriggerClassName);
  model::RegisterObjectClassUnlessTaken<THotKeysAgent>(kHotKeysAgentClassName);
  model::RegisterObjectClassUnlessTaken<THotKeysTrigger>(kHotKeysTriggerClassName);
}

}  // namespace dl::activators
