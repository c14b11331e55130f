#pragma once
// TAgent: one user-visible handle on a trigger's source (a button, a menu entry, a hot key)
// that names the action it runs and how, with an optional delay; TAgents, a trigger's agents
// in creation order, keyed by name.
#include <string>
#include <string_view>

#include "library/activators/activator_interfaces.h"
#include "library/model/agent_params.h"

namespace dl::activators {

class TAgents : public model::TAbstractCollection, public virtual IAgents {
 public:
  [[nodiscard]] int GetCount() const noexcept override { return TAbstractCollection::GetCount(); }
  void Delete(const model::Variant& index) override { TAbstractCollection::Delete(index); }
  [[nodiscard]] int IndexByKey(std::wstring_view key) const override { return TAbstractCollection::IndexByKey(key); }
  void Clear() override { TAbstractCollection::Clear(); }
  [[nodiscard]] model::RefPtr<IAgent> GetItems(int index) const override;
  bool Add(IAgent* agent) override;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

// Calls f(IAgent&) for each agent, first to last or last to first, holding a reference to each
// while it runs.
template <typename F>
void ForEachAgent(const IAgents* agents, bool reverse, F&& f) {
  if (!agents) return;
  const int count = agents->GetCount();
  for (int k = 0; k < count; ++k) {
    const int i = reverse ? count - 1 - k : k;
    if (model::RefPtr<IAgent> agent = agents->GetItems(i)) f(*agent);
  }
}

class TAgent : public model::ObjectClass<TAgent, model::TAbstractItem, L"TAgent">,
               public virtual IEAObserver,
               public IAgent {
 public:
  TAgent() = default;

  // IItem, reached along several paths.
  [[nodiscard]] std::wstring GetName() const override { return TAbstractItem::GetName(); }
  void SetName(std::wstring_view name) override { TAbstractItem::SetName(name); }
  void ParseParams(std::wstring_view params) override { TAbstractItem::ParseParams(params); }
  [[nodiscard]] bool IsObjectOfClass(model::TAbstractClass cls) const noexcept override {
    return TAbstractItem::IsObjectOfClass(cls);
  }

  // The registry name an agent of this class is built under.
  [[nodiscard]] virtual std::wstring RegistryClassName() const { return L"agent"; }

  // ISlave, IWindowPart.
  void Init(model::IItem* owner) override;
  void Done() override;
  void Bind() override;
  void Unbind() override;
  [[nodiscard]] model::RefPtr<model::IItem> GetOwner() const override;
  [[nodiscard]] bool IsProperWindow(HWND) override { return true; }
  void AttachWindow() override;
  void DetachWindow() override;
  [[nodiscard]] bool IsAttached() const override { return attached_; }

  // IAgent.
  void Execute() override;
  [[nodiscard]] std::wstring GetActionName() const override { return actionName_; }
  [[nodiscard]] TActionKind GetActionKind() const override { return actionKind_; }
  [[nodiscard]] std::wstring GetOperationName() const override { return operationName_; }
  [[nodiscard]] model::Variant GetParamValue(std::wstring_view name, const model::Variant& def) const override;
  void SetParamValue(std::wstring_view name, const model::Variant& value) override;
  [[nodiscard]] int GetLagInterval() const override;
  [[nodiscard]] int GetCurrentLagInterval() const override { return currentLagInterval_; }
  void SetCurrentLagInterval(int value) override { currentLagInterval_ = value; }
  [[nodiscard]] std::wstring GetParamString() const override;
  [[nodiscard]] model::RefPtr<IAgent> CloneModified(std::wstring_view modifications) const override;
  [[nodiscard]] model::RefPtr<IAgents> GetSubagents() const override { return subagents_; }

  // IEAObserver: the action's state changed. Nothing to do for an agent that draws nothing.
  void OnUpdate(IPublisher*) override {}

 protected:
  void InitObject() override;
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

  [[nodiscard]] IWindowPartOwner* Owner() const noexcept { return owner_.Get(); }
  [[nodiscard]] IWindowHandler* Handler() const;
  [[nodiscard]] model::RefPtr<IAction> BoundAction() const;
  [[nodiscard]] std::intptr_t AgentId() const;

 private:
  void RebuildSubagents(std::wstring_view value);
  void TearDownSubagents();

  std::wstring actionName_;
  TActionKind actionKind_ = TActionKind::ak_NextOperation;
  std::wstring operationName_;
  model::RefPtr<model::TAgentParams> params_;
  model::RefPtr<IWindowPartOwner> owner_;
  bool attached_ = false;
  bool lagEnabled_ = false;
  int lagInterval_ = 0;
  int currentLagInterval_ = -1;
  bool nestedSetParam_ = false;
  model::RefPtr<TAgents> subagents_;
  // The publisher this agent observes between Bind and Unbind.
  model::RefPtr<IPublisher> observed_;
  bool registeredSpecial_ = false;
};

}  // namespace dl::activators
