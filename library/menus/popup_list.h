#pragma once
// The process's live popup menus and the window procedure that serves them: a popup's owner
// window (the extender's service window) hands every message here, and the list finds the menu
// an owner-draw, command, sub-menu or menu-character message belongs to.
#include <windows.h>

#include <vector>

#include "platform/handles.h"
#include "platform/no_destructor.h"

namespace dl::menus {

class TPopupMenu;

class TPopupList {
 public:
  // The process's list; made on first use, when it also offers itself to the extenders'
  // service windows.
  static TPopupList& Instance();

  void Add(TPopupMenu* menu);
  void Remove(TPopupMenu* menu) noexcept;
  [[nodiscard]] std::size_t Count() noexcept;

  // Serves one message of a popup's window: the popup it concerns answers it; every other
  // message, and one that no popup claims, goes to DefWindowProcA. Never throws.
  LRESULT ProcessMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
  // The same, but false (and nothing done) for a message that no popup claims.
  bool TryProcessMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  template <typename T>
  friend class platform::NoDestructor;
  TPopupList() = default;
  std::vector<TPopupMenu*> Snapshot();

  platform::CriticalSection lock_;
  std::vector<TPopupMenu*> menus_;
};

}  // namespace dl::menus
