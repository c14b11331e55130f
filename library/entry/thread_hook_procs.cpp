/*
 * Holds the process-wide client pointer and the three callbacks that the thread hooks route to it:
 * the call-window-procedure hooks before and after a message, and the window-event procedure. Each
 * callback marks storage busy, keeps the thread's last error and runs its work inside
 * GuardCallback, so a failure stays out of the system's hook chain. Client calls are skipped when
 * no client is set or it asks to pass through, and in the two window hooks also on a link thread.
 */
#include "library/entry/thread_hook_procs.h"

#include <atomic>

#include "library/runtime/process_local_storage.h"
#include "library/subclassing/whook.h"
#include "platform/callback_guard.h"
#include "platform/handles.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

using namespace dl::subclassing;

namespace dl::entry {
namespace {

// Written by SetThreadHookClient and read on every hooked message; null leaves out the client
// calls.
constinit std::atomic<ThreadHookClient*> g_client{nullptr};

// A window that still carries a parked trampoline is being destroyed: tell the client, drop
// the property and, when the trampoline is still the window's procedure, have the get-message
// hook give it back to the pool once this message has unwound.
void ReleaseParkedTrampoline(HWND window, ThreadHookClient* client) {
  // Null when no trampoline is parked on the window; then there is nothing to release.
  void* parked = subclassing::ParkedTrampolineOf(window);
  if (!parked) return;
  if (client) client->OnParkedTrampolineWindowDestroyed(window);
  (void)subclassing::RemoveParkedTrampolineProperty(window);
  const bool unicode = ::IsWindowUnicode(window) != FALSE;
  // The procedure is read with the call that matches the window's character set, so the value can
  // be compared with the trampoline's address.
  const LONG_PTR current =
      unicode ? ::GetWindowLongPtrW(window, GWLP_WNDPROC) : ::GetWindowLongPtrA(window, GWLP_WNDPROC);
  if (current == reinterpret_cast<LONG_PTR>(parked)) {
    ::PostThreadMessageW(::GetCurrentThreadId(), platform::ServiceMessage(), protocol::kSvcReleaseTrampoline,
                         reinterpret_cast<LPARAM>(parked));
  }
}

}  // namespace

void SetThreadHookClient(ThreadHookClient* client) noexcept { g_client.store(client); }
// The acquire load pairs with the sequentially consistent store, so whatever was written before
// the pointer was published is visible to the callback that reads it.
ThreadHookClient* GetThreadHookClient() noexcept { return g_client.load(std::memory_order_acquire); }

LRESULT CALLBACK CallWndProcHandler(int code, WPARAM wParam, LPARAM lParam) noexcept {
  runtime::StorageBusyScope busy;
  {
    // Scoped to end before CallNextHookEx, so the last error is restored before the next hook in
    // the chain runs.
    platform::LastErrorGuard lastError;
    platform::GuardCallback("CallWndProcHandler", [&] {
      ThreadHookClient* client = GetThreadHookClient();
      // Negative codes go straight to the next hook untouched.
      if (client && code >= 0 && !client->PassThrough() && !client->IsLinkThread(::GetCurrentThreadId())) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message && message->hwnd) client->OnCallWndProc(*message);
      }
    });
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CallWndProcRetHandler(int code, WPARAM wParam, LPARAM lParam) noexcept {
  runtime::StorageBusyScope busy;
  {
    platform::LastErrorGuard lastError;
    platform::GuardCallback("CallWndProcRetHandler", [&] {
      ThreadHookClient* client = GetThreadHookClient();
      const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
      // Unlike the before-hook, a null client does not stop the work here: a parked trampoline is
      // still released.
      const bool passThrough = client && (client->PassThrough() || client->IsLinkThread(::GetCurrentThreadId()));
      if (code >= 0 && message && message->hwnd && !passThrough) {
        // WM_NCDESTROY is the last message a window gets, so the trampoline is dealt with before
        // the client sees it.
        if (message->message == WM_NCDESTROY) ReleaseParkedTrampoline(message->hwnd, client);
        if (client) client->OnCallWndProcRet(*message);
      }
    });
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK WindowEventProc(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD,
                              DWORD) noexcept {
  runtime::StorageBusyScope busy;
  platform::LastErrorGuard lastError;
  platform::GuardCallback("WindowEventProc", [&] {
    ThreadHookClient* client = GetThreadHookClient();
    if (!client || client->PassThrough()) return;
    // Only events on the window object itself, with both ids zero, of a window that still exists
    // reach the client.
    if (objectId != 0 || childId != 0 || !::IsWindow(window)) return;
    // Child windows are left out; only windows without WS_CHILD pass.
    if (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) return;
    client->OnWindowEvent(event, window);
  });
}

}  // namespace dl::entry
