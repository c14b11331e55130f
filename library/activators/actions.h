#pragma once
// TAction: what a rule does to its window. An action offers a small ordered set of named
// operations, keeps which one is current and which comes next (so that a button can cycle
// through them), tells its observers through a publisher when its state changes, may offer a
// menu of commands, and writes one event-log line per run.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "library/activators/activator_interfaces.h"
#include "library/activators/extended_ui_menu.h"
#include "library/activators/observers.h"
#include "library/activators/operations.h"

namespace dl::activators {

class TAction : public model::ObjectClass<TAction, model::TAbstractItem, L"TAction">, public IAction {
 public:
  TAction() = default;
  ~TAction() override;

  [[nodiscard]] std::wstring GetName() const override { return TAbstractItem::GetName(); }
  void SetName(std::wstring_view name) override { TAbstractItem::SetName(name); }
  void ParseParams(std::wstring_view params) override { TAbstractItem::ParseParams(params); }
  [[nodiscard]] bool IsObjectOfClass(model::TAbstractClass cls) const noexcept override {
    return TAbstractItem::IsObjectOfClass(cls);
  }

  // Each concrete action fills the operations and sets the current and next one.
  virtual void CreateOperations() = 0;
  // Does the work; true in the base.
  virtual bool ApplyOperation(const std::wstring& operationName, IAgent* context);
  virtual void SetCurrentOperation(const std::wstring& operationName, IAgent* context);
  // Services for derived actions: the window's rectangle, kept and put back.
  virtual void StorePosition();
  virtual bool RestorePosition(bool move, bool size);
  virtual void ShowExtendedUIMenu(TUIContext uiContext, IAgent* context);
  virtual void CloseExtendedUIMenu();

  // ISlave, IWindowPart.
  void Init(model::IItem* owner) override;
  void Done() override;
  void Bind() override {}
  void Unbind() override {}
  [[nodiscard]] model::RefPtr<model::IItem> GetOwner() const override;
  [[nodiscard]] bool IsProperWindow(HWND) override { return true; }
  void AttachWindow() override { attached_ = true; }
  void DetachWindow() override;
  [[nodiscard]] bool IsAttached() const override { return attached_; }

  // IAction.
  [[nodiscard]] bool IsEnabled() const override { return attached_ && !disabled_; }
  void SetEnabled(bool value) override;
  bool ExecuteOperation(const std::wstring& operationName, IAgent* context) override;
  bool ExecuteNextOperation(IAgent* context) override;
  void UpdateOperationInfo(IOperation*, IAgent*) override {}
  [[nodiscard]] model::RefPtr<IOperations> GetOperations() const override { return operations_; }
  [[nodiscard]] model::RefPtr<IOperation> GetCurrentOperation() const override { return currentOperation_; }
  [[nodiscard]] model::RefPtr<IOperation> GetNextOperation() const override { return nextOperation_; }
  [[nodiscard]] model::RefPtr<IOperation> GetNextVisibleOperation() const override { return GetNextOperation(); }
  [[nodiscard]] std::wstring GetLastAppliedOperationName() const override { return lastAppliedOperationName_; }
  [[nodiscard]] model::RefPtr<IPublisher> GetPublisher() const override { return publisher_; }
  bool ApplyHoverEffect(const std::wstring& operationName, IAgent* context) override;
  bool RemoveHoverEffect() override;
  [[nodiscard]] std::wstring GetHoverOperationName() const override { return hoverOperationName_; }
  [[nodiscard]] bool HasMenuOfKind(TMenuKind, IAgent*) override { return false; }
  [[nodiscard]] std::wstring GetMenuStructure(TMenuKind, IAgent*) override { return {}; }
  bool ExecuteMenuCommand(const std::wstring& commandName, IAgent* context, TMenuKind kind) override;
  [[nodiscard]] bool HasExtendedUI(TUIContext uiContext, IAgent* context) override;
  void ShowExtendedUI(TUIContext uiContext, IAgent* context) override;
  void CloseExtendedUI() override;

  // Seen from tests and subclasses.
  [[nodiscard]] const model::TTwoArrayOfString& LocalizedParams() const noexcept { return localizedParams_; }
  [[nodiscard]] model::RefPtr<IAgent> LastAppliedContext() const { return lastAppliedContext_; }
  [[nodiscard]] bool HoverInEffect() const noexcept { return hoverInEffect_; }
  [[nodiscard]] bool ExtendedUIMenuOpen() const noexcept { return popupMenu_ != nullptr; }
  [[nodiscard]] model::RefPtr<IAgent> ExtendedUIContext() const { return extendedUIContext_; }

 protected:
  void InitObject() override;
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

  [[nodiscard]] IWindowPartOwner* Owner() const noexcept { return owner_.Get(); }
  [[nodiscard]] IWindowHandler* Handler() const;
  [[nodiscard]] TOperations& Operations() const noexcept { return *operations_; }
  void SetCurrentAndNext(IOperation* current, IOperation* next) {
    currentOperation_ = current;
    nextOperation_ = next;
  }
  void SetLoggingPolicy(TLoggingPolicy policy) noexcept { loggingPolicy_ = policy; }
  // Tells the observers now.
  void NotifyObservers();
  // The run's success line in the event log (nothing while the log is off).
  void WriteSuccessLine(const std::wstring& operationName, IAgent* context) noexcept;

 private:
  [[nodiscard]] ActionLogFields LogFields(const std::wstring& operationName, IAgent* context);
  void WriteFailureLine(const std::wstring& operationName, IAgent* context, std::wstring_view message) noexcept;

  model::TTwoArrayOfString localizedParams_;
  model::RefPtr<TOperations> operations_;
  model::RefPtr<IOperation> currentOperation_;
  model::RefPtr<IOperation> nextOperation_;
  model::RefPtr<IWindowPartOwner> owner_;
  model::RefPtr<TPublisher> publisher_;
  bool disabled_ = false;
  bool attached_ = false;
  bool hoverInEffect_ = false;
  std::wstring hoverOperationName_;
  bool haveStoredPos_ = false;
  RECT storedWinPos_{};
  std::wstring lastAppliedOperationName_;
  model::RefPtr<IAgent> lastAppliedContext_;
  std::wstring contextFullName_;
  TLoggingPolicy loggingPolicy_ = TLoggingPolicy::lpSuccessfulOnly;
  model::RefPtr<IAgent> extendedUIContext_;
  std::unique_ptr<ExtendedUIMenu> popupMenu_;
};

}  // namespace dl::activators
