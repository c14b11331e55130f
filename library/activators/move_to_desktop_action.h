#pragma once
// TMoveToVirtualDesktopAction ("MOVETOVIRTUALDESKTOPACTION"): moves its window to another
// virtual desktop, to all of them, or to the next or previous one, by asking the main program,
// which owns the desktops. It knows the desktop list (from its rule, replaced by the main
// program's pushes) and describes from it the menus of desktops of the window menu and the
// caption button.
#include <mutex>

#include "library/activators/message_handler_action.h"
#include "library/activators/move_to_desktop_text.h"

namespace dl::activators {

inline constexpr wchar_t kMoveToDesktopActionClassName[] = L"MOVETOVIRTUALDESKTOPACTION";

class TMoveToVirtualDesktopAction
    : public model::ObjectClass<TMoveToVirtualDesktopAction, TMessageHandlerAction, L"TMoveToVirtualDesktopAction">,
      public virtual extender::IServerMessageReceiver {
 public:
  TMoveToVirtualDesktopAction() = default;

  void CreateOperations() override;
  // Sends the move request; false when there is no target or no link to the main program.
  bool ApplyOperation(const std::wstring& operationName, IAgent* context) override;
  // The current and next operations never change.
  void SetCurrentOperation(const std::wstring& operationName, IAgent* context) override;

  void Init(model::IItem* owner) override;
  void Done() override;
  [[nodiscard]] bool IsProperWindow(HWND wnd) override;
  [[nodiscard]] bool IsEnabled() const override;
  [[nodiscard]] bool HasMenuOfKind(TMenuKind kind, IAgent* context) override;
  [[nodiscard]] std::wstring GetMenuStructure(TMenuKind kind, IAgent* context) override;
  bool ExecuteMenuCommand(const std::wstring& commandName, IAgent* context, TMenuKind kind) override;

  // The desktop list pushed by the main program (command 28); arrives on the messenger
  // client's thread, so the list is guarded and observers are told from the window's loop.
  void OnMessageFromServer(int commandCode, const std::string& commandData) override;

  [[nodiscard]] DesktopList Desktops() const;
  [[nodiscard]] bool MoveAndSwitch() const noexcept { return moveAndSwitch_; }

 protected:
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  void ReplaceDesktops(DesktopList desktops);

  mutable std::mutex desktopsLock_;
  DesktopList desktops_;
  bool moveAndSwitch_ = false;
};

}  // namespace dl::activators
