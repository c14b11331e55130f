/*
 * Implements agents, the parts that run an action found by name, and their collection. Rule
 * parameters arrive through SetParam: known keys fill fields, and the rest go to a parameter list
 * that GetParamString writes out and CloneModified builds from. An agent may hold sub-agents built
 * from "combo_agent" and passes Init, Bind, AttachWindow and their counterparts on to them. Bind
 * subscribes to the bound action's publisher and may register the agent with the window handler;
 * Unbind undoes what Bind did. Execute runs the action according to the action kind.
 */
#include "library/activators/agents.h"

#include "library/activators/observers.h"
#include "library/model/class_registry.h"
#include "library/model/event_log.h"
#include "library/model/hex.h"
#include "library/model/text_util.h"

namespace dl::activators {
namespace {

// Sets the guard for the length of one call and clears it again, also when the call raises.
class NestedSetParamScope {
 public:
  explicit NestedSetParamScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~NestedSetParamScope() { flag_ = false; }
  NestedSetParamScope(const NestedSetParamScope&) = delete;
  NestedSetParamScope& operator=(const NestedSetParamScope&) = delete;

 private:
  bool& flag_;
};

// Of an agent's parameter value: a number or a boolean word, false for anything else.
std::intptr_t IntegerOrZero(const model::Variant& value) noexcept {
  try {
    // An exception of any type from the conversion gives 0, so a malformed "agent_id" or "context"
    // reads as zero and does not escape.
    return value.AsInteger();
  } catch (...) {
    return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TAgents.

model::RefPtr<IAgent> TAgents::GetItems(int index) const { return AgentOf(GetItemsI(index).Get()); }

bool TAgents::Add(IAgent* agent) {
  if (!agent) return false;
  // The collection holds extender faces keyed by the agent's name; a nil result means the base
  // refused the agent.
  return TInterfaceCollection::Add(static_cast<extender::IAgent*>(agent), false, agent->GetName()) != nullptr;
}

void* TAgents::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IAgents::kIid) return static_cast<IAgents*>(this);
  return TAbstractCollection::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------
// Construction and parameters.

void TAgent::InitObject() {
  TAbstractItem::InitObject();
  // SetParamValue dereferences params_ without a check, so it relies on this having run first.
  params_ = new model::TAgentParams();
}

void TAgent::SetParam(const std::wstring& name, const model::Variant& value) {
  TAbstractItem::SetParam(name, value);
  if (name == L"action_name") {
    actionName_ = value.AsString();
    return;
  }
  if (name == L"action_kind") {
    actionKind_ = ParseActionKind(value.AsString());
    return;
  }
  // Keys that fill a field are not kept among the parameters, so that the parameter string
  // and the clones built from it carry only what the rule says beyond them.
  if (name == L"operation_name") {
    operationName_ = value.AsString();
    return;
  }
  if (name == L"lag_enabled") {
    lagEnabled_ = value.AsBoolean();
    return;
  }
  if (name == L"lag_interval") {
    lagInterval_ = value.AsInteger();
    return;
  }
  if (name == L"combo_agent") {
    RebuildSubagents(value.AsString());
    return;
  }
  // SetParam and SetParamValue call each other so that a value set from either side reaches both
  // the list and a derived SetParam; the flag cuts the cycle. Example: SetParam("x", 5) raises the
  // flag, SetParamValue stores x=5, sees the flag and returns, and the scope then clears it.
  if (nestedSetParam_) return;
  NestedSetParamScope scope(nestedSetParam_);
  if (model::SameText(name, L"Caption")) SetParamValue(name, model::HexToString(value.AsString()));
  else SetParamValue(name, value);
}

void TAgent::SetParamValue(std::wstring_view name, const model::Variant& value) {
  if (!params_->ChangeValue(name, value)) params_->Add(name, value);
  if (nestedSetParam_) return;
  NestedSetParamScope scope(nestedSetParam_);
  // Called from outside, this forwards to SetParam, so a key such as "lag_interval" also sets its
  // field while staying in the list; called from SetParam, the raised flag stops it before this
  // point.
  SetParam(std::wstring(name), value);
}

model::Variant TAgent::GetParamValue(std::wstring_view name, const model::Variant& def) const {
  model::Variant value;
  if (params_ && params_->GetValue(name, value)) return value;
  return def;
}

// Lag counts only when enabled, except -1, which passes through either way: disabled with 500
// gives 0, and disabled with -1 gives -1.
int TAgent::GetLagInterval() const { return lagEnabled_ || lagInterval_ == -1 ? lagInterval_ : 0; }

std::wstring TAgent::GetParamString() const {
  std::wstring text;
  if (!params_) return text;
  std::wstring name;
  model::Variant value;
  for (int i = 0; i < params_->GetCount(); ++i) {
    // Each pair becomes "\name=value", so a=1 and b=x give "\a=1\b=x"; a pair that cannot be read
    // is skipped.
    if (!params_->GetNameAndValue(i, name, value)) continue;
    text += L'\\';
    text += name;
    text += L'=';
    text += value.AsString();
  }
  return text;
}

model::RefPtr<IAgent> TAgent::CloneModified(std::wstring_view modifications) const {
  std::wstring params = GetParamString();
  // The modifications follow the current pairs, and the whole string goes to the class factory
  // with this agent's registry class name; an object that is not an agent gives an empty result.
  params.append(modifications);
  return AgentOf(model::CreateObjectByClassName(params, RegistryClassName()).Get());
}

void TAgent::TearDownSubagents() {
  if (!subagents_) return;
  // Walking from the end keeps the indices still to visit valid while Delete removes entries; a
  // nil entry is removed without teardown.
  for (int i = subagents_->GetCount() - 1; i >= 0; --i) {
    if (model::RefPtr<IAgent> sub = subagents_->GetItems(i)) {
      if (sub->IsAttached()) sub->DetachWindow();
      sub->Unbind();
      sub->Done();
    }
    subagents_->Delete(i);
  }
}

void TAgent::RebuildSubagents(std::wstring_view value) {
  TearDownSubagents();
  model::TTwoArrayOfString pairs;
  // With no pairs, the old sub-agents stay torn down and no collection is created if none existed.
  if (model::SplitParams(value, model::kParamDelimiter, model::kParamAssignment, pairs) == 0) return;
  if (!subagents_) subagents_ = new TAgents();
  for (const auto& pair : pairs) {
    if (pair.name != L"agent") continue;
    model::RefPtr<model::TAbstractObject> object;
    try {
      object = model::CreateObjectByClassName(pair.value, L"agent");
    } catch (const std::exception&) {
      // A sub-agent that refuses its parameters is left out; the agent keeps the others.
      model::WriteEventLog(L"TAgent;combo_agent;" + GetName() + L";construction failed");
      continue;
    }
    // An object that is not an agent is dropped without a log line, and Add refuses one whose name
    // is taken.
    if (model::RefPtr<IAgent> sub = AgentOf(object.Get())) subagents_->Add(sub.Get());
  }
}

void* TAgent::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IEAObserver::kIid) return static_cast<IEAObserver*>(this);
  if (iid == IWindowPart::kIid) return static_cast<IWindowPart*>(this);
  if (iid == model::ISlave::kIid) return static_cast<model::ISlave*>(this);
  if (iid == IAgent::kIid) return static_cast<extender::IAgent*>(this);
  return TAbstractItem::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------
// Life cycle.

void TAgent::Init(model::IItem* owner) {
  owner_ = model::QueryAs<IWindowPartOwner>(owner);
  ForEachAgent(subagents_.Get(), false, [&](IAgent& sub) { sub.Init(owner); });
}

void TAgent::Done() {
  ForEachAgent(subagents_.Get(), true, [](IAgent& sub) { sub.Done(); });
  if (params_) params_->Clear();
  owner_.Reset();
}

model::RefPtr<model::IItem> TAgent::GetOwner() const {
  return owner_ ? model::RefPtr<model::IItem>(owner_.Get()) : model::RefPtr<model::IItem>();
}

IWindowHandler* TAgent::Handler() const { return owner_ ? owner_->GetWindowHandler() : nullptr; }

model::RefPtr<IAction> TAgent::BoundAction() const { return FindAction(owner_.Get(), actionName_); }

std::intptr_t TAgent::AgentId() const { return IntegerOrZero(GetParamValue(L"agent_id", 0)); }

void TAgent::Bind() {
  if (model::RefPtr<IAction> action = BoundAction()) {
    if (model::RefPtr<IPublisher> publisher = action->GetPublisher()) {
      publisher->Attach(this);
      // The publisher is kept so that Unbind detaches from the one attached here, not from
      // whatever the name lookup finds later.
      observed_ = publisher;
    }
  }
  // An id of 0, which is what a missing or non-numeric "agent_id" reads as, skips registration.
  if (const std::intptr_t id = AgentId()) {
    if (IWindowHandler* handler = Handler()) {
      handler->RegisterSpecialAgent(this, id);
      registeredSpecial_ = true;
    }
  }
  ForEachAgent(subagents_.Get(), false, [](IAgent& sub) { sub.Bind(); });
}

void TAgent::Unbind() {
  ForEachAgent(subagents_.Get(), true, [](IAgent& sub) { sub.Unbind(); });
  if (registeredSpecial_) {
    if (IWindowHandler* handler = Handler()) handler->UnregisterSpecialAgent(this);
    registeredSpecial_ = false;
  }
  // Moving out clears observed_, so a second Unbind detaches nothing.
  if (model::RefPtr<IPublisher> publisher = std::move(observed_)) publisher->Detach(this);
}

void TAgent::AttachWindow() {
  attached_ = true;
  ForEachAgent(subagents_.Get(), false, [](IAgent& sub) { sub.AttachWindow(); });
}

void TAgent::DetachWindow() {
  ForEachAgent(subagents_.Get(), true, [](IAgent& sub) {
    if (sub.IsAttached()) sub.DetachWindow();
  });
  attached_ = false;
}

void TAgent::Execute() {
  // The action is looked up by name on each run, so an agent with no owner or with an unknown
  // action name does nothing.
  model::RefPtr<IAction> action = BoundAction();
  if (!action) return;
  switch (actionKind_) {
    case TActionKind::ak_NextOperation:
      action->ExecuteNextOperation(this);
      break;
    case TActionKind::ak_ConcreteOperation:
      action->ExecuteOperation(operationName_, this);
      break;
    case TActionKind::ak_ShowUI: {
      // A missing or non-numeric "context" reads as 0, which is ucCaptionButton; 1 is ucHotkey.
      const auto context = static_cast<int>(IntegerOrZero(GetParamValue(L"context", 0)));
      action->ShowExtendedUI(static_cast<TUIContext>(context), this);
      break;
    }
  }
}

}  // namespace dl::activators
