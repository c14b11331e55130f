#pragma once
// TTrigger: watches one source of events on the window and owns the agents that act on it.
// When the source fires, ExecuteActions runs the agents, each after its own delay: agents with
// equal delays run in one tick, in list order, on one timer from the extender.
#include <string>
#include <string_view>

#include "library/activators/activator_interfaces.h"
#include "library/activators/agents.h"

namespace dl::subclassing {
class Timer;
}

namespace dl::activators {

class TTrigger : public model::ObjectClass<TTrigger, model::TAbstractItem, L"TTrigger">,
                 public virtual IMessageHandler,
                 public virtual IWindowPartOwner,
                 public ITrigger {
 public:
  TTrigger() = default;

  // IItem, reached along several paths.
  [[nodiscard]] std::wstring GetName() const override { return TAbstractItem::GetName(); }
  void SetName(std::wstring_view name) override { TAbstractItem::SetName(name); }
  void ParseParams(std::wstring_view params) override { TAbstractItem::ParseParams(params); }
  [[nodiscard]] bool IsObjectOfClass(model::TAbstractClass cls) const noexcept override {
    return TAbstractItem::IsObjectOfClass(cls);
  }

  // No class of this system refuses: a hook for subclasses that must not run agents now.
  [[nodiscard]] virtual bool CanExecuteAgents() { return true; }
  // Gives every agent its delay for one firing; subclasses may then exclude agents (-1).
  virtual void PrepareAgents();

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

  // IMessageHandler: the base claims nothing.
  bool BeforeMessage(subclassing::WindowMessage&) override { return false; }
  void AfterMessage(subclassing::WindowMessage&, bool) override {}

  // ITrigger.
  void ExecuteActions() override;
  [[nodiscard]] model::RefPtr<IAgents> GetAgents() const override { return agents_; }
  void SetAgents(IAgents* agents) override { agents_ = agents; }

  // IWindowPartOwner: the agents' view of the extender, through this trigger.
  [[nodiscard]] IWindowHandler* GetWindowHandler() override;
  [[nodiscard]] extender::TWindowParts* GetActions() override;
  [[nodiscard]] extender::TWindowParts* GetTriggers() override;

  // Seen from tests: the delay timer of the lag pass, while one exists.
  [[nodiscard]] subclassing::Timer* LagTimer() const noexcept { return lagTimer_; }

 protected:
  void InitObject() override;
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

  // The registry class of an agent whose parameters name no "type"; each subclass sets it.
  void SetAgentClassName(std::wstring_view name) { agentClassName_ = name; }
  [[nodiscard]] IWindowPartOwner* Owner() const noexcept { return owner_.Get(); }

 private:
  void AddAgent(const std::wstring& params);
  void LagPass();
  void StopLagTimer() noexcept;

  model::RefPtr<IAgents> agents_;
  std::wstring agentClassName_;
  model::RefPtr<IWindowPartOwner> owner_;
  bool attached_ = false;
  subclassing::Timer* lagTimer_ = nullptr;  // the extender's; forgotten, not freed, on detach
};

}  // namespace dl::activators
