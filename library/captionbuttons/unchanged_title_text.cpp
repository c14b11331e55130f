/*
 * Replaces a module's import of SetWindowTextW with SetWindowTextUnlessUnchanged, which compares
 * the new title with the window's current text and calls the system's function only when they
 * differ. g_patch holds the process's single patch; SystemSetWindowText calls the saved original
 * while one is held, and the directly linked function otherwise.
 */
#include "library/captionbuttons/unchanged_title_text.h"

#include <cwchar>

#include "library/runtime/process_local_storage.h"
#include "library/windows/process_flags.h"
#include "platform/import_table_patch.h"

namespace dl::captionbuttons {
namespace {

constinit platform::ImportTablePatch g_patch;
constexpr int kMaxCompared = 1024;
constexpr std::uint32_t kFirstRepeatingBuild = 18362;

using SetWindowTextFn = BOOL(WINAPI*)(HWND, LPCWSTR);

SetWindowTextFn SystemSetWindowText() noexcept {
  if (void* original = g_patch.Original()) return reinterpret_cast<SetWindowTextFn>(original);
  return &::SetWindowTextW;
}

}  // namespace

BOOL WINAPI SetWindowTextUnlessUnchanged(HWND wnd, LPCWSTR text) noexcept {
  // The library stays while a call is in it (the system's function may run a message loop).
  runtime::StorageBusyScope busy;
  const wchar_t* wanted = text ? text : L"";
  const std::size_t wantedLength = std::wcslen(wanted);
  // Texts longer than 1024 characters are never compared and always passed on.
  if (wantedLength <= static_cast<std::size_t>(kMaxCompared)) {
    wchar_t current[kMaxCompared + 1] = {};
    // The caller's last-error value is restored after the read.
    const DWORD savedError = ::GetLastError();
    ::SetLastError(0);
    const int length = ::InternalGetWindowText(wnd, current, kMaxCompared + 1);
    // A length of 0 counts as read only when no error was set and the window exists, so an empty
    // title matches an empty text; a failed read always ends in the real call.
    const bool read = length > 0 || (::GetLastError() == 0 && ::IsWindow(wnd));
    ::SetLastError(savedError);
    if (read && static_cast<std::size_t>(length) == wantedLength && std::wmemcmp(current, wanted, wantedLength) == 0)
      return TRUE;
  }
  return SystemSetWindowText()(wnd, text);
}

bool InstallUnchangedTitleTextPatchIn(HMODULE module) noexcept {
  if (g_patch.Installed()) return true;
  return g_patch.Install(module, "user32.dll", "SetWindowTextW", reinterpret_cast<void*>(&SetWindowTextUnlessUnchanged));
}

bool InstallUnchangedTitleTextPatch() noexcept {
  const auto& os = windows::OsFlags();
  if (!os.win10OrLater || os.build < kFirstRepeatingBuild || windows::Executable().lowerName != L"notepad.exe") return false;
  return InstallUnchangedTitleTextPatchIn(::GetModuleHandleW(nullptr));
}

void RemoveUnchangedTitleTextPatch() noexcept { g_patch.Restore(); }

bool UnchangedTitleTextPatchInstalled() noexcept { return g_patch.Installed(); }

}  // namespace dl::captionbuttons
