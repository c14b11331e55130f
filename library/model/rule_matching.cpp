/*
 * Finds a window's rule by walking the record chain of a rule block. RuleFinder::Run visits the
 * records in chain order. A group record has its rules evaluated in order, and each rule has its
 * criteria tested; a tabbed-explorer record may apply a built-in rule instead. The walk ends at
 * the first record that yields parameters or at the end-of-chain record. Every Link call of one
 * walk draws on the same WalkBudget, taken from the block. FindRule and RuleBlockSkin turn an
 * invalid block, or any exception, into the empty result.
 */
#include "library/model/rule_matching.h"

#include "library/model/crc32.h"
#include "library/model/hex.h"
#include "library/model/rule_criteria.h"
#include "library/model/system_seam.h"

namespace dl::model {
namespace {
namespace rb = protocol::rule_block;
using rb::RecordPos;
using rb::RuleBlockReader;

constexpr std::string_view kEnabledPrefix = "\\Enabled=31";  // "1" hex-encoded

// Narrows each character to one byte. It is used only on the output of StringToHex and WideToHex.
std::string AsciiOf(const std::wstring& hexDigits) {
  return std::string(hexDigits.begin(), hexDigits.end());
}

class RuleFinder {
 public:
  RuleFinder(const RuleBlockReader& block, const RuleSubject& subject, IRuleMatchingSystem& system,
             IRuleMatchTrace* trace)
      : block_(block), subject_(subject), system_(system), trace_(trace) {}

  RuleMatch Run() {
    RuleMatch m;
    std::optional<RecordPos> at = block_.FirstRecord();
    // A non-empty m.params ends the walk, so the first group or tabbed-explorer record that yields
    // parameters decides the result. Records of any other type are passed over.
    while (at && m.params.empty()) {
      const std::uint32_t type = block_.Type(*at);
      if (type == rb::kEndOfChain) break;
      if (type == rb::kGroup) MatchGroup(*at, m);
      else if (type == rb::kTabbedExplorer) ApplyTabbedExplorer(*at, m);
      at = block_.Link(*at, rb::group::kNext, walk_);
    }
    return m;
  }

 private:
  // Rules are evaluated in order until one matches and carries a name. m.params ends up holding
  // the result of the last rule evaluated. m.info is shared with the whole walk, so what an
  // earlier record left in it carries on.
  void MatchGroup(RecordPos group, RuleMatch& m) {
    if (trace_) trace_->GroupEntered(block_.Ansi(group, rb::group::kSkin).value_or(""));
    const std::uint32_t count = block_.Count(group, rb::group::kRuleCount);
    std::optional<RecordPos> rule = count ? block_.Link(group, rb::group::kFirstRule, walk_) : std::nullopt;
    std::string params;
    for (std::uint32_t i = 0; i < count; ++i) {
      // A rule count larger than the chain raises here, and FindRule turns that into the empty
      // result.
      if (!rule) throw rb::RuleBlockError("fewer rule records than counted");
      params = EvaluateRule(*rule, m.info);
      if (m.info.Name) break;
      if (i + 1 < count) rule = block_.Link(*rule, rb::rule::kNext, walk_);
    }
    m.params = std::move(params);
    if (m.params.empty()) return;
    const std::string_view common = block_.Ansi(group, rb::group::kCommonParams).value_or("");
    // The group's common parameters follow the rule's parameters, and the checksum continues over
    // them from the rule's value.
    m.params += common;
    m.info.ParamsCRC = Crc32(common, m.info.ParamsCRC);
    // When special icons are set, "\special_icons=<text>" is appended last.
    if (m.info.SpecialIconStr && !m.info.SpecialIconStr->empty()) {
      m.params += '\\';
      m.params += kSpecialIconsKey;
      m.params += '=';
      m.params += *m.info.SpecialIconStr;
    }
  }

  std::string EvaluateRule(RecordPos rule, TRuleInfo& info) {
    const std::uint32_t count = block_.Count(rule, rb::rule::kCriterionCount);
    if (trace_) trace_->RuleEntered(block_.Ansi(rule, rb::rule::kName).value_or(""), block_.Type(rule));
    // A rule without criteria matches only when it is the default rule. A rule with criteria
    // matches only when every criterion matches.
    bool matched = count > 0 || block_.Type(rule) == rb::kDefaultRule;
    if (count > 0) {
      std::optional<RecordPos> criterion = block_.Link(rule, rb::rule::kFirstCriterion, walk_);
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!criterion) throw rb::RuleBlockError("fewer criterion records than counted");
        if (!CriterionMatches(*criterion)) {
          matched = false;
          // Without a trace, the first failing criterion ends the loop. With a trace, the
          // remaining criteria are still tested so each gets a verdict, but matched stays false.
          if (!trace_) break;
        }
        if (i + 1 < count) criterion = block_.Link(*criterion, rb::criterion::kNext, walk_);
      }
    }
    if (trace_) trace_->RuleLeft(matched);
    if (!matched) return {};
    const std::uint32_t type = block_.Type(rule);
    std::string params(block_.Ansi(rule, rb::rule::kParams).value_or(""));
    const auto name = block_.Ansi(rule, rb::rule::kName);
    const auto icons = block_.Ansi(rule, rb::rule::kSpecialIcons);
    info.Name = name ? std::optional<std::string>(*name) : std::nullopt;
    info.SpecialIconStr = icons ? std::optional<std::string>(*icons) : std::nullopt;
    // The rule's stored checksum is XORed into the running ParamsCRC, so it combines with whatever
    // an earlier rule left there.
    info.ParamsCRC ^= block_.U32(rule, rb::rule::kChecksum);
    info.Enabled = true;
    switch (type) {
      case rb::kSpecificRule: info.RuleType = TRuleType::rtSpecific; break;
      case rb::kExclusionRule: info.RuleType = TRuleType::rtExclusion; break;
      case rb::kDefaultRule:
        info.RuleType = TRuleType::rtDefault;
        // A default rule counts as enabled only when its parameters begin with kEnabledPrefix.
        info.Enabled = params.starts_with(kEnabledPrefix);
        break;
      default: break;  // another type keeps what an earlier rule set
    }
    return params;
  }

  bool CriterionMatches(RecordPos criterion) {
    const std::uint32_t type = block_.Type(criterion);
    const std::string_view pattern = block_.Ansi(criterion, rb::criterion::kPattern).value_or("");
    // The caption mode is read only for caption criteria that have a pattern; every other
    // criterion reports mode 0.
    const bool caption = type == rb::kCaptionCriterion && !pattern.empty();
    const std::int32_t mode = caption ? block_.I32(criterion, rb::criterion::kCaptionMode) : 0;
    // An empty pattern never matches and is never passed to Test.
    const bool matched = !pattern.empty() && Test(type, mode, pattern);
    if (trace_) trace_->CriterionTested(type, mode, pattern, matched);
    return matched;
  }

  bool Test(std::uint32_t type, std::int32_t mode, std::string_view pattern) {
    switch (type) {
      case rb::kCaptionCriterion:
        switch (mode) {
          case rb::kRegularExpression: return system_.RegexMatches(pattern, subject_.caption);
          case rb::kExact: return subject_.caption == pattern;
          case rb::kSubstring: return subject_.caption.find(pattern) != std::string::npos;
          default: return false;
        }
      // Matches when the pattern occurs in the upper-cased file name, or else when it matches that
      // name as a wildcard pattern; the substring check runs first.
      case rb::kFileNameCriterion:
        return subject_.upperFileName.find(pattern) != std::string::npos ||
               system_.WildcardMatches(pattern, subject_.upperFileName);
      case rb::kClassCriterion: return ClassCriterionMatches(pattern, subject_.windowClass);
      default: return false;
    }
  }

  void ApplyTabbedExplorer(RecordPos record, RuleMatch& m) {
    // Outside the shell the record's fields are not read, unless a trace asks.
    const bool enabled = (subject_.inShellProcess || trace_) && block_.U32(record, rb::tabbed_explorer::kEnabled) != 0;
    // Applies only inside the shell process, only when the record is enabled, and only to the two
    // Explorer window classes.
    const bool applies = subject_.inShellProcess && enabled &&
                         (subject_.windowClass == "CabinetWClass" || subject_.windowClass == "ExploreWClass");
    if (trace_) trace_->TabbedExplorerTested(enabled, applies);
    if (!applies) return;
    // Setting m.params here also ends Run's walk. A missing path gives parameters with an empty
    // path.
    m.params = TabbedExplorerParams(block_.Utf16(record, rb::tabbed_explorer::kPath).value_or(u""));
    m.info.Name = kTabbedExplorerRuleName;
    // The checksum continues from whatever an earlier rule left in ParamsCRC.
    m.info.ParamsCRC = Crc32(m.params, m.info.ParamsCRC);
    m.info.RuleType = TRuleType::rtTabbedExplorer;
    m.info.Enabled = true;
  }

  const RuleBlockReader& block_;
  const RuleSubject& subject_;
  IRuleMatchingSystem& system_;
  IRuleMatchTrace* trace_;
  // This is initialised from block_, so it must stay declared after block_, because members
  // initialise in declaration order.
  rb::WalkBudget walk_ = block_.NewWalk();
};

}  // namespace

// The path is widened one code unit at a time. The rule name and the path are hex-encoded, and
// three fixed actions follow: the tabbed explorer with that path, visibility blocking, and recent
// folders.
std::string TabbedExplorerParams(std::u16string_view path) {
  const std::wstring widePath(path.begin(), path.end());
  std::string p = "\\window_rule_name=" + AsciiOf(StringToHex(L"Tabbed Explorer"));
  p += "\\action=TABBEDEXPLORERACTION{\\name=TabbedExplorer\\path=" + AsciiOf(WideToHex(widePath)) + "}";
  p += "\\action=BLOCKVISIBILITYACTION{\\name=BlockVisibility\\blocking=-1}";
  p += "\\action=RECENTFOLDERSACTION{\\name=RecentFolders}";
  return p;
}

RuleMatch FindRule(const RuleBlockReader& block, const RuleSubject& subject, IRuleMatchingSystem& system,
                   IRuleMatchTrace* trace) noexcept {
  // Each call builds its own RuleFinder, so every call starts with a fresh walk budget.
  if (!block.Valid()) return {};
  try {
    return RuleFinder(block, subject, system, trace).Run();
  } catch (...) {
    // A block that lies, or no memory: no rule.
    return {};
  }
}

std::string RuleBlockSkin(const RuleBlockReader& block) noexcept {
  if (!block.Valid()) return {};
  try {
    // Uses its own walk budget. It returns the skin of the first group record even when that skin
    // is empty, and never looks at later groups.
    rb::WalkBudget walk = block.NewWalk();
    std::optional<RecordPos> at = block.FirstRecord();
    while (at) {
      const std::uint32_t type = block.Type(*at);
      if (type == rb::kEndOfChain) break;
      if (type == rb::kGroup) return std::string(block.Ansi(*at, rb::group::kSkin).value_or(""));
      at = block.Link(*at, rb::group::kNext, walk);
    }
  } catch (...) {
  }
  return {};
}

}  // namespace dl::model
