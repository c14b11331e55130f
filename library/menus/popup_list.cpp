/*
 * Routes owner-draw, command and menu messages to the TPopupMenu objects kept in one process-wide
 * list. Instance makes the list on first use and stores ServePopupMessage once in the runtime
 * services as the entry point for forwarded messages. Add and Remove change the list under a
 * mutex. Message handling walks a copy taken by Snapshot, so the list can change during a handler
 * without disturbing the loop. ProcessMessage runs TryProcessMessage through GuardCallback and
 * sends any message that no menu claims to DefWindowProcA.
 */
#include "library/menus/popup_list.h"

#include <algorithm>
#include <mutex>

#include "library/menus/menu.h"
#include "library/menus/owner_draw.h"
#include "library/runtime/library_services.h"
#include "platform/callback_guard.h"
#include "platform/no_destructor.h"

namespace dl::menus {
namespace {

// A plain function pointer lets the runtime services reach the singleton without knowing its type.
LRESULT ServePopupMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  return TPopupList::Instance().ProcessMessage(wnd, msg, wParam, lParam);
}

// The item a WM_MENUSELECT names: the sub-menu at that position, or the command.
TMenuItem* SelectedItem(const TPopupMenu& menu, WPARAM wParam, LPARAM lParam) {
  // For a sub-menu entry LOWORD is its position in the menu, resolved to a handle; otherwise it is
  // the command id.
  const UINT flags = HIWORD(wParam);
  HMENU menuHandle = reinterpret_cast<HMENU>(lParam);
  if ((flags & MF_POPUP) && menuHandle) {
    HMENU sub = ::GetSubMenu(menuHandle, LOWORD(wParam));
    return sub ? menu.FindItem(reinterpret_cast<UINT_PTR>(sub), TFindItemKind::fkHandle) : nullptr;
  }
  return menu.FindItem(LOWORD(wParam), TFindItemKind::fkCommand);
}

}  // namespace

TPopupList& TPopupList::Instance() {
  static platform::NoDestructor<TPopupList> list{};
  // A static local is initialised once, even when several threads call Instance first.
  static const bool offered = [] {
    runtime::Services().popupListMessage.store(&ServePopupMessage);
    return true;
  }();
  (void)offered;
  return *list;
}

void TPopupList::Add(TPopupMenu* menu) {
  std::lock_guard hold(lock_);
  menus_.push_back(menu);
}

// Removing a menu that is not listed does nothing; only its first occurrence goes.
void TPopupList::Remove(TPopupMenu* menu) noexcept {
  std::lock_guard hold(lock_);
  const auto it = std::find(menus_.begin(), menus_.end(), menu);
  if (it != menus_.end()) menus_.erase(it);
}

std::size_t TPopupList::Count() noexcept {
  std::lock_guard hold(lock_);
  return menus_.size();
}

// The copy is taken under the lock and returned, so callers iterate without holding it.
std::vector<TPopupMenu*> TPopupList::Snapshot() {
  std::lock_guard hold(lock_);
  return menus_;
}

// Answers true only when a menu claimed the message, and then result holds the reply.
bool TPopupList::TryProcessMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Owner-draw messages for controls other than menus pass on unclaimed.
      if (!draw || draw->CtlType != ODT_MENU) return false;
      // The first listed menu that knows the command id draws the item.
      for (TPopupMenu* menu : Snapshot())
        if (TMenuItem* item = menu->FindItem(draw->itemID, TFindItemKind::fkCommand)) {
          DrawMenuItem(*item, *draw, menu->GetMenuFont());
          result = TRUE;
          return true;
        }
      return false;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!measure || measure->CtlType != ODT_MENU) return false;
      for (TPopupMenu* menu : Snapshot())
        if (TMenuItem* item = menu->FindItem(measure->itemID, TFindItemKind::fkCommand)) {
          platform::ScopedWindowDc dc(wnd);
          // The system's values go in, and negative results are clamped to 0 because the fields
          // are unsigned.
          int width = static_cast<int>(measure->itemWidth);
          int height = static_cast<int>(measure->itemHeight);
          MeasureMenuItem(*item, dc.get(), menu->GetMenuFont(), MenuScales{menu->FontScale(), menu->SpacingScale()},
                          width, height);
          measure->itemWidth = static_cast<UINT>(std::max(width, 0));
          measure->itemHeight = static_cast<UINT>(std::max(height, 0));
          result = TRUE;
          return true;
        }
      return false;
    }
    case WM_COMMAND:
      // Menu commands carry notification code 0 and no control handle, unlike accelerator or
      // control notifications.
      if (HIWORD(wParam) != 0 || lParam != 0) return false;  // not from a menu
      for (TPopupMenu* menu : Snapshot())
        if (menu->DispatchCommand(LOWORD(wParam))) {
          result = 0;
          return true;
        }
      return false;
    case WM_INITMENUPOPUP:
      for (TPopupMenu* menu : Snapshot())
        if (menu->DispatchPopup(reinterpret_cast<HMENU>(wParam))) {
          result = 0;
          return true;
        }
      return false;
    case WM_MENUSELECT:
      for (TPopupMenu* menu : Snapshot())
        if (SelectedItem(*menu, wParam, lParam)) {
          result = 0;
          return true;
        }
      return false;
    case WM_MENUCHAR:
      // lParam is the menu handle, and ProcessMenuChar's answer becomes the reply unchanged.
      for (TPopupMenu* menu : Snapshot())
        if (menu->OwnsHandle(reinterpret_cast<HMENU>(lParam))) {
          result = menu->ProcessMenuChar(reinterpret_cast<HMENU>(lParam), static_cast<wchar_t>(LOWORD(wParam)));
          return true;
        }
      return false;
    default:
      return false;
  }
}

LRESULT TPopupList::ProcessMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  LRESULT result = 0;
  const bool claimed = platform::GuardCallback("popup_list: ProcessMessage", false, [&] {
    return TryProcessMessage(wnd, msg, wParam, lParam, result);
  });
  // result is used only when a menu claimed the message.
  return claimed ? result : ::DefWindowProcA(wnd, msg, wParam, lParam);
}

}  // namespace dl::menus
