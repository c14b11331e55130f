#pragma once
// A titled window of the stand-in's own, for rules to match (class "DlDevCenterRuledWindow"):
// the library is mapped into the stand-in too, and the icons of the skins the stand-in makes
// belong to this process, so a caption-button rule on this window shows the skin's pictures
// even where icons cannot be shared between processes.
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace dl::devcenter {

inline constexpr wchar_t kRuledWindowClass[] = L"DlDevCenterRuledWindow";

class RuledWindow {
 public:
  // Shown at (x, y), 480×200, not activated. Throws std::runtime_error when it cannot be made.
  RuledWindow(const std::wstring& title, int x, int y);
  RuledWindow(const RuledWindow&) = delete;
  RuledWindow& operator=(const RuledWindow&) = delete;
  [[nodiscard]] HWND Handle() const noexcept { return window_.get(); }

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
  platform::UniqueWindow window_;
};

}  // namespace dl::devcenter
