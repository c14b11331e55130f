/*
 * Runs a MessengerServer on its own thread, with its own message loop, and lets other threads run
 * work against it and wait for the result. The constructor starts Main and blocks on the ready
 * event. Main first either publishes its message-only call window or records why it failed. Call
 * then sends kCallMessage to that window, so the work runs on the server thread while the caller
 * waits. The server lives on Main's stack and CallProc reaches it through the window's user data,
 * which Main clears before the server is destroyed. The destructor ends the loop with WM_QUIT and
 * joins the thread.
 */
#include "platform/callback_guard.h"
#include "tools/devcenter/messenger_server_thread.h"

#include <stdexcept>

namespace dl::devcenter {
namespace {
// Private to the call window class; every other message goes to DefWindowProcW.
constexpr UINT kCallMessage = WM_APP + 2;
constexpr wchar_t kCallClass[] = L"dlm_DevCenterServerCalls";

// Passed by address in lParam and points into the caller's stack, which stays valid because
// SendMessageW does not return until CallProc has run.
struct CallBlock {
  MessengerServer* server;
  const std::function<void(MessengerServer&)>* work;
};

LRESULT CALLBACK CallProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  if (msg == kCallMessage) {
    platform::GuardCallback("MessengerServerThread CallProc", [&] {
      auto* block = reinterpret_cast<CallBlock*>(lParam);
      auto* server = reinterpret_cast<MessengerServer*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
      // Nothing runs once the user data has been cleared after the loop ends, or when lParam is
      // null.
      if (server && block) (*block->work)(*server);
    });
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}
}  // namespace

MessengerServerThread::MessengerServerThread(MessengerServer::Listener listener)
    : listener_(std::move(listener)), ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!ready_) throw std::runtime_error("cannot create an event");
  thread_.reset(::CreateThread(nullptr, 0, &Main, this, 0, &threadId_));
  if (!thread_) throw std::runtime_error("cannot start the server thread");
  ::WaitForSingleObject(ready_.get(), INFINITE);
  // Main sets callWindow_ only after the window exists, so a null window means it threw; joining
  // the thread first makes sure failure_ is fully written before it is read.
  if (!callWindow_) {
    ::WaitForSingleObject(thread_.get(), INFINITE);
    throw std::runtime_error("messenger server: " + failure_);
  }
}

MessengerServerThread::~MessengerServerThread() {
  // WM_QUIT posted to the thread id makes GetMessageW return 0 and ends Main's loop; the join
  // keeps this object alive while Main still uses it.
  if (thread_) {
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    ::WaitForSingleObject(thread_.get(), INFINITE);
  }
}

DWORD WINAPI MessengerServerThread::Main(void* parameter) noexcept {
  auto* self = static_cast<MessengerServerThread*>(parameter);
  try {
    // Built here, so the server is created, used and destroyed on the thread that pumps messages.
    MessengerServer server(self->listener_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CallProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kCallClass;
    ::RegisterClassW(&wc);
    platform::UniqueWindow calls(
        ::CreateWindowExW(0, kCallClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr));
    if (!calls) throw std::runtime_error("cannot create the call window");
    ::SetWindowLongPtrW(calls.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&server));
    // Set before the event is signalled, so the constructor sees the window once its wait ends.
    self->callWindow_ = calls.get();
    ::SetEvent(self->ready_.get());
    MSG msg;
    // A result of 0 (WM_QUIT) or -1 (error) ends the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::SetWindowLongPtrW(calls.get(), GWLP_USERDATA, 0);
  } catch (const std::exception& e) {
    self->failure_ = e.what();
    ::SetEvent(self->ready_.get());
  } catch (...) {
    self->failure_ = "failed";
    ::SetEvent(self->ready_.get());
  }
  return 0;
}

void MessengerServerThread::Call(const std::function<void(MessengerServer&)>& work) {
  CallBlock block{nullptr, &work};
  ::SendMessageW(callWindow_, kCallMessage, 0, reinterpret_cast<LPARAM>(&block));
}

HWND MessengerServerThread::ServerWindow(int instance) {
  HWND wnd = nullptr;
  // The lambda writes the local through its reference; if CallProc skips the work, the result
  // stays null.
  Call([&](MessengerServer& server) { wnd = server.ServerWindow(instance); });
  return wnd;
}

}  // namespace dl::devcenter
