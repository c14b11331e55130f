// Window registration, rule lookup, and the creation and removal of extenders.
#include "library/rules/rule_dispatcher.h"

#include <algorithm>
#include <mutex>

#include "platform/callback_guard.h"
#include "platform/registered_messages.h"
#include "library/windows/classification_windows.h"
#include "library/model/class_registry.h"
#include "library/rules/never_extended_classes.h"
#include "library/rules/registration_notice.h"
#include "library/rules/window_band.h"
#include "library/rules/window_text.h"
#include "library/rules/window_marks.h"
#include "platform/text.h"
#include "protocol/object_names.h"
#include "protocol/rule_param_names.h"

using namespace dl::windows;

namespace dl::rules {
namespace {


bool Contains(const std::vector<HWND>& list, HWND wnd) noexcept {
  return std::find(list.begin(), list.end(), wnd) != list.end();
}
// Removes every occurrence of the handle, not just the first.
void Erase(std::vector<HWND>& list, HWND wnd) noexcept {
  list.erase(std::remove(list.begin(), list.end(), wnd), list.end());
}

// Holds an extender's exclusive access for a scope, released also when a step throws.
class ExclusiveAccess {
 public:
  // Requests access in the constructor and releases it in the destructor, so a throw from Init,
  // Bind or Done still releases it.
  explicit ExclusiveAccess(IWindowExtender& extender) noexcept : extender_(extender) {
    extender_.RequestExclusiveAccess();
  }
  ~ExclusiveAccess() { extender_.ReleaseExclusiveAccess(); }
  ExclusiveAccess(const ExclusiveAccess&) = delete;
  ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

 private:
  IWindowExtender& extender_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Small list operations, each under its own lock.

std::shared_ptr<IRuleBlock> TRuleDispatcher::RuleBlock() {
  // Callers get their own shared_ptr, so the block stays alive for the whole lookup even if it is
  // replaced meanwhile.
  std::lock_guard lock(mappingInfoLock_);
  return mappingInfo_;
}

model::RefPtr<IWindowExtender> TRuleDispatcher::FindExtender(HWND wnd) {
  std::lock_guard lock(windowExtendersLock_);
  for (const auto& entry : windowExtenders_)
    if (entry.wnd == wnd) return entry.extender;
  return {};
}

bool TRuleDispatcher::IsWindowExtended(HWND wnd) { return static_cast<bool>(FindExtender(wnd)); }

// Unlike FindExtender, this returns a bare pointer and no reference.
runtime::IExtenderHookView* TRuleDispatcher::GetWindowExtender(HWND wnd) {
  std::lock_guard lock(windowExtendersLock_);
  for (const auto& entry : windowExtenders_)
    if (entry.wnd == wnd) return entry.extender->HookView();
  return nullptr;
}

bool TRuleDispatcher::IsRegistered(HWND wnd) {
  std::lock_guard lock(windowListLock_);
  return Contains(windowList_, wnd);
}

bool TRuleDispatcher::WindowIsUnbinding(HWND wnd) {
  std::lock_guard lock(windowListLock_);
  return Contains(unbindingWindowList_, wnd);
}

bool TRuleDispatcher::HasWindowParams(HWND wnd) {
  std::lock_guard lock(winExParamsLock_);
  return std::any_of(winExParams_.begin(), winExParams_.end(), [&](const auto& p) { return p.second == wnd; });
}

// Each window keeps at most one stored string; a second store replaces the first.
void TRuleDispatcher::StoreParams(HWND wnd, std::wstring params) {
  std::lock_guard lock(winExParamsLock_);
  for (auto& entry : winExParams_) {
    if (entry.second == wnd) {
      entry.first = std::move(params);
      return;
    }
  }
  winExParams_.emplace_back(std::move(params), wnd);
}

// Removes the string as it returns it, so a stored string is handed out only once.
std::optional<std::wstring> TRuleDispatcher::TakeParams(HWND wnd) {
  std::lock_guard lock(winExParamsLock_);
  for (auto it = winExParams_.begin(); it != winExParams_.end(); ++it) {
    if (it->second == wnd) {
      std::wstring params = std::move(it->first);
      winExParams_.erase(it);
      return params;
    }
  }
  return std::nullopt;
}

void TRuleDispatcher::DropParams(HWND wnd) { (void)TakeParams(wnd); }

void TRuleDispatcher::DeleteCaptionData(HWND wnd) {
  std::lock_guard lock(captionDataLock_);
  captionData_.erase(wnd);
}

// Only a registered window can be marked excluded, but clearing the mark works for any window.
void TRuleDispatcher::SetExcluded(HWND wnd, bool excluded) {
  std::lock_guard lock(windowListLock_);
  if (!excluded)
    Erase(excludedWindowList_, wnd);
  else if (Contains(windowList_, wnd) && !Contains(excludedWindowList_, wnd))
    excludedWindowList_.push_back(wnd);
}

bool TRuleDispatcher::IsExcluded(HWND wnd) {
  std::lock_guard lock(windowListLock_);
  return Contains(excludedWindowList_, wnd);
}

void TRuleDispatcher::AddUnbinding(HWND wnd) {
  std::lock_guard lock(windowListLock_);
  if (!Contains(unbindingWindowList_, wnd)) unbindingWindowList_.push_back(wnd);
}

void TRuleDispatcher::RemoveUnbinding(HWND wnd) {
  std::lock_guard lock(windowListLock_);
  Erase(unbindingWindowList_, wnd);
}

// The handles come from each extender's GetWnd, not from the entry's key.
std::vector<HWND> TRuleDispatcher::GetExtendedWindowsList() {
  std::lock_guard lock(windowExtendersLock_);
  std::vector<HWND> windows;
  windows.reserve(windowExtenders_.size());
  for (const auto& entry : windowExtenders_) windows.push_back(entry.extender->GetWnd());
  return windows;
}

// Each count is read under its own lock, so together the counts need not describe one moment.
TRuleDispatcher::ListSizes TRuleDispatcher::Sizes() {
  ListSizes sizes{};
  {
    std::lock_guard lock(windowExtendersLock_);
    sizes.extenders = windowExtenders_.size();
  }
  {
    std::lock_guard lock(windowListLock_);
    sizes.windows = windowList_.size();
    sizes.unbinding = unbindingWindowList_.size();
  }
  {
    std::lock_guard lock(winExParamsLock_);
    sizes.params = winExParams_.size();
  }
  {
    std::lock_guard lock(captionDataLock_);
    sizes.captions = captionData_.size();
  }
  return sizes;
}

// When the environment supplies describeWindow, it replaces the description of the real window.
model::TWindowInfo TRuleDispatcher::Describe(HWND wnd, unsigned captionTimeoutMs) {
  return environment_.describeWindow ? environment_.describeWindow(wnd) : DescribeRealWindow(wnd, captionTimeoutMs);
}

void TRuleDispatcher::Notify(int code, const std::string& data) {
  if (environment_.sendToServer) environment_.sendToServer(std::string(), code, data);
}

// ---------------------------------------------------------------------------------------
// From a window event to a registration.

void TRuleDispatcher::ConsiderWindow(HWND wnd, int reason, UINT, UINT ignoreVisibility) {
  // Runs for every window event of the process. A caption change goes on even for an extended
  // window, since it can lead Apply to replace the extender.
  if (!IsActive()) return;
  // Early exits first: this runs for every window event of the process.
  if (reason != kReasonCaptionChanged && IsWindowExtended(wnd)) return;
  const bool bandPasses =
      environment_.passesBandStep ? environment_.passesBandStep(wnd) : WindowPassesBandStep(wnd);
  if (!bandPasses) return;
  if (IsNeverExtendedClass(ComposedClassNameOf(wnd))) return;
  RegisterWindow(wnd, reason);
  // An extender is only made once a rule string is stored, and only through CheckVisibleWindow; a
  // non-zero ignoreVisibility skips its visibility test.
  if (HasWindowParams(wnd)) CheckVisibleWindow(wnd, ignoreVisibility != 0);
}

// Lists the window the first time it is seen, and records its caption then. It looks the rule up
// in the current block and hands the result to Apply. Without a block, nothing is listed.
void TRuleDispatcher::RegisterWindow(HWND wnd, int reason) {
  std::shared_ptr<IRuleBlock> rules = RuleBlock();
  if (!rules) return;
  bool listed = false;
  bool excluded = false;
  {
    std::lock_guard lock(windowListLock_);
    listed = Contains(windowList_, wnd);
    excluded = listed && Contains(excludedWindowList_, wnd);
    if (!listed) windowList_.push_back(wnd);
  }
  // A window settled with its rule (a stored string, or an exclusion) waits for a caption change.
  if (listed && reason != kReasonCaptionChanged && (excluded || HasWindowParams(wnd))) return;
  // The caption is recorded only at the first registration, with ChangeCount 0 and the current
  // tick count.
  if (!listed) {
    std::string caption = ReadCaption(wnd);
    if (!caption.empty()) {
      std::lock_guard lock(captionDataLock_);
      captionData_.insert_or_assign(wnd, TWindowCaptionData{std::move(caption), 0, ::GetTickCount(), 0});
    }
  }
  const int action = reason == kReasonCaptionChanged ? kNoticeCaptionRuleChanged : kNoticeRegistered;
  const model::TWindowInfo window = Describe(wnd);
  RuleLookup found;
  // A lookup that throws leaves the lookup empty with rule type rtNone, so no notice is built.
  try {
    found = rules->FindRule(window);
  } catch (...) {
    found = {};  // a rule block that cannot be read gives no rule
  }
  std::string notice;
  // A notice needs a server sender and a rule. A repeated registration without a caption change
  // builds one only when the rule gave parameters.
  if (environment_.sendToServer && found.Info.RuleType != RuleType::rtNone &&
      (!listed || reason == kReasonCaptionChanged || !found.Params.empty()))
    notice = BuildRegistrationNotice(window, found.Info);
  Apply(action, window, found.Params, found.Info, notice);
}

void TRuleDispatcher::Apply(int action, const model::TWindowInfo& window, const std::wstring& params,
                            const model::TRuleInfo& rule, const std::string& notice) {
  HWND wnd = reinterpret_cast<HWND>(window.Wnd);
  // If the window is gone by now, it is unregistered instead of being given a rule.
  if (!::IsWindow(wnd)) {
    UnregisterWindow(wnd, kUnregVanished);
    return;
  }
  // For a registration with parameters, the window is marked with the rule's checksum, then either
  // excluded or given a stored string for CheckVisibleWindow. Without parameters, its marks are
  // removed.
  if (action == kNoticeRegistered) {
    if (!params.empty()) {
      SetWindowMarks(wnd, rule.ParamsCRC);
      if (rule.RuleType == RuleType::rtExclusion) {
        // An exclusion keeps the library out of the window, whatever parameters it carries
        // (a name for the main program): no string is stored, so no extender is made.
        DropParams(wnd);
        SetExcluded(wnd, true);
      } else {
        // Lotus Notes builds its frame after creating it.
        if (window.WindowClass == L"NOTES") ::Sleep(150);
        StoreParams(wnd, params);
      }
    } else {
      RemoveWindowMarks(wnd);
    }
    if (!notice.empty()) Notify(kNoticeRegistered, notice);
    return;
  }
  // A caption change.
  const bool newRuleApplies = rule.RuleType != RuleType::rtExclusion && rule.Enabled;
  const std::wstring newName = newRuleApplies ? platform::AnsiToWide(rule.Name.value_or(std::string())) : std::wstring();
  model::RefPtr<IWindowExtender> extender = FindExtender(wnd);
  const std::wstring currentName = extender ? extender->GetParamDefault(protocol::kWindowRuleNameParam, L"") : std::wstring();
  // Equal names, including both empty, leave everything as it is.
  if (newName == currentName) return;
  if (!currentName.empty() && currentName != protocol::kDefaultWindowRuleName) {
    // A window with a specific rule never falls back to the default rule by its caption.
    if (newName == protocol::kDefaultWindowRuleName) return;
    if (!newName.empty()) {
      std::lock_guard lock(captionDataLock_);
      auto it = captionData_.find(wnd);
      // When one specific rule replaces another, the caption record's ChangeCount is raised to at
      // least kCaptionChangeNever.
      if (it != captionData_.end()) it->second.ChangeCount = std::max(it->second.ChangeCount, kCaptionChangeNever);
    }
  }
  // If the caption change yields no rule name, the current extender stays as it is.
  if (newName.empty()) return;
  // OnClose with kUnregReplaceExtender keeps the window registered. The string stored below then
  // leads ConsiderWindow (through HasWindowParams) to CheckVisibleWindow, which makes a new
  // extender from the new rule.
  if (extender)
    OnClose(extender.Get(), kUnregReplaceExtender);
  else
    DropParams(wnd);
  SetExcluded(wnd, false);
  StoreParams(wnd, params);
  SetWindowMarks(wnd, rule.ParamsCRC);
  if (!notice.empty()) Notify(kNoticeCaptionRuleChanged, notice);
}

void TRuleDispatcher::CheckVisibleWindow(HWND wnd, bool ignoreVisibility) {
  // An invisible window is extended only when ignoreVisibility is set or NeedToExtend asks for it.
  if (!ignoreVisibility && !::IsWindowVisible(wnd) && !NeedToExtend(wnd)) return;
  std::optional<std::wstring> params;
  {
    std::lock_guard lock(winExParamsLock_);
    // The string is copied under the lock, and DropParams removes it before the extender is made.
    for (const auto& entry : winExParams_)
      if (entry.second == wnd) params = entry.first;
  }
  if (!params) return;
  // When the environment names a toolbox for the window, "\toolbox=<name>" is appended to the
  // parameters.
  if (environment_.toolboxFor) {
    std::wstring toolbox = environment_.toolboxFor(wnd);
    if (!toolbox.empty()) *params += L"\\toolbox=" + toolbox;
  }
  DropParams(wnd);
  CreateExtender(wnd, *params);
}

// Creating and listing the extender happen under the extenders lock, so two threads cannot both
// list an extender for one window. Init, Bind and AttachWindow run after the lock is released.
void TRuleDispatcher::CreateExtender(HWND wnd, const std::wstring& params) {
  model::RefPtr<IWindowExtender> created;
  {
    std::lock_guard lock(windowExtendersLock_);
    const bool present = std::any_of(windowExtenders_.begin(), windowExtenders_.end(),
                                     [&](const ExtenderEntry& e) { return e.wnd == wnd; });
    if (!present) {
      try {
        created = model::CreateObjectByClassName(params, kWindowExtenderClassName).As<IWindowExtender>();
      } catch (...) {
        created.Reset();  // a parameter the extender refuses: the window stays as it is
      }
      if (created) windowExtenders_.push_back({wnd, created});
    }
  }
  if (created) {
    try {
      // The steps run in a fixed order under exclusive access: Init with this dispatcher as owner,
      // Bind, the skin push when it is needed, and AttachWindow last.
      ExclusiveAccess access(*created);
      created->Init(this);
      created->Bind();
      if (NeedUpdateSkin()) {
        model::RefPtr<IIconManagerPool> pool = IconManagerPool();
        model::RefPtr<extender::IWindowPart> trigger = CaptionButtonsTrigger(*created);
        // The skin is pushed only when a pool exists and the extender's caption-button trigger
        // accepts the window.
        if (pool && trigger && trigger->IsProperWindow(wnd)) PushSkinOnce(*pool);
      }
      created->AttachWindow(wnd);
    } catch (...) {
      // The extender stays listed; it asks to be closed when its window goes.
    }
  }
  // Every creation also sweeps away windows that have vanished.
  PurgeVanishedWindows();
}

// Extenders and registrations of windows that no longer exist. The snapshot is taken
// under the lock and the windows are unregistered outside it, so that unregistering
// (which takes the other lists' locks and calls the extenders) never nests in it.
void TRuleDispatcher::PurgeVanishedWindows() {
  std::vector<HWND> vanished;
  {
    std::lock_guard lock(windowExtendersLock_);
    // The handles are collected newest first.
    for (auto it = windowExtenders_.rbegin(); it != windowExtenders_.rend(); ++it)
      if (!::IsWindow(it->wnd)) vanished.push_back(it->wnd);
  }
  // For a window with an extender, this goes through OnClose, which removes the extender from the
  // list.
  for (HWND wnd : vanished) UnregisterWindow(wnd, kUnregVanished);
  {
    std::lock_guard lock(captionDataLock_);
    // Caption records of vanished windows are erased in place, and erase returns the next
    // iterator.
    for (auto it = captionData_.begin(); it != captionData_.end();)
      it = ::IsWindow(it->first) ? std::next(it) : captionData_.erase(it);
  }
  // Registered windows without an extender vanish too; their handles could come back as
  // other windows.
  std::vector<HWND> gone;
  {
    std::lock_guard lock(windowListLock_);
    for (auto it = windowList_.rbegin(); it != windowList_.rend(); ++it)
      if (!::IsWindow(*it)) gone.push_back(*it);
  }
  for (HWND wnd : gone) UnregisterWindow(wnd, kUnregVanished);
}

// With an extender, unregistering goes through OnClose. OnClose calls back here once the extender
// is unlisted, if the window is still registered. Without an extender, the window leaves every
// list and loses its stored string and its marks.
void TRuleDispatcher::UnregisterWindow(HWND wnd, int kind) {
  if (model::RefPtr<IWindowExtender> extender = FindExtender(wnd)) {
    // Inside its own window procedure the extender asks again once it has left it.
    if (extender->WindowProcNestingCount() == 0) OnClose(extender.Get(), kind);
    return;
  }
  DeleteCaptionData(wnd);
  {
    std::lock_guard lock(windowListLock_);
    // The window counts as unbinding while its state is cleared, until RemoveUnbinding runs below.
    if (!Contains(unbindingWindowList_, wnd)) unbindingWindowList_.push_back(wnd);
    Erase(windowList_, wnd);
    Erase(excludedWindowList_, wnd);
  }
  DropParams(wnd);
  RemoveWindowMarks(wnd);
  RemoveUnbinding(wnd);
  // After a rule change, the window is considered afresh as an ordinary event with visibility
  // ignored, so it can pick up the new rule at once.
  if (kind == kUnregRuleChanged) ConsiderWindow(wnd, kReasonEvent, platform::ServiceMessage(), 1);
}

void TRuleDispatcher::OnClose(IWindowExtender* extender, int unregKind) {
  if (!extender) return;
  // This local reference keeps the extender alive after its list entry is erased.
  model::RefPtr<IWindowExtender> hold(extender);
  const HWND wnd = extender->GetWnd();
  bool again = false;
  {
    std::lock_guard lock(windowListLock_);
    if (!Contains(unbindingWindowList_, wnd)) unbindingWindowList_.push_back(wnd);
    // Replacing an extender keeps the window registered. Any other kind of close unregisters the
    // window afterwards, if it is still listed.
    again = unregKind != kUnregReplaceExtender && Contains(windowList_, wnd);
  }
  {
    std::lock_guard lock(windowExtendersLock_);
    windowExtenders_.erase(std::remove_if(windowExtenders_.begin(), windowExtenders_.end(),
                                          [&](const ExtenderEntry& e) { return e.extender.Get() == extender; }),
                           windowExtenders_.end());
  }
  // DetachWindow, Unbind and Done run in that order under exclusive access. A throw is recorded,
  // and the close goes on.
  try {
    ExclusiveAccess access(*extender);
    extender->DetachWindow();
    extender->Unbind();
    extender->Done();
  } catch (...) {
    platform::RecordCallbackFailure("rule_dispatcher: OnClose");
  }
  // FindExtender no longer finds this extender, so UnregisterWindow clears the registration
  // instead of closing a second time.
  if (again) UnregisterWindow(wnd, unregKind);
  // The unbinding mark set at the start of the close lasts until here.
  RemoveUnbinding(wnd);
}

// ---------------------------------------------------------------------------------------
// Caption changes.

void TRuleDispatcher::OnCaptionChanged(HWND wnd, UINT message, LPARAM caption) {
  // Only registered top-level application windows are tracked, and only while the dispatcher is
  // active; the property opts a window out.
  if (!IsActive() || !windows::IsTopLevelApplicationWindow(wnd) || !IsRegistered(wnd)) return;
  if (::GetPropW(wnd, protocol::kNoCaptionTrackingPropertyName)) return;
  bool consider = false;
  {
    // Decided under the caption lock; the window is considered after it is released.
    std::unique_lock lock(captionDataLock_);
    auto it = captionData_.find(wnd);
    // On the first caption event for a window with no record, a record is made with ChangeCount 1
    // and the window is considered at once.
    if (it == captionData_.end()) {
      captionData_.emplace(wnd, TWindowCaptionData{std::string(), 1, ::GetTickCount(), 0});
      consider = true;
    } else {
      std::string text;
      if (message == WM_SETTEXT) {
        // WM_SETTEXT carries the new text in lParam; a null lParam leaves the text empty.
        if (caption) text = CaptionFromSetText(wnd, caption);
      } else {
        // Other messages are throttled by the record's timing. A throttled check returns, and
        // unique_lock releases the lock.
        if (!ThrottleCaptionCheck(it->second, ::GetTickCount())) return;
        lock.unlock();  // reading may send WM_GETTEXT to the window
        text = ReadCaption(wnd);
        lock.lock();
        // While the lock was released, the record may have been erased or the iterator
        // invalidated, so the record is looked up again.
        it = captionData_.find(wnd);
        if (it == captionData_.end()) return;
      }
      // TakeNewCaption updates the record with the new text and decides whether the window is
      // looked up again.
      consider = TakeNewCaption(it->second, text, environment_.shellExperienceHost);
    }
  }
  // The window is considered outside the lock, since RegisterWindow and Apply take
  // captionDataLock_ again.
  if (consider) ConsiderWindow(wnd, kReasonCaptionChanged, message, 0);
}

// ---------------------------------------------------------------------------------------
// Queries.

model::TRuleInfo TRuleDispatcher::GetWindowRuleInfo(HWND wnd, unsigned captionTimeoutMs) {
  // Looks the rule up without registering, storing or notifying anything. A missing block or a
  // failed lookup gives a default TRuleInfo.
  std::shared_ptr<IRuleBlock> rules = RuleBlock();
  if (!rules) return {};
  try {
    return rules->FindRule(Describe(wnd, captionTimeoutMs)).Info;
  } catch (...) {
    return {};
  }
}

// The window is not used; the skin belongs to the rule block.
std::string TRuleDispatcher::GetWindowRuleSkin(HWND) {
  std::shared_ptr<IRuleBlock> rules = RuleBlock();
  if (!rules) return {};
  try {
    return rules->Skin();
  } catch (...) {
    return {};
  }
}

void TRuleDispatcher::OnMessageFromServer(HWND receiverWnd, std::wstring_view receiver, int commandCode,
                                          const runtime::CommandData& data) {
  // A message for a window without an extender is dropped.
  if (model::RefPtr<IWindowExtender> extender = FindExtender(receiverWnd))
    extender->OnMessageFromServer(receiverWnd, receiver, commandCode, data);
}

// Answers for the two interfaces the dispatcher implements itself and leaves every other interface
// to TAbstractPlugin.
void* TRuleDispatcher::FindInterface(const model::Guid& iid) noexcept {
  if (iid == runtime::IServerMessageRedirector::kIid) return static_cast<runtime::IServerMessageRedirector*>(this);
  if (iid == IWindowExtenderOwner::kIid) return static_cast<IWindowExtenderOwner*>(this);
  return TAbstractPlugin::FindInterface(iid);
}

}  // namespace dl::rules
