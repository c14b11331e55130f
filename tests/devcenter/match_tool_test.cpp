// `devcenter match` as a rule writer runs it: a rules file, a window, and which rule the
// library's matcher gives it, with PCRE and the shell's wildcards for real.
#include "tools/devcenter/match_tool.h"

#include <gtest/gtest.h>

#include "tests/devcenter/devcenter_process.h"

namespace dl::devcenter {
namespace {

// One group: a pattern PCRE refuses, then specific rules by exact, substring and
// regular-expression caption, an exclusion by file wildcard, and (unless left out) a
// default rule in force.
std::string RulesText(bool withDefault) {
  // The string is left open after the exclusion rule so the default rule can be appended; each
  // rule has distinct params, so the parameters line of the report shows which rule won, and
  // JSON's doubled backslashes become single ones, as in \b=1.
  std::string text = R"({"records": [{"group": {"skin": "Default", "rules": [
    {"type": "specific", "name": "Broken pattern", "params": "\\z=1",
     "criteria": [{"caption": "(", "mode": "regex"}]},
    {"type": "specific", "name": "Exact", "params": "\\a=1",
     "criteria": [{"caption": "Report.txt - Editor", "mode": "exact"}]},
    {"type": "specific", "name": "Substring", "params": "\\b=1",
     "criteria": [{"class": "Edit"}, {"caption": "draft", "mode": "substring"}]},
    {"type": "specific", "name": "Pattern", "params": "\\c=1",
     "criteria": [{"caption": "^Invoice [0-9]+$", "mode": "regex"}]},
    {"type": "exclusion", "name": "Keep out", "params": "\\d=1",
     "criteria": [{"file": "*\\SECRET.EXE"}]})";
  if (withDefault) text += R"(,
    {"type": "default", "name": "Everything else", "params": "\\Enabled=31"})";
  // Closes the rules array, the group, the record, the records array and the top-level object.
  return text + "]}}]}";
}

class DevCenterMatchTest : public ::testing::Test {
 protected:
  // Both variants are written for each test, to fixed names in the test's own folder.
  void SetUp() override {
    host::test::WriteFileBytes(Rules(true), RulesText(true));
    host::test::WriteFileBytes(Rules(false), RulesText(false));
  }
  std::wstring Rules(bool withDefault) const {
    return folder_.Path() + (withDefault ? L"rules.json" : L"no-default.json");
  }
  // Each value is quoted, so captions with spaces reach the tool as one argument.
  test::Printed Match(bool withDefault, const std::wstring& exe, const std::wstring& cls, const std::wstring& caption) {
    return test::RunDevCenterPrinting(folder_.Path(), L"match --rules " + QuoteArgument(Rules(withDefault)) +
                                                          L" --exe " + QuoteArgument(exe) + L" --class " +
                                                          QuoteArgument(cls) + L" --caption " + QuoteArgument(caption));
  }

  host::test::TempFolder folder_{L"devcenter-match"};
};

TEST_F(DevCenterMatchTest, EachWindowGetsItsRuleAndTheExitCodeSaysWhetherOneMatched) {
  struct Case {
    const char* what;
    bool withDefault;
    const wchar_t* exe;
    const wchar_t* cls;
    const wchar_t* caption;
    const char* chosen;
    DWORD exitCode;
  };
  // Rules are tried in file order and the walk stops at the first match. For example, "Invoice
  // 42b" fails the pattern ^Invoice [0-9]+$, so the walk reaches the exclusion, whose wildcard
  // *\SECRET.EXE matches the upper-cased path C:\TOOLS\SECRET.EXE; a caption one character off the
  // exact rule falls to the default, or, without one, to "chosen: none" and code 1.
  const Case cases[] = {
      {"exact caption", true, L"C:\\apps\\editor.exe", L"Static", L"Report.txt - Editor",
       "chosen: \"Exact\", specific rule", 0},
      {"exact caption off by one character", true, L"C:\\apps\\editor.exe", L"Static", L"Report.txt - Editor!",
       "chosen: \"Everything else\", default rule, in force", 0},
      {"class and caption substring", true, L"C:\\apps\\editor.exe", L"RichEdit20W", L"my draft notes",
       "chosen: \"Substring\", specific rule", 0},
      {"substring is case-sensitive", true, L"C:\\apps\\editor.exe", L"RichEdit20W", L"my Draft notes",
       "chosen: \"Everything else\", default rule, in force", 0},
      {"regular expression", true, L"C:\\apps\\editor.exe", L"Static", L"Invoice 42",
       "chosen: \"Pattern\", specific rule", 0},
      {"exclusion by wildcard on the upper-cased path", true, L"C:\\tools\\secret.exe", L"Static", L"Invoice 42b",
       "chosen: \"Keep out\", exclusion rule", 0},
      {"file name without a folder gets one", true, L"secret.exe", L"Static", L"x",
       "chosen: \"Keep out\", exclusion rule", 0},
      {"no rule without the default", false, L"C:\\apps\\editor.exe", L"Static", L"Report.txt - Editor!",
       "chosen: none", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::Printed p = Match(c.withDefault, c.exe, c.cls, c.caption);
    EXPECT_EQ(p.exitCode, c.exitCode) << p.output;
    // The chosen line must start a line of the output.
    EXPECT_NE(p.output.find(std::string("\n") + c.chosen), std::string::npos) << p.output;
  }
}

TEST_F(DevCenterMatchTest, EveryRuleTriedShowsEachCriterionsVerdict) {
  const test::Printed p = Match(true, L"C:\\apps\\editor.exe", L"RichEdit20W", L"my draft notes");
  ASSERT_EQ(p.exitCode, 0u) << p.output;
  // Must appear in this order: the broken pattern is tried first and fails with PCRE's error, the
  // exact rule fails, the substring rule matches with both its criteria shown, then its checksum
  // and parameters.
  const char* const lines[] = {
      "regular expressions: ",  // loaded: no "none (" after it
      "  rule \"Broken pattern\" (specific): does not match\n",
      "    caption matches the regular expression \"(\": no (Invalid Pattern '(': error at position 1: ",
      "  rule \"Exact\" (specific): does not match\n",
      "    caption is exactly \"Report.txt - Editor\": no\n",
      "  rule \"Substring\" (specific): matches\n",
      "    class contains \"Edit\" (or agrees with it as an Afx: name): yes\n",
      "    caption contains \"draft\": yes\n",
      "checksum: 0x",
      "parameters: \\b=1\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = p.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << p.output;
    // Each search starts where the previous line was found, so a line printed before its
    // predecessor is not found.
    at = found;
  }
  EXPECT_EQ(p.output.find("regular expressions: none"), std::string::npos) << p.output;
  // The walk stops at the winner: the rules after it are not tried.
  EXPECT_EQ(p.output.find("rule \"Pattern\""), std::string::npos) << p.output;
}

TEST_F(DevCenterMatchTest, EveryCriterionIsJudgedEvenAfterOneFailed) {
  // The Static class fails the class criterion, yet the caption criterion is still judged and
  // reported as yes.
  const test::Printed p = Match(true, L"C:\\apps\\editor.exe", L"Static", L"my draft notes");
  EXPECT_NE(p.output.find("  rule \"Substring\" (specific): does not match\n"
                          "    class contains \"Edit\" (or agrees with it as an Afx: name): no\n"
                          "    caption contains \"draft\": yes\n"),
            std::string::npos)
      << p.output;
}

TEST_F(DevCenterMatchTest, WithoutPcreARegularExpressionNeverMatchesAndTheReportSaysWhy) {
  // The folder the service block would name holds no pcre64.dll.
  const std::wstring empty = folder_.Path() + L"no-pcre";
  ASSERT_TRUE(::CreateDirectoryW(empty.c_str(), nullptr));
  std::string folder;
  // Each backslash is doubled so the path is a valid JSON string.
  for (wchar_t ch : empty) folder += ch == L'\\' ? std::string("\\\\") : std::string(1, static_cast<char>(ch));
  std::string text = RulesText(true);
  // Replaces the opening brace with one followed by the regex_folder key, putting that key first
  // in the object.
  text.replace(0, 1, "{\"regex_folder\": \"" + folder + "\", ");
  host::test::WriteFileBytes(folder_.Path() + L"no-pcre.json", text);
  const test::Printed p = test::RunDevCenterPrinting(
      folder_.Path(), L"match --rules " + QuoteArgument(folder_.Path() + L"no-pcre.json") +
                          L" --exe C:\\apps\\editor.exe --class Static --caption \"Invoice 42\"");
  EXPECT_EQ(p.exitCode, 0u) << p.output;
  EXPECT_NE(p.output.find("regular expressions: none ("), std::string::npos) << p.output;
  EXPECT_NE(p.output.find("    caption matches the regular expression \"^Invoice [0-9]+$\": no ("), std::string::npos)
      << p.output;
  EXPECT_NE(p.output.find("\nchosen: \"Everything else\", default rule"), std::string::npos) << p.output;
}

TEST_F(DevCenterMatchTest, ARulesFileWithAnErrorOrAMissingOptionEndsWithTwo) {
  host::test::WriteFileBytes(folder_.Path() + L"bad.json", "{\"records\": [\n  {\"group\": 5}\n]}");
  const test::Printed bad = test::RunDevCenterPrinting(
      folder_.Path(), L"match --rules " + QuoteArgument(folder_.Path() + L"bad.json") + L" --exe a.exe");
  EXPECT_EQ(bad.exitCode, 2u) << bad.output;
  EXPECT_NE(bad.output.find("bad.json:2:"), std::string::npos) << bad.output;
  const test::Printed noExe = test::RunDevCenterPrinting(folder_.Path(), L"match --rules " + QuoteArgument(Rules(true)));
  EXPECT_EQ(noExe.exitCode, 2u) << noExe.output;
}

}  // namespace
}  // namespace dl::devcenter
