#pragma once
// The interfaces of triggers, agents, actions, operations and observers. The extender knows
// triggers, actions and agents only as window parts (its ITrigger, IAction and IAgent carry no
// methods); the interfaces here add what parts say to each other. Each derives non-virtually
// from the extender's face of the same GUID, and an object answers that GUID with the
// extender's face: TriggerOf, AgentOf and ActionOf reach the full interface from any part.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/activators/activator_text.h"
#include "library/extender/window_part_interfaces.h"
#include "library/model/items.h"
#include "library/model/variant.h"

namespace dl::activators {

using extender::IMessageHandler;
using extender::IWindowHandler;
using extender::IWindowPart;
using extender::IWindowPartOwner;

struct IAgent;
struct IAgents;
struct IAction;
struct IOperation;
struct IOperations;
struct IPublisher;
struct IObservers;

struct ITrigger : extender::ITrigger {
  // kIid is the extender's {630F0AF0-4F09-46FC-9CEC-EE6AA6272444}.
  virtual void ExecuteActions() = 0;
  [[nodiscard]] virtual model::RefPtr<IAgents> GetAgents() const = 0;
  virtual void SetAgents(IAgents* agents) = 0;
};

struct IAgent : extender::IAgent {
  // kIid is the extender's {60C04E36-35FD-45B9-BE90-42B428A822DF}.
  virtual void Execute() = 0;
  [[nodiscard]] virtual std::wstring GetActionName() const = 0;
  [[nodiscard]] virtual TActionKind GetActionKind() const = 0;
  [[nodiscard]] virtual std::wstring GetOperationName() const = 0;
  [[nodiscard]] virtual model::Variant GetParamValue(std::wstring_view name, const model::Variant& def) const = 0;
  virtual void SetParamValue(std::wstring_view name, const model::Variant& value) = 0;
  [[nodiscard]] virtual int GetLagInterval() const = 0;
  [[nodiscard]] virtual int GetCurrentLagInterval() const = 0;
  virtual void SetCurrentLagInterval(int value) = 0;
  [[nodiscard]] virtual std::wstring GetParamString() const = 0;
  // Empty when the class cannot build the modified parameters.
  [[nodiscard]] virtual model::RefPtr<IAgent> CloneModified(std::wstring_view modifications) const = 0;
  [[nodiscard]] virtual model::RefPtr<IAgents> GetSubagents() const = 0;
};

struct IEAObserver : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{51EEC09F-9306-417D-ACD5-C125E6202977}");
  virtual void OnUpdate(IPublisher* publisher) = 0;
};

// The GUIDs of the trigger and action collections. An extender keeps its triggers and actions in
// its own part collections (extender::TWindowParts: keyed by name, nil and duplicates refused),
// which its window-part owner face hands out; FindAction looks actions up there.
struct ITriggers : virtual model::ICollection {
  static constexpr model::Guid kIid = model::MakeGuid("{3230DD5D-1C00-482A-BFC1-797CA42EA4DC}");
};

struct IAgents : virtual model::ICollection {
  static constexpr model::Guid kIid = model::MakeGuid("{545F1F67-4F46-4741-85B5-859CC8669C85}");
  [[nodiscard]] virtual model::RefPtr<IAgent> GetItems(int index) const = 0;
  // False for nil or a name taken already.
  virtual bool Add(IAgent* agent) = 0;
};

struct IAction : extender::IAction {
  // kIid is the extender's {207E06FD-F347-4FB0-A206-5E90E8E774F3}.
  [[nodiscard]] virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual bool ExecuteOperation(const std::wstring& operationName, IAgent* context) = 0;
  virtual bool ExecuteNextOperation(IAgent* context) = 0;
  virtual void UpdateOperationInfo(IOperation* operation, IAgent* context) = 0;
  [[nodiscard]] virtual model::RefPtr<IOperations> GetOperations() const = 0;
  [[nodiscard]] virtual model::RefPtr<IOperation> GetCurrentOperation() const = 0;
  [[nodiscard]] virtual model::RefPtr<IOperation> GetNextOperation() const = 0;
  [[nodiscard]] virtual model::RefPtr<IOperation> GetNextVisibleOperation() const = 0;
  [[nodiscard]] virtual std::wstring GetLastAppliedOperationName() const = 0;
  [[nodiscard]] virtual model::RefPtr<IPublisher> GetPublisher() const = 0;
  virtual bool ApplyHoverEffect(const std::wstring& operationName, IAgent* context) = 0;
  virtual bool RemoveHoverEffect() = 0;
  [[nodiscard]] virtual std::wstring GetHoverOperationName() const = 0;
  [[nodiscard]] virtual bool HasMenuOfKind(TMenuKind kind, IAgent* context) = 0;
  [[nodiscard]] virtual std::wstring GetMenuStructure(TMenuKind kind, IAgent* context) = 0;
  virtual bool ExecuteMenuCommand(const std::wstring& commandName, IAgent* context, TMenuKind kind) = 0;
  [[nodiscard]] virtual bool HasExtendedUI(TUIContext uiContext, IAgent* context) = 0;
  virtual void ShowExtendedUI(TUIContext uiContext, IAgent* context) = 0;
  virtual void CloseExtendedUI() = 0;
};

struct IActions : virtual model::ICollection {
  static constexpr model::Guid kIid = model::MakeGuid("{0409B4CE-B75F-415B-8326-521485A9C0EF}");
};

struct IOperation : virtual model::IItem {
  static constexpr model::Guid kIid = model::MakeGuid("{3361CD7C-1DA2-442E-A9DC-C11CC3779013}");
  [[nodiscard]] virtual std::wstring GetCaption() const = 0;
  virtual void SetCaption(std::wstring_view caption) = 0;
  [[nodiscard]] virtual std::wstring GetImage() const = 0;
  virtual void SetImage(std::wstring_view image) = 0;
  [[nodiscard]] virtual std::wstring GetDownImage() const = 0;
  virtual void SetDownImage(std::wstring_view image) = 0;
  [[nodiscard]] virtual std::wstring GetImageSmall() const = 0;
  [[nodiscard]] virtual std::wstring GetDownImageSmall() const = 0;
  [[nodiscard]] virtual model::RefPtr<IAgent> GetLastContext() const = 0;
  virtual void SetLastContext(IAgent* context) = 0;
  [[nodiscard]] virtual std::uint32_t GetHotKeyInfo() const = 0;
  virtual void SetHotKeyInfo(std::uint32_t keyInfo) = 0;
};

struct IOperations : virtual model::ICollection {
  static constexpr model::Guid kIid = model::MakeGuid("{E132191E-8F8C-4621-B112-3F1EAE863A7E}");
  // A position (integer) or a name (text).
  [[nodiscard]] virtual model::RefPtr<IOperation> GetItems(const model::Variant& index) const = 0;
  // The operation passed in; nil when it was refused (nil, or a name taken already).
  virtual IOperation* Add(IOperation* operation) = 0;
};

struct IPublisher : virtual model::ISlave {
  static constexpr model::Guid kIid = model::MakeGuid("{1ED44137-DA37-4DCD-BCD6-74B2CAF76386}");
  [[nodiscard]] virtual model::RefPtr<model::IItem> GetSubject() const = 0;
  [[nodiscard]] virtual model::RefPtr<IObservers> GetObservers() const = 0;
  virtual void Attach(IEAObserver* observer) = 0;
  virtual void Detach(IEAObserver* observer) = 0;
  virtual void OnUpdate() = 0;
};

struct IObservers : virtual model::ICollection {
  static constexpr model::Guid kIid = model::MakeGuid("{7C333FCD-B2C1-4110-B209-58E2DE9E4DFF}");
  [[nodiscard]] virtual int GetItemIndex(IEAObserver* observer) const = 0;
  [[nodiscard]] virtual model::RefPtr<IEAObserver> GetItems(int index) const = 0;
  virtual void Add(IEAObserver* observer) = 0;
};

// The full interface of a part, or empty when it is not a part of this folder's kind (the
// extender's tests, for one, give it parts that carry only the GUID).
[[nodiscard]] model::RefPtr<ITrigger> TriggerOf(model::IInterface* part) noexcept;
[[nodiscard]] model::RefPtr<IAgent> AgentOf(model::IInterface* part) noexcept;
[[nodiscard]] model::RefPtr<IAction> ActionOf(model::IInterface* part) noexcept;

// The action of that name among the owner's actions, or empty.
[[nodiscard]] model::RefPtr<IAction> FindAction(IWindowPartOwner* owner, std::wstring_view name);

}  // namespace dl::activators
