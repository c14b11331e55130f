#pragma once
// Per-window hot keys. Each THotKeysAgent advertises its key combination as a global atom from
// attach to detach (one reference per attached agent, so the atom exists exactly while some
// window on the desktop advertises it); the recogniser notifies the foreground window with the
// atom of the combination pressed, and that window's THotKeysTrigger runs the agents that own
// the atom.
#include <windows.h>

#include <cstdint>
#include <string>

#include "library/activators/agents.h"
#include "library/activators/key_info.h"
#include "library/activators/triggers.h"

namespace dl::activators {

inline constexpr wchar_t kHotKeysAgentClassName[] = L"HOTKEYSAGENT";
inline constexpr wchar_t kHotKeysTriggerClassName[] = L"HOTKEYSTRIGGER";

struct IHotKeysAgent : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{1FABC1E0-A7A6-11D9-9971-0040059A0608}");
  // The key description as a 32-bit value; 0 when the agent advertises nothing.
  [[nodiscard]] virtual std::uint32_t GetHotKeyInfo() const = 0;
  // The atom held while attached, 0 otherwise.
  [[nodiscard]] virtual ATOM GetAtom() const = 0;
};

class THotKeysAgent : public model::ObjectClass<THotKeysAgent, TAgent, L"THotKeysAgent">,
                      public virtual IHotKeysAgent {
 public:
  THotKeysAgent() = default;
  ~THotKeysAgent() override;

  [[nodiscard]] std::wstring RegistryClassName() const override { return kHotKeysAgentClassName; }

  void Done() override;
  // Operations learn the shortcut here (for menus and hints); a "show_ui" agent whose action
  // has no menu for its context gives up its key.
  void Bind() override;
  // Attached only when the combination's atom could be added.
  void AttachWindow() override;
  void DetachWindow() override;

  [[nodiscard]] std::uint32_t GetHotKeyInfo() const override { return hotKeyInfo_.Value(); }
  [[nodiscard]] ATOM GetAtom() const override { return atom_; }

 protected:
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  void ReleaseAtom() noexcept;

  TKeyInfo hotKeyInfo_;
  ATOM atom_ = 0;
};

class THotKeysTrigger : public model::ObjectClass<THotKeysTrigger, TTrigger, L"THotKeysTrigger"> {
 public:
  THotKeysTrigger() = default;

  // Only a trigger with agents has anything to advertise.
  [[nodiscard]] bool IsProperWindow(HWND) override;
  // Claims every hot-key notification; one with an atom runs the agents of that atom.
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  // Of the agents, only those holding the atom pressed run.
  void PrepareAgents() override;

  [[nodiscard]] ATOM CurrentAtom() const noexcept { return currentAtom_; }

 protected:
  void InitObject() override;

 private:
  ATOM currentAtom_ = 0;
};

}  // namespace dl::activators
