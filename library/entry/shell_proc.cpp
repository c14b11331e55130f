// The shell hook: window creation, activation and redraw notices of the whole desktop.
#include "platform/callback_guard.h"
#include "library/runtime/library_services.h"
#include "library/entry/global_hook_procs.h"
#include "library/entry/hook_helpers.h"
#include "library/entry/process_gate.h"
#include "library/runtime/process_local_storage.h"
#include "platform/handles.h"

namespace dl::entry {

LRESULT CALLBACK ShellProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
  runtime::StorageBusyScope busy;
  platform::LastErrorGuard lastError;
  platform::GuardCallback("ShellProc", [&] {
    ReloadIfServerReturned();
    if (!ApplicationIsUnloading() && !ProcessGate().inert) {
      HWND wnd = reinterpret_cast<HWND>(wParam);
      if (code >= 1 && ::IsWindow(wnd)) {
        // The client thread's own window is announced here too; its thread needs no hooks, as
        // every per-thread handler passes that thread's calls straight on.
        if (!IsMessengerServiceThread()) EnsureThreadHooked();
        if (code == HSHELL_REDRAW) {
          if (auto* hook = runtime::Services().processHook.load(std::memory_order_acquire)) hook->OnCaptionChanged(wnd, 0, 0);
        }
      }
    }
  });
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace dl::entry
