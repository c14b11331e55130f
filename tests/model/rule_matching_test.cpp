/*
 * Tests FindRule and RuleBlockSkin, which walk a serialized rule block of groups, rules and
 * criteria and report the first rule a window matches, with its parameters and rule information.
 * Blocks come either from the hand-built fixture or from WriteRuleBlock over spec structs
 * assembled by the Rule, Group and criterion helpers below. Find reads them through a
 * RuleBlockReader and a FakeSystem that supplies regex and wildcard answers. A RecordingTrace
 * turns each trace callback into one line of text, so tests can compare the exact order of the
 * walk. Damaged blocks are patched byte by byte and must give the empty result.
 */
#include "library/model/rule_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/model/crc32.h"
#include "library/model/rule_criteria.h"
#include "protocol/rule_block_writer.h"
#include "tests/protocol/hand_built_block.h"

namespace {
namespace rb = dl::protocol::rule_block;
using dl::model::Crc32;
using dl::model::FindRule;
using dl::model::RuleMatch;
using dl::model::RuleSubject;
using dl::model::TRuleInfo;
using dl::model::TRuleType;

// What the system side would answer: regular expressions only when "loaded", and
// the portable wildcard matcher.
class FakeSystem : public dl::model::IRuleMatchingSystem {
 public:
  // While false, RegexMatches answers no for every pattern, which stands for the regex library not
  // being available; the call is still recorded.
  bool regexLoaded = false;
  // Each pattern passed to RegexMatches, in call order, whether or not it matched; this lets a
  // test prove which regex criteria were asked at all.
  std::vector<std::string> regexCalls;
  // Example: the pattern "^x$" has size 3, so substr(1, 1) is "x" and only the caption "x"
  // matches; a pattern of two characters or fewer never matches.
  bool RegexMatches(std::string_view pattern, std::string_view caption) noexcept override {
    regexCalls.emplace_back(pattern);
    // Stands for a real engine only in the one form the tests use: "^text$".
    return regexLoaded && pattern.size() > 2 && caption == pattern.substr(1, pattern.size() - 2);
  }
  // Forwards to WildcardSpecMatches, so wildcard file patterns in these tests go through the
  // library's own matcher rather than a fake.
  bool WildcardMatches(std::string_view pattern, std::string_view upperFileName) noexcept override {
    return dl::model::WildcardSpecMatches(pattern, upperFileName);
  }
};

// Writes down what the walk reports, one short line per step.
class RecordingTrace : public dl::model::IRuleMatchTrace {
 public:
  // One entry per callback, in the order the walk made them; criterion lines are indented by two
  // spaces, so the expected lists read as a tree.
  std::vector<std::string> steps;
  void GroupEntered(std::string_view skin) override { steps.push_back("group " + std::string(skin)); }
  // The type is the raw record type number; the trace test expects 2 for its specific rules and 4
  // for its exclusion rule.
  void RuleEntered(std::string_view name, std::uint32_t type) override {
    steps.push_back("rule " + std::string(name) + " " + std::to_string(type));
  }
  // Example: a caption criterion of mode 0 with the pattern Untitled that matched becomes "  5 0
  // Untitled: yes".
  void CriterionTested(std::uint32_t type, std::int32_t mode, std::string_view pattern, bool matched) override {
    steps.push_back("  " + std::to_string(type) + " " + std::to_string(mode) + " " + std::string(pattern) + ": " +
                    (matched ? "yes" : "no"));
  }
  void RuleLeft(bool matched) override { steps.push_back(matched ? "matches" : "does not match"); }
  // Enabled but not applied gives just "tabbed on"; " applied" is appended only when the record
  // was applied to this window.
  void TabbedExplorerTested(bool enabled, bool applied) override {
    steps.push_back(std::string("tabbed ") + (enabled ? "on" : "off") + (applied ? " applied" : ""));
  }
};

// Defaults to Notepad's caption and path, so most tests vary only the class; the braces fill
// RuleSubject in the order file, class, caption, shell, which differs from the parameter order.
RuleSubject Window(std::string cls, std::string caption = "Untitled - Notepad",
                   std::string file = "C:\\WINDOWS\\NOTEPAD.EXE", bool shell = false) {
  return {std::move(file), std::move(cls), std::move(caption), shell};
}

// The reader is given the vector's exact size, so any read the walk makes past the block's end
// falls outside the vector's storage.
RuleMatch Find(const std::vector<std::uint8_t>& bytes, const RuleSubject& s, FakeSystem& sys) {
  return FindRule(rb::RuleBlockReader(bytes.data(), bytes.size()), s, sys);
}
// Overload for tests that need no regex: it writes the spec to bytes and matches with a fresh
// FakeSystem whose regexLoaded is false.
RuleMatch Find(const std::vector<rb::TopLevelSpec>& spec, const RuleSubject& s) {
  FakeSystem sys;
  return Find(rb::WriteRuleBlock(spec), s, sys);
}

// The checksum defaults to 0; it is the stored value reported as ParamsCRC, which the tests show
// continued over the group's common parameters when those are appended.
rb::RuleSpec Rule(rb::RecordType type, std::string name, std::string params, std::vector<rb::CriterionSpec> criteria,
                  std::uint32_t checksum = 0) {
  rb::RuleSpec r;
  r.type = type;
  r.name = std::move(name);
  r.params = std::move(params);
  r.criteria = std::move(criteria);
  r.checksum = checksum;
  return r;
}
// Without common parameters, a group appends nothing after a matched rule's parameters.
rb::GroupSpec Group(std::vector<rb::RuleSpec> rules, std::optional<std::string> common = std::nullopt) {
  rb::GroupSpec g;
  g.rules = std::move(rules);
  g.commonParams = std::move(common);
  return g;
}
// Class and file criteria always carry mode 0; only Caption takes a mode, whose values
// CaptionCriterionModes lays out.
rb::CriterionSpec Class(std::string p) { return {rb::kClassCriterion, std::move(p), 0}; }
rb::CriterionSpec Caption(std::string p, std::int32_t mode) { return {rb::kCaptionCriterion, std::move(p), mode}; }
rb::CriterionSpec File(std::string p) { return {rb::kFileNameCriterion, std::move(p), 0}; }

// For a Notepad window the fixture's specific rule wins; the result is the rule's "\\p=1", then
// the group's common "\\c=1", then the special icons key.
TEST(FindRule, SpecificRuleGivesItsParametersThenTheGroupsCommonOnesAndItsSpecialIcons) {
  FakeSystem sys;
  const RuleMatch m = Find(dl::testing::HandBuiltBlock(), Window("Notepad"), sys);
  EXPECT_EQ(m.params, "\\p=1\\c=1\\special_icons=3");
  EXPECT_EQ(m.info.Name, "Spec");
  EXPECT_EQ(m.info.RuleType, TRuleType::rtSpecific);
  EXPECT_TRUE(m.info.Enabled);
  EXPECT_EQ(m.info.SpecialIconStr, "3");
  // The stored checksum, continued over the common parameters' bytes.
  EXPECT_EQ(m.info.ParamsCRC, Crc32(std::string_view("\\c=1"), 0x11223344u));
}

// WordPadClass fails the specific rule, so the walk falls through to the default rule, which needs
// no criteria; it has no special icons, so nothing follows "\\c=1".
TEST(FindRule, DefaultRuleWithoutCriteriaCatchesWhatTheSpecificRuleMisses) {
  FakeSystem sys;
  const RuleMatch m = Find(dl::testing::HandBuiltBlock(), Window("WordPadClass"), sys);
  EXPECT_EQ(m.params, "\\Enabled=31\\c=1");
  EXPECT_EQ(m.info.Name, "Def");
  EXPECT_EQ(m.info.RuleType, TRuleType::rtDefault);
  EXPECT_TRUE(m.info.Enabled);
  EXPECT_EQ(m.info.SpecialIconStr, std::nullopt);
  EXPECT_EQ(m.info.ParamsCRC, Crc32(std::string_view("\\c=1"), 0xAAAAu));
}

// Enabled is decided from the parameter text alone: only the exact key and the value 31, right at
// the start, count, and the params come back unchanged either way.
TEST(FindRule, DefaultRuleIsEnabledOnlyByTheEnabledKeyWithOne) {
  struct Case {
    std::string params;
    bool enabled;
  };
  const Case cases[] = {
      {"\\Enabled=31", true},
      {"\\Enabled=31\\x=1", true},
      {"\\Enabled=30", false},         // found, reported, not in force
      {"\\x=1\\Enabled=31", false},    // not at the beginning
      {"\\enabled=31", false},         // the key is matched exactly
      {"\\Enabled=1", false},          // not hex-encoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // A default rule without criteria matches any class, so the window always lands on it.
    const RuleMatch m = Find({Group({Rule(rb::kDefaultRule, "DefaultWindowRule", c.params, {})})}, Window("Any"));
    EXPECT_EQ(m.info.Name, "DefaultWindowRule");
    EXPECT_EQ(m.info.RuleType, TRuleType::rtDefault);
    EXPECT_EQ(m.info.Enabled, c.enabled);
    EXPECT_EQ(m.params, c.params);
  }
}

// A specific rule with no criteria is skipped rather than matching everything, and so is an
// exclusion rule with none; with no match, the group's common parameters are not emitted either.
TEST(FindRule, NoMatchingRuleGivesTheEmptyResult) {
  const RuleMatch m =
      Find({Group({Rule(rb::kSpecificRule, "S", "\\a=1", {Class("Other")}),
                   Rule(rb::kSpecificRule, "NoCriteria", "\\b=1", {}),  // only default rules match without criteria
                   Rule(rb::kExclusionRule, "E", "\\c=1", {})},
                  "\\common=1")},
           Window("Notepad"));
  EXPECT_EQ(m.params, "");
  // A non-match compares equal to a default-constructed TRuleInfo, so callers can test for it by
  // value.
  EXPECT_EQ(m.info, TRuleInfo{});
}

// Criteria are combined with AND: the first call has all three matching, and each later call swaps
// exactly one of them for a failing pattern.
TEST(FindRule, EveryCriterionOfARuleMustMatch) {
  const auto spec = [](std::vector<rb::CriterionSpec> criteria) {
    return std::vector<rb::TopLevelSpec>{Group({Rule(rb::kSpecificRule, "R", "\\r=1", std::move(criteria))})};
  };
  // File("NOTEPAD") is found inside the default path C:\\WINDOWS\\NOTEPAD.EXE, and Caption mode 0
  // is a substring test on "Untitled - Notepad".
  EXPECT_EQ(Find(spec({Class("Notepad"), File("NOTEPAD"), Caption("Notepad", 0)}), Window("Notepad")).params,
            "\\r=1");
  EXPECT_EQ(Find(spec({Class("Notepad"), File("WORDPAD"), Caption("Notepad", 0)}), Window("Notepad")).params, "");
  EXPECT_EQ(Find(spec({Class("Notepad"), File("NOTEPAD"), Caption("Wordpad", 0)}), Window("Notepad")).params, "");
}

// An exclusion match still reports Enabled and its own stored checksum, 5, because the group has
// no common parameters to continue it.
TEST(FindRule, ExclusionRuleIsReportedAsExclusion) {
  const RuleMatch m = Find({Group({Rule(rb::kExclusionRule, "Keep out", "\\x=1", {Class("Notepad")}, 5)})},
                           Window("Notepad"));
  EXPECT_EQ(m.info.RuleType, TRuleType::rtExclusion);
  EXPECT_TRUE(m.info.Enabled);
  EXPECT_EQ(m.info.ParamsCRC, 5u);
}

// Class("Note") matches the Notepad class, so the first rule wins before both the second rule and
// the whole second group are reached.
TEST(FindRule, FirstNamedMatchWinsAndLaterGroupsAreNotAsked) {
  const RuleMatch m = Find({Group({Rule(rb::kSpecificRule, "First", "\\n=1", {Class("Note")}),
                                   Rule(rb::kSpecificRule, "Second", "\\n=2", {Class("Notepad")})}),
                            Group({Rule(rb::kSpecificRule, "Third", "\\n=3", {Class("Notepad")})})},
                           Window("Notepad"));
  EXPECT_EQ(m.params, "\\n=1");
  EXPECT_EQ(m.info.Name, "First");
}

// Each group's common parameters belong only to that group: B's match gets "\\g=2", never A's
// "\\g=1".
TEST(FindRule, GroupWithoutAMatchPassesOnToTheNextGroup) {
  const RuleMatch m = Find({Group({Rule(rb::kSpecificRule, "A", "\\n=1", {Class("Other")})}, "\\g=1"),
                            Group({Rule(rb::kSpecificRule, "B", "\\n=2", {Class("Notepad")})}, "\\g=2")},
                           Window("Notepad"));
  EXPECT_EQ(m.params, "\\n=2\\g=2");
  EXPECT_EQ(m.info.Name, "B");
}

// With empty rule parameters the result params stay empty even though the group has common ones,
// while Name and ParamsCRC are still filled in.
TEST(FindRule, MatchWithEmptyParametersKeepsItsInformationButAddsNothing) {
  const RuleMatch m = Find({Group({Rule(rb::kSpecificRule, "Quiet", "", {Class("Notepad")}, 9)}, "\\g=1")},
                           Window("Notepad"));
  EXPECT_EQ(m.params, "");
  EXPECT_EQ(m.info.Name, "Quiet");
  EXPECT_EQ(m.info.ParamsCRC, 9u);  // not continued: the group ended before its common parameters
}

// Mode -1 is exact, 0 is substring and -2 is regex through the system; any other mode never
// matches, and an empty pattern fails even as a substring.
TEST(FindRule, CaptionCriterionModes) {
  struct Case {
    const char* what;
    std::string pattern;
    std::int32_t mode;
    bool regexLoaded;
    bool matches;
  };
  const Case cases[] = {
      {"exact, equal", "Untitled - Notepad", -1, false, true},
      {"exact, part only", "Notepad", -1, false, false},
      {"exact is case-sensitive", "untitled - notepad", -1, false, false},
      {"substring", "Notepad", 0, false, true},
      {"substring is case-sensitive", "notepad", 0, false, false},
      {"regex without the library never matches", "^Untitled - Notepad$", -2, false, false},
      {"regex with the library", "^Untitled - Notepad$", -2, true, true},
      {"unknown mode", "Notepad", 1, true, false},
      {"another unknown mode", "Notepad", -3, true, false},
      {"empty pattern never matches", "", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    sys.regexLoaded = c.regexLoaded;
    // One rule with a single caption criterion, so whether params come back empty is exactly that
    // criterion's verdict.
    const auto bytes = rb::WriteRuleBlock({Group({Rule(rb::kSpecificRule, "R", "\\r=1", {Caption(c.pattern, c.mode)})})});
    EXPECT_EQ(!Find(bytes, Window("Notepad"), sys).params.empty(), c.matches);
  }
}

// Plain patterns match by containment in the path, e.g. "\\NOTEPAD" inside
// C:\\WINDOWS\\NOTEPAD.EXE; wildcard forms and ;-separated lists also match through the library's
// wildcard matcher.
TEST(FindRule, FileNameCriterionByContainmentOrWildcard) {
  struct Case {
    std::string pattern;
    bool matches;
  };
  const Case cases[] = {
      {"NOTEPAD.EXE", true},     {"\\NOTEPAD", true},   {"notepad.exe", false},  // the pattern is not upper-cased
      {"*\\NOTEPAD.EXE", true},  {"C:\\*\\N?TEPAD.*", true}, {"*\\WORDPAD.EXE", false},
      {"*.COM;*.EXE", true},     {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(!Find({Group({Rule(rb::kSpecificRule, "R", "\\r=1", {File(c.pattern)})})}, Window("Notepad")).params.empty(),
              c.matches);
  }
}

// Two Afx: names whose second and third fields agree match although their later fields differ;
// changing the third field from 8 to 3 makes the match fail.
TEST(FindRule, AfxClassNamesMatchOnInstanceAndStyle) {
  const auto matches = [](std::string pattern, std::string cls) {
    return !Find({Group({Rule(rb::kSpecificRule, "R", "\\r=1", {Class(std::move(pattern))})})}, Window(std::move(cls)))
                .params.empty();
  };
  EXPECT_TRUE(matches("Afx:400000:8:10011:0:99", "Afx:400000:8:10003:0:1234"));
  EXPECT_FALSE(matches("Afx:400000:3:10003:0:1234", "Afx:400000:8:10003:0:1234"));
}

// The tabbed-explorer record applies only to shell windows of exactly CabinetWClass or
// ExploreWClass, and only while it is enabled; the Notepad group never matches these windows, so a
// case that does not apply gives the empty result.
TEST(FindRule, TabbedExplorerRuleOnlyForShellFolderWindowsInsideExplorer) {
  const auto spec = [](bool enabled) {
    return std::vector<rb::TopLevelSpec>{Group({Rule(rb::kSpecificRule, "Other", "\\o=1", {Class("Notepad")})}),
                                         rb::TabbedExplorerSpec{enabled, u"C:\\x"}};
  };
  struct Case {
    const char* what;
    std::string cls;
    bool shell;
    bool enabled;
    bool applies;
  };
  const Case cases[] = {
      {"CabinetWClass in explorer.exe", "CabinetWClass", true, true, true},
      {"ExploreWClass in explorer.exe", "ExploreWClass", true, true, true},
      {"Explorer window outside explorer.exe", "CabinetWClass", false, true, false},
      {"record disabled", "CabinetWClass", true, false, false},
      {"other class", "CabinetWClassX", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RuleMatch m = Find(spec(c.enabled), Window(c.cls, "Documents", "C:\\WINDOWS\\EXPLORER.EXE", c.shell));
    if (!c.applies) {
      EXPECT_EQ(m.params, "");
      EXPECT_EQ(m.info, TRuleInfo{});
      continue;
    }
    // These params are generated rather than stored: a fixed rule name and three actions, with the
    // record's path written into TABBEDEXPLORERACTION; ParamsCRC is the CRC over this whole text,
    // with no stored seed.
    const std::string expected =
        "\\window_rule_name=546162626564204578706C6F726572"
        "\\action=TABBEDEXPLORERACTION{\\name=TabbedExplorer\\path=43003A005C007800}"
        "\\action=BLOCKVISIBILITYACTION{\\name=BlockVisibility\\blocking=-1}"
        "\\action=RECENTFOLDERSACTION{\\name=RecentFolders}";
    EXPECT_EQ(m.params, expected);
    EXPECT_EQ(m.info.Name, "Tabbed Explorer");
    EXPECT_EQ(m.info.RuleType, TRuleType::rtTabbedExplorer);
    EXPECT_TRUE(m.info.Enabled);
    EXPECT_EQ(m.info.ParamsCRC, Crc32(expected));
  }
}

// Byte 4 is overwritten with zero, making the group the end of the chain, so its rule is never
// read and nothing matches.
TEST(FindRule, ChainEndsAtTheFirstRecordOfTypeZero) {
  auto bytes = rb::WriteRuleBlock({Group({Rule(rb::kSpecificRule, "Unreached", "\\u=1", {Class("Notepad")})})});
  bytes[4] = 0;  // the group becomes the end of the chain
  FakeSystem sys;
  EXPECT_EQ(Find(bytes, Window("Notepad"), sys).params, "");
}

// In rule R the failing class criterion comes first and its regex is never recorded, so the plain
// walk skips later criteria once one has failed; only S's pattern reaches RegexMatches.
TEST(FindRule, RegexCriterionIsAskedOnlyWhenEarlierCriteriaMatched) {
  FakeSystem sys;
  sys.regexLoaded = true;
  const auto bytes = rb::WriteRuleBlock(
      {Group({Rule(rb::kSpecificRule, "R", "\\r=1", {Class("Other"), Caption("^x$", -2)}),
              Rule(rb::kSpecificRule, "S", "\\s=1", {Class("Notepad"), Caption("^Untitled - Notepad$", -2)})})});
  EXPECT_EQ(Find(bytes, Window("Notepad"), sys).params, "\\s=1");
  EXPECT_EQ(sys.regexCalls, std::vector<std::string>{"^Untitled - Notepad$"});
}

// Blocks that lie, each in one way: a defined "no rule", never a crash (ASan watches
// the reads: each view is exactly as long as the block says).
TEST(FindRule, BlockThatLiesGivesNoRule) {
  // Every case starts from a fresh copy of this valid fixture, so one case's patches never leak
  // into the next.
  const auto valid = dl::testing::HandBuiltBlock();
  using Patch = std::pair<std::size_t, std::uint32_t>;
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    // Defaults to a class the specific rule rejects; the huge criterion count case uses Notepad
    // instead.
    std::string cls = "WordPad";  // passes over the specific rule, unless the case needs it to match
  };
  // Each patch writes a 32-bit value at a byte offset of the fixture; negative values are written
  // in their unsigned two's-complement form, e.g. -8 as 0xFFFFFFF8.
  const Case cases[] = {
      {"group's first-rule offset past the end", {{8, 10000}}},
      {"group's first-rule offset before the block", {{8, static_cast<std::uint32_t>(-8)}}},
      {"rule count huge", {{16, 0x7FFFFFFFu}, {168, 2}}},
      {"rule count negative", {{16, 0xFFFFFFFFu}}},
      {"criterion count huge", {{76, 1000000}}, "Notepad"},
      {"criterion count negative", {{76, 0x80000000u}}},
      {"criterion pattern past the end", {{156, 5000}}},
      {"criterion pattern without its terminator", {{156, 8}}},  // byte 168 is the next record's type
      {"rules chain in a cycle", {{16, 100}, {168, 2}, {176, static_cast<std::uint32_t>(60 - 168)}}},
      {"size field larger than the view", {{0, 297}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = valid;
    // Stores the value least significant byte first: 10000 (0x2710) at offset 8 becomes the bytes
    // 0x10, 0x27, 0, 0.
    for (const auto& [at, value] : c.patches)
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    FakeSystem sys;
    const RuleMatch m = Find(bytes, Window(c.cls), sys);
    EXPECT_EQ(m.params, "");
    // Each lie must give exactly the no-match result, never a partial rule.
    EXPECT_EQ(m.info, TRuleInfo{});
    // A trace, which reads every criterion, meets the same lies.
    RecordingTrace trace;
    // The traced walk tests criteria that the plain walk may skip, so it runs separately over the
    // same damaged bytes.
    const RuleMatch traced = FindRule(rb::RuleBlockReader(bytes.data(), bytes.size()), Window(c.cls), sys, &trace);
    EXPECT_EQ(traced.params, "");
    EXPECT_EQ(traced.info, TRuleInfo{});
  }
}

// The second group's next link is made to point back at the first group, so a walk that followed
// links blindly would never end; both FindRule and RuleBlockSkin must stop and return empty.
TEST(FindRule, CycleInTheTopLevelChainGivesNoRule) {
  auto bytes = rb::WriteRuleBlock({Group({Rule(rb::kSpecificRule, "R", "\\r=1", {Class("Other")})}),
                                   Group({Rule(rb::kSpecificRule, "S", "\\s=1", {Class("Other")})})});
  // Point the second group's next back at the first group.
  const rb::RuleBlockReader r(bytes.data(), bytes.size());
  auto walk = r.NewWalk();
  // Link resolves the next field of the group record at offset 4 to the second group's absolute
  // offset; value() relies on the freshly written block linking the two groups.
  const std::size_t second = r.Link(4, rb::group::kNext, walk).value();
  // The stored next is relative to the record holding it, so writing 4 minus second makes it
  // resolve to offset 4; for example, a second group at 100 stores -96.
  const std::int32_t back = 4 - static_cast<std::int32_t>(second);
  // Written little-endian, one byte at a time, into the second group's next field.
  for (int i = 0; i < 4; ++i) bytes[second + rb::group::kNext + i] = static_cast<std::uint8_t>(back >> (8 * i));
  FakeSystem sys;
  EXPECT_EQ(Find(bytes, Window("Notepad"), sys).params, "");
  EXPECT_EQ(dl::model::RuleBlockSkin(rb::RuleBlockReader(bytes.data(), bytes.size())), "");
}

// The first group in the chain supplies the skin even when a tabbed-explorer record precedes it;
// with no group, or with a null zero-length block, the skin is empty.
TEST(RuleBlockSkin, FirstGroupSuppliesTheSkin) {
  rb::GroupSpec first, second;
  first.skin = "Glass";
  second.skin = "Other";
  const auto bytes = rb::WriteRuleBlock({rb::TabbedExplorerSpec{true, u"x"}, first, second});
  EXPECT_EQ(dl::model::RuleBlockSkin(rb::RuleBlockReader(bytes.data(), bytes.size())), "Glass");
  const auto none = rb::WriteRuleBlock({rb::TabbedExplorerSpec{true, u"x"}});
  EXPECT_EQ(dl::model::RuleBlockSkin(rb::RuleBlockReader(none.data(), none.size())), "");
  EXPECT_EQ(dl::model::RuleBlockSkin(rb::RuleBlockReader(nullptr, 0)), "");
}

// With a trace, every criterion of a tried rule is tested even after one has failed, unlike the
// plain walk. The walk stops at the first match, the exclusion rule X, whose params get the
// group's "\\g=1". The tabbed line has no " applied" because Notepad is not a shell window.
TEST(FindRuleTrace, EveryCriterionOfATriedRuleGetsAVerdictAndTheWalkStopsAtTheWinner) {
  FakeSystem sys;
  sys.regexLoaded = true;
  rb::GroupSpec group = Group({Rule(rb::kSpecificRule, "R", "\\r=1",
                                    {Class("Other"), File("NOTEPAD"), Caption("^Untitled - Notepad$", -2),
                                     Caption("", 0)}),
                               Rule(rb::kSpecificRule, "S", "\\s=1", {}),
                               Rule(rb::kExclusionRule, "X", "\\x=1", {Caption("Untitled", 0)}),
                               Rule(rb::kDefaultRule, "D", "\\Enabled=31", {})},
                              "\\g=1");
  group.skin = "Glass";
  const auto bytes = rb::WriteRuleBlock({rb::TabbedExplorerSpec{true, u"C:\\"}, group});
  RecordingTrace trace;
  const RuleMatch m = FindRule(rb::RuleBlockReader(bytes.data(), bytes.size()), Window("Notepad"), sys, &trace);
  const std::vector<std::string> expected = {
      "tabbed on",
      "group Glass",
      "rule R 2",
      "  7 0 Other: no",
      "  6 0 NOTEPAD: yes",  // tested although the class already failed
      "  5 -2 ^Untitled - Notepad$: yes",
      "  5 0 : no",
      "does not match",
      "rule S 2",  // no criteria and not a default rule
      "does not match",
      "rule X 4",
      "  5 0 Untitled: yes",
      "matches",  // the default rule after it is not tried
  };
  EXPECT_EQ(trace.steps, expected);
  EXPECT_EQ(m.info.Name, "X");
  EXPECT_EQ(m.info.RuleType, TRuleType::rtExclusion);
  EXPECT_EQ(m.params, "\\x=1\\g=1");
}

// The trace only observes: for each window, the traced and untraced walks must give equal params
// and info, across a specific match, an exact caption in the second group, a wildcard exclusion, a
// tabbed-explorer window and a default rule.
TEST(FindRuleTrace, ATraceLeavesTheFoundRuleAsItIs) {
  const auto bytes = rb::WriteRuleBlock(
      {rb::TabbedExplorerSpec{true, u"C:\\Users"},
       Group({Rule(rb::kSpecificRule, "Pad", "\\p=1", {Class("Notepad"), Caption("Notepad", 0)}, 5),
              Rule(rb::kExclusionRule, "Out", "", {File("*\\WINECFG.EXE")}, 6)},
             "\\g=1"),
       Group({Rule(rb::kSpecificRule, "Exact", "\\e=1", {Caption("Secret", -1)}, 7),
              Rule(rb::kDefaultRule, "D", "\\Enabled=30", {}, 8)})});
  const RuleSubject windows[] = {
      Window("Notepad"),
      Window("Notepad", "Secret"),
      Window("Edit", "Secret"),
      Window("#32770", "Wine configuration", "C:\\WINDOWS\\SYSTEM32\\WINECFG.EXE"),
      Window("CabinetWClass", "C:\\", "C:\\WINDOWS\\EXPLORER.EXE", true),
      Window("Other", "Other", "C:\\X.EXE"),
  };
  for (const RuleSubject& w : windows) {
    SCOPED_TRACE(w.windowClass + " / " + w.caption);
    // Separate FakeSystems, so the calls one walk makes cannot be counted as the other's.
    FakeSystem plain, traced;
    RecordingTrace trace;
    const RuleMatch without = Find(bytes, w, plain);
    const RuleMatch with = FindRule(rb::RuleBlockReader(bytes.data(), bytes.size()), w, traced, &trace);
    EXPECT_EQ(with.params, without.params);
    EXPECT_EQ(with.info, without.info);
    EXPECT_FALSE(trace.steps.empty());
  }
}

}  // namespace
