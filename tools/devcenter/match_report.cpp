/*
 * Gathers the match mode's report for people while a walk over the rule block is narrated to it.
 * Each group and rule adds a line, and each tested criterion adds an indented line under its rule.
 * The rule's verdict is appended to the rule's own line when the rule is left. The calls must
 * nest, with a rule's criteria between its entry and its leaving, because the verdict goes to the
 * line remembered at entry. Lines then adds the chosen rule from a RuleMatch to a copy of what was
 * gathered.
 */
#include "tools/devcenter/match_report.h"

#include <cstdio>

#include "protocol/rule_block_layout.h"

namespace dl::devcenter {
namespace {
namespace rb = protocol::rule_block;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Names the record types of the rule block; any other type is shown by its number, for example
// "type 7".
std::string RecordKindName(std::uint32_t type) {
  switch (type) {
    case rb::kSpecificRule: return "specific";
    case rb::kDefaultRule: return "default";
    case rb::kExclusionRule: return "exclusion";
    default: return "type " + std::to_string(type);
  }
}

// What the criterion asks, in the words of the rules file.
std::string Question(std::uint32_t type, std::int32_t captionMode, std::string_view pattern) {
  switch (type) {
    case rb::kClassCriterion: return "class contains " + Quoted(pattern) + " (or agrees with it as an Afx: name)";
    case rb::kFileNameCriterion: return "file contains or matches " + Quoted(pattern) + " (upper case)";
    case rb::kCaptionCriterion:
      switch (captionMode) {
        case rb::kExact: return "caption is exactly " + Quoted(pattern);
        case rb::kSubstring: return "caption contains " + Quoted(pattern);
        case rb::kRegularExpression: return "caption matches the regular expression " + Quoted(pattern);
        default: return "caption in mode " + std::to_string(captionMode) + " (no such mode) " + Quoted(pattern);
      }
    default: return "criterion of type " + std::to_string(type) + " " + Quoted(pattern);
  }
}

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

}  // namespace

// Unlike RecordKindName, this works on the model's rule types and also names the tabbed explorer
// and virtual desktop kinds.
std::string RuleKindName(model::TRuleType type) {
  switch (type) {
    case model::TRuleType::rtSpecific: return "specific";
    case model::TRuleType::rtDefault: return "default";
    case model::TRuleType::rtExclusion: return "exclusion";
    case model::TRuleType::rtTabbedExplorer: return "tabbed explorer";
    case model::TRuleType::rtVirtualDesktop: return "virtual desktop";
    default: return "none";
  }
}

// The callable is asked only to explain a regular expression that did not match; it may be empty.
MatchReport::MatchReport(RegexProblem regexProblem) : regexProblem_(std::move(regexProblem)) {}

void MatchReport::GroupEntered(std::string_view skin) {
  ++groups_;
  // Groups are numbered from 1 in the order entered: the second group with skin "dark" gives:
  // group 2 (skin "dark").
  lines_.push_back("group " + std::to_string(groups_) + (skin.empty() ? "" : " (skin " + Quoted(skin) + ")"));
}

void MatchReport::RuleEntered(std::string_view name, std::uint32_t type) {
  // The line's index is kept so RuleLeft can complete it; the criteria count starts again for each
  // rule.
  ruleLine_ = lines_.size();
  criteria_ = 0;
  defaultRule_ = type == rb::kDefaultRule;
  lines_.push_back("  rule " + Quoted(name) + " (" + RecordKindName(type) + "): ");
}

void MatchReport::CriterionTested(std::uint32_t type, std::int32_t captionMode, std::string_view pattern,
                                  bool matched) {
  ++criteria_;
  std::string line = "    " + Question(type, captionMode, pattern) + ": " + (matched ? "yes" : "no");
  // Explains a failed empty pattern, which never matches.
  if (!matched && pattern.empty()) line += " (an empty pattern never matches)";
  // The regular expression's problem is added only when the callable exists and gives a non-empty
  // explanation.
  if (!matched && type == rb::kCaptionCriterion && captionMode == rb::kRegularExpression && regexProblem_) {
    const std::string problem = regexProblem_(pattern);
    if (!problem.empty()) line += " (" + problem + ")";
  }
  lines_.push_back(std::move(line));
}

void MatchReport::RuleLeft(bool matched) {
  // The verdict completes the rule's line, for example: rule "Editor" (specific): matches.
  if (ruleLine_ < lines_.size()) lines_[ruleLine_] += matched ? "matches" : "does not match";
  // A rule left with no criteria gets a note; its wording depends on whether the rule is a default
  // rule.
  if (criteria_ == 0)
    lines_.push_back(defaultRule_ ? "    no criteria: a default rule without criteria matches every window"
                                  : "    no criteria: only a default rule matches without criteria");
}

void MatchReport::TabbedExplorerTested(bool enabled, bool applied) {
  std::string line = "tabbed explorer record: ";
  // Applied is checked first, so an applied record reads "applies" whatever enabled says.
  if (applied)
    line += "applies";
  else if (!enabled)
    line += "switched off";
  else
    line += "does not apply (only inside explorer.exe, to windows of class CabinetWClass or ExploreWClass)";
  lines_.push_back(std::move(line));
}

std::vector<std::string> MatchReport::Lines(const model::RuleMatch& match) const {
  // The gathered lines are copied, so Lines can be called again with the same result.
  std::vector<std::string> lines = lines_;
  // No name on the match means that no rule was chosen; then no checksum or parameters are shown.
  if (!match.info.Name) {
    lines.push_back("chosen: none (no rule matches this window)");
    return lines;
  }
  std::string chosen = "chosen: " + Quoted(*match.info.Name) + ", " + RuleKindName(match.info.RuleType) + " rule";
  if (match.info.RuleType == model::TRuleType::rtDefault)
    chosen += match.info.Enabled ? ", in force" : ", not in force (its parameters do not begin with \\Enabled=31)";
  lines.push_back(std::move(chosen));
  // Printed as eight hexadecimal digits: a checksum of 43981 shows as 0x0000ABCD.
  lines.push_back("checksum: " + Hex32(match.info.ParamsCRC));
  if (match.info.SpecialIconStr) lines.push_back("special icons: " + Quoted(*match.info.SpecialIconStr));
  // Empty parameters are written as "(none)" so the line is never left blank.
  lines.push_back("parameters: " + (match.params.empty() ? std::string("(none)") : match.params));
  return lines;
}

}  // namespace dl::devcenter
