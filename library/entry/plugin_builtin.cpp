#include "library/entry/plugin_builtin.h"

#include "library/entry/dispatcher_environment.h"
#include "library/rules/rule_dispatcher.h"

namespace dl::entry {

model::RefPtr<runtime::IPlugin> CreateRuleDispatcherPlugin() { return rules::CreateRuleDispatcher(ProcessDispatcherEnvironment()); }

model::RefPtr<runtime::IPlugin> CreateVirtualDesktopsPlugin() {
  return model::RefPtr<runtime::IPlugin>(new runtime::TAbstractPlugin(runtime::kVirtualDesktopsPluginName));
}

}  // namespace dl::entry
