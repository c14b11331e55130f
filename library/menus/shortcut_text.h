#pragma once
// Keyboard shortcuts as menus show them after a tab: "Ctrl+Shift+F5". A shortcut is 16 bits:
// the virtual key in the low byte, modifiers in the high bits.
#include <cstdint>
#include <string>
#include <string_view>

namespace dl::menus {

using TShortCut = std::uint16_t;

inline constexpr TShortCut kShortCutWin = 0x1000;
inline constexpr TShortCut kShortCutShift = 0x2000;
inline constexpr TShortCut kShortCutCtrl = 0x4000;
inline constexpr TShortCut kShortCutAlt = 0x8000;

// The name of a virtual key ("BkSp", "PgUp", "F5", "A"); empty when the key has none.
[[nodiscard]] std::wstring KeyName(unsigned virtualKey);

// "Win+", "Ctrl+", "Shift+", "Alt+" as set, then the key's name; empty for a nameless key.
[[nodiscard]] std::wstring ShortCutToText(TShortCut shortCut);

// The reverse: leading "Shift+", "^" or "Ctrl+", "Alt+", "Win+" in any order and case, then a
// key name; 0 when no key has that name.
[[nodiscard]] TShortCut TextToShortCut(std::wstring_view text);

}  // namespace dl::menus
