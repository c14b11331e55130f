/*
 * Parses an option's value as an unsigned 32-bit number, decimal or 0x-prefixed hexadecimal, and
 * builds error messages that name the option.
 */
#include "tools/devcenter/number_option.h"

#include <stdexcept>
#include <string>

namespace dl::devcenter {
namespace {

// Option names are ASCII as typed; anything else shows as "?" in the message.
std::string Printable(std::wstring_view text) {
  std::string out;
  // Keeps 0x20 through 0x7E; a tab or any non-ASCII character becomes '?'.
  for (wchar_t c : text) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out;
}

int DigitValue(wchar_t c) noexcept {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  // Any other character gets a value above every base, so the caller rejects it.
  return 99;
}

}  // namespace

std::uint32_t ParseNumberOption(std::wstring_view option, std::wstring_view text) {
  const bool hex = text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  // "0x" alone leaves the digits empty and is rejected below; a sign or a space fails as a digit.
  const std::wstring_view digits = hex ? text.substr(2) : text;
  const unsigned base = hex ? 16 : 10;
  if (digits.empty())
    throw std::invalid_argument("option " + Printable(option) + " needs a number (decimal, or hexadecimal after 0x)");
  std::uint64_t value = 0;
  for (wchar_t c : digits) {
    const int digit = DigitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base)
      throw std::invalid_argument("option " + Printable(option) + " needs a number (decimal, or hexadecimal after 0x), not \"" +
                                  Printable(text) + "\"");
    value = value * base + static_cast<unsigned>(digit);
    // Checked after each digit, so value is at most 0xFFFFFFFF before a step and the 64-bit
    // product cannot wrap; for "4294967296" the last step gives 4294967296 and throws.
    if (value > 0xFFFFFFFFull)
      throw std::invalid_argument("option " + Printable(option) + " is out of range (at most 4294967295)");
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace dl::devcenter
