/*
 * Registers the DlDevCenterRuledWindow class and shows one window drawing a single line of text.
 * Its close button hides it without destroying it, and the window is destroyed with the object.
 */
#include "tools/devcenter/ruled_window.h"

#include <stdexcept>

#include "platform/callback_guard.h"

namespace dl::devcenter {

RuledWindow::RuledWindow(const std::wstring& title, int x, int y) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RuledWindow::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // The system colour index plus one, as a class background brush takes it.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kRuledWindowClass;
  // An existing class is reused, so several such windows can be created.
  if (!::RegisterClassW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("cannot register the ruled window class");
  // A top-level window with no owner, at a fixed 480 by 200.
  window_.reset(::CreateWindowExW(0, kRuledWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, x, y, 480, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr));
  if (!window_) throw std::runtime_error("cannot create the ruled window");
  ::ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_.get());
}

LRESULT CALLBACK RuledWindow::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  if (msg == WM_PAINT) {
    return platform::GuardCallback("RuledWindow::Proc", LRESULT{0}, [&]() -> LRESULT {
      platform::PaintScope paint(wnd);
      // The text is drawn centred on one line in the client area with a transparent background and
      // is clipped when wider than the window.
      RECT client{};
      ::GetClientRect(wnd, &client);
      ::SetBkMode(paint.dc(), TRANSPARENT);
      ::DrawTextW(paint.dc(), L"The stand-in's own window: its caption buttons show the skin's pictures.", -1, &client,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return 0;
    });
  }
  // Closing it by its own close button only hides it: the session ends it.
  if (msg == WM_CLOSE) {
    ::ShowWindow(wnd, SW_HIDE);
    // Returning 0 without calling DefWindowProcW skips the default WM_CLOSE handling, which would
    // destroy the window.
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace dl::devcenter
