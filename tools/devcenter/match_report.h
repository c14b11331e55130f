#pragma once
// What `devcenter match` prints: the library's matcher walks the rule block with this
// report as its trace, and the report turns each step into a line a person writing rules
// can read (each rule tried, each criterion's verdict), then the rule the window gets.
// Platform-free; texts are the block's ANSI text as they stand.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/model/rule_matching.h"

namespace dl::devcenter {

class MatchReport final : public model::IRuleMatchTrace {
 public:
  // Why a regular-expression pattern could not be tested (library missing, invalid
  // pattern), or empty when it was tested.
  using RegexProblem = std::function<std::string(std::string_view pattern)>;

  explicit MatchReport(RegexProblem regexProblem);

  void GroupEntered(std::string_view skin) override;
  void RuleEntered(std::string_view name, std::uint32_t type) override;
  void CriterionTested(std::uint32_t type, std::int32_t captionMode, std::string_view pattern, bool matched) override;
  void RuleLeft(bool matched) override;
  void TabbedExplorerTested(bool enabled, bool applied) override;

  // The lines of the walk, then the rule found (or none), its kind and what it gives.
  [[nodiscard]] std::vector<std::string> Lines(const model::RuleMatch& match) const;

 private:
  RegexProblem regexProblem_;
  std::vector<std::string> lines_;
  std::size_t ruleLine_ = 0;  // the current rule's line, completed by RuleLeft
  int groups_ = 0;
  int criteria_ = 0;          // of the current rule
  bool defaultRule_ = false;  // the current rule
};

// "specific", "default", "exclusion", "tabbed explorer", or "none".
[[nodiscard]] std::string RuleKindName(model::TRuleType type);

}  // namespace dl::devcenter
