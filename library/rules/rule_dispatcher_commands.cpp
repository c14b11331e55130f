// The dispatcher's life: construction and teardown, activation with the main program's
// shared blocks, the main program's commands, and refreshing or detaching every window.
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "library/runtime/shared_messages.h"
#include "platform/callback_guard.h"
#include "platform/registered_messages.h"
#include "protocol/plugin_commands.h"
#include "protocol/service_codes.h"
#include "protocol/window_class_names.h"
#include "library/windows/classification_windows.h"
#include "library/windows/noninvasive_marks.h"
#include "library/rules/rule_dispatcher.h"
#include "library/rules/unanswering_threads.h"
#include "library/rules/window_marks.h"
#include "platform/text.h"
#include "platform/window_enumeration.h"

using namespace dl::windows;

namespace dl::rules {
namespace {

// Caps how long DetachAllWindows waits for each noninvasive window, so every window that does not
// answer delays the detach by at most one second.
constexpr UINT kDetachTimeoutMs = 1000;

// Local names for the main program's plug-in command codes, one for each case OnMessageFromServer
// handles; every other code falls to its default and does nothing.
constexpr int kCommandRulesChanged = protocol::kPluginRulesChanged;
constexpr int kCommandServerGone = protocol::kPluginServerUnregistered;
constexpr int kCommandSettingChanged = protocol::kPluginSettingChanged;
constexpr int kCommandServerRegistered = protocol::kPluginServerRegistered;
constexpr int kCommandUnloading = protocol::kPluginUnloading;

// A child window is visited only when it has WS_EX_MDICHILD, or has WS_CHILD and both bits of
// WS_CAPTION (border and dialog frame) without WS_POPUP; a child with WS_BORDER alone fails.
bool IsMdiChildCandidate(HWND wnd) noexcept {
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE));
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_STYLE));
  if (exStyle & WS_EX_MDICHILD) return true;
  return (style & (WS_CHILD | WS_CAPTION)) == (WS_CHILD | WS_CAPTION) && !(style & WS_POPUP);
}

// Exact class-name comparison; GetClassNameW returns 0 for a window that is gone, which gives
// false.
bool HasClass(HWND wnd, const wchar_t* name) noexcept {
  wchar_t buffer[64];
  const int n = ::GetClassNameW(wnd, buffer, 64);
  return n > 0 && std::wstring_view(buffer, static_cast<std::size_t>(n)) == name;
}

}  // namespace

// The windows one refresh collects, in visiting order, and the extended ones among them. The
// extended windows are remembered here, not on their extenders, so that the refresh calls
// nothing outside the dispatcher while it holds a lock.
struct TRuleDispatcher::Collection {
  // The windows RefreshAllWindows goes on to refresh, in the order Visit reached them.
  std::vector<HWND> list;
  // Extended windows already reached, so the second pass in CollectWindows visits only those the
  // enumeration missed.
  std::unordered_set<HWND> extendedSeen;
};


// The hook list is stored in the process services before the thread-detach routine is installed.
// The pool is made here and the skin flag set, so the first rule block's skin reaches it.
TRuleDispatcher::TRuleDispatcher(DispatcherEnvironment environment) : environment_(std::move(environment)) {
  SetName(runtime::kRuleDispatcherPluginName);
  AddWindowMarkAtoms();
  if (environment_.ownsProcessHooks && environment_.createThreadHookList)
    threadHookList_ = environment_.createThreadHookList();
  if (threadHookList_) {
    runtime::Services().threadHookList.store(threadHookList_.get(), std::memory_order_release);
    runtime::InstallThreadDetachRoutine();
  }
  CreateIconManagerPool();
  needUpdateSkin_.store(1);
}

// Destroy may also be called earlier; destroyed_ makes this second call do nothing.
TRuleDispatcher::~TRuleDispatcher() { Destroy(); }

void TRuleDispatcher::Destroy() noexcept {
  if (destroyed_) return;
  destroyed_ = true;
  // The process hook stops pointing at this dispatcher before its lists are emptied.
  Withdraw();
  {
    std::lock_guard lock(windowExtendersLock_);
    windowExtenders_.clear();
  }
  {
    std::lock_guard lock(captionDataLock_);
    captionData_.clear();
  }
  // The window list is swapped out under its lock and the marks are removed after the lock is
  // released, in reverse registration order.
  std::vector<HWND> windows;
  {
    std::lock_guard lock(windowListLock_);
    windows.swap(windowList_);
    excludedWindowList_.clear();
    unbindingWindowList_.clear();
  }
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) RemoveWindowMarks(*it);
  {
    std::lock_guard lock(winExParamsLock_);
    winExParams_.clear();
  }
  if (threadHookList_) {
    auto& services = runtime::Services();
    runtime::IThreadLocalHookList* mine = threadHookList_.get();
    // The process-wide pointer is cleared, and the detach routine removed, only while it still
    // holds this dispatcher's list; resetting the list afterwards unhooks the threads either way.
    if (services.threadHookList.compare_exchange_strong(mine, nullptr)) runtime::RemoveThreadDetachRoutine();
    threadHookList_.reset();  // unhooks every thread
  }
}

void TRuleDispatcher::Publish() noexcept {
  // Set even when the dispatcher does not own the process hooks, so that Withdraw's exchange pairs
  // with each Publish.
  published_.store(true);
  if (environment_.ownsProcessHooks) runtime::Services().processHook.store(this, std::memory_order_release);
}

void TRuleDispatcher::Withdraw() noexcept {
  // The exchange lets only one caller withdraw; the compare-exchange leaves a pointer to another
  // dispatcher untouched.
  if (!published_.exchange(false)) return;
  if (!environment_.ownsProcessHooks) return;
  runtime::IRuleDispatcherForHooks* mine = this;
  runtime::Services().processHook.compare_exchange_strong(mine, nullptr);
}

// ---------------------------------------------------------------------------------------
// The shared blocks.

bool TRuleDispatcher::OpenServiceBlock() {
  // A throwing opener is recorded and counts as no block. The stored block is replaced even by
  // null, so a failed open drops the old one; settings are read only when the open succeeded.
  std::unique_ptr<IServiceBlock> block;
  try {
    if (environment_.blocks.openServiceBlock) block = environment_.blocks.openServiceBlock();
  } catch (...) {
    platform::RecordCallbackFailure("rule_dispatcher_commands: OpenServiceBlock");
  }
  const bool valid = static_cast<bool>(block);
  {
    std::lock_guard lock(mappingInfoLock_);
    serviceMapping_ = std::move(block);
  }
  if (valid) ReadSettings();
  return valid;
}

void TRuleDispatcher::ReadSettings() {
  // The shared pointer is copied under the lock and read after it, so the block stays alive even
  // if another thread resets it meanwhile.
  std::shared_ptr<IServiceBlock> service;
  {
    std::lock_guard lock(mappingInfoLock_);
    service = serviceMapping_;
  }
  if (!service) return;
  const ServiceSettings settings = service->Read();
  if (environment_.setRegexFolder) environment_.setRegexFolder(settings.RegexFolder);
  if (environment_.setEventLogEnabled) environment_.setEventLogEnabled(settings.EventLogEnabled);
  if (environment_.setServerDpi) environment_.setServerDpi(settings.ServerDpi);
}

bool TRuleDispatcher::OpenRuleBlock() {
  std::shared_ptr<IServiceBlock> service;
  {
    std::lock_guard lock(mappingInfoLock_);
    service = serviceMapping_;
  }
  if (!service) return false;
  const std::uint32_t id = service->Read().RuleBlockId;
  // Id 0 means the service block names no rule block; the current rule block is kept.
  if (id == 0 || !environment_.blocks.openRuleBlock) return false;
  std::unique_ptr<IRuleBlock> block;
  try {
    block = environment_.blocks.openRuleBlock(id);
  } catch (...) {
    platform::RecordCallbackFailure("rule_dispatcher_commands: OpenRuleBlock");
  }
  // A block that cannot be opened keeps the previous one.
  if (!block) return false;
  {
    std::lock_guard lock(mappingInfoLock_);
    mappingInfo_ = std::move(block);
  }
  // A new rule block needs its skin pushed again.
  needUpdateSkin_.store(1);
  return true;
}

// ---------------------------------------------------------------------------------------
// Activation.

void TRuleDispatcher::Init(model::IItem* owner) {
  TAbstractPlugin::Init(owner);
  // Activation needs both blocks. If either fails, the dispatcher stays inactive and unpublished
  // until kCommandServerRegistered tries again.
  if (!OpenServiceBlock()) return;
  if (!OpenRuleBlock()) return;
  Publish();
  active_.store(true, std::memory_order_release);
}

void TRuleDispatcher::Done() {
  // Taking the whole list out first means no lookup finds these extenders while they end.
  std::vector<ExtenderEntry> extenders;
  {
    std::lock_guard lock(windowExtendersLock_);
    extenders.swap(windowExtenders_);
  }
  // The windows stay as they are: each extender only unbinds and ends.
  for (auto it = extenders.rbegin(); it != extenders.rend(); ++it) {
    try {
      // The Release guard gives up exclusive access even when Unbind or Done throws; a throw is
      // recorded and the loop goes on with the next extender.
      it->extender->RequestExclusiveAccess();
      struct Release {
        IWindowExtender& e;
        ~Release() { e.ReleaseExclusiveAccess(); }
      } release{*it->extender};
      it->extender->Unbind();
      it->extender->Done();
    } catch (...) {
      platform::RecordCallbackFailure("rule_dispatcher_commands: Done");
    }
  }
  extenders.clear();
  // Withdrawn only after every extender has ended.
  Withdraw();
  try {
    if (environment_.unloadRegex) environment_.unloadRegex();
  } catch (...) {
    platform::RecordCallbackFailure("rule_dispatcher_commands: Done");
  }
  ReleaseIconManagerPool();
  {
    std::lock_guard lock(mappingInfoLock_);
    mappingInfo_.reset();
    serviceMapping_.reset();
  }
  TAbstractPlugin::Done();
}

void TRuleDispatcher::OnMessageFromServer(int commandCode, const runtime::CommandData& data) {
  switch (commandCode) {
    // A rule block that fails to open leaves the old rules, the skin and every window as they are.
    case kCommandRulesChanged: {
      const bool opened = OpenRuleBlock();
      if (opened && IsActive()) {
        PushSkin();
        RefreshAllWindows();
      }
      break;
    }
    case kCommandServerGone:
      // Made inactive first so that hook calls checking IsActive stop at once; then the rules are
      // dropped, extended windows are told to unregister, and the lists are purged.
      active_.store(false, std::memory_order_release);
      {
        std::lock_guard lock(mappingInfoLock_);
        mappingInfo_.reset();
      }
      DetachAllWindows();
      PurgeVanishedWindows();
      break;
    case kCommandSettingChanged:
      if (data == "EventLogEnabled") {
        bool haveService = false;
        {
          std::lock_guard lock(mappingInfoLock_);
          haveService = static_cast<bool>(serviceMapping_);
        }
        // Without a service block, for example after a failed Init, the setting change is a second
        // chance to open one.
        if (haveService)
          ReadSettings();
        else
          OpenServiceBlock();
      } else if (data == "TabbedExplorerEnabled") {
        // The setting matters only inside the explorer process, where every window is re-examined.
        if (environment_.explorerProcess) RefreshAllWindows();
      }
      break;
    case kCommandServerRegistered: {
      bool haveService = false;
      bool haveRules = false;
      {
        std::lock_guard lock(mappingInfoLock_);
        haveService = static_cast<bool>(serviceMapping_);
        haveRules = static_cast<bool>(mappingInfo_);
      }
      // The pool is remade here because unloading releases it.
      CreateIconManagerPool();
      if (haveService)
        ReadSettings();
      else if (!OpenServiceBlock())
        return;
      // The rule block is opened and published only when none is held (for example after
      // kCommandServerGone); a failed open returns without activating.
      if (!haveRules) {
        if (!OpenRuleBlock()) return;
        Publish();
      }
      active_.store(true, std::memory_order_release);
      RefreshAllWindows();
      break;
    }
    case kCommandUnloading:
      {
        std::lock_guard lock(mappingInfoLock_);
        // Only the service block is dropped; the rule block, the extenders and the thread hook
        // list object stay, and the list is only emptied.
        serviceMapping_.reset();
      }
      if (threadHookList_) {
        runtime::RemoveThreadDetachRoutine();
        threadHookList_->Clear();
      }
      ReleaseIconManagerPool();
      break;
    default:
      break;
  }
}

model::RefPtr<extender::IWindowPart> CaptionButtonsTrigger(IWindowExtender& extender) {
  // Each missing step (no owner interface, no trigger list, no trigger of that name) gives null.
  auto owner = model::RefPtr<IWindowExtender>(&extender).As<extender::IWindowPartOwner>();
  extender::TWindowParts* triggers = owner ? owner->GetTriggers() : nullptr;
  return triggers ? triggers->GetItemByName(kCaptionButtonsTriggerName) : nullptr;
}

void TRuleDispatcher::CreateIconManagerPool() {
  if (!environment_.createIconManagerPool) return;
  // Checked before creating, so no pool is built while one is installed.
  if (IconManagerPool()) return;
  // Made outside the lock; of two threads that race here, the first to install wins.
  model::RefPtr<IIconManagerPool> pool = environment_.createIconManagerPool();
  {
    std::lock_guard lock(iconManagerPoolLock_);
    // Checked again under the lock: the losing thread's pool is dropped when its reference goes
    // out of scope, and only the winner sets the process-wide pool.
    if (iconManagerPool_) return;
    iconManagerPool_ = pool;
  }
  if (environment_.ownsProcessHooks) SetProcessIconManagerPool(pool);
}

void TRuleDispatcher::ReleaseIconManagerPool() noexcept {
  model::RefPtr<IIconManagerPool> pool;
  {
    std::lock_guard lock(iconManagerPoolLock_);
    pool = std::move(iconManagerPool_);
  }
  // A new rule block must reach the next pool.
  needUpdateSkin_.store(1);
  // The process-wide pool is cleared only while it is this dispatcher's pool.
  if (pool && environment_.ownsProcessHooks && ProcessIconManagerPool().Get() == pool.Get())
    SetProcessIconManagerPool(nullptr);
}

model::RefPtr<IIconManagerPool> TRuleDispatcher::IconManagerPool() {
  std::lock_guard lock(iconManagerPoolLock_);
  return iconManagerPool_;
}

void TRuleDispatcher::PushSkinOnce(IIconManagerPool& pool) {
  // The atomic exchange lets exactly one caller push per raise of the flag. The skin pushed is the
  // one GetWindowRuleSkin gives for a null window.
  if (needUpdateSkin_.exchange(0) == 0) return;
  pool.SetIconManagerParamsString(GetWindowRuleSkin(nullptr));
}

void TRuleDispatcher::PushSkin() {
  // Skins are loaded only once a window shows caption buttons: most processes never need them.
  if (!needUpdateSkin_.load()) return;
  // With no pool the flag stays raised, so a later call can still push.
  model::RefPtr<IIconManagerPool> pool = IconManagerPool();
  if (!pool) return;
  std::vector<ExtenderEntry> extenders;
  {
    std::lock_guard lock(windowExtendersLock_);
    // The list is copied under the lock and the triggers are queried after it is released. The
    // first live window with an attached caption-button trigger causes one push; when there is
    // none the flag stays raised.
    extenders = windowExtenders_;
  }
  for (const ExtenderEntry& entry : extenders) {
    if (!::IsWindow(entry.wnd)) continue;
    model::RefPtr<extender::IWindowPart> trigger = CaptionButtonsTrigger(*entry.extender);
    if (trigger && trigger->IsAttached()) {
      PushSkinOnce(*pool);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Refreshing all windows.

void TRuleDispatcher::RefreshAllWindows() {
  // Runs on the messenger client's thread: a window thread that does not answer is asked once.
  UnansweringThreads threads;
  for (HWND wnd : CollectWindows()) RefreshWindowState(wnd, false, threads.CaptionTimeoutFor(wnd));
}

std::vector<HWND> TRuleDispatcher::CollectWindows() {
  Collection collection;
  // Returning true keeps the enumeration going over every top-level window.
  platform::ForEachTopLevelWindow([&](HWND wnd) {
    Visit(wnd, false, collection);
    return true;
  });
  // Extended windows the enumeration did not reach are visited directly.
  std::vector<HWND> unseen;
  {
    std::lock_guard lock(windowExtendersLock_);
    for (const auto& entry : windowExtenders_)
      if (!collection.extendedSeen.count(entry.wnd)) unseen.push_back(entry.wnd);
  }
  // Visited after the lock is released, like every call Visit makes.
  for (HWND wnd : unseen) Visit(wnd, false, collection);
  return std::move(collection.list);
}

void TRuleDispatcher::Visit(HWND wnd, bool child, Collection& collection) {
  if (child && !IsMdiChildCandidate(wnd)) return;
  // The console observer window is only woken with WM_NULL and never collected.
  if (HasClass(wnd, protocol::kConsoleObserverWindowClass.wide)) {
    ::PostMessageW(wnd, WM_NULL, 0, 0);
    return;
  }
  DWORD pid = 0;
  ::GetWindowThreadProcessId(wnd, &pid);
  if (pid != ::GetCurrentProcessId() || !windows::IsTopLevelApplicationWindow(wnd)) return;
  // An extended window is collected even when invisible, so it can still be refreshed or detached;
  // a window that is neither extended nor visible is skipped.
  if (IsWindowExtended(wnd))
    collection.extendedSeen.insert(wnd);
  else if (!::IsWindowVisible(wnd))
    return;
  collection.list.push_back(wnd);
  // Only a top-level visit enumerates children, so a child's own children are not visited from
  // here.
  if (child) return;
  platform::ForEachChildWindow(wnd, [&](HWND c) {
    Visit(c, true, collection);
    return true;
  });
}

void TRuleDispatcher::SendServiceCommand(HWND wnd, WPARAM code, LPARAM arg) {
  const UINT service = platform::ServiceMessage();
  // Posting in a reduced-hook process; otherwise SendNotifyMessageW, which does not wait for
  // another thread's window procedure.
  if (environment_.reducedHookProcess)
    ::PostMessageW(wnd, service, code, arg);
  else
    ::SendNotifyMessageW(wnd, service, code, arg);
}

void TRuleDispatcher::RefreshWindowState(HWND wnd, bool force) {
  RefreshWindowState(wnd, force, windows::kCaptionTimeoutMs);
}

void TRuleDispatcher::RefreshWindowState(HWND wnd, bool force, unsigned captionTimeoutMs) {
  const std::optional<std::uint32_t> mark = ReadWindowMarks(wnd);
  const model::TRuleInfo rule = GetWindowRuleInfo(wnd, captionTimeoutMs);
  // The mark holds the CRC the window was handled with; an equal CRC means nothing changed unless
  // force is set.
  if (mark && rule.ParamsCRC == *mark && !force) return;
  // An enabled exclusion rule counts as a rule even with CRC 0. Example: mark 5 and a rule with
  // CRC 7 gives kUnregRuleChanged. A CRC-0 rule that is not an exclusion gives kUnregRuleGone.
  // With no mark and CRC 7 the window is considered; with neither, nothing is sent.
  const bool hasRule = rule.ParamsCRC != 0 || (rule.Enabled && rule.RuleType == RuleType::rtExclusion);
  if (mark && !hasRule)
    SendServiceCommand(wnd, protocol::kSvcUnregisterWindow, kUnregRuleGone);
  else if (mark && hasRule)
    SendServiceCommand(wnd, protocol::kSvcUnregisterWindow, kUnregRuleChanged);
  else if (!mark && hasRule)
    SendServiceCommand(wnd, protocol::kSvcConsiderWindow, 0);
}

void TRuleDispatcher::DetachAllWindows() {
  const std::vector<HWND> windows = GetExtendedWindowsList();
  const UINT service = platform::ServiceMessage();
  const ATOM noninvasive = runtime::Messages().noninvasiveAtom;
  // Windows are detached in reverse of the extended list's order.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    HWND wnd = *it;
    if (environment_.reducedHookProcess) {
      ::PostMessageW(wnd, service, protocol::kSvcUnregisterWindow, kUnregDetachAll);
    } else if (windows::IsMarkedNoninvasive(wnd, noninvasive)) {
      // Its extender must be gone before the dispatcher goes on; a window that does not
      // answer within the time is skipped.
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(wnd, service, protocol::kSvcUnregisterWindow, kUnregDetachAll, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                            kDetachTimeoutMs, &result);
    } else {
      ::SendNotifyMessageW(wnd, service, protocol::kSvcUnregisterWindow, kUnregDetachAll);
    }
  }
}

model::RefPtr<runtime::IPlugin> CreateRuleDispatcher(DispatcherEnvironment environment) {
  // The caller holds the only reference to the new dispatcher.
  return model::RefPtr<runtime::IPlugin>(new TRuleDispatcher(std::move(environment)));
}

}  // namespace dl::rules
