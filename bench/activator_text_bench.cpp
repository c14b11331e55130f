// The platform-free share of building a rule's parts from a rule of 10 triggers and 30 agents:
// splitting the text alone (rule, triggers, agents), against also reading every agent as an
// agent does (its class from "type", its parameters kept by name, its caption decoded, its
// action kind) and an action's localised captions. The parts themselves are Windows classes;
// activators_bench measures building them under Wine against the same split.
#include <benchmark/benchmark.h>

#include <string>

#include "library/activators/activator_text.h"
#include "library/model/agent_params.h"
#include "library/model/hex.h"
#include "library/model/params.h"
#include "protocol/frame_codec.h"

namespace {
using namespace dl;

std::wstring Rule() {
  const std::wstring localized = model::AnsiToHex(protocol::PackNameValueList(
      {{"MOVETONEXTVIRTUALDESKTOP_Caption", "Move to next desktop"}, {"MOVETOVIRTUALDESKTOP_Caption", "Move"}}));
  std::wstring rule = L"\\window_rule_name=52756C6531\\action=MOVETOVIRTUALDESKTOPACTION{\\name=MoveToVirtualDesktop"
                      L"\\localized_params=" + localized + L"}";
  for (int t = 0; t < 10; ++t) {
    rule += L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Trigger" + std::to_wstring(t);
    for (int a = 0; a < 3; ++a)
      rule += L"\\agent={\\name=Agent" + std::to_wstring(a) +
              L"\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP"
              L"\\lag_enabled=0\\lag_interval=0\\Caption=4D6F766520746F206E657874\\image=BTN_NEXT\\agent_id=0}";
    rule += L"}";
  }
  return rule;
}

// Calls f(kind, class name, parameters) for each top-level part of the rule.
template <typename F>
void ForEachPart(const std::wstring& rule, F&& f) {
  model::TTwoArrayOfString top;
  model::SplitParams(rule, L'\\', L'=', top);
  for (const auto& p : top) {
    if (p.name != L"trigger" && p.name != L"action") continue;
    const std::size_t brace = p.value.find(L'{');
    f(p.name, std::wstring_view(p.value).substr(0, brace),
      std::wstring_view(p.value).substr(brace + 1, p.value.size() - brace - 2));
  }
}

void BM_SplitTheRuleAlone(benchmark::State& state) {
  const std::wstring rule = Rule();
  for (auto _ : state) {
    std::size_t pairs = 0;
    ForEachPart(rule, [&](const std::wstring&, std::wstring_view, std::wstring_view params) {
      model::TTwoArrayOfString part;
      model::SplitParams(params, L'\\', L'=', part);
      for (const auto& q : part) {
        if (q.name != L"agent") continue;
        model::TTwoArrayOfString agent;
        pairs += model::SplitParams(q.value, L'\\', L'=', agent);
      }
    });
    benchmark::DoNotOptimize(pairs);
  }
}
BENCHMARK(BM_SplitTheRuleAlone);

void BM_ReadTheRuleAsPartsDo(benchmark::State& state) {
  const std::wstring rule = Rule();
  for (auto _ : state) {
    std::size_t kept = 0;
    ForEachPart(rule, [&](const std::wstring& kind, std::wstring_view, std::wstring_view params) {
      model::TTwoArrayOfString part;
      model::SplitParams(params, L'\\', L'=', part);
      for (const auto& q : part) {
        if (kind == L"action" && q.name == L"localized_params") {
          const auto pairs = activators::DecodeLocalizedParams(q.value);
          std::wstring caption;
          kept += activators::LocalizedCaption(pairs, L"MOVETONEXTVIRTUALDESKTOP", caption);
        }
        if (q.name != L"agent") continue;
        const std::wstring cls = activators::AgentClassName(q.value, L"MESSAGEAGENT");
        model::TTwoArrayOfString agent;
        model::SplitParams(q.value, L'\\', L'=', agent);
        model::RefPtr<model::TAgentParams> stored(new model::TAgentParams());
        for (const auto& a : agent) {
          if (a.name == L"action_kind") benchmark::DoNotOptimize(activators::ParseActionKind(a.value));
          else if (a.name == L"Caption") stored->Add(a.name, model::HexToString(a.value));
          else stored->Add(a.name, a.value);
        }
        kept += stored->GetCount() + cls.size();
      }
    });
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_ReadTheRuleAsPartsDo);

}  // namespace
