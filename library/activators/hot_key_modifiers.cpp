/*
 * Maps modifier virtual keys to their state bits and tracks which are held across raw key events,
 * answering a combination only for a press of another key.
 */
#include "library/activators/hot_key_modifiers.h"

namespace dl::activators {

std::optional<TShiftKey> ModifierOfKey(std::uint16_t vk) noexcept {
  switch (vk) {
    case 16: return TShiftKey::skShift;
    case 17: return TShiftKey::skCtrl;
    case 18: return TShiftKey::skAlt;
    case 91:
    case 92: return TShiftKey::skWin;
    default: return std::nullopt;
  }
}

std::optional<TKeyInfo> HotKeyModifierState::OnRawKey(std::uint16_t vk, std::uint16_t flags) noexcept {
  const bool release = (flags & kRawKeyBreak) != 0;
  if (const std::optional<TShiftKey> modifier = ModifierOfKey(vk)) {
    const std::uint8_t bit = TKeyInfo::Bit(*modifier);
    if (release) held_.fetch_and(static_cast<std::uint8_t>(~bit), std::memory_order_relaxed);
    else held_.fetch_or(bit, std::memory_order_relaxed);
    return std::nullopt;
  }
  if (release) return std::nullopt;
  // Example: with Ctrl held, a press of key 68 answers vk 68 with state bit 1 set, whose 32-bit
  // value is 0x20044.
  return TKeyInfo{vk, Held()};
}

}  // namespace dl::activators
