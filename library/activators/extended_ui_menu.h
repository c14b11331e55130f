#pragma once
// Where an action's extended user interface (the caption-button menu) meets the popup menus:
// the action composes the request, and whoever owns popup menus opens it. Until an opener is
// set, no menu opens and ShowExtendedUI does nothing visible.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "library/activators/activator_text.h"

namespace dl::activators {

struct ExtendedUIMenuRequest {
  HWND window = nullptr;         // the extended window
  HWND serviceWindow = nullptr;  // the extender's service window: the menu's owner
  POINT screenPoint{};           // the cursor when the menu was asked for
  // A console window: the console's own process shows the menu, so the opener only builds it
  // (the action then hands its handle over and clicks the command chosen there).
  bool consoleWindow = false;
  std::wstring menuText;         // the action's menu description (its GetMenuStructure)
  TMenuKind kind = TMenuKind::mkCaptionButton;
  // Runs the chosen item's command on the action (ExecuteMenuCommand); false when the action
  // no longer has a context for it or did not handle the command. Valid during the opener's call
  // and while the menu it answers lives: the action destroys that menu before it goes.
  std::function<bool(const std::wstring& commandName, TMenuKind kind)> execute;
};

// An open menu; destroying it closes the menu.
class ExtendedUIMenu {
 public:
  virtual ~ExtendedUIMenu() = default;
  // For the console path: the built menu's handle, and a click on the item of a command id
  // (false when no item has it).
  [[nodiscard]] virtual HMENU Handle() const noexcept { return nullptr; }
  virtual bool ClickCommand(UINT /*commandId*/) { return false; }
};

// Opens the menu of a request at its point: modal menus may run their choice before they return
// (and then answer nothing), others answer the open menu; for a console window it only builds the
// menu and answers it. Called on the window's thread.
using ExtendedUIMenuOpener = std::unique_ptr<ExtendedUIMenu> (*)(const ExtendedUIMenuRequest& request);

// Set once while the library initialises (or by tests); nullptr removes the opener.
void SetExtendedUIMenuOpener(ExtendedUIMenuOpener opener) noexcept;
[[nodiscard]] ExtendedUIMenuOpener GetExtendedUIMenuOpener() noexcept;

}  // namespace dl::activators
