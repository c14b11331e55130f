/*
 * Converts key descriptions to and from text. KeyInfoToText writes the modifier prefixes in bit
 * order and then the decimal key; TextToKeyInfo removes each known prefix, ignoring case, and
 * reads what remains as a bounded decimal; HotKeyAtomName puts the atom prefix before the written
 * form.
 */
#include "library/activators/key_info.h"

#include <cstdint>

#include "library/model/text_util.h"

namespace dl::activators {
namespace {

// A decimal integer within 32 bits, an optional sign first; false for anything else, including
// the empty text and blanks.
bool ReadInteger(std::wstring_view text, std::int64_t& value) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return false;
    magnitude = magnitude * 10 + (c - L'0');
    // Letting 2^31 through allows -2147483648; stopping here also keeps the int64 from overflowing
    // on long digit runs.
    if (magnitude > 0x80000000LL) return false;
  }
  value = negative ? -magnitude : magnitude;
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

std::wstring KeyInfoToText(TKeyInfo key) {
  std::wstring text;
  for (std::size_t bit = 0; bit < std::size(kModifierNames); ++bit) {
    if (key.state & (1u << bit)) {
      text += kModifierNames[bit];
      text += L'+';
    }
  }
  return text + std::to_wstring(key.vk);
}

TKeyInfo TextToKeyInfo(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) c = model::UpperAscii(c);
  TKeyInfo key;
  for (std::size_t bit = 0; bit < std::size(kModifierNames); ++bit) {
    std::wstring name(kModifierNames[bit]);
    for (wchar_t& c : name) c = model::UpperAscii(c);
    name += L'+';
    const std::size_t at = upper.find(name);
    if (at == std::wstring::npos) continue;
    key.state |= static_cast<std::uint8_t>(1u << bit);
    // Erasing the found prefix counts it once: "Ctrl+Ctrl+5" leaves "CTRL+5", which is not a
    // number, so the whole text reads as kKeyInfoError.
    upper.erase(at, name.size());
  }
  std::int64_t value = 0;
  if (!ReadInteger(upper, value)) return kKeyInfoError;
  // Example: "-1" keeps 0xFFFF through the mask, and "65604" keeps 68.
  key.vk = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF);
  return key;
}

std::wstring HotKeyAtomName(TKeyInfo key) { return kHotKeyAtomPrefix + KeyInfoToText(key); }

}  // namespace dl::activators
