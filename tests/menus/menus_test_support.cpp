/*
 * Helpers that drive real Win32 popup menus from tests. A window class, registered once, forwards
 * menu messages to the popup-list service when one is installed. An owner window of that class is
 * created shown and foreground. Open menus are found by polling for the system popup-menu window
 * class, and keyboard and mouse input goes through SendInput. WhenMenuOpens starts a thread that
 * waits for a menu, runs an action on it and then presses Escape until no menu is left; it has to
 * exist before the blocking popup call on the test thread. Two probes report handle high-water
 * marks for leak checks.
 */
#include "tests/menus/menus_test_support.h"

#include <algorithm>
#include <vector>

#include "library/runtime/library_services.h"

namespace dl::menus::test {
namespace {

LRESULT CALLBACK OwnerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // As the extender's service window does: the popup list answers, or passes on.
  if (auto serve = runtime::Services().popupListMessage.load()) {
    if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM || msg == WM_COMMAND || msg == WM_INITMENUPOPUP ||
        msg == WM_MENUSELECT || msg == WM_MENUCHAR)
      return serve(wnd, msg, wParam, lParam);
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

const wchar_t* OwnerClass() {
  // The function-local static runs the registration once per process. Its result is discarded, and
  // the class name is returned either way.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DlMenuTestOwner";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return L"DlMenuTestOwner";
}

}  // namespace

OwnerWindow::OwnerWindow() {
  // Creating the window visible, bringing it to the foreground and focusing it lets popups tracked
  // from it receive the synthetic keyboard input.
  wnd_ = ::CreateWindowExW(0, OwnerClass(), L"Menu owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 360, 260,
                           nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetForegroundWindow(wnd_);
  ::SetFocus(wnd_);
  ::UpdateWindow(wnd_);
}

OwnerWindow::~OwnerWindow() {
  if (wnd_) ::DestroyWindow(wnd_);
}

bool MenuIsOpen() {
  // "#32768" is the system class of popup menu windows. FindWindowW returns any such top-level
  // window, not just this process's.
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  return menu && ::IsWindowVisible(menu);
}

HWND WaitForOpenMenu(DWORD ms) {
  const DWORD start = ::GetTickCount();
  // The unsigned DWORD subtraction keeps the elapsed time right across a GetTickCount wrap. The
  // window is polled every 10 ms until `ms` runs out.
  while (::GetTickCount() - start < ms) {
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    if (menu && ::IsWindowVisible(menu)) return menu;
    ::Sleep(10);
  }
  return nullptr;
}

void PressKey(WORD vk) {
  INPUT input[2]{};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = vk;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, input, sizeof(INPUT));
}

void ClickAt(POINT point) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input[3]{};
  for (INPUT& i : input) {
    i.type = INPUT_MOUSE;
    // Absolute mouse coordinates are normalised to 0..65535 over the primary screen: pixel 0 maps
    // to 0, pixel width-1 to 65535, and the +0.5 rounds to the nearest step.
    i.mi.dx = static_cast<LONG>((point.x * 65535.0) / (width - 1) + 0.5);
    i.mi.dy = static_cast<LONG>((point.y * 65535.0) / (height - 1) + 0.5);
  }
  // Move, press and release are sent as three separate events with pauses, not as one batch.
  input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input[0], sizeof(INPUT));
  ::Sleep(200);  // the menu highlights the item under the pointer first
  ::SendInput(1, &input[1], sizeof(INPUT));
  ::Sleep(100);
  ::SendInput(1, &input[2], sizeof(INPUT));
}

WhenMenuOpens::WhenMenuOpens(Action action, void* context) : action_(action), context_(context) {
  // The thread starts at once and receives `this`, so the object must outlive it. The destructor
  // is what waits for it.
  thread_ = ::CreateThread(nullptr, 0, &WhenMenuOpens::Run, this, 0, nullptr);
}

WhenMenuOpens::~WhenMenuOpens() {
  if (!thread_) return;
  ::WaitForSingleObject(thread_, 10000);
  ::CloseHandle(thread_);
}

DWORD WINAPI WhenMenuOpens::Run(void* raw) {
  auto* self = static_cast<WhenMenuOpens*>(raw);
  HWND menu = WaitForOpenMenu();
  if (!menu) {
    // Nothing opened: make sure the test thread is not left inside a menu loop.
    return 0;
  }
  // Set before the action runs. Opened() reads it from the test thread through the volatile field.
  self->opened_ = true;
  ::Sleep(100);  // the menu paints and takes input once it is shown
  self->action_(menu, self->context_);
  // A menu the action did not close would hold the test thread for ever: close it.
  for (int i = 0; i < 300 && MenuIsOpen(); ++i) ::Sleep(10);
  for (int i = 0; i < 5 && MenuIsOpen(); ++i) {
    PressKey(VK_ESCAPE);
    ::Sleep(200);
  }
  return 0;
}

int GdiHighWater() {
  // Up to 2000 brushes are created. Each handle's low 16 bits, taken here as its table index, is
  // compared for the maximum. All brushes are deleted before returning, so the probe itself leaks
  // nothing.
  std::vector<HBRUSH> burst;
  int high = 0;
  for (int i = 0; i < 2000; ++i) {
    HBRUSH brush = ::CreateSolidBrush(RGB(i & 0xFF, 0, 0));
    if (!brush) break;
    burst.push_back(brush);
    high = std::max(high, static_cast<int>(reinterpret_cast<UINT_PTR>(brush) & 0xFFFF));
  }
  for (HBRUSH brush : burst) ::DeleteObject(brush);
  return high;
}

int MenuHighWater() {
  // Works like GdiHighWater, but with popup menu handles destroyed through DestroyMenu.
  std::vector<HMENU> burst;
  int high = 0;
  for (int i = 0; i < 2000; ++i) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu) break;
    burst.push_back(menu);
    high = std::max(high, static_cast<int>(reinterpret_cast<UINT_PTR>(menu) & 0xFFFF));
  }
  for (HMENU menu : burst) ::DestroyMenu(menu);
  return high;
}

}  // namespace dl::menus::test
