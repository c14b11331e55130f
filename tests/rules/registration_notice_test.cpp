// The registration notice's fields, and reading them back from untrusted bytes.
#include <gtest/gtest.h>

#include "library/rules/registration_notice.h"

namespace dl::rules {
namespace {

TEST(RegistrationNotice, FieldsInOrderWithLengthPrefixes) {
  model::TWindowInfo w{0x12345678, L"C:\\windows\\notepad.exe", L"Notepad",
                      "Untitled - Notepad"};
  model::TRuleInfo rule{"Editors", RuleType::rtSpecific, 7, true, {}};
  const std::string data = BuildRegistrationNotice(w, rule);
  // Expected bytes: count 4 and the handle 0x12345678 little-endian (78 56 34 12), then count 0x16
  // = 22 and the 22 characters of the file name as single bytes; 4 + 4 + 4 + 22 = 34.
  const std::string expectedStart("\x04\0\0\0\x78\x56\x34\x12\x16\0\0\0C:\\windows\\notepad.exe", 34);
  EXPECT_EQ(data.substr(0, expectedStart.size()), expectedStart);
  // The last field is the rule type: a 4-byte count and the value 2, which rtSpecific reads back
  // as below.
  EXPECT_EQ(data.substr(data.size() - 8), std::string("\x04\0\0\0\x02\0\0\0", 8));
  auto read = ReadRegistrationNotice(data);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Wnd, 0x12345678u);
  EXPECT_EQ(read->FileName, "C:\\windows\\notepad.exe");
  EXPECT_EQ(read->WindowClass, "Notepad");
  EXPECT_EQ(read->WindowCaption, "Untitled - Notepad");
  EXPECT_EQ(read->RuleName, "Editors");
  EXPECT_EQ(read->RuleType, 2);
}

TEST(RegistrationNotice, TruncatedOrLyingDataIsNoNotice) {
  model::TWindowInfo w{1, L"a", L"b", "c"};
  const std::string data = BuildRegistrationNotice(w, model::TRuleInfo{"r", RuleType::rtDefault, 0, true, {}});
  // Every strict prefix, down to the empty one, must fail rather than yield a partial notice.
  for (std::size_t cut = 0; cut < data.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(ReadRegistrationNotice(std::string_view(data).substr(0, cut)));
  }
  // Byte 8 is the low byte of the file name's count, right after the 4-byte count and the 4-byte
  // handle.
  std::string lying = data;
  lying[8] = '\x7F';  // the file name's count points far past the end
  EXPECT_FALSE(ReadRegistrationNotice(lying));
  std::string wideInteger = data;
  wideInteger[0] = '\x05';  // a handle field that is not 4 bytes
  EXPECT_FALSE(ReadRegistrationNotice(wideInteger));
}

}  // namespace
}  // namespace dl::rules
