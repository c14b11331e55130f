#include "library/activators/triggers.h"

#include <climits>
#include <vector>

#include "library/model/class_registry.h"
#include "library/model/event_log.h"
#include "library/subclassing/timer.h"
#include "platform/callback_guard.h"

namespace dl::activators {

void TTrigger::InitObject() {
  TAbstractItem::InitObject();
  agents_ = new TAgents();
}

void TTrigger::SetParam(const std::wstring& name, const model::Variant& value) {
  TAbstractItem::SetParam(name, value);
  if (name == L"agent") AddAgent(value.AsString());
}

void TTrigger::AddAgent(const std::wstring& params) {
  const std::wstring className = AgentClassName(params, agentClassName_);
  model::RefPtr<model::TAbstractObject> object;
  try {
    object = model::CreateObjectByClassName(params, className);
  } catch (const std::exception&) {
    // An agent that refuses its parameters is left out; the trigger keeps the others.
    model::WriteEventLog(L"TTrigger;agent;" + className + L";construction failed");
    return;
  }
  if (model::RefPtr<IAgent> agent = AgentOf(object.Get())) agents_->Add(agent.Get());
}

void* TTrigger::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IMessageHandler::kIid) return static_cast<IMessageHandler*>(this);
  if (iid == IWindowPartOwner::kIid) return static_cast<IWindowPartOwner*>(this);
  if (iid == IWindowPart::kIid) return static_cast<IWindowPart*>(this);
  if (iid == model::ISlave::kIid) return static_cast<model::ISlave*>(this);
  if (iid == ITrigger::kIid) return static_cast<extender::ITrigger*>(this);
  return TAbstractItem::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------
// Life cycle.

void TTrigger::Init(model::IItem* owner) {
  owner_ = model::QueryAs<IWindowPartOwner>(owner);
  ForEachAgent(agents_.Get(), false, [&](IAgent& agent) { agent.Init(this); });
}

void TTrigger::Done() {
  ForEachAgent(agents_.Get(), true, [](IAgent& agent) { agent.Done(); });
  owner_.Reset();
}

void TTrigger::Bind() {
  ForEachAgent(agents_.Get(), false, [](IAgent& agent) { agent.Bind(); });
}

void TTrigger::Unbind() {
  ForEachAgent(agents_.Get(), true, [](IAgent& agent) { agent.Unbind(); });
}

model::RefPtr<model::IItem> TTrigger::GetOwner() const {
  return owner_ ? model::RefPtr<model::IItem>(owner_.Get()) : model::RefPtr<model::IItem>();
}

IWindowHandler* TTrigger::GetWindowHandler() { return owner_ ? owner_->GetWindowHandler() : nullptr; }
extender::TWindowParts* TTrigger::GetActions() { return owner_ ? owner_->GetActions() : nullptr; }
extender::TWindowParts* TTrigger::GetTriggers() { return owner_ ? owner_->GetTriggers() : nullptr; }

void TTrigger::AttachWindow() {
  if (IWindowHandler* handler = GetWindowHandler()) handler->AttachMessageHandler(this);
  ForEachAgent(agents_.Get(), false, [](IAgent& agent) { agent.AttachWindow(); });
  attached_ = true;
}

void TTrigger::DetachWindow() {
  // Forgotten, not touched: the extender frees its timers before it detaches its parts. A
  // timer that outlives the detach finds it no longer belongs to this trigger and does nothing.
  lagTimer_ = nullptr;
  ForEachAgent(agents_.Get(), true, [](IAgent& agent) {
    if (agent.IsAttached()) agent.DetachWindow();
  });
  if (IWindowHandler* handler = GetWindowHandler()) handler->DetachMessageHandler(this);
  attached_ = false;
}

// ---------------------------------------------------------------------------------------
// Firing.

void TTrigger::StopLagTimer() noexcept {
  if (lagTimer_) lagTimer_->SetEnabled(false);
}

void TTrigger::PrepareAgents() {
  ForEachAgent(agents_.Get(), false, [](IAgent& agent) { agent.SetCurrentLagInterval(agent.GetLagInterval()); });
}

void TTrigger::ExecuteActions() {
  StopLagTimer();
  PrepareAgents();
  LagPass();
}

void TTrigger::LagPass() {
  StopLagTimer();
  if (!CanExecuteAgents()) return;
  // An agent's action may close the window, and with it detach and release this trigger.
  model::RefPtr<TTrigger> hold(this);
  std::vector<model::RefPtr<IAgent>> agents;
  ForEachAgent(agents_.Get(), false, [&](IAgent& agent) { agents.emplace_back(&agent); });
  int smallest = INT_MAX;
  for (const auto& agent : agents) {
    const int lag = agent->GetCurrentLagInterval();
    if (lag == 0) {
      agent->SetCurrentLagInterval(-1);
      // One agent that fails leaves the others to run.
      platform::GuardCallback("TTrigger: agent Execute", [&] { agent->Execute(); });
    } else if (lag > 0 && lag < smallest) {
      smallest = lag;
    }
  }
  if (smallest == INT_MAX || !attached_) return;
  for (const auto& agent : agents) {
    const int lag = agent->GetCurrentLagInterval();
    if (lag > 0) agent->SetCurrentLagInterval(lag - smallest);
  }
  if (!lagTimer_) {
    IWindowHandler* handler = GetWindowHandler();
    lagTimer_ = handler ? handler->CreateNewTimer() : nullptr;
    if (!lagTimer_) return;  // detached meanwhile: nothing may run later
    // The handler keeps the trigger alive as long as the extender keeps the timer.
    lagTimer_->SetOnTimer([self = model::RefPtr<TTrigger>(this)](subclassing::Timer& timer) {
      if (self->lagTimer_ == &timer) self->LagPass();
    });
  }
  lagTimer_->SetInterval(static_cast<UINT>(smallest));
  lagTimer_->SetEnabled(true);
}

}  // namespace dl::activators
