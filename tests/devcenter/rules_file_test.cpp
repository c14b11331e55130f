/*
 * Checks ParseRulesFile and LoadRulesFile, which turn a JSON rules description into protocol
 * record specs, top-level settings and skins. The records are also written with WriteRuleBlock,
 * read back by RuleBlockReader and matched with FindRule, so the file's meaning is judged by the
 * library's own matcher. Errors must be RulesFileError values that carry the file name and a
 * 1-based line.
 */
#include "tools/devcenter/rules_file.h"

#include <gtest/gtest.h>

#include "library/model/crc32.h"
#include "library/model/rule_criteria.h"
#include "library/model/rule_matching.h"
#include "protocol/rule_block_reader.h"

namespace {
namespace rb = dl::protocol::rule_block;
using dl::devcenter::ParseRulesFile;
using dl::devcenter::RulesFileError;

// Matching hooks for FindRule with no regular-expression engine: every regex criterion fails, and
// wildcards go to WildcardSpecMatches.
class PortableSystem : public dl::model::IRuleMatchingSystem {
 public:
  bool RegexMatches(std::string_view, std::string_view) noexcept override { return false; }
  bool WildcardMatches(std::string_view p, std::string_view n) noexcept override {
    return dl::model::WildcardSpecMatches(p, n);
  }
};

// One of each record kind and rule type, params given both as a list of pairs and as a string, and
// one rule with its own checksum.
const char* kExample = R"({
  "regex_folder": "C:\\tools",
  "event_log": true,
  "dpi": 120,
  "records": [
    {"tabbed_explorer": {"enabled": true, "path": "C:\\Users"}},
    {"group": {
      "skin": "Glass",
      "common_params": [["menu_on_left_click_delay", "250"]],
      "rules": [
        {"type": "specific", "name": "Notepad",
         "params": [["window_rule_name", {"text": "Notepad"}], ["Enabled", "-1"]],
         "special_icons": "7",
         "criteria": [{"class": "Notepad"}, {"file": "*\\NOTEPAD.EXE"}, {"caption": "Notepad", "mode": "substring"},
                      {"caption": "^x$", "mode": "regex"}]},
        {"type": "exclusion", "name": "Keep out", "params": "\\x=1", "checksum": 99,
         "criteria": [{"caption": "Secret", "mode": "exact"}]},
        {"type": "default", "name": "DefaultWindowRule", "params": "\\Enabled=31"}
      ]}}
  ]
})";

TEST(RulesFile, ExampleBecomesTheRecordsItDescribes) {
  const auto rules = ParseRulesFile(kExample, L"rules.json");
  EXPECT_EQ(rules.regexFolder, L"C:\\tools");
  EXPECT_TRUE(rules.eventLog);
  EXPECT_EQ(rules.dpi, 120u);
  ASSERT_EQ(rules.records.size(), 2u);
  // Records keep file order; std::get throws bad_variant_access if a record parsed as the other
  // kind, failing the test.
  const auto& tabbed = std::get<rb::TabbedExplorerSpec>(rules.records[0]);
  EXPECT_TRUE(tabbed.enabled);
  EXPECT_EQ(tabbed.path, u"C:\\Users");
  const auto& group = std::get<rb::GroupSpec>(rules.records[1]);
  EXPECT_EQ(group.skin, "Glass");
  // A list of name and value pairs becomes \name=value segments joined in order.
  EXPECT_EQ(group.commonParams, "\\menu_on_left_click_delay=250");
  ASSERT_EQ(group.rules.size(), 3u);
  const auto& notepad = group.rules[0];
  EXPECT_EQ(notepad.type, rb::kSpecificRule);
  // An object with text is written in the form shown here, not as the plain text, while a plain
  // string value is kept as it is.
  EXPECT_EQ(notepad.params, "\\window_rule_name=4E6F7465706164\\Enabled=-1");
  // Without a checksum in the file, the checksum is the Crc32 of the built params; the exclusion's
  // given 99 is kept as is.
  EXPECT_EQ(notepad.checksum, dl::model::Crc32(*notepad.params));
  EXPECT_EQ(notepad.specialIcons, "7");
  ASSERT_EQ(notepad.criteria.size(), 4u);
  EXPECT_EQ(notepad.criteria[0].type, rb::kClassCriterion);
  EXPECT_EQ(notepad.criteria[1].type, rb::kFileNameCriterion);
  EXPECT_EQ(notepad.criteria[2].captionMode, rb::kSubstring);
  EXPECT_EQ(notepad.criteria[3].captionMode, rb::kRegularExpression);
  EXPECT_EQ(group.rules[1].type, rb::kExclusionRule);
  EXPECT_EQ(group.rules[1].checksum, 99u);
  EXPECT_EQ(group.rules[1].criteria[0].captionMode, rb::kExact);
  EXPECT_EQ(group.rules[2].type, rb::kDefaultRule);
}

// The stand-in's blocks, read back by the library's reader and matcher.
TEST(RulesFile, BlockBuiltFromTheFileIsFoundByTheMatcher) {
  const auto rules = ParseRulesFile(kExample, L"rules.json");
  const auto bytes = rb::WriteRuleBlock(rules.records);
  const rb::RuleBlockReader reader(bytes.data(), bytes.size());
  PortableSystem system;
  // The notepad rule's class and file criteria do not fit a WordPad window, so the default rule
  // wins, with its own params followed by the group's common params.
  const auto other = dl::model::FindRule(reader, {"C:\\WINDOWS\\WORDPAD.EXE", "WordPadClass", "Doc", false}, system);
  EXPECT_EQ(other.info.Name, "DefaultWindowRule");
  EXPECT_EQ(other.params, "\\Enabled=31\\menu_on_left_click_delay=250");
  // An explorer window of class CabinetWClass, with the last field true, is given the tabbed
  // explorer rule.
  const auto explorer =
      dl::model::FindRule(reader, {"C:\\WINDOWS\\EXPLORER.EXE", "CabinetWClass", "Users", true}, system);
  EXPECT_EQ(explorer.info.RuleType, dl::model::TRuleType::rtTabbedExplorer);
  EXPECT_EQ(dl::model::RuleBlockSkin(reader), "Glass");
}

TEST(RulesFile, SkinsSectionNamesImageFilesWithOptionalSizes) {
  // Images keep file order; a plain string names only the file, leaving width unset and margins
  // zero, while an object can add an inverted file, sizes and margins.
  const auto rules = ParseRulesFile(R"({"records": [], "skins": {"Glass": {"options": "desaturated_icons", "images": {
      "CAPTIONBUTTONBACKGROUND": "bg.png",
      "NEXT": {"file": "n.ico", "inverted": "ni.ico", "width": 20, "height": 18, "margins": 2}}}}})",
                                    L"skins.json");
  ASSERT_EQ(rules.skins.size(), 1u);
  const auto& skin = rules.skins[0];
  EXPECT_EQ(skin.name, "Glass");
  EXPECT_EQ(skin.options, "desaturated_icons");
  ASSERT_EQ(skin.images.size(), 2u);
  EXPECT_EQ(skin.images[0].name, "CAPTIONBUTTONBACKGROUND");
  EXPECT_EQ(skin.images[0].file, L"bg.png");
  EXPECT_FALSE(skin.images[0].width);
  EXPECT_EQ(skin.images[0].margins, 0u);
  EXPECT_EQ(skin.images[1].inverted, L"ni.ico");
  EXPECT_EQ(skin.images[1].width, 20u);
  EXPECT_EQ(skin.images[1].height, 18u);
  EXPECT_EQ(skin.images[1].margins, 2u);
}

TEST(RulesFile, ErrorsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    std::size_t line;
    const char* what;
  };
  const Case cases[] = {
      {"{\n\"records\": [\n  {\"group\": {\"rules\": [\n    {\"type\": \"special\", \"name\": \"x\"}]}}]}", 4,
       "rule type \"special\""},
      {"{\n\"records\": [\n  {\"group\": {\"rules\": [\n    {\"type\": \"specific\", \"name\": \"x\",\n"
       "     \"criteria\": [\n       {\"class\": \"A\", \"file\": \"B\"}]}]}}]}",
       6, "exactly one of \"class\", \"file\", \"caption\""},
      {"{\n\"records\": [\n  {\"group\": {\n    \"skinn\": \"x\"}}]}", 4, "unknown key \"skinn\""},
      {"{\n\"records\": [\n  {\"group\": {}},\n  {\"tabbed_explorer\": {\"enabled\": 1}}]}", 4,
       "\"enabled\" must be true or false"},
      {"{\n\"records\": [\n  {\"group\": {\"rules\": [\n    {\"type\": \"specific\", \"name\": \"x\",\n"
       "     \"criteria\": [{\"caption\": \"A\", \"mode\": \"glob\"}]}]}}]}",
       5, "caption mode \"glob\""},
      {"{\n\"records\": [\n  {\"group\": {\"rules\": [\n    {\"type\": \"specific\", \"name\": \"x\"}]}}]}", 4,
       "without criteria never matches"},
      {"{\n\"dpi\": -5,\n\"records\": []}", 2, "\"dpi\" must be a number"},
      {"{\n\"records\": [\n  {\"group\": {}}\n  {\"group\": {}}]}", 4, "parse error"},  // missing comma
      {"{\n\"records\": [", 2, "parse error"},
      {"[]", 1, "one JSON object"},
      {"{}", 1, "missing \"records\""},
      {"{\"records\": [],\n\"skins\": {\"S\": {\n  \"images\": {\"A\": {\"file\": \"a.ico\",\n    \"width\": \"16\"}}}}}", 4,
       "\"width\" must be a number"},
      {"{\"records\": [],\n\"skins\": {\"S\": {\n  \"images\": {\n    \"A\": 5}}}}", 4,
       "image \"A\" must be a file name or an object"},
      {"{\"records\": [],\n\"skins\": {\"S\": {\n  \"picture\": {}}}}", 3, "unknown key \"picture\""},
      {"{\"records\": [],\n\"skins\": {\"S\": {\"options\": \"x\"}}}", 2, "missing \"images\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)ParseRulesFile(c.text, L"bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const RulesFileError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(e.What().find(c.what), std::string::npos) << e.what();
      // rfind with position 0 returns 0 only when the message starts with that prefix.
      EXPECT_EQ(std::string(e.what()).rfind("bad.json:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

}  // namespace

namespace {
TEST(RulesFile, DemoExampleIsValid) {
  std::wstring path = L"Z:";
  // DL_DEMO_RULES_FILE is a build-time path with forward slashes; each character is widened,
  // slashes become backslashes and Z: is put in front.
  for (const char c : std::string(DL_DEMO_RULES_FILE)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  const auto rules = dl::devcenter::LoadRulesFile(path);
  ASSERT_EQ(rules.records.size(), 2u);
  const auto bytes = rb::WriteRuleBlock(rules.records);
  const rb::RuleBlockReader reader(bytes.data(), bytes.size());
  PortableSystem system;
  // The regex criterion cannot match here (no library): notepad falls to the default rule.
  const auto notepad =
      dl::model::FindRule(reader, {"C:\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE", "Notepad", "Untitled - Notepad", false}, system);
  EXPECT_EQ(notepad.info.Name, "DefaultWindowRule");
  // The demo's default rule is disabled, so Enabled reads false; the winecfg window is caught by
  // an exclusion instead.
  EXPECT_FALSE(notepad.info.Enabled);
  const auto winecfg = dl::model::FindRule(reader, {"C:\\WINDOWS\\SYSTEM32\\WINECFG.EXE", "#32770", "Wine", false}, system);
  EXPECT_EQ(winecfg.info.RuleType, dl::model::TRuleType::rtExclusion);
}
}  // namespace
