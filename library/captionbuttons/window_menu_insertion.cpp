/*
 * Mirrors a menu-model tree into a native window menu. Insert places the root's visible items
 * before the menu's first separator, or appends them when there is none, builds native sub-menus
 * for items with children, and records the menu and each top-level sub-menu; Remove takes those
 * items out again. Insert calls Remove first, so one WindowMenuInsertion holds at most one
 * insertion.
 */
#include "library/captionbuttons/window_menu_insertion.h"

#include <algorithm>

namespace dl::captionbuttons {
namespace {

// Appends (position -1) or inserts one item; children go into a new sub-menu, recursively.
// Answers the sub-menu it made, or null.
HMENU InsertItem(HMENU menu, int position, menus::TMenuItem& item, bool& inserted) {
  inserted = false;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_FTYPE;
  // The model's command becomes the native id that Remove later matches on.
  info.wID = item.Command();
  std::wstring caption = item.Caption();
  HMENU sub = nullptr;
  if (item.IsLine()) {
    info.fType = MFT_SEPARATOR;
  } else if (item.Count() > 0) {
    sub = ::CreatePopupMenu();
    if (!sub) return nullptr;
    for (int i = 0; i < item.Count(); ++i) {
      menus::TMenuItem* child = item.Items(i);
      // Invisible children are skipped, and a child that cannot be inserted is left out.
      if (!child->Visible()) continue;
      bool childInserted = false;
      (void)InsertItem(sub, -1, *child, childInserted);
    }
    info.fMask |= MIIM_SUBMENU | MIIM_STRING;
    info.hSubMenu = sub;
    info.fType = MFT_STRING;
    // dwTypeData points into caption, which lives until this function returns.
    info.dwTypeData = caption.data();
  } else {
    info.fMask |= MIIM_STRING | MIIM_STATE;
    info.fType = MFT_STRING;
    if (item.Break() == menus::TMenuBreak::mbBreak) info.fType |= MFT_MENUBREAK;
    if (item.Break() == menus::TMenuBreak::mbBarBreak) info.fType |= MFT_MENUBARBREAK;
    info.fState = (item.Checked() ? MFS_CHECKED : 0u) | (item.Enabled() ? 0u : MFS_GRAYED);
    info.dwTypeData = caption.data();
    if (item.HasBitmap()) {
      info.fMask |= MIIM_BITMAP;
      info.hbmpItem = item.Bitmap();
    }
  }
  // -1 as UINT appends at the end of the menu.
  const UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
  if (!::InsertMenuItemW(menu, at, TRUE, &info)) {
    // On failure the new sub-menu is destroyed, since no menu holds it.
    if (sub) ::DestroyMenu(sub);
    return nullptr;
  }
  inserted = true;
  return sub;
}

}  // namespace

// The position of the first separator, or -1 when there is none, which makes Insert append.
int FirstSeparatorPosition(HMENU menu) noexcept {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    if (::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && (info.fType & MFT_SEPARATOR)) return i;
  }
  return -1;
}

void WindowMenuInsertion::Insert(HMENU menu, menus::TMenuItem& root) {
  Remove(root);
  if (!menu) return;
  menu_ = menu;
  int position = FirstSeparatorPosition(menu);
  for (int i = 0; i < root.Count(); ++i) {
    menus::TMenuItem* item = root.Items(i);
    if (!item->Visible()) continue;
    bool inserted = false;
    const HMENU sub = InsertItem(menu, position, *item, inserted);
    if (sub) subMenus_.push_back(sub);
    // Only a successful insertion before the separator moves the position on, so the items keep
    // their model order.
    if (inserted && position >= 0) ++position;
  }
}

// Clears the recorded state first, so a repeated Remove does nothing; plain items are then found
// by command id from the root's last item back and deleted at the first match without a sub-menu,
// and sub-menus are found by their handle.
void WindowMenuInsertion::Remove(const menus::TMenuItem& root) noexcept {
  const HMENU menu = menu_;
  menu_ = nullptr;
  std::vector<HMENU> subMenus;
  subMenus.swap(subMenus_);
  // A destroyed menu destroyed its sub-menus; their handles may name other menus by now.
  if (!menu || !::IsMenu(menu)) return;
  for (int i = root.Count() - 1; i >= 0; --i) {
    const menus::TMenuItem* item = root.Items(i);
    // Items with children are taken out below, by their sub-menu handle.
    if (item->Count() > 0) continue;
    const int count = ::GetMenuItemCount(menu);
    for (int p = 0; p < count; ++p) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_ID | MIIM_SUBMENU;
      if (::GetMenuItemInfoW(menu, static_cast<UINT>(p), TRUE, &info) && !info.hSubMenu && info.wID == item->Command()) {
        ::DeleteMenu(menu, static_cast<UINT>(p), MF_BYPOSITION);
        break;
      }
    }
  }
  for (HMENU sub : subMenus) {
    const int count = ::GetMenuItemCount(menu);
    for (int p = 0; p < count; ++p) {
      if (::GetSubMenu(menu, p) == sub) {
        // Destroys the sub-menu and everything below it.
        ::DeleteMenu(menu, static_cast<UINT>(p), MF_BYPOSITION);
        break;
      }
    }
  }
}

// Answers whether a non-null handle is one of the top-level sub-menus the current insertion made.
bool WindowMenuInsertion::OwnsSubMenu(HMENU menu) const noexcept {
  return menu && std::find(subMenus_.begin(), subMenus_.end(), menu) != subMenus_.end();
}

}  // namespace dl::captionbuttons
