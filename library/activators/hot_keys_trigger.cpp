/*
 * Implements the hot-key agent and trigger. An agent reads its key text into a TKeyInfo, teaches
 * the bound action's operations that shortcut at Bind, and holds one reference on the
 * combination's global atom from AttachWindow until DetachWindow, Done or destruction. The trigger
 * claims the service message carrying a hot-key notification, records the atom, and runs its
 * actions; PrepareAgents then marks every agent not holding that atom as left out. The atom is the
 * only link between the recogniser's notification and an agent.
 */
#include "library/activators/hot_keys_trigger.h"

#include "library/model/event_log.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::activators {

// ---------------------------------------------------------------------------------------
// THotKeysAgent.

THotKeysAgent::~THotKeysAgent() { ReleaseAtom(); }

void THotKeysAgent::SetParam(const std::wstring& name, const model::Variant& value) {
  // The key text is read into the field, not kept among the parameters.
  if (name == L"hotkey") {
    hotKeyInfo_ = TextToKeyInfo(value.AsString());
    return;
  }
  TAgent::SetParam(name, value);
}

void* THotKeysAgent::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IHotKeysAgent::kIid) return static_cast<IHotKeysAgent*>(this);
  return TAgent::FindInterface(iid);
}

void THotKeysAgent::Bind() {
  TAgent::Bind();
  // Any Custom value other than "0" skips all shortcut propagation, yet the agent still attaches
  // with its key.
  if (GetParamValue(L"Custom", L"0").AsString() != L"0") return;
  model::RefPtr<IAction> action = BoundAction();
  if (!action) return;
  switch (GetActionKind()) {
    case TActionKind::ak_NextOperation: {
      model::RefPtr<IOperations> operations = action->GetOperations();
      const int count = operations ? operations->GetCount() : 0;
      // Every operation of the action gets the same key value.
      for (int i = 0; i < count; ++i)
        if (model::RefPtr<IOperation> operation = operations->GetItems(model::Variant(i)))
          operation->SetHotKeyInfo(hotKeyInfo_.Value());
      break;
    }
    case TActionKind::ak_ConcreteOperation: {
      model::RefPtr<IOperations> operations = action->GetOperations();
      // An operation name the operations do not contain ends this case before any lookup by that
      // name.
      if (!operations || operations->IndexByKey(GetOperationName()) < 0) break;
      if (model::RefPtr<IOperation> operation = operations->GetItems(model::Variant(GetOperationName())))
        operation->SetHotKeyInfo(hotKeyInfo_.Value());
      break;
    }
    case TActionKind::ak_ShowUI: {
      model::Variant context;
      try {
        context = GetParamValue(L"context", 0);
        // Clearing the key here makes AttachWindow see vk 0 later, so no atom is added.
        if (!action->HasExtendedUI(static_cast<TUIContext>(context.AsInteger()), this)) hotKeyInfo_ = TKeyInfo{};
      } catch (const std::exception&) {
        // A context that is not a number opens nothing: nothing to advertise either.
        hotKeyInfo_ = TKeyInfo{};
      }
      break;
    }
  }
}

void THotKeysAgent::AttachWindow() {
  // An agent without a key neither adds an atom nor attaches.
  if (hotKeyInfo_.vk == 0) return;
  // An atom already held is reused, so a repeated attach adds no second reference.
  if (!atom_) atom_ = ::GlobalAddAtomW(HotKeyAtomName(hotKeyInfo_).c_str());
  // On failure the base AttachWindow is not called, so the agent stays unattached, and the failure
  // is logged.
  if (!atom_) {
    model::WriteEventLog(L"THotKeysAgent;" + GetName() + L";" + KeyInfoToText(hotKeyInfo_) + L";atom not added");
    return;
  }
  TAgent::AttachWindow();
}

void THotKeysAgent::ReleaseAtom() noexcept {
  if (const ATOM atom = atom_) {
    // Zeroing before the delete makes later calls, such as Done after DetachWindow and then the
    // destructor, delete nothing more.
    atom_ = 0;
    ::GlobalDeleteAtom(atom);
  }
}

void THotKeysAgent::DetachWindow() {
  ReleaseAtom();
  TAgent::DetachWindow();
}

void THotKeysAgent::Done() {
  // An agent that is done advertises nothing, even when nobody detached it.
  ReleaseAtom();
  TAgent::Done();
}

// ---------------------------------------------------------------------------------------
// THotKeysTrigger.

void THotKeysTrigger::InitObject() {
  TTrigger::InitObject();
  SetAgentClassName(kHotKeysAgentClassName);
}

bool THotKeysTrigger::IsProperWindow(HWND) {
  model::RefPtr<IAgents> agents = GetAgents();
  return agents && agents->GetCount() > 0;
}

bool THotKeysTrigger::BeforeMessage(subclassing::WindowMessage& message) {
  if (message.Msg != platform::ServiceMessage() || message.WParam != protocol::kSvcHotKey) return false;
  // The atom travels in the low 16 bits of lParam; a zero atom is claimed but runs nothing.
  currentAtom_ = static_cast<ATOM>(message.LParam & 0xFFFF);
  if (currentAtom_ != 0) ExecuteActions();
  return true;
}

void THotKeysTrigger::PrepareAgents() {
  TTrigger::PrepareAgents();
  // An agent of another class holds no atom: it would run for every combination anyone on the
  // desktop advertises, so it is left out like the agents of other combinations.
  ForEachAgent(GetAgents().Get(), false, [&](IAgent& agent) {
    model::RefPtr<IHotKeysAgent> hotKeys = model::QueryAs<IHotKeysAgent>(static_cast<extender::IAgent*>(&agent));
    // Lag interval -1 marks an agent left out; an agent whose GetAtom differs from the pressed
    // atom, or that is not a hot-key agent, gets it.
    if (!hotKeys || hotKeys->GetAtom() != currentAtom_) agent.SetCurrentLagInterval(-1);
  });
}

}  // namespace dl::activators
