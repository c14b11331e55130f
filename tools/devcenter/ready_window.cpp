/*
 * A message-only window that records every service message it receives in calls_, with wParam,
 * lParam and arrival tick. WaitPumping waits on handles while dispatching this thread's messages,
 * so those calls are received during the wait.
 */
#include "platform/callback_guard.h"
#include "tools/devcenter/ready_window.h"

#include <stdexcept>

#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::devcenter {
namespace {
constexpr wchar_t kClassName[] = L"dlm_DevCenterReadyWindow";
// The host answers nothing; we answer the ready message with this, for the record.
constexpr LRESULT kReadyAnswer = 1;
}  // namespace

ReadyWindow::ReadyWindow() {
  // Read before the window exists, so Proc can compare against it from the first message.
  serviceMessage_ = platform::ServiceMessage();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ReadyWindow::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  if (!::RegisterClassW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register the ready window class");
  window_.reset(::CreateWindowExW(0, kClassName, L"devcenter", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                  nullptr));
  if (!window_) throw std::runtime_error("cannot create the ready window");
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ReadyWindow::~ReadyWindow() {
  if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK ReadyWindow::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  // Null until the constructor stores this pointer and again after the destructor clears it; such
  // messages go to DefWindowProcW.
  auto* self = reinterpret_cast<ReadyWindow*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (self && msg == self->serviceMessage_) {
    return platform::GuardCallback("ReadyWindow::Proc", LRESULT{0}, [&]() -> LRESULT {
      self->calls_.push_back({wParam, lParam, ::GetTickCount64()});
      // Every service message is recorded; only the host-ready code gets a nonzero answer.
      return wParam == protocol::kSvcHostReady ? kReadyAnswer : 0;
    });
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// Returns the index of the first signalled handle, or -1 when done() holds, the deadline passes or
// the wait fails; handles may hold at most MAXIMUM_WAIT_OBJECTS - 1 entries, the limit of
// MsgWaitForMultipleObjects.
int ReadyWindow::WaitPumping(const std::vector<HANDLE>& handles, DWORD timeoutMs, const std::function<bool()>& done) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Checked after dispatching, so a message that satisfies done() ends the wait without another
    // sleep.
    if (done && done()) return -1;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return -1;
    // Sleeps only for what remains: with a 100 ms timeout started at tick 1000, a wake at 1040
    // waits again for 60 ms.
    DWORD rc = ::MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                           static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    // WAIT_OBJECT_0 plus the count means input arrived; that value and WAIT_TIMEOUT fall through
    // and loop back to pump and recheck.
    if (rc < WAIT_OBJECT_0 + handles.size()) return static_cast<int>(rc - WAIT_OBJECT_0);
    if (rc == WAIT_FAILED) return -1;
  }
}

}  // namespace dl::devcenter
