// Hot-key descriptions as text, both ways, and the modifiers the recogniser keeps from raw
// keyboard events, free of the platform.
#include "library/activators/key_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "library/activators/hot_key_modifiers.h"

namespace dl::activators {
namespace {

constexpr std::uint8_t Bits(std::initializer_list<TShiftKey> keys) {
  std::uint8_t state = 0;
  for (TShiftKey k : keys) state |= TKeyInfo::Bit(k);
  return state;
}

using enum TShiftKey;

TEST(KeyInfoValue, BitsAreTheKeyThenWinCtrlShiftAltDisabledError) {
  EXPECT_EQ((TKeyInfo{68, Bits({skCtrl, skAlt})}.Value()), 0x000A0044u);
  EXPECT_EQ((TKeyInfo{112, Bits({skWin, skShift})}.Value()), 0x00050070u);
  EXPECT_EQ((TKeyInfo{0, Bits({skDisabled})}.Value()), 0x00100000u);
  EXPECT_EQ(kKeyInfoError.Value(), 0x0020FFFFu);
  EXPECT_EQ(TKeyInfo::FromValue(0x000A0044u), (TKeyInfo{68, Bits({skCtrl, skAlt})}));
  // Bits above 21 are no part of a description.
  EXPECT_EQ(TKeyInfo::FromValue(0xFFC00041u).Value(), 0x00000041u);
  EXPECT_EQ(TKeyInfo{}.Value(), 0u);
}

TEST(TextToKeyInfo, ReadsModifiersInAnyOrderAndCaseThenADecimalKey) {
  struct Case {
    const wchar_t* text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {L"ctrl+alt+68", 0x000A0044},
      {L"Alt+Ctrl+68", 0x000A0044},
      {L"CTRL+ALT+68", 0x000A0044},
      {L"Win+Shift+112", 0x00050070},
      {L"68", 0x00000044},
      {L"Shift+68", 0x00040044},
      {L"Win+Ctrl+Shift+Alt+65535", 0x000FFFFF},
      {L"Alt+6Ctrl+8", 0x000A0044},         // a modifier counts wherever it stands
      {L"68+Ctrl+", kKeyInfoErrorValue},    // "68+" is no number
      {L"Ctrl+Ctrl+68", kKeyInfoErrorValue},  // each name once: "CTRL+68" is no number
      {L"Ctrl+65604", 0x00020044},           // the low 16 bits of the number
      {L"Ctrl+-1", 0x0002FFFF},
      {L"+68", 0x00000044},
      {L"0", 0x00000000},
      {L"Ctrl+", kKeyInfoErrorValue},        // the modifiers found do not survive an error
      {L"", kKeyInfoErrorValue},
      {L"Ctrl+D", kKeyInfoErrorValue},
      {L"Ctrl+ 68", kKeyInfoErrorValue},
      {L"Ctrl+68 ", kKeyInfoErrorValue},
      {L"Ctrl+0x44", kKeyInfoErrorValue},
      {L"Ctrl+2147483648", kKeyInfoErrorValue},  // beyond 32 bits
      {L"Ctrl+-2147483648", 0x00020000},
      {L"Ctrl+99999999999999999999999", kKeyInfoErrorValue},
      {L"Cmd+68", kKeyInfoErrorValue},
      {L"-", kKeyInfoErrorValue},
  };
  for (const Case& c : cases) {
    const TKeyInfo key = TextToKeyInfo(c.text);
    EXPECT_EQ(key.Value(), c.expected) << "'" << std::string(c.text, c.text + std::wcslen(c.text)) << "'";
  }
}

TEST(KeyInfoToText, WritesTheModifiersInBitOrderThenTheKeyAndReadsBack) {
  EXPECT_EQ(KeyInfoToText(TKeyInfo{112, Bits({skShift, skWin})}), L"Win+Shift+112");
  EXPECT_EQ(KeyInfoToText(TKeyInfo{68, Bits({skAlt, skCtrl})}), L"Ctrl+Alt+68");
  EXPECT_EQ(KeyInfoToText(TKeyInfo{68, 0}), L"68");
  // Disabled and error are not written: the error value names key 65535 alone.
  EXPECT_EQ(KeyInfoToText(kKeyInfoError), L"65535");
  EXPECT_EQ(KeyInfoToText(TKeyInfo{9, Bits({skDisabled, skCtrl})}), L"Ctrl+9");
  EXPECT_EQ(HotKeyAtomName(TKeyInfo{68, Bits({skCtrl, skAlt})}),
            L"QLHotkey_{9C036AFE-384D-45E4-A34C-450946964A7D}Ctrl+Alt+68");
  for (std::uint32_t state = 0; state < 16; ++state) {
    for (std::uint16_t vk : {std::uint16_t{1}, std::uint16_t{68}, std::uint16_t{255}, std::uint16_t{65535}}) {
      const TKeyInfo key{vk, static_cast<std::uint8_t>(state)};
      EXPECT_EQ(TextToKeyInfo(KeyInfoToText(key)), key) << state << " " << vk;
    }
  }
}

TEST(HotKeyModifierState, ModifiersFollowPressAndReleaseAndOnlyAPressIsLookedUp) {
  HotKeyModifierState state;
  struct Step {
    std::uint16_t vk;
    std::uint16_t flags;
    std::optional<std::uint32_t> lookUp;  // the combination looked up, if any
  };
  constexpr std::uint16_t kUp = kRawKeyBreak;
  const Step steps[] = {
      {16, 0, std::nullopt},        // Shift down
      {68, 0, 0x00040044},          // D: 'Shift+68'
      {68, kUp, std::nullopt},      // a release looks nothing up
      {16, kUp, std::nullopt},      // Shift up
      {68, 0, 0x00000044},          // D again: '68'
      {17, 0, std::nullopt},        // Ctrl
      {18, 0, std::nullopt},        // Alt
      {18, 0, std::nullopt},        // auto-repeat of a held modifier changes nothing
      {68, 0, 0x000A0044},          // 'Ctrl+Alt+68'
      {68, 0, 0x000A0044},          // a repeated press looks up again
      {91, 0, std::nullopt},        // left Windows key
      {92, 0, std::nullopt},        // right Windows key: the same bit
      {112, 0, 0x000B0070},         // Win+Ctrl+Alt+F1
      {92, kUp, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::optional<TKeyInfo> key = state.OnRawKey(steps[i].vk, steps[i].flags);
    ASSERT_EQ(key.has_value(), steps[i].lookUp.has_value()) << "step " << i;
    if (key) {
      EXPECT_EQ(key->Value(), *steps[i].lookUp) << "step " << i;
    }
  }
  // Both Windows keys share the bit: releasing the right one released it for the left one too,
  // as the raw keys give no way to tell them apart once either is up.
  EXPECT_EQ(state.OnRawKey(112, 0)->Value(), 0x000A0070u);
  (void)state.OnRawKey(17, kUp);
  (void)state.OnRawKey(18, kUp | 0x0002);  // the E0 flag beside the release (right Alt)
  EXPECT_EQ(state.Held(), 0);
  EXPECT_EQ(state.OnRawKey(112, 0)->Value(), 0x00000070u);
}

TEST(ModifierOfKey, OnlyShiftControlAltAndTheWindowsKeys) {
  int modifiers = 0;
  for (unsigned vk = 0; vk <= 0xFFFF; ++vk) modifiers += ModifierOfKey(static_cast<std::uint16_t>(vk)).has_value();
  EXPECT_EQ(modifiers, 5);
  EXPECT_EQ(ModifierOfKey(91), TShiftKey::skWin);
  EXPECT_EQ(ModifierOfKey(92), TShiftKey::skWin);
  // The left/right forms (160-165) are not reported by raw input as modifiers here.
  EXPECT_FALSE(ModifierOfKey(160).has_value());
}

}  // namespace
}  // namespace dl::activators
