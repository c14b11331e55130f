#pragma once
// Recent Windows 10 notepad sets its title again and again to the text it already has; each
// time the frame repaints and the caption buttons flicker. In that process the library
// replaces notepad's import of SetWindowTextW with one that skips a text equal to the current
// one, and puts the system's function back when it unloads.
#include <windows.h>

namespace dl::captionbuttons {

// Installs the replacement in the process's executable when the process is "notepad.exe" on a
// Windows 10 build above 18361; answers whether it is installed.
bool InstallUnchangedTitleTextPatch() noexcept;
// The same for any module, whatever the process (tests).
bool InstallUnchangedTitleTextPatchIn(HMODULE module) noexcept;
// Puts the system's SetWindowTextW back.
void RemoveUnchangedTitleTextPatch() noexcept;
[[nodiscard]] bool UnchangedTitleTextPatchInstalled() noexcept;

// The replacement: reads the window's text without sending it a message (at most 1024
// characters); a text equal to the new one is not set again (and counts as set).
BOOL WINAPI SetWindowTextUnlessUnchanged(HWND wnd, LPCWSTR text) noexcept;

}  // namespace dl::captionbuttons
