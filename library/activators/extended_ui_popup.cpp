#include "library/activators/extended_ui_popup.h"

#include <utility>

#include "library/activators/menu_description_builder.h"
#include "library/menus/menu.h"
#include "platform/callback_guard.h"

namespace dl::activators {
namespace {

// Lives as long as the action keeps it: the chosen command reaches the service window after
// TrackPopupMenu has returned, and the popup list finds the menu by its handle then.
class PopupExtendedUIMenu final : public ExtendedUIMenu {
 public:
  explicit PopupExtendedUIMenu(std::unique_ptr<menus::TPopupMenu> menu) : menu_(std::move(menu)) {}
  [[nodiscard]] HMENU Handle() const noexcept override {
    return platform::GuardCallback("PopupExtendedUIMenu::Handle", HMENU{nullptr}, [this] { return menu_->Handle(); });
  }
  bool ClickCommand(UINT commandId) override { return menu_->DispatchCommand(static_cast<std::uint16_t>(commandId)); }
  [[nodiscard]] menus::TPopupMenu& Menu() noexcept { return *menu_; }

 private:
  std::unique_ptr<menus::TPopupMenu> menu_;
};

}  // namespace

std::unique_ptr<ExtendedUIMenu> OpenExtendedUIPopup(const ExtendedUIMenuRequest& request) {
  auto menu = std::make_unique<menus::TPopupMenu>();
  menu->SetWindowHandle(request.serviceWindow);
  const auto execute = request.execute;
  BuildMenuItems(
      menu->Items(), request.menuText,
      [execute](menus::TMenuItem& item) {
        if (execute) (void)execute(item.Name(), static_cast<TMenuKind>(item.Tag()));
      },
      static_cast<int>(request.kind));
  if (menu->Items()->Count() == 0) return nullptr;
  auto open = std::make_unique<PopupExtendedUIMenu>(std::move(menu));
  if (!request.consoleWindow) open->Menu().Popup(request.screenPoint.x, request.screenPoint.y);
  return open;
}

}  // namespace dl::activators
