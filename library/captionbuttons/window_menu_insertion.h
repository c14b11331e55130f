#pragma once
// Puts the items of a menu model into a foreign window's real system menu and takes them out
// again. The window's own entries are never touched: removal finds the inserted entries by
// their command ids and sub-menu handles at the menu's top level.
#include <windows.h>

#include <vector>

#include "library/menus/menu_item.h"

namespace dl::captionbuttons {

class WindowMenuInsertion {
 public:
  WindowMenuInsertion() = default;
  WindowMenuInsertion(const WindowMenuInsertion&) = delete;
  WindowMenuInsertion& operator=(const WindowMenuInsertion&) = delete;

  // Inserts the root's items, in order, before the menu's first separator (appended when it has
  // none). Failing menu calls are skipped.
  void Insert(HMENU menu, menus::TMenuItem& root);
  // Takes out what Insert put in. A menu that is gone took the entries with it.
  void Remove(const menus::TMenuItem& root) noexcept;
  // Forgets the entries without touching any menu: their window, and its menus, are gone.
  void Forget() noexcept {
    menu_ = nullptr;
    subMenus_.clear();
  }

  [[nodiscard]] bool Inserted() const noexcept { return menu_ != nullptr; }
  [[nodiscard]] HMENU Menu() const noexcept { return menu_; }
  // A sub-menu this insertion made at the top level.
  [[nodiscard]] bool OwnsSubMenu(HMENU menu) const noexcept;
  [[nodiscard]] const std::vector<HMENU>& SubMenus() const noexcept { return subMenus_; }

 private:
  HMENU menu_ = nullptr;
  std::vector<HMENU> subMenus_;  // top-level sub-menus, in the menu until removed
};

// The position of the menu's first separator, or -1.
[[nodiscard]] int FirstSeparatorPosition(HMENU menu) noexcept;

}  // namespace dl::captionbuttons
