// The action's life cycle, its runs with their log lines, the hover preview and the extended
// user interface.
#include "library/activators/actions.h"

#include "library/activators/action_context.h"
#include "library/model/error.h"
#include "library/model/event_log.h"
#include "platform/callback_guard.h"
#include "platform/registered_messages.h"
#include "protocol/message_names.h"

namespace dl::activators {
namespace {

// Handler parameter whose value fills the rule-name field of each log line; empty when the handler
// has none.
constexpr wchar_t kRuleNameParam[] = L"window_rule_name";
// A window positioned in its parent's client coordinates carries this property.
constexpr wchar_t kChildCoordinatesProp[] = L"{F5C8B9D3-736F-4773-890A-789C4FB52FD0}";
// Sent to a modern-app frame before a menu opens over it.
constexpr UINT kMetroFrameMenuMessage = 0x87D3;

// Library errors give their own message; for any other exception, each byte of what() becomes one
// wide character, with no code-page decoding.
std::wstring MessageOf(const std::exception& e) {
  if (const auto* error = dynamic_cast<const model::Error*>(&e)) return error->Message();
  const std::string what = e.what();
  return std::wstring(what.begin(), what.end());
}

}  // namespace

TAction::~TAction() {
  // Agents may still hold the publisher; it must not name a subject that is gone.
  if (publisher_) publisher_->Done();
}

// CreateOperations fills operations_ and may set currentOperation_; its name then seeds
// lastAppliedOperationName_, so RemoveHoverEffect has something to rerun before any real run.
void TAction::InitObject() {
  TAbstractItem::InitObject();
  loggingPolicy_ = TLoggingPolicy::lpSuccessfulOnly;
  operations_ = new TOperations();
  CreateOperations();
  if (currentOperation_) lastAppliedOperationName_ = currentOperation_->GetName();
  publisher_ = new TPublisher();
}

// Only "localized_params" is decoded. Each operation with a matching localized caption gets that
// caption, and the others keep theirs.
void TAction::SetParam(const std::wstring& name, const model::Variant& value) {
  TAbstractItem::SetParam(name, value);
  if (name != L"localized_params") return;
  localizedParams_ = DecodeLocalizedParams(value.AsString());
  for (int i = 0; i < operations_->GetCount(); ++i) {
    model::RefPtr<IOperation> operation = operations_->GetItems(i);
    std::wstring caption;
    if (operation && LocalizedCaption(localizedParams_, operation->GetName(), caption)) operation->SetCaption(caption);
  }
}

void* TAction::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IWindowPart::kIid) return static_cast<IWindowPart*>(this);
  if (iid == model::ISlave::kIid) return static_cast<model::ISlave*>(this);
  if (iid == IAction::kIid) return static_cast<extender::IAction*>(this);
  return TAbstractItem::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------
// Life cycle.

void TAction::Init(model::IItem* owner) {
  // Stays null when the owner has no window-part-owner interface. Handler() then returns null, and
  // no log lines are written.
  owner_ = model::QueryAs<IWindowPartOwner>(owner);
  publisher_->Init(this);
}

// The publisher is finished first, so no observer is notified while the contexts and the owner are
// released.
void TAction::Done() {
  publisher_->Done();
  lastAppliedContext_.Reset();
  extendedUIContext_.Reset();
  owner_.Reset();
}

model::RefPtr<model::IItem> TAction::GetOwner() const {
  return owner_ ? model::RefPtr<model::IItem>(owner_.Get()) : model::RefPtr<model::IItem>();
}

IWindowHandler* TAction::Handler() const { return owner_ ? owner_->GetWindowHandler() : nullptr; }

void TAction::DetachWindow() {
  CloseExtendedUIMenu();
  attached_ = false;
}

void TAction::SetEnabled(bool value) {
  // A call that changes nothing notifies no one, so observers hear only real changes.
  if (disabled_ == !value) return;
  disabled_ = !value;
  NotifyObservers();
}

void TAction::NotifyObservers() {
  if (publisher_) publisher_->OnUpdate();
}

// ---------------------------------------------------------------------------------------
// Runs.

bool TAction::ApplyOperation(const std::wstring&, IAgent*) { return true; }

// The next operation is the one after the current one, wrapping to the first. With three
// operations and the current one at index 2, the next is index 0. An unknown name leaves both
// null, and ExecuteNextOperation then returns true without running anything.
void TAction::SetCurrentOperation(const std::wstring& operationName, IAgent* context) {
  currentOperation_.Reset();
  nextOperation_.Reset();
  const int index = operations_->IndexByKey(operationName);
  if (index >= 0) {
    currentOperation_ = operations_->GetItems(index);
    const int count = operations_->GetCount();
    nextOperation_ = operations_->GetItems(index + 1 < count ? index + 1 : 0);
  }
  UpdateOperationInfo(currentOperation_.Get(), context);
}

bool TAction::ExecuteOperation(const std::wstring& operationName, IAgent* context) {
  // A context with "ignore_enabled_state" set can still run a disabled action.
  if (!IsEnabled() && !ContextFlag(context, L"ignore_enabled_state")) return false;
  // A run may close the window, and with it detach and release this action.
  model::RefPtr<TAction> hold(this);
  // Null for an unknown name; EffectiveContext then returns the given context unchanged.
  const model::RefPtr<IOperation> operation = operations_->GetItems(operationName);
  const model::RefPtr<IAgent> ctx = EffectiveContext(context, operation.Get());
  bool result = true;
  // While a hover preview holds an operation, the run is only recorded and logged, and result
  // stays true. RemoveHoverEffect clears the name first, so its rerun is actually applied.
  if (hoverOperationName_.empty()) {
    try {
      result = ApplyOperation(operationName, ctx.Get());
    } catch (const std::exception& e) {
      result = false;
      WriteFailureLine(operationName, ctx.Get(), MessageOf(e));
    } catch (...) {
      result = false;
      WriteFailureLine(operationName, ctx.Get(), L"unknown error");
    }
  }
  lastAppliedOperationName_ = operationName;
  lastAppliedContext_ = ctx;
  // lpSkipAnyway writes no line at all; lpLogAnyway writes the success line even after a failure;
  // any other policy writes it only on success.
  if (loggingPolicy_ != TLoggingPolicy::lpSkipAnyway && (result || loggingPolicy_ == TLoggingPolicy::lpLogAnyway))
    WriteSuccessLine(operationName, ctx.Get());
  if (result) {
    // A "transient" context is not remembered. Otherwise the operation keeps it, and the operation
    // becomes current with its next one.
    if (operation && !ContextFlag(ctx.Get(), L"transient")) {
      operation->SetLastContext(ctx.Get());
      SetCurrentOperation(operationName, operation->GetLastContext().Get());
    }
    NotifyObservers();
  }
  return result;
}

bool TAction::ExecuteNextOperation(IAgent* context) {
  if (!nextOperation_) return true;
  return ExecuteOperation(nextOperation_->GetName(), context);
}

bool TAction::ApplyHoverEffect(const std::wstring& operationName, IAgent* context) {
  // ApplyOperation is called directly, not through ExecuteOperation, so neither the last applied
  // operation nor its context changes. Only std::exception is caught here.
  hoverOperationName_.clear();
  bool result = false;
  try {
    result = ApplyOperation(operationName, context);
  } catch (const std::exception& e) {
    WriteFailureLine(operationName, context, MessageOf(e));
  }
  // hoverInEffect_ marks a preview that RemoveHoverEffect may undo.
  if (result) {
    hoverInEffect_ = true;
    hoverOperationName_ = operationName;
    WriteSuccessLine(operationName, context);
    NotifyObservers();
  }
  return result;
}

bool TAction::RemoveHoverEffect() {
  if (!hoverInEffect_) return false;
  hoverOperationName_.clear();
  // Without a current operation, nothing is rerun and the result is false.
  if (!currentOperation_) return false;
  // A separate reference, because ExecuteOperation reassigns lastAppliedContext_ and could
  // otherwise release the agent it is running with.
  const model::RefPtr<IAgent> context = lastAppliedContext_;
  const bool result = ExecuteOperation(lastAppliedOperationName_, context.Get());
  hoverInEffect_ = false;
  NotifyObservers();
  return result;
}

// ---------------------------------------------------------------------------------------
// Event-log lines.

ActionLogFields TAction::LogFields(const std::wstring& operationName, IAgent* context) {
  // A name stored by ExecuteMenuCommand wins and is used only once. It is cleared here, so the
  // next line computes the name from the context again.
  ActionLogFields f;
  if (IWindowHandler* handler = Handler()) {
    f.ruleName = handler->GetParamDefault(kRuleNameParam, L"");
    f.windowClass = handler->GetWndClassName();
    f.window = reinterpret_cast<std::uintptr_t>(handler->GetWnd());
  }
  f.actionClass = GetClass().name;
  f.operation = operationName;
  if (!contextFullName_.empty()) f.contextName = std::move(contextFullName_);
  else f.contextName = ContextFullName(context, owner_.Get());
  contextFullName_.clear();
  if (context) f.contextParams = context->GetParamString();
  return f;
}

void TAction::WriteSuccessLine(const std::wstring& operationName, IAgent* context) noexcept {
  platform::GuardCallback("TAction: success line", [&] {
    // Checked inside the guard, so nothing is gathered when logging is off or the action has no
    // owner.
    if (!model::EventLogEnabled() || !owner_) return;
    model::WriteEventLog(ActionSuccessLine(LogFields(operationName, context)));
  });
}

void TAction::WriteFailureLine(const std::wstring& operationName, IAgent* context,
                               std::wstring_view message) noexcept {
  platform::GuardCallback("TAction: failure line", [&] {
    if (!model::EventLogEnabled() || !owner_) return;
    model::WriteEventLog(ActionFailureLine(LogFields(operationName, context), message));
  });
}

// ---------------------------------------------------------------------------------------
// Menus and the extended user interface.

bool TAction::ExecuteMenuCommand(const std::wstring&, IAgent* context, TMenuKind kind) {
  // The base only stores the context's full name plus "." and the menu kind's name for the next
  // log line, and returns false.
  contextFullName_ = ContextFullName(context, owner_.Get());
  contextFullName_ += L'.';
  contextFullName_ += MenuKindName(kind);
  return false;
}

bool TAction::HasExtendedUI(TUIContext uiContext, IAgent* context) {
  // Only caption-button and hot-key contexts can have the caption-button menu.
  if (uiContext == TUIContext::ucCaptionButton || uiContext == TUIContext::ucHotkey)
    return HasMenuOfKind(TMenuKind::mkCaptionButton, context);
  return false;
}

void TAction::ShowExtendedUI(TUIContext uiContext, IAgent* context) {
  if (!IsEnabled()) return;
  // Any open menu closes first, even when no new one is shown.
  CloseExtendedUIMenu();
  if (!HasExtendedUI(uiContext, context)) return;
  // Kept so that the menu's callback runs a chosen command with this context later.
  // CloseExtendedUI and Done clear it, after which the callback returns false.
  extendedUIContext_ = context;
  ShowExtendedUIMenu(uiContext, context);
}

void TAction::CloseExtendedUI() {
  CloseExtendedUIMenu();
  extendedUIContext_.Reset();
}

void TAction::CloseExtendedUIMenu() { popupMenu_.reset(); }

void TAction::ShowExtendedUIMenu(TUIContext, IAgent* context) {
  // What goes wrong while a menu opens leaves the window as it was.
  platform::GuardCallback("TAction: ShowExtendedUIMenu", [&] {
    std::wstring text = GetMenuStructure(TMenuKind::mkCaptionButton, context);
    if (text.empty()) return;
    IWindowHandler* handler = Handler();
    if (!handler) return;
    model::RefPtr<TAction> hold(this);
    const HWND wnd = handler->GetWnd();
    // Sent before the menu is built or shown.
    if (handler->IsMetroFrame()) ::SendMessageW(wnd, kMetroFrameMenuMessage, 0, 0);
    const ExtendedUIMenuOpener opener = GetExtendedUIMenuOpener();
    if (!opener) return;
    ExtendedUIMenuRequest request;
    request.window = wnd;
    request.serviceWindow = handler->GetServiceWnd();
    ::GetCursorPos(&request.screenPoint);
    request.consoleWindow = handler->IsConsole();
    request.menuText = std::move(text);
    // The context is read when the item is chosen, not now.
    request.execute = [this](const std::wstring& command, TMenuKind kind) {
      if (!extendedUIContext_) return false;
      const model::RefPtr<IAgent> context = extendedUIContext_;
      return ExecuteMenuCommand(command, context.Get(), kind);
    };
    const bool console = request.consoleWindow;
    const POINT point = request.screenPoint;
    std::unique_ptr<ExtendedUIMenu> menu = opener(request);
    if (console && menu && menu->Handle()) {
      // The console's process shows the menu and answers the chosen command.
      static const UINT patch = platform::RegisterMessageWithFallback(protocol::kConsolePatchMessage);
      // Packed like MAKELPARAM, with y in the high word and x in the low word. The point (100,
      // 200) gives 0x00C80064; a negative x of -1 becomes 0xFFFF.
      const LPARAM at = static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) | (point.x & 0xFFFF));
      ::SendMessageW(wnd, patch, protocol::kConsolePatchMenuPoint, at);
      const LRESULT command =
          ::SendMessageW(wnd, patch, protocol::kConsolePatchTrackMenu, reinterpret_cast<LPARAM>(menu->Handle()));
      // Only a positive reply counts as a chosen command.
      if (command > 0) menu->ClickCommand(static_cast<UINT>(command));
    }
    // A choice made inside a modal menu may have detached the action meanwhile.
    if (attached_) popupMenu_ = std::move(menu);
  });
}

// ---------------------------------------------------------------------------------------
// Window position, for derived actions.

void TAction::StorePosition() {
  // Stores screen coordinates. If the handler or GetWindowRect fails, any earlier stored position
  // is left as it was.
  IWindowHandler* handler = Handler();
  if (!handler) return;
  RECT rc{};
  if (!::GetWindowRect(handler->GetWnd(), &rc)) return;
  storedWinPos_ = rc;
  haveStoredPos_ = true;
}

bool TAction::RestorePosition(bool move, bool size) {
  // Used once: the stored position is dropped before anything else. The result is true even when
  // there is no window, since a position was consumed.
  if (!haveStoredPos_) return false;
  haveStoredPos_ = false;
  IWindowHandler* handler = Handler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  if (!wnd) return true;
  RECT rc = storedWinPos_;
  // The stored rectangle is in screen coordinates. For a window marked as child-positioned, it is
  // mapped into the parent's client coordinates, which SetWindowPos expects for such a window.
  if (::GetPropW(wnd, kChildCoordinatesProp))
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(wnd), reinterpret_cast<POINT*>(&rc), 2);
  // Moving and sizing are each applied only when asked for; activation and Z order are never
  // touched.
  UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  if (!move) flags |= SWP_NOMOVE;
  if (!size) flags |= SWP_NOSIZE;
  ::SetWindowPos(wnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, flags);
  return true;
}

}  // namespace dl::activators
