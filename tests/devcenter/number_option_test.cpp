/*
 * Checks ParseNumberOption, which reads an option's text as an unsigned 32-bit number, decimal or
 * hexadecimal after 0x or 0X, and throws std::invalid_argument naming the option and the quoted
 * text for anything else, with "out of range" for numbers too wide.
 */
#include "tools/devcenter/number_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace dl::devcenter {
namespace {

struct NumberCase {
  const wchar_t* text;
  std::optional<std::uint32_t> value;  // nothing: refused
};

TEST(NumberOption, DecimalOrHexadecimalWithin32Bits) {
  // 4294967295 is the largest value accepted and 4294967296 is refused; in hexadecimal the width
  // counts significant digits, so sixteen digits pass when the first eight are zeros.
  const NumberCase cases[] = {
      {L"0", 0u},
      {L"250", 250u},
      {L"0250", 250u},  // a leading zero is still decimal
      {L"4294967295", 0xFFFFFFFFu},
      {L"0x0", 0u},
      {L"0x1F", 0x1Fu},
      {L"0XaBc", 0xABCu},
      {L"0x00000000FFFFFFFF", 0xFFFFFFFFu},  // leading zeros do not count against the width
      {L"4294967296", std::nullopt},
      {L"0x100000000", std::nullopt},
      {L"99999999999999999999999", std::nullopt},
      {L"", std::nullopt},
      {L"0x", std::nullopt},
      {L"-5", std::nullopt},
      {L"+5", std::nullopt},
      {L" 5", std::nullopt},
      {L"12x", std::nullopt},
      {L"1F", std::nullopt},  // hexadecimal digits only after 0x
      {L"0x1G", std::nullopt},
      {L"x10", std::nullopt},
      {L"\x0663", std::nullopt},  // a digit of another script
  };
  for (const NumberCase& c : cases) {
    if (c.value) {
      // On failure only the text's length is printed, not the wide text itself.
      EXPECT_EQ(ParseNumberOption(L"--n", c.text), *c.value) << std::wstring(c.text).size();
    } else {
      EXPECT_THROW((void)ParseNumberOption(L"--n", c.text), std::invalid_argument)
          << "accepted a text of " << std::wstring(c.text).size() << " characters";
    }
  }
}

TEST(NumberOption, RefusalNamesTheOptionAndTheText) {
  try {
    (void)ParseNumberOption(L"--hold-ms", L"soon");
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("--hold-ms"), std::string::npos) << what;
    EXPECT_NE(what.find("\"soon\""), std::string::npos) << what;
  }
  try {
    (void)ParseNumberOption(L"--pid", L"0x123456789");
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dl::devcenter
