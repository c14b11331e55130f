#pragma once
// Which command messages may be choices from the items the library puts into a window menu,
// free of the platform. Only a command that comes from a menu can be one: a control's
// notification carries the control's handle and an accelerator carries code 1, and both belong
// to the application whatever their id.
#include <cstdint>

namespace dl::captionbuttons {

inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmSysCommand = 0x0112;

// The command id of a menu choice, or 0 when the message is no menu choice.
[[nodiscard]] constexpr std::uint16_t MenuChoiceId(unsigned msg, std::uint64_t wParam, std::int64_t lParam) noexcept {
  if (msg == kWmCommand) {
    // HIWORD 0 and no control: a menu. HIWORD 1 is an accelerator, lParam a control.
    if (((wParam >> 16) & 0xFFFF) != 0 || lParam != 0) return 0;
    return static_cast<std::uint16_t>(wParam & 0xFFFF);
  }
  if (msg == kWmSysCommand) {
    // System commands of the window's own (SC_SIZE and the others) have the top four bits set
    // and the low four used by the system; the library's ids lie below them.
    if (wParam >= 0xF000) return 0;
    return static_cast<std::uint16_t>(wParam & 0xFFFF);
  }
  return 0;
}

}  // namespace dl::captionbuttons
