/*
 * Connects rule lookup to the shared blocks: mapping wrappers are opened for the service and rule
 * blocks, a block's view is wrapped in a RuleBlockReader, and FindRule runs over it with
 * SystemRuleMatching supplying the regex and wildcard tests. Every entry point is noexcept and
 * turns an exception or an invalid block into an empty result.
 */
#include "library/rules/window_rule_lookup.h"

#include "platform/system_functions.h"
#include "library/model/system_seam.h"
#include "library/rules/regex_library.h"
#include "library/rules/window_description.h"
#include "protocol/rule_block_reader.h"

using namespace dl::platform;

namespace dl::rules {
namespace {
protocol::rule_block::RuleBlockReader ReaderOf(const IMappingWrapper* block) noexcept {
  // A null or invalid wrapper yields a reader over no bytes, which FindWindowRule and
  // GetWindowRuleInfo test with Valid before matching.
  if (!block || !block->Valid()) return {nullptr, 0};
  return {block->ViewBase(), block->ViewSize()};
}
}  // namespace

bool SystemRuleMatching::RegexMatches(std::string_view pattern, std::string_view caption) noexcept {
  // With the regex library not loaded, every regex criterion fails instead of matching.
  return IsRegexLibraryLoaded() && MatchesPattern(pattern, caption);
}

bool SystemRuleMatching::WildcardMatches(std::string_view pattern, std::string_view upperFileName) noexcept {
  try {
    const auto match = platform::Shlwapi().pathMatchSpecA;
    if (!match) return false;
    // The copies give PathMatchSpecA the null-terminated strings it needs, since a string_view
    // need not be terminated.
    const std::string p(pattern), name(upperFileName);
    return match(name.c_str(), p.c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

model::RefPtr<TMappingWrapper> OpenServiceBlock() noexcept {
  try {
    return model::RefPtr<TMappingWrapper>(
        new TMappingWrapper(protocol::service_block::kMappingName, protocol::service_block::kSize));
  } catch (...) {
    return nullptr;
  }
}

model::RefPtr<TMappingWrapper> OpenRuleBlock(std::uint32_t id) noexcept {
  try {
    return model::RefPtr<TMappingWrapper>(new TMappingWrapper(id));
  } catch (...) {
    return nullptr;
  }
}

std::optional<protocol::service_block::ServiceBlock> ReadServiceBlock(const IMappingWrapper* block) noexcept {
  if (!block || !block->Valid()) return std::nullopt;
  return protocol::service_block::ReadServiceBlock(block->ViewBase(), block->ViewSize());
}

WindowRule FindWindowRule(const model::TWindowInfo& window, const IMappingWrapper* ruleBlock) noexcept {
  try {
    const auto reader = ReaderOf(ruleBlock);
    if (!reader.Valid()) return {};
    SystemRuleMatching system;
    model::RuleMatch m = model::FindRule(reader, RuleSubjectOf(window), system);
    return {model::AnsiToWide(m.params), std::move(m.info)};
  } catch (...) {
    return {};
  }
}

model::TRuleInfo GetWindowRuleInfo(HWND wnd, const IMappingWrapper* ruleBlock) noexcept {
  try {
    // Checking the block first skips describing the window, with its process and caption queries,
    // when no rule could be found anyway.
    if (!ReaderOf(ruleBlock).Valid()) return {};
    return FindWindowRule(DescribeWindow(wnd, false), ruleBlock).info;
  } catch (...) {
    return {};
  }
}

std::string GetWindowRuleSkin(HWND, const IMappingWrapper* ruleBlock) noexcept {
  try {
    return model::RuleBlockSkin(ReaderOf(ruleBlock));
  } catch (...) {
    return {};
  }
}

}  // namespace dl::rules
