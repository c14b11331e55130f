/*
 * Adapts mapped views (TMappingWrapper) to the IServiceBlock and IRuleBlock interfaces.
 * MappedBlockSources hands out two factories; each opens a view and wraps it. Each wrapper holds a
 * reference to its view for its own lifetime and reads the view again on every call.
 */
#include "library/rules/mapped_block_sources.h"

#include "library/rules/mapping_wrapper.h"
#include "library/rules/window_rule_lookup.h"

namespace dl::rules {
namespace {

class MappedServiceBlock final : public IServiceBlock {
 public:
  explicit MappedServiceBlock(model::RefPtr<TMappingWrapper> view) : view_(std::move(view)) {}
  ServiceSettings Read() const override {
    ServiceSettings settings;
    // When the block cannot be read, every setting keeps its default. The regex folder is widened
    // one character at a time.
    if (auto block = ReadServiceBlock(view_.Get())) {
      settings.RegexFolder.assign(block->regexFolder.begin(), block->regexFolder.end());
      settings.EventLogEnabled = block->eventLogEnabled;
      settings.ServerDpi = block->dpi;
      settings.RuleBlockId = block->ruleBlockId;
    }
    return settings;
  }

 private:
  model::RefPtr<TMappingWrapper> view_;
};

class MappedRuleBlock final : public IRuleBlock {
 public:
  explicit MappedRuleBlock(model::RefPtr<TMappingWrapper> view) : view_(std::move(view)) {}
  RuleLookup FindRule(const model::TWindowInfo& window) const override {
    WindowRule rule = FindWindowRule(window, view_.Get());
    return RuleLookup{std::move(rule.params), std::move(rule.info)};
  }
  // No window is passed, because the skin belongs to the block and not to any window.
  std::string Skin() const override { return GetWindowRuleSkin(nullptr, view_.Get()); }

 private:
  model::RefPtr<TMappingWrapper> view_;
};

}  // namespace

BlockSources MappedBlockSources() {
  BlockSources blocks;
  blocks.openServiceBlock = []() -> std::unique_ptr<IServiceBlock> {
    model::RefPtr<TMappingWrapper> view = OpenServiceBlock();
    // A view that fails to open, or is not Valid, gives a null block rather than a wrapper over
    // nothing.
    if (!view || !view->Valid()) return nullptr;
    return std::make_unique<MappedServiceBlock>(std::move(view));
  };
  blocks.openRuleBlock = [](std::uint32_t id) -> std::unique_ptr<IRuleBlock> {
    model::RefPtr<TMappingWrapper> view = OpenRuleBlock(id);
    if (!view || !view->Valid()) return nullptr;  // a size field of 0 opens nothing
    return std::make_unique<MappedRuleBlock>(std::move(view));
  };
  return blocks;
}

}  // namespace dl::rules
