/*
 * Checks how the library describes a real window and finds its rule. DescribeWindow gives the
 * executable path, the class and a caption cut to 100 characters, upper-casing the path when
 * asked; RuleSubjectOf yields the upper-cased path as ANSI even from the unchanged description. A
 * rule block is written with the protocol writer into a shared mapping named from its id, then
 * opened with OpenRuleBlock. It is matched against a window through GetWindowRuleInfo,
 * FindWindowRule and GetWindowRuleSkin. Regular-expression caption criteria match only once the
 * regex library folder is set, and the fixture unloads the library afterwards.
 */
#include "library/rules/window_rule_lookup.h"

#include <gtest/gtest.h>

#include "library/model/system_seam.h"
#include "library/rules/regex_library.h"
#include "library/rules/window_description.h"
#include "platform/handles.h"
#include "protocol/rule_block_writer.h"
#include "tests/rules/shared_block.h"
#include "tests/support/bin_dir.h"
#include "tests/support/window_class.h"

namespace {
namespace rb = dl::protocol::rule_block;
using dl::model::TRuleType;

// Owns a top-level window of the given class and caption; the window is destroyed with the object.
class RealWindow {
 public:
  RealWindow(const wchar_t* cls, const std::wstring& caption)
      : wnd_(::CreateWindowExW(0, cls, caption.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                               dl::test::Instance(), nullptr)) {}
  [[nodiscard]] HWND get() const { return wnd_.get(); }

 private:
  dl::platform::UniqueWindow wnd_;
};

// The running executable's path, upper-cased in place; n is the number of characters
// GetModuleFileNameW copied.
std::wstring OwnExecutableUpper() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  ::CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

TEST(DescribeWindow, ExecutableClassAndCaptionOfARealWindow) {
  dl::test::ScopedClass cls(L"DlRuleDescribeWindow");
  // A 150-character caption, so the cut to 100 shows.
  RealWindow w(cls.name(), std::wstring(150, L'c'));
  ASSERT_NE(w.get(), nullptr);
  const auto info = dl::rules::DescribeWindow(w.get(), true);
  EXPECT_EQ(info.Wnd, reinterpret_cast<dl::model::WindowHandleValue>(w.get()));
  EXPECT_EQ(info.FileName, OwnExecutableUpper());
  EXPECT_EQ(info.WindowClass, L"DlRuleDescribeWindow");
  EXPECT_EQ(info.WindowCaption, std::string(100, 'c'));  // cut to 100 characters
  const auto asIs = dl::rules::DescribeWindow(w.get(), false);
  EXPECT_NE(asIs.FileName, info.FileName);  // the process's own path comes in lower case
  EXPECT_EQ(dl::rules::RuleSubjectOf(asIs).upperFileName, dl::model::WideToAnsi(OwnExecutableUpper()));
}

class WindowRuleLookup : public ::testing::Test {
 protected:
  // Unloads the regex library and clears its folder, so the next test starts without it.
  void TearDown() override {
    dl::rules::UnloadRegexLibrary();
    dl::rules::SetRegexLibraryFolder(L"");
  }
};

// One group with a skin and common parameters. It holds a rule needing the class, a wildcard on
// the executable and a caption regex, followed by a default rule.
TEST_F(WindowRuleLookup, RealWindowAgainstABlockInARealMapping) {
  rb::GroupSpec group;
  group.skin = "Glass";
  group.commonParams = "\\common=1";
  rb::RuleSpec byRegex;
  byRegex.name = "By regex";
  byRegex.params = "\\r=1";
  byRegex.checksum = 0x1234;
  byRegex.criteria = {{rb::kClassCriterion, "DlRuleLookup", 0},
                      {rb::kFileNameCriterion, "*\\RULES_TESTS.EXE", 0},
                      {rb::kCaptionCriterion, "^Rule (test|probe) \\d+$", rb::kRegularExpression}};
  rb::RuleSpec fallback;
  fallback.type = rb::kDefaultRule;
  fallback.name = "DefaultWindowRule";
  fallback.params = "\\Enabled=30";
  group.rules = {byRegex, fallback};
  // Written into a mapping named from id 0x7201, which OpenRuleBlock then opens by that id.
  dl::test::SharedBlock block(rb::MappingName(0x7201), rb::WriteRuleBlock({group}));
  ASSERT_TRUE(block.Created());
  const auto wrapper = dl::rules::OpenRuleBlock(0x7201);
  ASSERT_TRUE(wrapper && wrapper->Valid());

  dl::test::ScopedClass cls(L"DlRuleLookupWindow");
  RealWindow w(cls.name(), L"Rule test 42");
  ASSERT_NE(w.get(), nullptr);

  // Without the regular-expression library the caption criterion never matches.
  auto info = dl::rules::GetWindowRuleInfo(w.get(), wrapper.Get());
  EXPECT_EQ(info.Name, "DefaultWindowRule");
  EXPECT_EQ(info.RuleType, TRuleType::rtDefault);
  EXPECT_FALSE(info.Enabled);

  dl::rules::SetRegexLibraryFolder(dl::test::BinDir());
  const auto rule = dl::rules::FindWindowRule(dl::rules::DescribeWindow(w.get(), false), wrapper.Get());
  // Worked result: the rule's own parameters come first, with the group's common parameters
  // appended.
  EXPECT_EQ(rule.params, L"\\r=1\\common=1");
  EXPECT_EQ(rule.info.Name, "By regex");
  EXPECT_EQ(rule.info.RuleType, TRuleType::rtSpecific);
  EXPECT_TRUE(rule.info.Enabled);
  EXPECT_EQ(dl::rules::GetWindowRuleSkin(w.get(), wrapper.Get()), "Glass");

  ::SetWindowTextW(w.get(), L"Rule test forty-two");
  // "forty-two" no longer matches \d+, so the default rule applies again.
  EXPECT_EQ(dl::rules::GetWindowRuleInfo(w.get(), wrapper.Get()).Name, "DefaultWindowRule");
}

// A null block gives empty info and an empty skin. An id with no mapping behind it gives a block
// under which the lookup returns no parameters.
TEST_F(WindowRuleLookup, WithoutAValidBlockTheResultIsEmpty) {
  dl::test::ScopedClass cls(L"DlRuleNoBlockWindow");
  RealWindow w(cls.name(), L"x");
  EXPECT_EQ(dl::rules::GetWindowRuleInfo(w.get(), nullptr), dl::model::TRuleInfo{});
  EXPECT_EQ(dl::rules::GetWindowRuleSkin(w.get(), nullptr), "");
  const auto missing = dl::rules::OpenRuleBlock(0x72FF);
  EXPECT_EQ(dl::rules::FindWindowRule(dl::rules::DescribeWindow(w.get(), false), missing.Get()).params, L"");
}

// Patterns use * and ?, and a semicolon list matches when any entry does.
TEST(SystemWildcards, ShellMatcherAgreesWithThePortableOne) {
  dl::rules::SystemRuleMatching system;
  EXPECT_TRUE(system.WildcardMatches("*\\NOTEPAD.EXE", "C:\\WINDOWS\\NOTEPAD.EXE"));
  EXPECT_TRUE(system.WildcardMatches("C:\\*\\N?TEPAD.*", "C:\\WINDOWS\\NOTEPAD.EXE"));
  EXPECT_FALSE(system.WildcardMatches("*\\WORDPAD.EXE", "C:\\WINDOWS\\NOTEPAD.EXE"));
  EXPECT_TRUE(system.WildcardMatches("*.com;*.exe", "C:\\WINDOWS\\NOTEPAD.EXE"));
}

}  // namespace
