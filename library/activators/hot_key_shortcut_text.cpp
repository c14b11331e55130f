/*
 * Builds a hot key's display text from the same modifier prefixes the atom name uses, but names
 * the key by its menu name instead of its number.
 */
#include "library/activators/hot_key_shortcut_text.h"

#include "library/menus/shortcut_text.h"

namespace dl::activators {

std::wstring KeyInfoToShortcutText(TKeyInfo key) {
  std::wstring text;
  for (std::size_t bit = 0; bit < std::size(kModifierNames); ++bit) {
    if (key.state & (1u << bit)) {
      text += kModifierNames[bit];
      text += L'+';
    }
  }
  constexpr unsigned kPause = 19;
  return text + (key.vk == kPause ? std::wstring(L"Pause") : menus::KeyName(key.vk));
}

}  // namespace dl::activators
