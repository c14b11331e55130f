#pragma once
// A hot key as hints and menus show it: "Ctrl+Alt+D", "Ctrl+Pause".
#include <string>

#include "library/activators/key_info.h"

namespace dl::activators {

// The modifier prefixes as KeyInfoToText writes them, then "Pause" for key 19 or the key's
// name as menus write it; a key without a name gives the prefixes alone.
[[nodiscard]] std::wstring KeyInfoToShortcutText(TKeyInfo key);

}  // namespace dl::activators
