#pragma once
// The stand-in's virtual desktops, doing visibly what the main program would: it knows the
// desktops and the current one, answers a window's move request by putting the desktop
// property on the window's root owner, and shows the windows of the current desktop while
// hiding those of the others. Lives on the messenger server's thread.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/virtual_desktops.h"

namespace dl::devcenter {

struct DesktopSpec {
  std::uint32_t id = 0;  // > 0
  std::wstring name;
  friend bool operator==(const DesktopSpec&, const DesktopSpec&) = default;
};

// The command data of the desktop list: hexadecimal digits of the ANSI text
// "id=name;id=name...".
[[nodiscard]] std::string DesktopListData(const std::vector<DesktopSpec>& desktops);

// Where a target lands, seen from the desktop `from` (0 when the window is on none): a desktop
// id, kTargetAllDesktops, or nothing (an unknown id, an empty list, a target of no meaning).
[[nodiscard]] std::optional<std::int32_t> ResolveDesktopTarget(const std::vector<DesktopSpec>& desktops,
                                                               std::uint32_t from, std::int32_t target) noexcept;

class DesktopKeeper {
 public:
  // Answers whether the list or the current desktop changed. The current desktop is the given
  // one when it is in the list, else the first desktop.
  bool SetDesktops(std::vector<DesktopSpec> desktops, std::optional<std::uint32_t> current);
  [[nodiscard]] const std::vector<DesktopSpec>& Desktops() const noexcept { return desktops_; }
  [[nodiscard]] std::uint32_t Current() const noexcept { return current_; }

  // A move request's command data: moves the window's root owner, switches when asked, and
  // answers the record of what was done ("ok" false with a "reason" when nothing was).
  nlohmann::json Move(std::string_view commandData);
  // Makes `id` the current desktop and shows and hides the windows to match.
  nlohmann::json Switch(std::uint32_t id);

 private:
  // Shows the windows on the current desktop (or on all), hides the others; answers how many
  // it hid.
  int ApplyVisibility();

  std::vector<DesktopSpec> desktops_;
  std::uint32_t current_ = 0;
  std::vector<HWND> placed_;  // root owners this keeper put on a desktop
};

}  // namespace dl::devcenter
