/*
 * On each desktop-list command the plugin stores the data, then reaches the rule dispatcher
 * through its host and forwards the same command to every window the dispatcher extends. Any
 * missing link ends the forwarding quietly, and the stored copy stays.
 */
#include "library/activators/virtual_desktops_plugin.h"

#include "library/activators/server_desktop_list.h"
#include "library/runtime/library_services.h"
#include "library/runtime/plugin_interfaces.h"
#include "protocol/virtual_desktops.h"

namespace dl::activators {

TVirtualDesktopsPlugin::TVirtualDesktopsPlugin() { SetName(runtime::kVirtualDesktopsPluginName); }

void TVirtualDesktopsPlugin::OnMessageFromServer(int commandCode, const runtime::CommandData& data) {
  // Every other command is ignored here.
  if (commandCode != protocol::kCommandDesktopList) return;
  // Remembered before it is handed out: a window ruled from now on starts with it.
  RememberServerDesktopList(data);
  const model::RefPtr<runtime::IPluginHost> host = model::QueryAs<runtime::IPluginHost>(GetOwner().Get());
  if (!host) return;
  const model::RefPtr<runtime::IPlugin> dispatcher = host->GetPlugin(runtime::kRuleDispatcherPluginName);
  if (!dispatcher) return;
  const model::RefPtr<runtime::IServerMessageRedirector> redirector = dispatcher.As<runtime::IServerMessageRedirector>();
  // The window list comes from a second interface of the same plugin, reached by dynamic_cast
  // rather than by the interface lookup.
  auto* windows = dynamic_cast<runtime::IRuleDispatcherForHooks*>(dispatcher.Get());
  if (!redirector || !windows) return;
  // Each window gets the same command code and data, addressed to the move-to-desktop receiver.
  for (HWND wnd : windows->GetExtendedWindowsList())
    redirector->OnMessageFromServer(wnd, protocol::kMoveToDesktopReceiver, commandCode, data);
}

}  // namespace dl::activators
