/*
 * Builds the rule dispatcher's environment for this process. It takes flags from the process gate
 * and the process flags, factories for the icon-manager pool and the thread hook lists, and
 * callbacks into the regex library, the event log and the main program. The hook-list maker ties
 * each list's window-event decisions to whichever application is registered when an event is
 * checked.
 */
#include "library/entry/dispatcher_environment.h"

#include "library/captionbuttons/icon_manager_pool.h"
#include "library/entry/messenger_binding.h"
#include "library/entry/process_gate.h"
#include "library/entry/thread_hook_list.h"
#include "library/windows/process_flags.h"
#include "library/model/event_log.h"
#include "library/rules/mapped_block_sources.h"
#include "library/rules/regex_library.h"
#include "platform/text.h"

using namespace dl::windows;

namespace dl::entry {
namespace {

// Asked for each window event. The application is read with acquire ordering at call time, so when
// none is registered the answer is no. A throw from the application also answers no, which keeps
// the exception out of the hook code.
bool ApplicationWantsWinEvent(DWORD event) noexcept {
  try {
    auto* app = runtime::Services().application.load(std::memory_order_acquire);
    return app && app->NeedWinEventHook(event);
  } catch (...) {
    return false;
  }
}

// The hook list as the dispatcher and the hooks see it.
class OwnedThreadHookList final : public runtime::IOwnedThreadHookList {
 public:
  explicit OwnedThreadHookList(const ThreadHookSettings& settings) : list_(settings) {}
  bool HookThread(DWORD threadId) override { return list_.HookThread(threadId); }
  void UnhookThread(DWORD threadId) override { list_.UnhookThread(threadId); }
  void Clear() override { list_.Clear(); }

 private:
  ThreadLocalHookList list_;
};

}  // namespace

std::function<std::unique_ptr<runtime::IOwnedThreadHookList>()> ThreadHookListMaker(bool reducedHookProcess) {
  // Each call makes a new list. The reduced-hook flag is captured by value when the maker is
  // built.
  return [reducedHookProcess]() -> std::unique_ptr<runtime::IOwnedThreadHookList> {
    ThreadHookSettings settings;
    settings.reducedHookProcess = reducedHookProcess;
    settings.needWinEventHook = &ApplicationWantsWinEvent;
    return std::make_unique<OwnedThreadHookList>(settings);
  };
}

rules::DispatcherEnvironment ProcessDispatcherEnvironment() {
  rules::DispatcherEnvironment env;
  const auto& flags = windows::CurrentProcessFlags();
  env.reducedHookProcess = ProcessGate().reducedHook;
  env.explorerProcess = flags.shell;
  env.shellExperienceHost = flags.shellExperienceHost;
  env.blocks = rules::MappedBlockSources();
  env.createIconManagerPool = [] { return captionbuttons::CreateIconManagerPool(); };
  env.createThreadHookList = ThreadHookListMaker(env.reducedHookProcess);
  env.setRegexFolder = [](const std::wstring& folder) { rules::SetRegexLibraryFolder(folder); };
  env.unloadRegex = [] { rules::UnloadRegexLibrary(); };
  // The service block's logging switch governs the library's event log in this process.
  env.setEventLogEnabled = [](bool enabled) { model::SetEventLogEnabled(enabled); };
  env.sendToServer = [](const std::string& receiver, int code, const std::string& data) {
    // The receiver arrives as a narrow string and is widened before sending.
    SendToMainProgram(platform::AnsiToWide(receiver), code, data);
  };
  return env;
}

}  // namespace dl::entry
