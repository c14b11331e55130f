#pragma once
// The key description of hot keys and its two text forms, free of the platform: the form that
// names a key combination's global atom ("Ctrl+Alt+68") and the reading of a rule's key text.
// Key texts come from rule strings another process wrote: every reader is bounded by its input.
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/product_guid.h"

namespace dl::activators {

// The modifier and status bits of a key description, in bit order from bit 16 on.
enum class TShiftKey : std::uint8_t { skWin, skCtrl, skShift, skAlt, skDisabled, skError };

// A virtual key with its modifiers. As a 32-bit value: bits 0-15 the key, bit 16 Win, 17 Ctrl,
// 18 Shift, 19 Alt, 20 disabled, 21 error, the rest 0; the value 0 means no key.
struct TKeyInfo {
  std::uint16_t vk = 0;
  std::uint8_t state = 0;  // bit n is TShiftKey n

  [[nodiscard]] static constexpr std::uint8_t Bit(TShiftKey key) noexcept {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(key));
  }
  [[nodiscard]] constexpr bool Has(TShiftKey key) const noexcept { return (state & Bit(key)) != 0; }
  [[nodiscard]] constexpr std::uint32_t Value() const noexcept {
    return vk | (static_cast<std::uint32_t>(state & 0x3F) << 16);
  }
  // Bits above 21 are not part of a key description and are dropped.
  [[nodiscard]] static constexpr TKeyInfo FromValue(std::uint32_t value) noexcept {
    return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint8_t>((value >> 16) & 0x3F)};
  }
  friend constexpr bool operator==(TKeyInfo a, TKeyInfo b) noexcept { return a.Value() == b.Value(); }
};

// What a key text that does not end in a number reads as: key 0xFFFF, state {error}.
inline constexpr TKeyInfo kKeyInfoError{0xFFFF, TKeyInfo::Bit(TShiftKey::skError)};
inline constexpr std::uint32_t kKeyInfoErrorValue = 0x0020FFFF;
static_assert(kKeyInfoError.Value() == kKeyInfoErrorValue);

// The modifiers a key text may name, in bit order.
inline constexpr std::wstring_view kModifierNames[] = {L"Win", L"Ctrl", L"Shift", L"Alt"};

// Every window that advertises a combination holds a reference on the global atom of this
// name followed by the combination's KeyInfoToText.
inline constexpr wchar_t kHotKeyAtomPrefix[] = L"QLHotkey_" DL_PRODUCT_GUID;

// "Win+", "Ctrl+", "Shift+", "Alt+" for the modifiers set, in that order, then the key in
// decimal: "Ctrl+Alt+68".
[[nodiscard]] std::wstring KeyInfoToText(TKeyInfo key);

// Reads a key text in any case and with the modifiers in any order ("alt+ctrl+68"); each
// modifier name followed by "+" counts once, wherever it stands. What remains must be a
// decimal integer (an optional sign, digits, within 32 bits), of which the low 16 bits are the
// key; anything else gives kKeyInfoError, whatever modifiers were found.
[[nodiscard]] TKeyInfo TextToKeyInfo(std::wstring_view text);

// kHotKeyAtomPrefix followed by KeyInfoToText(key).
[[nodiscard]] std::wstring HotKeyAtomName(TKeyInfo key);

}  // namespace dl::activators
