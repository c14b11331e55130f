#pragma once
// TEAWindowMenuTrigger ("WINDOWMENUTRIGGER"): adds the menus of its agents' actions to the
// window's own window menu (the system menu) each time it opens, and takes them out when it
// closes. A choice reaches the agent's action; the application never sees it. Everything runs on
// the window's thread, in the extender's message path.
#include <windows.h>

#include <memory>
#include <string>

#include "library/activators/triggers.h"
#include "library/captionbuttons/window_menu_insertion.h"
#include "library/menus/menu.h"

namespace dl::captionbuttons {

inline constexpr wchar_t kWindowMenuTriggerClassName[] = L"WINDOWMENUTRIGGER";

class TEAWindowMenuTrigger
    : public model::ObjectClass<TEAWindowMenuTrigger, activators::TTrigger, L"TEAWindowMenuTrigger">,
      public virtual extender::IOffice2007MenuBarMessageHandler {
 public:
  TEAWindowMenuTrigger();
  ~TEAWindowMenuTrigger() override;

  [[nodiscard]] bool IsProperWindow(HWND wnd) override;
  void AttachWindow() override;
  void DetachWindow() override;
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  void AfterMessage(subclassing::WindowMessage& message, bool beforeHandled) override;

  // The ribbon caption of Office-like windows: a right click there opens the window menu.
  bool BeforeChildMessage(HWND wnd, subclassing::WindowMessage& message) override;
  void AfterChildMessage(HWND, subclassing::WindowMessage&, bool) override {}
  void WindowSubclassed() override {}

  // Builds the items into the system menu now (what opening the menu does).
  void RebuildWindowMenu();
  // Takes the items out of the system menu; the model stays until the next build.
  void RemoveWindowMenuItems() noexcept;

  // Seen from tests.
  [[nodiscard]] const std::wstring& OptionsMenuCaption() const noexcept { return optionsMenuCaption_; }
  [[nodiscard]] menus::TPopupMenu* Model() const noexcept { return model_.get(); }
  [[nodiscard]] const WindowMenuInsertion& Insertion() const noexcept { return insertion_; }
  // True from a build until the choices of that opening have all arrived.
  [[nodiscard]] bool ChoicesExpected() const noexcept { return choiceGeneration_ != 0; }

 protected:
  void InitObject() override;
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  [[nodiscard]] HWND Wnd() const noexcept;
  [[nodiscard]] bool IsSystemMenu(HMENU menu) const noexcept;
  [[nodiscard]] bool ClickModelCommand(std::uint16_t id);
  void ReenableItems(HMENU menu) noexcept;
  void ExpectChoices() noexcept;
  void PostClosingMarker() noexcept;
  void FreeModel() noexcept;

  std::unique_ptr<menus::TPopupMenu> model_;
  WindowMenuInsertion insertion_;
  std::wstring optionsMenuCaption_;
  HWND liveMailCaptionWindow_ = nullptr;
  bool isGoogleChrome_ = false;
  bool officeSubscribed_ = false;
  // Non-zero while a choice from the items may still arrive: set when the items go in, cleared
  // when the marker posted at the menu's closing has come back twice (menu choices are posted
  // before that).
  std::uintptr_t choiceGeneration_ = 0;
  std::uintptr_t lastGeneration_ = 0;
  int markerHops_ = 0;
};

}  // namespace dl::captionbuttons
