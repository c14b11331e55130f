// Reads arbitrary text as the command name of a chosen desktop-menu item against a list of
// desktops. Checks that a target is always 0 or the id of a desktop in the list, and that the
// mode command never carries a target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/activators/move_to_desktop_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl::activators;
  if (size == 0) return 0;
  DesktopList desktops;
  for (int i = 0; i < (data[0] & 7); ++i) desktops.push_back({(i + 1) * 5, L"D"});
  std::wstring name;
  for (std::size_t i = 1; i < size; ++i) name += static_cast<wchar_t>(data[i]);
  // The text after a likely prefix, so that the number parser is reached often.
  for (const std::wstring& text : {name, L"MVDA_MoveToVD" + name, L"MVDA_MoveToVD_switch" + name}) {
    const DesktopMenuCommand command = ParseDesktopMenuCommand(text, desktops);
    if (command.toggleMode && command.target) std::abort();
    if (!command.target) continue;
    bool known = *command.target == 0;
    for (const DesktopEntry& d : desktops) known = known || d.id == *command.target;
    if (!known) std::abort();
  }
  return 0;
}
