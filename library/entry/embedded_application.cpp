/*
 * Hosts the process's plug-ins in one named collection and drives their life cycle. Construction
 * adds the rule-dispatcher and virtual-desktop plug-ins that the environment can create. Init
 * initializes all plug-ins, then binds them, then registers the application as dispatcher; Done
 * undoes this in reverse. Commands from the main program are routed by a receiver path of the form
 * plugins/name/rest, and the two monitor commands that have no such path go to the environment.
 * Server registration and unloading are broadcast to every plug-in.
 */
#include "library/entry/embedded_application.h"

#include "protocol/messenger_names.h"
#include "protocol/server_commands.h"
#include "platform/callback_guard.h"

namespace dl::entry {
namespace {
constexpr std::wstring_view kPluginsPrefix = L"plugins/";

constexpr DWORD kEventObjectShow = 0x8002;
constexpr DWORD kEventObjectLocationChange = 0x800B;
constexpr DWORD kEventObjectNameChange = 0x800C;

// Only server instances 0 and 1 exist, and each indexes centerWnd_, so every index use is guarded
// by this check.
bool ValidInstance(int serverInstance) noexcept { return serverInstance == 0 || serverInstance == 1; }
}  // namespace

TEmbeddedApplication::TEmbeddedApplication(ApplicationEnvironment environment)
    : environment_(std::move(environment)) {
  // Keys are the names the plug-ins report, looked up without regard to case.
  for (auto* create : {&environment_.createRuleDispatcher, &environment_.createVirtualDesktops}) {
    // An empty factory, or one that returns null, just leaves that plug-in out.
    if (!*create) continue;
    if (model::RefPtr<runtime::IPlugin> plugin = (*create)()) AddPlugin(plugin.Get());
  }
}

TEmbeddedApplication::~TEmbeddedApplication() {
  // The messenger is released in a destructor, so a throw is recorded and swallowed.
  try {
    if (environment_.releaseMessenger) environment_.releaseMessenger();
  } catch (...) {
    platform::RecordCallbackFailure("embedded_application: TEmbeddedApplication");
  }
}

void* TEmbeddedApplication::FindInterface(const model::Guid& iid) noexcept {
  if (iid == runtime::IPluginHost::kIid) return static_cast<runtime::IPluginHost*>(this);
  if (iid == runtime::IServerMessageDispatcher::kIid) return static_cast<runtime::IServerMessageDispatcher*>(this);
  if (iid == runtime::IServerMessageRedirector::kIid) return static_cast<runtime::IServerMessageRedirector*>(this);
  return TAbstractItem::FindInterface(iid);
}

model::RefPtr<runtime::IPlugin> TEmbeddedApplication::PluginAt(int index) const noexcept {
  return plugins_.GetItemsI(index).As<runtime::IPlugin>();
}

// Two passes: every plug-in gets Init before any gets Bind. Server messages reach the application
// only after the registration at the end.
void TEmbeddedApplication::Init() {
  model::IItem* self = this;
  for (int i = 0; i < plugins_.GetCount(); ++i)
    if (auto plugin = PluginAt(i)) plugin->Init(self);
  for (int i = 0; i < plugins_.GetCount(); ++i)
    if (auto plugin = PluginAt(i)) plugin->Bind();
  if (environment_.registerDispatcher) environment_.registerDispatcher(this);
}

// This is Init in reverse. The dispatcher is unregistered first, then plug-ins are unbound and
// finished from last to first, and then the references are dropped.
void TEmbeddedApplication::Done() {
  if (environment_.unregisterDispatcher) environment_.unregisterDispatcher();
  for (int i = plugins_.GetCount() - 1; i >= 0; --i)
    if (auto plugin = PluginAt(i)) plugin->Unbind();
  for (int i = plugins_.GetCount() - 1; i >= 0; --i)
    if (auto plugin = PluginAt(i)) plugin->Done();
  plugins_.Clear();
}

bool TEmbeddedApplication::IsUnloading() const noexcept { return isUnloading_.load(std::memory_order_acquire); }

void TEmbeddedApplication::OnUnloading() {
  // The flag is stored before the broadcast, so a plug-in that reacts to the notice already sees
  // IsUnloading return true.
  isUnloading_.store(true, std::memory_order_release);
  if (environment_.setHookRecordEnabled) environment_.setHookRecordEnabled(false);
  Broadcast(runtime::kBroadcastUnloading, {});
}

void TEmbeddedApplication::OnReloading() {
  // Clears the flag and re-enables the hook record, with no broadcast.
  isUnloading_.store(false, std::memory_order_release);
  if (environment_.setHookRecordEnabled) environment_.setHookRecordEnabled(true);
}

HWND TEmbeddedApplication::GetMainCenterWindow() const noexcept { return CenterWindow(0); }

HWND TEmbeddedApplication::CenterWindow(int serverInstance) const noexcept {
  return ValidInstance(serverInstance) ? centerWnd_[static_cast<std::size_t>(serverInstance)].load() : nullptr;
}

void TEmbeddedApplication::OnWindowMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only a taskbar-support plug-in takes window messages; this library installs none.
  if (auto plugin = GetPlugin(L"TaskbarSupport")) plugin->OnWindowMessage(wnd, msg, wParam, lParam);
}

void TEmbeddedApplication::AddPlugin(runtime::IPlugin* plugin) {
  if (!plugin) return;
  plugins_.Add(plugin, false, plugin->GetName());
}

model::RefPtr<runtime::IPlugin> TEmbeddedApplication::GetPlugin(std::wstring_view name) const {
  if (name.empty()) return {};
  return plugins_.GetItemsK(name).As<runtime::IPlugin>();
}

bool TEmbeddedApplication::NeedWinEventHook(DWORD eventId) const {
  switch (eventId) {
    case kEventObjectShow:
      return environment_.reducedHookProcess;
    case kEventObjectLocationChange:
      // Location changes matter only while one of these plug-ins is loaded. Object show events
      // matter only in a reduced-hook process, and name changes always matter.
      for (const wchar_t* name : {L"MouseClip", L"MultimonProfiles", L"Scaler", runtime::kVirtualDesktopsPluginName})
        if (GetPlugin(name)) return true;
      return false;
    case kEventObjectNameChange:
      return true;
    default:
      return false;
  }
}

void TEmbeddedApplication::OnMessageFromServer(HWND receiverWnd, std::wstring_view receiver, int commandCode,
                                               const runtime::CommandData& data) {
  // The prefix is searched anywhere in the receiver. For example, receiver x/plugins/Scaler/mon
  // gives path Scaler/mon and name Scaler, and "mon" is passed to that plug-in's redirector. A
  // receiver of plugins/Scaler goes straight to the plug-in's own handler.
  const auto prefix = receiver.find(kPluginsPrefix);
  if (prefix == std::wstring_view::npos) {
    if ((commandCode == static_cast<int>(protocol::kCommandMonitorsRebuild) ||
         commandCode == static_cast<int>(protocol::kCommandMonitorsRefresh)) &&
        environment_.monitorCommand)
      environment_.monitorCommand(commandCode);
    return;  // every other command without a plug-in path is dropped
  }
  const std::wstring_view path = receiver.substr(prefix + kPluginsPrefix.size());
  const auto slash = path.find(L'/');
  const std::wstring_view name = path.substr(0, slash);
  auto plugin = GetPlugin(name);
  if (!plugin) return;
  if (slash == std::wstring_view::npos) {
    plugin->OnMessageFromServer(commandCode, data);
    return;
  }
  // A sub-path reaches a plug-in only if the plug-in also implements the redirector interface;
  // otherwise the command is dropped.
  if (auto redirector = plugin.As<runtime::IServerMessageRedirector>())
    redirector->OnMessageFromServer(receiverWnd, path.substr(slash + 1), commandCode, data);
}

void TEmbeddedApplication::OnClientRegistered(HWND messengerWnd, int serverInstance) {
  if (!ValidInstance(serverInstance)) return;
  // Each instance looks up its own handler window class. Without a finder, null is stored.
  HWND handler = environment_.findWindow ? environment_.findWindow(protocol::kHandlerWindowClass[serverInstance],
                                                                   protocol::kHandlerWindowTitle)
                                         : nullptr;
  centerWnd_[static_cast<std::size_t>(serverInstance)].store(handler);
  // Window handles fit in 32 bits across processes; the field carries the low half.
  const auto packed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(messengerWnd));
  Broadcast(serverInstance == 0 ? runtime::kBroadcastServerRegistered : runtime::kBroadcastShellServerRegistered,
            runtime::PackIntegerField(packed));
}

void TEmbeddedApplication::OnClientUnregistered(int serverInstance) {
  if (!ValidInstance(serverInstance)) return;
  // The stored window is cleared before the plug-ins are told.
  centerWnd_[static_cast<std::size_t>(serverInstance)].store(nullptr);
  Broadcast(serverInstance == 0 ? runtime::kBroadcastServerUnregistered : runtime::kBroadcastShellServerUnregistered, {});
}

void TEmbeddedApplication::Broadcast(int commandCode, const runtime::CommandData& data) noexcept {
  for (int i = 0; i < plugins_.GetCount(); ++i) {
    // One failing plug-in must not keep the notice from the others.
    try {
      if (auto plugin = PluginAt(i)) plugin->OnMessageFromServer(commandCode, data);
    } catch (...) {
      platform::RecordCallbackFailure("embedded_application: Broadcast");
    }
  }
}

}  // namespace dl::entry
