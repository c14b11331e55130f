#pragma once
// The last desktop list the main program pushed to this process (command 28, its raw data).
// A window ruled after that push starts with it instead of an empty list: the main program
// sends the list when a process registers and when it changes, not for each new window.
#include <optional>
#include <string>

namespace dl::activators {

void RememberServerDesktopList(const std::string& commandData);
[[nodiscard]] std::optional<std::string> LastServerDesktopList();
// Tests: forget it, as in a process that never received one.
void ForgetServerDesktopList();

}  // namespace dl::activators
