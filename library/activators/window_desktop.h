#pragma once
// Where the main program has put a window: the desktop property on its root owner, and the
// flag that keeps the window extended while the main program hides it on another desktop.
#include <windows.h>

namespace dl::activators {

// Follows the owner, else the parent, until there is none or the desktop window is reached.
// Bounded, so that a cycle made by another program cannot hold the thread.
[[nodiscard]] HWND DesktopRootOwner(HWND wnd) noexcept;

// The window's current desktop: -1 for none, 0 for all desktops, else the desktop id. A
// console window is read through its observer when it has one.
[[nodiscard]] int WindowCurrentDesktop(HWND wnd) noexcept;

// The need-to-extend check: the root owner is on a desktop and its flags ask for it.
[[nodiscard]] bool NeedsExtendingForDesktop(HWND wnd) noexcept;

}  // namespace dl::activators
