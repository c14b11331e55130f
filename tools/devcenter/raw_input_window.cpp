/*
 * Creates the hidden DIEmWin window, registers it as a keyboard raw-input sink and counts keyboard
 * WM_INPUT messages in keyEvents_. The window's user data points at the object from the end of
 * construction until the destructor clears it. Proc therefore ignores messages that arrive before
 * or after that span.
 */
#include "tools/devcenter/raw_input_window.h"

#include <stdexcept>

#include "platform/callback_guard.h"

namespace dl::devcenter {
namespace {

// HID usage page 1 with usage 6 selects keyboards.
constexpr USHORT kGenericDesktopPage = 1;
constexpr USHORT kKeyboardUsage = 6;

bool RegisterKeyboard(HWND target, DWORD flags) noexcept {
  RAWINPUTDEVICE device{kGenericDesktopPage, kKeyboardUsage, flags, target};
  return ::RegisterRawInputDevices(&device, 1, sizeof(device)) != FALSE;
}

}  // namespace

RawInputWindow::RawInputWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RawInputWindow::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kRawInputWindowClass;
  // An existing class is reused, so more than one object can be created in a process.
  if (!::RegisterClassW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register the raw-input window class");
  // A hidden top-level window, not a message-only one: the library's get-message hook passes
  // message-only windows by.
  window_.reset(::CreateWindowExW(WS_EX_TOOLWINDOW, kRawInputWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, wc.hInstance, nullptr));
  if (!window_) throw std::runtime_error("cannot create the raw-input window");
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Input sink: the keys of the whole desktop, whichever program has the foreground.
  registered_ = RegisterKeyboard(window_.get(), RIDEV_INPUTSINK);
}

RawInputWindow::~RawInputWindow() {
  // RIDEV_REMOVE takes a null target; nothing is removed when registration never succeeded.
  if (registered_) RegisterKeyboard(nullptr, RIDEV_REMOVE);
  // Cleared in the body, before window_ is destroyed, so messages sent during destruction find no
  // object.
  if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK RawInputWindow::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  if (msg == WM_INPUT) {
    platform::GuardCallback("RawInputWindow::Proc", [&] {
      auto* self = reinterpret_cast<RawInputWindow*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
      RAWINPUTHEADER header{};
      UINT size = sizeof(header);
      // Only the header is read: RID_HEADER copies sizeof(RAWINPUTHEADER) bytes on success, and
      // dwType tells keyboards from other devices.
      if (self && ::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_HEADER, &header, &size,
                                    sizeof(RAWINPUTHEADER)) == sizeof(header) &&
          header.dwType == RIM_TYPEKEYBOARD)
        ++self->keyEvents_;
    });
  }
  // DefWindowProc releases the raw input's buffer.
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace dl::devcenter
