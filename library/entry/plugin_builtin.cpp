/*
 * Factories for the two built-in plug-ins: the rule dispatcher, built on the process's dispatcher
 * environment, and a newly allocated TVirtualDesktopsPlugin wrapped in a RefPtr.
 */
#include "library/entry/plugin_builtin.h"

#include "library/activators/virtual_desktops_plugin.h"
#include "library/entry/dispatcher_environment.h"
#include "library/rules/rule_dispatcher.h"

namespace dl::entry {

model::RefPtr<runtime::IPlugin> CreateRuleDispatcherPlugin() { return rules::CreateRuleDispatcher(ProcessDispatcherEnvironment()); }

model::RefPtr<runtime::IPlugin> CreateVirtualDesktopsPlugin() {
  return model::RefPtr<runtime::IPlugin>(new activators::TVirtualDesktopsPlugin());
}

}  // namespace dl::entry
