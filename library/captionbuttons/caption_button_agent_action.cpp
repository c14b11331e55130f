// What a caption button takes from its action: visibility, hint, the operation behind its
// picture, the click and the menu.
#include "library/activators/hot_key_shortcut_text.h"
#include "library/activators/operations.h"
#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/model/text_util.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::captionbuttons {

using activators::IAction;
using activators::IAgent;
using activators::IOperation;
using activators::TActionKind;

namespace {

bool BooleanParam(const activators::IAgent& agent, std::wstring_view name, bool def) {
  try {
    return agent.GetParamValue(name, model::Variant(def)).AsBoolean();
  } catch (...) {
    // Not a boolean word: the default.
    return def;
  }
}

bool IsQuickbooksClass(const std::wstring& cls) {
  return model::SameText(cls, L"MauiForm") || model::SameText(cls, L"MauiFrame");
}

}  // namespace

void TEACaptionButtonAgent::AttachWindow() {
  extender::IWindowHandler* handler = Handler();
  if (handler && !messageHandlerAttached_) {
    handler->AttachMessageHandler(this);
    messageHandlerAttached_ = true;
  }
  // The toggle button has no action: its hint comes from the trigger and its visibility from
  // the layout. A separator only splits the row into groups: it stays as the rule says.
  isSeparator_ = IsSeparator();
  if (!isToggleAgent_ && !isSeparator_) RefreshFromAction();
  activeState_ = 0;
  isQuickbooksWindow_ = handler && IsQuickbooksClass(handler->GetWndClassName());
  TAgent::AttachWindow();
}

void TEACaptionButtonAgent::DetachWindow() {
  CancelPresses();
  if (messageHandlerAttached_) {
    if (extender::IWindowHandler* handler = Handler()) handler->DetachMessageHandler(this);
    messageHandlerAttached_ = false;
  }
  TAgent::DetachWindow();
}

void TEACaptionButtonAgent::RefreshFromAction() {
  const model::RefPtr<IAction> action = BoundAction();
  if (!action) {
    // Nothing to run: the button is not shown and never clicks.
    SetVisible(false);
    return;
  }
  if (!BooleanParam(*this, L"transient", false)) {
    const model::RefPtr<IOperation> next = action->GetNextOperation();
    action->UpdateOperationInfo(next.Get(), this);
  }
  UpdateHint(*action);
  RefreshEnabledState(*action);
  SetVisible(action->IsEnabled());
}

void TEACaptionButtonAgent::SetVisible(bool visible) {
  if (IsVisible() == visible && !GetParamValue(L"visible", model::Variant()).IsEmpty()) return;
  SetParamValue(L"visible", model::Variant(std::wstring(visible ? L"-1" : L"0")));
}

model::RefPtr<IOperation> TEACaptionButtonAgent::GetOperation(IAction& action, IAgent* context) {
  IAgent* agent = context ? context : this;
  switch (agent->GetActionKind()) {
    case TActionKind::ak_NextOperation:
      return action.GetNextVisibleOperation();
    case TActionKind::ak_ConcreteOperation: {
      const model::RefPtr<activators::IOperations> operations = action.GetOperations();
      if (!operations) return {};
      model::RefPtr<IOperation> operation = operations->GetItems(model::Variant(agent->GetOperationName()));
      if (!operation || !BooleanParam(*agent, L"transient", false)) return operation;
      // A transient button shows its own copy, which the action fills for this agent alone.
      model::RefPtr<IOperation> copy =
          activators::MakeOperation(operation->GetName(), operation->GetImage(), operation->GetDownImage(),
                                    operation->GetCaption(), operation->GetHotKeyInfo());
      action.UpdateOperationInfo(copy.Get(), agent);
      return copy;
    }
    case TActionKind::ak_ShowUI:
      return {};
  }
  return {};
}

void TEACaptionButtonAgent::UpdateHint(IAction& action) {
  const model::RefPtr<IOperation> operation = GetOperation(action, this);
  if (!operation) return;
  std::wstring hint = operation->GetCaption();
  const activators::TKeyInfo key = activators::TKeyInfo::FromValue(operation->GetHotKeyInfo());
  // A key the rule could not read, or one switched off, is no shortcut to show.
  if (key.Value() != 0 && !key.Has(activators::TShiftKey::skError) && !key.Has(activators::TShiftKey::skDisabled)) {
    const std::wstring shortcut = activators::KeyInfoToShortcutText(key);
    if (!shortcut.empty()) hint += L" (" + shortcut + L")";
  }
  hint_ = std::move(hint);
}

void TEACaptionButtonAgent::RefreshEnabledState(IAction& action) {
  if (UpdateImages(&action) && IsAttached() && IsVisible()) Redraw();
}

void TEACaptionButtonAgent::OnUpdate(activators::IPublisher*) {
  if (isToggleAgent_ || IsSeparator()) return;
  const model::RefPtr<IAction> action = BoundAction();
  if (!action) return;
  const bool enabled = action->IsEnabled();
  const bool visibilityChanged = IsVisible() != enabled;
  if (visibilityChanged) SetVisible(enabled);
  UpdateHint(*action);
  RefreshEnabledState(*action);
  TEACaptionButtonTrigger* trigger = Trigger();
  if (!trigger) return;
  trigger->UpdateHintText(this);
  if (!trigger->DrawExpected()) return;
  if (visibilityChanged) {
    trigger->Changed();
    trigger->UpdateMainWindowFrame(0);
  }
  if (trigger->CheckComposition() && trigger->HasFloatingWindow()) trigger->RedrawAsync();
}

void TEACaptionButtonAgent::Redraw() {
  if (TEACaptionButtonTrigger* trigger = Trigger()) trigger->RedrawAsync();
}

void TEACaptionButtonAgent::Click() {
  if (isToggleAgent_) {
    if (TEACaptionButtonTrigger* trigger = Trigger()) trigger->OnToggleButtonClick();
    return;
  }
  if (BooleanParam(*this, L"menu_on_left_click", false)) {
    PopupMenu();
    return;
  }
  // Hidden buttons never click, whatever a queued message says.
  if (!BoundAction()) return;
  Execute();
}

bool TEACaptionButtonAgent::HasPopupMenu() {
  if (isToggleAgent_) return false;
  const model::RefPtr<IAction> action = BoundAction();
  return action && action->HasExtendedUI(activators::TUIContext::ucCaptionButton, this);
}

void TEACaptionButtonAgent::PopupMenu() {
  if (isToggleAgent_) return;
  if (const model::RefPtr<IAction> action = BoundAction())
    action->ShowExtendedUI(activators::TUIContext::ucCaptionButton, this);
}

}  // namespace dl::captionbuttons
