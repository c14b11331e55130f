// Reads arbitrary text as a "desktop_list" value (the main program's command 28), then builds
// both desktop menus from what it kept and reads every menu description back. Checks that only
// positive ids are kept and that a non-empty list always gives a menu that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/activators/menu_description.h"
#include "library/activators/move_to_desktop_text.h"

namespace {
using namespace dl::activators;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Hexadecimal digits most of the time (so that the decoder gets far), any bytes otherwise.
  std::wstring text;
  if (size > 0 && (data[0] & 1)) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    for (std::size_t i = 1; i < size; ++i) {
      text += kHex[data[i] >> 4];
      text += kHex[data[i] & 0xF];
    }
  } else {
    for (std::size_t i = 1; i < size; ++i) text += static_cast<wchar_t>(data[i]);
  }
  const DesktopList desktops = ParseDesktopList(text);
  for (const DesktopEntry& d : desktops)
    if (d.id <= 0) std::abort();
  // Written back and read again (braces in captions may regroup entries: the format has no
  // escapes), the ids are still all positive.
  for (const DesktopEntry& d : ParseDesktopList(DesktopListText(desktops)))
    if (d.id <= 0) std::abort();
  const int current = size > 1 ? static_cast<int>(data[1]) - 2 : -1;
  for (TMenuKind kind : {TMenuKind::mkNormal, TMenuKind::mkCaptionButton, TMenuKind::mkOptions}) {
    const std::wstring menu = DesktopMenuText(desktops, current, size > 2 && (data[2] & 1), kind, {});
    if (menu.empty() != (desktops.empty() || kind == TMenuKind::mkOptions)) std::abort();
    const MenuDescription read = ParseMenuDescription(menu);
    if (!menu.empty() && read.entries.empty()) std::abort();
  }
  return 0;
}
