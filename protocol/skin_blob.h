#pragma once
// The caption-button skins as the main program publishes them in a rule block: one byte
// string in the length-prefixed list encoding. Each entry is a 32-bit little-endian byte
// length and then that many bytes; entries come in pairs (name, value).
//   skins:     name = skin name,  value = the skin's icon list
//   icon list: name = image name, value = an icon record, or for "skin_options" a text
//   icon record: five entries of exactly 4 bytes each (32-bit little-endian): main icon
//              handle, width, height, margins, inverted icon handle
// The bytes come from another process: every length is checked against what is left, and
// reading stops at the first entry that does not fit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dl::protocol::skin_blob {

inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kIconRecordFields = 5;
inline constexpr std::size_t kIconRecordFieldSize = 4;
inline constexpr char kSkinOptionsName[] = "skin_options";
inline constexpr char kDesaturatedIconsOption[] = "desaturated_icons";

using NameValue = std::pair<std::string_view, std::string_view>;

// The complete (name, value) pairs, in order; a name without its value ends the list. The
// views point into `blob`.
[[nodiscard]] std::vector<NameValue> ReadPairs(std::string_view blob);

// The entries, in order, up to the first one that does not fit.
[[nodiscard]] std::vector<std::string_view> ReadEntries(std::string_view blob);

// Icon handles travel as 32-bit values (handles of user objects fit in 32 bits).
struct IconRecord {
  std::uint32_t mainHandle = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t margins = 0;
  std::uint32_t invertedHandle = 0;
  friend bool operator==(const IconRecord&, const IconRecord&) = default;
};

// The record, or nothing when it has fewer than five entries or one whose length is not 4.
// Entries after the fifth are not looked at.
[[nodiscard]] std::optional<IconRecord> ReadIconRecord(std::string_view value);

// "skin_options", compared without regard to case.
[[nodiscard]] bool IsSkinOptionsName(std::string_view name) noexcept;
// The options text asks for flat, recoloured buttons.
[[nodiscard]] bool HasDesaturatedIcons(std::string_view options) noexcept;

// Writing, for the stand-in and tests.
void AppendEntry(std::string& out, std::string_view bytes);
[[nodiscard]] std::string WriteIconRecord(const IconRecord& record);

struct ImageSpec {
  std::string name;
  IconRecord record;
};
struct SkinSpec {
  std::string name;
  std::optional<std::string> options;  // the "skin_options" text, when given
  std::vector<ImageSpec> images;
};
[[nodiscard]] std::string WriteIconList(const SkinSpec& skin);
[[nodiscard]] std::string WriteSkins(const std::vector<SkinSpec>& skins);

}  // namespace dl::protocol::skin_blob
