// The floor under Wine of what the library must do in every process that the main program talks
// to: the bare hook procedures, plus one thread, made suspended when the library arrives and
// resumed at the process's first message, that makes a message-only window and waits on its
// queue, as the messenger client does. Nothing else: no storage, no hooks of its own, no
// registration. The realistic start rounds measure the library against this too.
#include <windows.h>

namespace {

HANDLE g_thread = nullptr;  // taken by whoever resumes it first
LONG g_resumed = 0;

LRESULT CALLBACK FloorWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

DWORD WINAPI FloorThread(void* module) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FloorWindowProc;
  wc.hInstance = static_cast<HINSTANCE>(module);
  wc.lpszClassName = "dl_floor_window";
  ::RegisterClassA(&wc);
  if (HWND wnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "floor", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, wc.hInstance, nullptr)) {
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
    ::DestroyWindow(wnd);
  }
  return 0;
}

}  // namespace

extern "C" LRESULT CALLBACK BareGetMessageProc(int code, WPARAM wParam, LPARAM lParam) {
  if (::InterlockedExchange(&g_resumed, 1) == 0 && g_thread) ::ResumeThread(g_thread);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" LRESULT CALLBACK BareShellProc(int code, WPARAM wParam, LPARAM lParam) {
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // In the installing process too, as the library; it never pumps, so the thread stays asleep.
  if (reason == DLL_PROCESS_ATTACH) g_thread = ::CreateThread(nullptr, 0, &FloorThread, instance, CREATE_SUSPENDED, nullptr);
  return TRUE;
}
