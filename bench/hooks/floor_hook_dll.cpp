// The floor under Wine of what the library must do in every process it is hooked into, done
// with bare procedures: the two global hook procedures pass every call on, and
//  - each thread they see gets what the library gives it (the two window-procedure hooks, an
//    in-context window-event hook for caption changes and a message-only unhook window), with
//    procedures that only pass on;
//  - one thread, made suspended when the library arrives and resumed at the process's first
//    message, waits for the process to settle (its first wait for input), makes a message-only
//    window and waits on its queue, as the messenger client does; it gets no thread hooks.
// Nothing else: no storage, no classification, no rules, no registration. The realistic start
// rounds (start_paint_bench) measure the library against this as well as against bare hooks.
#include <windows.h>

namespace {

HINSTANCE g_instance = nullptr;
HANDLE g_thread = nullptr;
DWORD g_threadId = 0;
LONG g_resumed = 0;
DWORD g_tls = TLS_OUT_OF_INDEXES;  // set for a thread once it is hooked

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
void CALLBACK NoEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

LRESULT CALLBACK PlainWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

HWND MakeMessageOnlyWindow(const char* className) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PlainWindowProc;
  wc.hInstance = g_instance;
  wc.lpszClassName = className;
  ::RegisterClassA(&wc);
  return ::CreateWindowExA(0, className, "", WS_POPUP | WS_DISABLED, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_instance,
                           nullptr);
}

// The hooks live as long as the thread; the process ends with them.
void HookThisThread() {
  if (g_tls == TLS_OUT_OF_INDEXES || ::TlsGetValue(g_tls) || ::GetCurrentThreadId() == g_threadId) return;
  ::TlsSetValue(g_tls, reinterpret_cast<void*>(1));  // before anything that calls the hooks again
  const DWORD thread = ::GetCurrentThreadId();
  ::SetWindowsHookExW(WH_CALLWNDPROC, &PassOn, nullptr, thread);
  ::SetWindowsHookExW(WH_CALLWNDPROCRET, &PassOn, nullptr, thread);
  ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, g_instance, &NoEvent, ::GetCurrentProcessId(),
                    thread, WINEVENT_INCONTEXT);
  MakeMessageOnlyWindow("dl_floor_unhook_window");
}

DWORD WINAPI FloorThread(void*) {
  ::WaitForInputIdle(::GetCurrentProcess(), 1000);
  if (HWND wnd = MakeMessageOnlyWindow("dl_floor_client_window")) {
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
    ::DestroyWindow(wnd);
  }
  return 0;
}

}  // namespace

extern "C" LRESULT CALLBACK BareGetMessageProc(int code, WPARAM wParam, LPARAM lParam) {
  if (::InterlockedExchange(&g_resumed, 1) == 0 && g_thread) ::ResumeThread(g_thread);
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && msg->message != WM_QUIT) HookThisThread();
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" LRESULT CALLBACK BareShellProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 1 && ::IsWindow(reinterpret_cast<HWND>(wParam))) HookThisThread();
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // In the installing process too, as the library; it never pumps, so the thread stays asleep.
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    g_tls = ::TlsAlloc();
    g_thread = ::CreateThread(nullptr, 0, &FloorThread, nullptr, CREATE_SUSPENDED, &g_threadId);
  }
  return TRUE;
}
