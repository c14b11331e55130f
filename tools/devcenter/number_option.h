#pragma once
// The one reader of numbers on the stand-in's command line: decimal, or hexadecimal after
// "0x" (window handles are easier to copy that way), always within 32 bits. Platform-free,
// so that its table of cases runs natively.
#include <cstdint>
#include <string_view>

namespace dl::devcenter {

// The number `text` gives for `option`; throws std::invalid_argument naming the option when
// the text is not a number or does not fit in 32 bits.
[[nodiscard]] std::uint32_t ParseNumberOption(std::wstring_view option, std::wstring_view text);

}  // namespace dl::devcenter
