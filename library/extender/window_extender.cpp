// The extender's life: construction from parameters, Init/Bind, attach, the post-attach hook
// check, detach, Unbind/Done and destruction.
#include "protocol/rule_param_names.h"
#include "library/extender/window_extender.h"

#include <utility>

#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/windows/classification_windows.h"
#include "library/windows/noninvasive_marks.h"
#include "library/windows/process_flags.h"
#include "library/subclassing/utility_window.h"
#include "library/extender/window_extender_logic.h"
#include "library/windows/window_identity.h"
#include "library/model/class_registry.h"
#include "library/model/event_log.h"
#include "library/model/hex.h"
#include "library/model/params.h"
#include "platform/callback_guard.h"
#include "platform/process_identity.h"
#include "platform/registered_messages.h"

using namespace dl::windows;
using namespace dl::subclassing;

namespace dl::extender {
namespace {

// g_serial numbers the names given in InitObject; g_live counts the extenders alive right now and
// is read through LiveCount.
constinit std::atomic<long> g_serial{0};
constinit std::atomic<long> g_live{0};

constexpr wchar_t kAppFrameInputSinkClass[] = L"ApplicationFrameInputSinkWindow";

template <typename F>
void ForEachPart(TWindowParts* parts, bool reverse, F&& f) {
  if (!parts) return;
  const int count = parts->GetCount();
  for (int k = 0; k < count; ++k) {
    const int i = reverse ? count - 1 - k : k;
    if (model::RefPtr<IWindowPart> part = parts->GetItemByIndex(i)) f(*part);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Part collections.

bool TWindowParts::Add(IWindowPart* part) {
  if (!part) return false;
  // The part's name is its key in the collection, which GetItemByName looks up; a null part, or a
  // failed insert, gives false.
  return TInterfaceCollection::Add(part, false, part->GetName()) != nullptr;
}

model::RefPtr<IWindowPart> TWindowParts::GetItemByIndex(int index) const {
  model::RefPtr<model::IInterface> item = GetItemsI(index);
  return item.As<IWindowPart>();
}

model::RefPtr<IWindowPart> TWindowParts::GetItemByName(std::wstring_view name) const {
  const int index = IndexByKey(name);
  // A negative index means no part has that name, and an empty pointer comes back.
  return index < 0 ? model::RefPtr<IWindowPart>() : GetItemByIndex(index);
}

// ---------------------------------------------------------------------------------------
// Construction and parameters.

TWindowExtender::TWindowExtender() {
  // A live extender keeps the library busy: its window may call into it at any time.
  runtime::StorageCountIn();
  // Paired with the decrement and StorageCountOut in the destructor.
  g_live.fetch_add(1);
}

TWindowExtender::~TWindowExtender() {
  // Detaches while the timers, subclassed children and handlers still exist, and only then clears
  // them.
  if (wnd_) DetachWindow();
  timerCollection_.Clear();
  {
    // The children lists are changed only under their lock, as in DetachWindow.
    std::lock_guard lock(subclassedWindowsLock_);
    subclassedWindows_.clear();
    officeMenuBarHandlers_.clear();
  }
  messageHandlers_.clear();
  g_live.fetch_sub(1);
  runtime::StorageCountOut();
}

long TWindowExtender::LiveCount() noexcept { return g_live.load(); }

void TWindowExtender::InitObject() {
  TAbstractItem::InitObject();
  // fetch_add returns the value before the increment, so the first extender is named
  // WindowExtender1.
  SetName(L"WindowExtender" + std::to_wstring(g_serial.fetch_add(1) + 1));
  actions_ = new TWindowParts();
  triggers_ = new TWindowParts();
  properties_ = new model::TPointerCollection();
  serverMessageSubscribers_ = new model::TInterfaceCollection();
  params_ = new model::TStringCollection();
}

void TWindowExtender::SetParam(const std::wstring& name, const model::Variant& value) {
  TAbstractItem::SetParam(name, value);
  const std::wstring text = value.AsString();
  // action and trigger entries build parts, and special_icons and toolbox are kept apart; every
  // other parameter is stored under its name after HexToString.
  if (name == L"action" || name == L"trigger") {
    AddPart(name, text);
  } else if (name == L"special_icons") {
    specialIcons_ = text;
  } else if (name == L"toolbox") {
    model::RefPtr<model::TAbstractObject> object;
    try {
      object = model::CreateObjectFromSpec(text);
    } catch (...) {
      object.Reset();  // a toolbox that fails to build leaves the window without one
    }
    // When no object results, the class name is logged and toolbox_ keeps its earlier value; an
    // object that is not an IToolbox clears it.
    if (object) toolbox_ = object.As<IToolbox>();
    else model::WriteEventLog(L"WindowExtender;toolbox;" + SplitPartSpec(text).className + L";not available");
  } else {
    params_->Add(model::HexToString(text), false, name);
  }
}

void TWindowExtender::AddPart(const std::wstring& kind, const std::wstring& value) {
  const PartSpec spec = SplitPartSpec(value);
  std::wstring partName;
  model::ExtractParam(spec.params, L"name", partName);
  TWindowParts* parts = kind == L"trigger" ? triggers_.Get() : actions_.Get();
  // Same kind and same name: the later spec's parameters are applied to the existing part, and no
  // second part is added.
  if (model::RefPtr<IWindowPart> existing = parts->GetItemByName(partName)) {
    existing->ParseParams(spec.params);  // a later entry amends the earlier one
    return;
  }
  if (!model::FindObjectClass(spec.className)) {
    // Rules may already name capabilities that this library does not have yet.
    model::WriteEventLog(L"WindowExtender;" + kind + L";" + spec.className + L";unknown class skipped");
    return;
  }
  model::RefPtr<model::TAbstractObject> object;
  try {
    object = model::CreateObjectByClassName(spec.params, spec.className);
  } catch (...) {
    // One part that refuses its parameters leaves the others in place.
    model::WriteEventLog(L"WindowExtender;" + kind + L";" + spec.className + L";construction failed");
    return;
  }
  if (!object) return;
  model::RefPtr<IWindowPart> part;
  // The object must offer the interface of its kind; one that does not is dropped without a log
  // line.
  if (kind == L"trigger") part = object.As<ITrigger>();
  else part = object.As<IAction>();
  if (part) parts->Add(part.Get());
}

std::wstring TWindowExtender::GetParamDefault(std::wstring_view name, std::wstring_view def) const {
  std::wstring value;
  // A value that SetParam stored under this name wins over the default.
  if (params_ && params_->GetValue(name, value)) return value;
  return std::wstring(def);
}

void* TWindowExtender::FindInterface(const model::Guid& iid) noexcept {
  // Each interface the extender offers is answered with the matching base pointer; any other id
  // goes to TAbstractItem.
  if (iid == IMMCenterSubscriber::kIid) return static_cast<IMMCenterSubscriber*>(this);
  if (iid == IMessageHandler::kIid) return static_cast<IMessageHandler*>(this);
  if (iid == IChildMessageHandler::kIid) return static_cast<IChildMessageHandler*>(this);
  if (iid == runtime::IServerMessageRedirector::kIid) return static_cast<runtime::IServerMessageRedirector*>(this);
  if (iid == IWindowPartOwner::kIid) return static_cast<IWindowPartOwner*>(this);
  if (iid == IWindowHandler::kIid) return static_cast<IWindowHandler*>(this);
  if (iid == extender::IWindowExtender::kIid) return static_cast<extender::IWindowExtender*>(this);
  if (iid == model::ISlave::kIid) return static_cast<model::ISlave*>(this);
  return TAbstractItem::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------
// Init, Bind, Unbind, Done.

void TWindowExtender::Init(model::IItem* owner) {
  // The owner lookup may give null. Parts are initialised as toolbox, then actions, then triggers,
  // the order Bind keeps and Unbind and Done reverse.
  owner_ = model::QueryAs<extender::IWindowExtenderOwner>(owner);
  if (toolbox_) toolbox_->Init(this);
  ForEachPart(actions_.Get(), false, [&](IWindowPart& p) { p.Init(this); });
  ForEachPart(triggers_.Get(), false, [&](IWindowPart& p) { p.Init(this); });
}

void TWindowExtender::Bind() {
  if (toolbox_) toolbox_->Bind();
  ForEachPart(actions_.Get(), false, [](IWindowPart& p) { p.Bind(); });
  ForEachPart(triggers_.Get(), false, [](IWindowPart& p) { p.Bind(); });
  // The flag keeps a repeated Bind from subscribing twice and lets Unbind unsubscribe only what
  // was subscribed.
  if (!subscribedToMonitors_) {
    SubscribeToMonitorUpdates(this);
    subscribedToMonitors_ = true;
  }
}

void TWindowExtender::Unbind() {
  if (subscribedToMonitors_) {
    UnsubscribeFromMonitorUpdates(this);
    subscribedToMonitors_ = false;
  }
  ForEachPart(triggers_.Get(), true, [](IWindowPart& p) { p.Unbind(); });
  ForEachPart(actions_.Get(), true, [](IWindowPart& p) { p.Unbind(); });
  if (toolbox_) toolbox_->Unbind();
}

void TWindowExtender::Done() {
  // A window still attached is detached before the parts are told they are done.
  if (wnd_) DetachWindow();
  ForEachPart(triggers_.Get(), true, [](IWindowPart& p) { p.Done(); });
  ForEachPart(actions_.Get(), true, [](IWindowPart& p) { p.Done(); });
  if (toolbox_) toolbox_->Done();
  owner_.Reset();
}

model::RefPtr<model::IItem> TWindowExtender::GetOwner() const {
  // An unset owner gives an empty pointer.
  return owner_ ? model::RefPtr<model::IItem>(owner_.Get()) : model::RefPtr<model::IItem>();
}

// ---------------------------------------------------------------------------------------
// Attach.

void TWindowExtender::WriteLifecycleLine(std::wstring_view operation, std::wstring_view detail) const noexcept {
  try {
    // The method is noexcept, so a failure while building or writing the line is recorded rather
    // than thrown.
    if (!model::EventLogEnabled()) return;
    model::WriteEventLog(ExtenderLogLine(GetParamDefault(protocol::kWindowRuleNameParam, L""), windowClassName_,
                                         reinterpret_cast<std::uintptr_t>(wnd_), operation, detail));
  } catch (...) {
    platform::RecordCallbackFailure("window_extender: WriteLifecycleLine");
  }
}

void TWindowExtender::AttachWindow(HWND wnd) {
  // One window per extender: a second attach, or a null window, is ignored.
  if (wnd_ || !wnd) return;
  wnd_ = wnd;
  windowClassName_ = ComposedClassName(wnd);
  WriteLifecycleLine(L"AttachWindow", L"-");

  // A message-only window that runs ServiceProc on this object and receives the timer collection's
  // timers.
  serviceWnd_.reset(AllocateUtilityWindow(MakeWndMethod<&TWindowExtender::ServiceProc>(this), HWND_MESSAGE, nullptr,
                                      WS_POPUP, WS_EX_TOOLWINDOW));
  timerCollection_.SetWindowHandle(serviceWnd_.get());
  const ExecutableIdentity& exe = Executable();
  timerCollection_.SetIdSeed(TimerIdSeedFor(exe.lowerName, exe.lowerPath));

  ComputeFlags();
  OfferWindowToParts();
  // Parts may destroy the window while deciding; then DetachWindow undoes the setup and nothing is
  // hooked.
  if (!::IsWindow(wnd_)) {
    // Destroyed while the parts looked at it: nothing to follow.
    DetachWindow();
    return;
  }
  FollowWindow();

  if (isApplicationFrameWindow_) {
    // At most the first input-sink child is subclassed; the loop body always ends with break.
    for (HWND child = ::FindWindowExW(wnd_, nullptr, kAppFrameInputSinkClass, nullptr); child;) {
      appFrameInputSinkWnd_ = child;
      SubclassChildWindow(child, this);
      break;
    }
  }
  ::PostMessageW(wnd_, platform::ServiceMessage(), protocol::kSvcAttachComplete, 0);
}

void TWindowExtender::ComputeFlags() {
  const ProcessFlags& process = CurrentProcessFlags();
  isDialogInExplorer_ = Executable().lowerName == L"explorer.exe" && windowClassName_ == L"#32770";
  isMdi_ = IsMdiChild(wnd_);
  isMetroFrame_ = IsImmersiveFrame(wnd_);
  // The window counts as an application frame only inside the frame-host or shell process.
  isApplicationFrameWindow_ = windows::IsApplicationFrameWindow(wnd_) && (process.frameHost || process.shell);
  isTabbedContainerWindow_ = IsTabbedContainer(wnd_);
  isGoogleChromeWindow_ = IsChromiumWindow(wnd_);
}

void TWindowExtender::OfferWindowToParts() {
  auto offer = [&](IWindowPart& part) {
    try {
      // A part that rejects the window is unbound at once and takes no further part in its life.
      if (part.IsProperWindow(wnd_)) part.AttachWindow();
      else part.Unbind();
    } catch (...) {
      // A part that fails here is treated as one that does not fit; the others go on.
      WriteLifecycleLine(L"AttachWindow", L"part failed: " + part.GetName());
      try {
        // A failure during this cleanup is recorded as well, and the loop goes on with the next
        // part.
        if (part.IsAttached()) part.DetachWindow();
        part.Unbind();
      } catch (...) {
        platform::RecordCallbackFailure("window_extender: OfferWindowToParts");
      }
    }
  };
  // Offered in the order toolbox, actions, triggers.
  if (toolbox_) offer(*toolbox_);
  ForEachPart(actions_.Get(), false, offer);
  ForEachPart(triggers_.Get(), false, offer);
}

bool TWindowExtender::NeedsNoninvasiveFollowing() const {
  // The decision also depends on whether nvsmartmax64.dll is loaded in this process.
  return extender::NeedsNoninvasiveFollowing(windowClassName_, Executable().lowerPath,
                                             platform::IsModuleLoaded(L"nvsmartmax64.dll"));
}

void TWindowExtender::FollowWindow() {
  const WndMethod method = MakeWndMethod<&TWindowExtender::WindowProc>(this);
  // Console windows are followed through their observer window; with no observer nothing is
  // hooked, and consoles never get the check timer.
  if (IsConsoleWindow(wnd_)) {
    if (HWND observer = ConsoleObserverOf(wnd_)) {
      hook_ = std::make_unique<WHook>(observer, method);
      consoleFollowed_ = true;
    }
    return;
  }
  // Such windows are only marked with the noninvasive atom: no hook and no check timer.
  if (NeedsNoninvasiveFollowing()) {
    MarkNoninvasive(wnd_, runtime::Messages().noninvasiveAtom);
    return;
  }
  hook_ = std::make_unique<WHook>(wnd_, method);
  // Both counters start at zero for each new hook.
  checkExtenderTryCount_ = 0;
  rehookCount_ = 0;
  checkExtenderTimer_ = timerCollection_.CreateNewTimer();
  // Without a timer the hook is still set but never checked.
  if (checkExtenderTimer_) {
    checkExtenderTimer_->SetInterval(kHookCheckIntervalMs);
    checkExtenderTimer_->SetOnTimer([this](Timer& t) { CheckExtenderTimerNotify(t); });
    checkExtenderTimer_->SetEnabled(true);
  }
}

void TWindowExtender::CheckExtenderTimerNotify(Timer& sender) {
  // Once the window is gone, the checks stop.
  if (!::IsWindow(wnd_)) {
    sender.SetEnabled(false);
    return;
  }
  DWORD_PTR answer = 0;
  // Bounded: a window that hangs must not hang the check with it.
  if (::SendMessageTimeoutW(wnd_, platform::ServiceMessage(), protocol::kSvcQueryHookInPlace, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 1000,
                            &answer) &&
      static_cast<LRESULT>(answer) == protocol::kSvcHookInPlace) {
    // The check stops after kHookChecksToTrust good answers in a row; the count restarts only with
    // a rehook.
    if (++checkExtenderTryCount_ >= kHookChecksToTrust) sender.SetEnabled(false);
    return;
  }
  // A failed or timed-out send, or any other answer, means the hook is not in place.
  sender.SetEnabled(false);
  if (!hook_) return;
  // Up to kMaxRehooks times, the window is rehooked from scratch and checking starts over; after
  // that, only a warning is logged and the timer stays off.
  if (rehookCount_ < kMaxRehooks) {
    ++rehookCount_;
    hook_->RehookWindowFromScratch();
    checkExtenderTryCount_ = 0;
    sender.SetEnabled(true);
    return;
  }
  WriteLifecycleLine(L"CheckExtenderTimerNotify", L"[WARNING] Rehook count exceeded");
}

// ---------------------------------------------------------------------------------------
// Detach.

void TWindowExtender::DetachWindow() {
  if (!wnd_) return;
  // The timers stop before the service window that receives them is destroyed.
  timerCollection_.SetWindowHandle(nullptr);
  timerCollection_.Clear();
  serviceWnd_.reset();
  // These pointers came from the collection just cleared, so they are nulled with it.
  checkExtenderTimer_ = nullptr;
  officeTimer_ = nullptr;
  officeRecheckTimer_ = nullptr;
  colorChange_.reset();
  if (appFrameInputSinkWnd_) {
    UnsubclassChildWindow(appFrameInputSinkWnd_, this);
    appFrameInputSinkWnd_ = nullptr;
  }
  // The trampoline turns into a forwarder: a message still on its way reaches the window's
  // previous procedure, never this object.
  hook_.reset();
  consoleFollowed_ = false;
  tooltip_.reset();
  auto detach = [](IWindowPart& part) {
    if (part.IsAttached()) part.DetachWindow();
  };
  // Parts detach in the reverse order of attachment: triggers, then actions, then the toolbox
  // last.
  ForEachPart(triggers_.Get(), true, detach);
  ForEachPart(actions_.Get(), true, detach);
  if (toolbox_) detach(*toolbox_);
  // After the parts: they may still have finished their own transparency or cloaking.
  DetachWindowServices();
  {
    // Children subclassed for parts that never let them go: unhooked with the window.
    std::lock_guard lock(subclassedWindowsLock_);
    subclassedWindows_.clear();
  }
  officeMenuBarWnd_ = nullptr;
  officeSubclassingEnabled_ = false;
  // Cleared last, so every step above still sees the window handle.
  wnd_ = nullptr;
}

void TWindowExtender::ReapplyRule() {
  if (!wnd_) return;
  HWND target = wnd_;
  // A console followed through its observer gets the refresh at the observer, whose procedure is
  // the hooked one.
  if (consoleFollowed_ && hook_) target = hook_->Handle();
  ::PostMessageW(target, platform::ServiceMessage(), protocol::kSvcRefreshWindowState, 0);
}

void TWindowExtender::ResetHook() {
  // Without a hook, nothing is done.
  if (hook_) hook_->RehookWindow(false);
}

// ---------------------------------------------------------------------------------------

void RegisterWindowExtenderClass() noexcept {
  try {
    // Registers only when the name is free, so a second call leaves the registered class in place.
    if (!model::FindObjectClass(extender::kWindowExtenderClassName))
      model::RegisterObjectClass<TWindowExtender>(extender::kWindowExtenderClassName);
  } catch (...) {
    // Taken meanwhile: the class that holds the name is the one to use.
  }
}

}  // namespace dl::extender
