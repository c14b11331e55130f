// The client thread: started waiting, resumed at the process's first message (or by itself after
// a while), it owns the client window, connects, pumps until the main program goes away, and
// ends only once the process's busy counter has fallen to 0.
#include <mutex>
#include <new>

#include "library/link/messenger_client.h"
#include "platform/callback_guard.h"
#include "platform/current_module.h"
#include "protocol/messenger_names.h"
#include "platform/system_functions.h"

namespace dl::link {
namespace {

void UsePerMonitorDpiAwareness() noexcept {
  if (const auto set = platform::User32Dpi().setThreadDpiAwarenessContext)
    set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

// Wake on every kind of input the system knows, as the main program's clients always have.
constexpr DWORD kPumpWakeMask = 0x1CFF;
constexpr UINT_PTR kServerCheckTimer = 0;
constexpr DWORD kBusyPollMs = 100;

}  // namespace

struct TMessengerClient::ThreadStart {
  TMessengerClient* client;  // carries the thread's reference
  HMODULE module;            // carries the thread's library reference
};

void TMessengerClient::StartThread() noexcept {
  // The client thread keeps the library mapped until it leaves through FreeLibraryAndExitThread.
  HMODULE module = platform::ReferenceCurrentModule();
  if (!module) {
    SetState(kStateStopped);
    return;
  }
  AddRef();
  auto* start = new (std::nothrow) ThreadStart{this, module};
  bool started = false;
  {
    std::lock_guard lock(threadHandleLock_);
    DWORD threadId = 0;
    HANDLE thread =
        start && resumeEvent_ ? ::CreateThread(nullptr, 0, &ClientThreadMain, start, 0, &threadId) : nullptr;
    if (!thread) {
      SetState(kStateStopped);
    } else {
      started = true;
      threadHandle_ = thread;
      clientThreadId_.store(threadId);
      if (GetState() == kStateNew) SetState(kStateSuspended);
      if (env_.resumeWanted) env_.resumeWanted->store(true, std::memory_order_release);
    }
  }
  if (!started) {
    delete start;
    ::FreeLibrary(module);
    Release();
    return;
  }
  if (runningInConsole_) ResumeClientThread();
}

void TMessengerClient::ResumeClientThread() noexcept {
  std::lock_guard lock(threadHandleLock_);
  const int state = GetState();
  if ((state != kStateSuspended && state != kStateRestarting) || !threadHandle_) return;
  SetState(kStateResumed);
  if (env_.resumeWanted) env_.resumeWanted->store(false, std::memory_order_release);
  ::SetEvent(resumeEvent_.get());
}

void TMessengerClient::WaitToBeResumed() noexcept {
  // A process that never pumps a message still gets its link: the thread resumes itself after a
  // while. (One waiting thread instead of a suspended one and a watchdog beside it: every thread
  // costs the process its start and its end.)
  while (::WaitForSingleObject(resumeEvent_.get(), env_.watchdogPeriodMs) == WAIT_TIMEOUT) ResumeClientThread();
}

DWORD WINAPI TMessengerClient::ClientThreadMain(void* parameter) noexcept {
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.client->WaitToBeResumed();
  if (!platform::GuardCallback("ClientThreadMain", [&] { start.client->RunClientThread(); }))
    start.client->SetState(kStateStopped);
  start.client->Release();
  // Returns into kernel32, not into the library it releases.
  ::FreeLibraryAndExitThread(start.module, 0);
}

void TMessengerClient::RunClientThread() {
  SetState(kStateSettingUp);
  {
    std::lock_guard lock(threadHandleLock_);
    if (threadHandle_) ::CloseHandle(threadHandle_);
    threadHandle_ = nullptr;
  }
  UsePerMonitorDpiAwareness();
  WaitForTheProcessToSettle();

  if (HWND wnd = done_.load(std::memory_order_acquire) ? nullptr : CreateClientWindow()) {
    ::SendMessageA(wnd, WM_NULL, 0, 0);
    SetWindow(wnd);
    LookForServerOnce();
    if (!ServerWindowValid(0)) FindServerWindow(0);
    if (ServerWindowValid(0) && !IsRegistered(0)) Register(0);
    platform::UniqueHandle serverProcess = OpenServerWaitHandle();
    PostPendingMessages();
    SetState(kStateConnected);
    if (serverProcess)
      PumpWithWaitHandle(serverProcess.get());
    else
      PumpWithTimer();
    DestroyClientWindow(wnd);
  }
  FailAllPending();
  SetState(kStateStopped);
  WaitForBusyCounter();
}

void TMessengerClient::WaitForTheProcessToSettle() noexcept {
  // Resumed at the process's first message, the thread would set up its window and talk to the
  // main program while the application is still making and painting its first windows, and both
  // would wait for each other in the window server and the loader. The application's start comes
  // first: the link is made once the process first waits for input (at once in a console process,
  // or after a bounded wait in one that never does).
  if (runningInConsole_ || env_.settleWaitMs == 0) return;
  ::WaitForInputIdle(::GetCurrentProcess(), env_.settleWaitMs);
}

platform::UniqueHandle TMessengerClient::OpenServerWaitHandle() {
  const DWORD serverProcessId = serverProcessId_.load();
  if (serverProcessId) {
    platform::UniqueHandle opened(::OpenProcess(SYNCHRONIZE, FALSE, serverProcessId));
    if (opened) return opened;
  }
  HWND server = ServerWindow(0);
  if (!server) return {};
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(server, env_.handshakeMessage, protocol::kHandshakeWaitHandle,
                             static_cast<LPARAM>(::GetCurrentProcessId()), SMTO_BLOCK, protocol::kHandshakeTimeoutMs,
                             &answer) ||
      answer == 0)
    return {};
  // The number came from another process: use it only if it really is the server's process
  // here, never wait on (and later close) some other handle of the application.
  HANDLE handle = reinterpret_cast<HANDLE>(answer);
  if (serverProcessId == 0 || ::GetProcessId(handle) != serverProcessId) return {};
  return platform::UniqueHandle(handle);
}

void TMessengerClient::PumpWithWaitHandle(HANDLE serverProcess) {
  while (GetState() == kStateConnected) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &serverProcess, FALSE, INFINITE, kPumpWakeMask);
    if (woke == WAIT_FAILED || woke == WAIT_OBJECT_0) {
      // The main program has ended.
      SendSelfHandshake(protocol::kHandshakeUnregistered, 0);
      SendSelfHandshake(protocol::kHandshakeUnload, 0);
      SetState(kStateLeaving);
      break;
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        SetState(kStateLeaving);
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      if (::WaitForSingleObject(serverProcess, 0) == WAIT_OBJECT_0) break;
    }
  }
}

void TMessengerClient::PumpWithTimer() {
  ::SetTimer(GetWindow(), kServerCheckTimer, env_.serverCheckPeriodMs, nullptr);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  SetState(kStateLeaving);
}

void TMessengerClient::WaitForBusyCounter() noexcept {
  for (;;) {
    long busy = 0;
    try {
      busy = env_.busyCount ? env_.busyCount() : 0;
    } catch (...) {
      platform::RecordCallbackFailure("messenger_thread: WaitForBusyCounter");
    }
    if (busy <= 0) return;
    MSG msg;
    bool stop = false;
    // Only this thread's own handshake posts: a restart tells the old thread to stop waiting.
    while (env_.handshakeMessage != 0 && ::PeekMessageW(&msg, reinterpret_cast<HWND>(-1), env_.handshakeMessage,
                                                        env_.handshakeMessage, PM_REMOVE)) {
      if (protocol::HandshakeCommandOf(msg.wParam) == protocol::kHandshakeStopWaiting) stop = true;
    }
    if (stop) return;
    ::Sleep(kBusyPollMs);
  }
}

}  // namespace dl::link
