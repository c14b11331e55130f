#pragma once
// What the menu tests share: a real owner window whose messages go to the popup list as the
// extenders' service windows hand them on, input to an open menu, and leak probes that work
// where GetGuiResources counts nothing (Wine).
#include <windows.h>

#include <string>

namespace dl::menus::test {

// The mask colour of the test strip and its resource name (menus_test_images.rc).
inline constexpr int kStripMask = 0xFF00FF;
inline constexpr const wchar_t* kStripResource = L"MENUTESTSTRIP";

// A shown top-level window (foreground) of this thread whose procedure serves the popup list.
class OwnerWindow {
 public:
  OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  ~OwnerWindow();
  [[nodiscard]] HWND get() const noexcept { return wnd_; }

 private:
  HWND wnd_ = nullptr;
};

// The open popup menu's window ("#32768"), waited for up to `ms`; null when none showed.
HWND WaitForOpenMenu(DWORD ms = 5000);
// Whether a popup menu window is still shown.
bool MenuIsOpen();
// Key down and up through the system's input queue.
void PressKey(WORD vk);
// A left click at a screen point through the system's input queue.
void ClickAt(POINT point);

// Runs `action` on another thread once a menu is open (it gets the menu window), then waits
// for it; false when no menu opened in time.
class WhenMenuOpens {
 public:
  using Action = void (*)(HWND menuWindow, void* context);
  WhenMenuOpens(Action action, void* context);
  WhenMenuOpens(const WhenMenuOpens&) = delete;
  WhenMenuOpens& operator=(const WhenMenuOpens&) = delete;
  ~WhenMenuOpens();
  [[nodiscard]] bool Opened() const noexcept { return opened_; }

 private:
  static DWORD WINAPI Run(void* self);
  Action action_;
  void* context_;
  HANDLE thread_ = nullptr;
  volatile bool opened_ = false;
};

// The highest handle index a burst of 2000 new objects of a kind gets (they are freed again):
// it grows by about the number of objects of that kind leaked since the last burst.
int GdiHighWater();
int MenuHighWater();

}  // namespace dl::menus::test
