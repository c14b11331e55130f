// Automatic access keys of one menu level of 50 items, as a menu gets them before it is shown:
// captions without keys (all need one), and half of them with keys already (a duplicate among
// them).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/menus/menu_level_logic.h"

namespace {
using namespace dl::menus;

std::vector<AccessKeyItem> Level(bool halfKeyed) {
  const wchar_t* words[] = {L"Open", L"Save", L"Close", L"Print", L"Paste", L"Copy", L"Cut", L"Delete", L"Rename", L"Move"};
  std::vector<AccessKeyItem> items;
  for (int i = 0; i < 50; ++i) {
    std::wstring caption = std::wstring(words[i % 10]) + L" desktop " + std::to_wstring(i);
    if (halfKeyed && i % 2 == 0) caption.insert(0, 1, L'&');
    items.push_back({caption, true});
  }
  return items;
}

void BM_AccessKeys50(benchmark::State& state) {
  const std::vector<AccessKeyItem> level = Level(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<AccessKeyItem> items = level;
    benchmark::DoNotOptimize(AssignAccessKeys(items));
  }
}
BENCHMARK(BM_AccessKeys50)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
