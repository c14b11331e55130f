// The skin blob read from bytes laid out by hand: little-endian 32-bit lengths, entries in
// (name, value) pairs, icon records of five 4-byte entries.
#include <gtest/gtest.h>

#include <string>

#include "protocol/skin_blob.h"

namespace sb = dl::protocol::skin_blob;

namespace {

// Encodes v as four little-endian bytes, e.g. 0x00010203 becomes 03 02 01 00; every entry's length
// uses this form.
std::string Le(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24 & 0xFF)};
}
// An entry is its 32-bit length followed by that many bytes, so Entry("One") is 3, 0, 0, 0 and
// then One.
std::string Entry(const std::string& bytes) { return Le(static_cast<std::uint32_t>(bytes.size())) + bytes; }
// A numeric field is a four-byte entry holding the value, eight bytes in all.
std::string Field(std::uint32_t v) { return Entry(Le(v)); }
// An icon record is exactly five such fields, in the order the IconRecord comparisons expect.
std::string Record(std::uint32_t main, std::uint32_t w, std::uint32_t h, std::uint32_t m, std::uint32_t inv) {
  return Field(main) + Field(w) + Field(h) + Field(m) + Field(inv);
}

}  // namespace

// Entries alternate name, then value; a value with an embedded zero byte survives because lengths,
// not terminators, bound it, and an empty value still completes its pair.
TEST(SkinBlob, PairsAreReadInOrderAndMayHoldZeroBytes) {
  const std::string value("a\0b", 3);
  const std::string blob = Entry("One") + Entry(value) + Entry("Two") + Entry("");
  const auto pairs = sb::ReadPairs(blob);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, "One");
  EXPECT_EQ(pairs[0].second, value);
  EXPECT_EQ(pairs[1].first, "Two");
  EXPECT_EQ(pairs[1].second, "");
}

TEST(SkinBlob, ReadingStopsAtTheFirstEntryThatDoesNotFit) {
  struct Case {
    const char* name;
    std::string blob;
    std::size_t pairs;
  };
  // Every case starts with one complete pair, so the count shows whether reading stopped at or
  // after the damaged entry.
  const std::string good = Entry("One") + Entry("x");
  // Once an entry fails, later entries are not read even when well formed, as the 2^32 case shows
  // by following its bad length with a valid pair.
  const Case cases[] = {
      {"empty blob", "", 0},
      {"length field cut short", good + std::string("\x03\x00", 2), 1},
      {"length one past the end", good + Le(4) + "abc", 1},
      {"length near 2^32 cannot wrap", good + Le(0xFFFFFFFFu) + "abcd" + Entry("Two") + Entry("y"), 1},
      {"name without value is dropped", good + Entry("Lonely"), 1},
      {"value that does not fit drops its name", good + Entry("Two") + Le(100) + "short", 1},
      {"exact fit", good + Entry("Two") + Entry("y"), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(sb::ReadPairs(c.blob).size(), c.pairs) << c.name;
}

TEST(SkinBlob, IconRecordGivesItsFiveFields) {
  const auto r = sb::ReadIconRecord(Record(0x00010203u, 16, 14, 2, 0xFEDCBA98u));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (sb::IconRecord{0x00010203u, 16, 14, 2, 0xFEDCBA98u}));
}

// Every field must be exactly four bytes and all five must be present; bytes after the fifth field
// are ignored.
TEST(SkinBlob, IconRecordWithWrongFieldsIsIgnored) {
  struct Case {
    const char* name;
    std::string value;
    bool valid;
  };
  const Case cases[] = {
      {"four fields", Field(1) + Field(2) + Field(3) + Field(4), false},
      {"no fields", "", false},
      {"a field of 3 bytes", Field(1) + Entry("abc") + Field(3) + Field(4) + Field(5), false},
      {"a field of 8 bytes", Field(1) + Field(2) + Entry("abcdefgh") + Field(4) + Field(5), false},
      {"fifth field cut short", Field(1) + Field(2) + Field(3) + Field(4) + Le(4) + "ab", false},
      {"a sixth entry is not looked at", Record(1, 2, 3, 4, 5) + Entry("anything"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(sb::ReadIconRecord(c.value).has_value(), c.valid) << c.name;
}

// The options entry name is compared without regard to case but as a whole, while the desaturation
// flag is a case-sensitive substring search in the options text.
TEST(SkinBlob, SkinOptionsNameIgnoresCaseAndDesaturationIsASubstring) {
  EXPECT_TRUE(sb::IsSkinOptionsName("skin_options"));
  EXPECT_TRUE(sb::IsSkinOptionsName("SKIN_Options"));
  EXPECT_FALSE(sb::IsSkinOptionsName("skin_options_"));
  EXPECT_FALSE(sb::IsSkinOptionsName("skin"));
  EXPECT_TRUE(sb::HasDesaturatedIcons("flat;desaturated_icons;x"));
  EXPECT_FALSE(sb::HasDesaturatedIcons("DESATURATED_ICONS"));
  EXPECT_FALSE(sb::HasDesaturatedIcons(""));
}

// WriteSkins emits each skin as a name entry followed by one entry wrapping its list: the
// skin_options pair, then one name and record pair per image.
TEST(SkinBlob, WriterMatchesTheHandLayout) {
  sb::SkinSpec skin;
  skin.name = "Default";
  skin.options = "desaturated_icons";
  skin.images.push_back({"CAPTIONBUTTONBACKGROUND", {0x1234, 26, 18, 2, 0}});
  const std::string iconList = Entry("skin_options") + Entry("desaturated_icons") + Entry("CAPTIONBUTTONBACKGROUND") +
                               Entry(Record(0x1234, 26, 18, 2, 0));
  EXPECT_EQ(sb::WriteSkins({skin}), Entry("Default") + Entry(iconList));
}
