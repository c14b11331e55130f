#pragma once
// The platform-free half of the hot-key recogniser: the modifiers held, as raw keyboard input
// reports them, and the combination a key press makes with them.
#include <atomic>
#include <cstdint>
#include <optional>

#include "library/activators/key_info.h"

namespace dl::activators {

// Raw keyboard flag of a key release.
inline constexpr std::uint16_t kRawKeyBreak = 0x0001;

// Shift, Control and Alt (16, 17, 18) and the two Windows keys (91, 92): the modifier they
// stand for, or nothing for any other key.
[[nodiscard]] std::optional<TShiftKey> ModifierOfKey(std::uint16_t vk) noexcept;

// The modifiers held in the process that receives the raw input; none at first.
class HotKeyModifierState {
 public:
  constexpr HotKeyModifierState() noexcept = default;

  // A modifier's press sets its bit and its release clears it (nothing to look up); another
  // key's press answers the combination to look up; another key's release answers nothing.
  [[nodiscard]] std::optional<TKeyInfo> OnRawKey(std::uint16_t vk, std::uint16_t flags) noexcept;
  [[nodiscard]] std::uint8_t Held() const noexcept { return held_.load(std::memory_order_relaxed); }
  void Reset() noexcept { held_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint8_t> held_{0};
};

}  // namespace dl::activators
