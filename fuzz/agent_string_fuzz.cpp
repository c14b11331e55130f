// Reads arbitrary text as a trigger's parameter string the way a trigger and its agents do:
// every "agent" value names its class (its "type" or the default) and is split again, and so
// is every "combo_agent" inside it, a few levels down. Checks that a class name always results
// and that nested values never grow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/activators/activator_text.h"
#include "library/model/params.h"

namespace {

std::wstring ToWide(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  if (size % 2) text += static_cast<wchar_t>(data[size - 1]);
  return text;
}

void ReadAgents(const std::wstring& params, int depth) {
  using namespace dl;
  if (depth > 4) return;
  model::TTwoArrayOfString pairs;
  model::SplitParams(params, model::kParamDelimiter, model::kParamAssignment, pairs);
  for (const auto& pair : pairs) {
    if (pair.value.size() > params.size()) std::abort();
    if (pair.name == L"agent") {
      const std::wstring cls = activators::AgentClassName(pair.value, L"MESSAGEAGENT");
      if (cls.empty()) std::abort();
      (void)activators::ParseActionKind(pair.value);
      ReadAgents(pair.value, depth + 1);
    } else if (pair.name == L"combo_agent") {
      ReadAgents(pair.value, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAgents(ToWide(data, size), 0);
  return 0;
}
