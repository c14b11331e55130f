#pragma once
// The main program's raw-input window: a hidden window of class "DIEmWin" that receives the
// desktop's keyboard input as raw input even while another program has the foreground. The
// library mapped into this process recognises hot keys on its messages; the window itself only
// counts what it receives, to show that the input reached it.
#include <windows.h>

#include <cstdint>

#include "platform/handles.h"

namespace dl::devcenter {

inline constexpr wchar_t kRawInputWindowClass[] = L"DIEmWin";

class RawInputWindow {
 public:
  // Creates the window and registers it for the keyboard; throws when the window cannot be
  // made. Registration failing leaves a window that receives nothing (Registered() false).
  RawInputWindow();
  RawInputWindow(const RawInputWindow&) = delete;
  RawInputWindow& operator=(const RawInputWindow&) = delete;
  ~RawInputWindow();

  [[nodiscard]] HWND Handle() const noexcept { return window_.get(); }
  [[nodiscard]] bool Registered() const noexcept { return registered_; }
  // Keyboard events received, presses and releases.
  [[nodiscard]] std::uint64_t KeyEvents() const noexcept { return keyEvents_; }

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

  std::uint64_t keyEvents_ = 0;
  bool registered_ = false;
  platform::UniqueWindow window_;
};

}  // namespace dl::devcenter
