// What triggers cost, as ratios in one run. A sent message through an extended window with
// five attached triggers that claim nothing, against the same window extended with no parts,
// and against five plain message handlers as a reference; and building an extender's parts
// from a rule string of 10 triggers and 30 agents, against splitting the same string alone.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/activators/activator_classes.h"
#include "library/activators/activator_interfaces.h"
#include "library/model/class_registry.h"
#include "library/model/params.h"
#include "tests/support/bench_support.h"
#include "tests/support/logged_window.h"

namespace {

using namespace dl;
using namespace dl::extender;

// This handler claims only a WM_NULL with wParam 1, which the bench never sends, so every WM_APP
// passes through it. AfterMessage counts each WM_APP it sees, proving the handler ran.
class Bystander : public model::TInterfacedObject, public virtual IMessageHandler {
 public:
  bool BeforeMessage(subclassing::WindowMessage& message) override { return message.Msg == WM_NULL && message.WParam == 1; }
  void AfterMessage(subclassing::WindowMessage& message, bool) override { seen += message.Msg == WM_APP; }
  long seen = 0;
};

using test::Extend;
using test::Seconds;

// Sends count WM_APP messages synchronously and answers the seconds between two
// performance-counter reads taken around the loop.
double TimeSends(HWND wnd, int count) {
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i) ::SendMessageW(wnd, WM_APP, i, 0);
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

// Creates the object the rule string names through the class registry, with the window extender
// class as the default. It then casts the object down to the concrete extender, and the result is
// null when the object is not a TWindowExtender.
model::RefPtr<TWindowExtender> Build(const std::wstring& params) {
  auto object = model::CreateObjectByClassName(params, extender::kWindowExtenderClassName);
  return model::RefPtr<TWindowExtender>(dynamic_cast<TWindowExtender*>(object.As<extender::IWindowExtender>().Get()));
}

// A trigger with agents whose parameters look like a rule's caption buttons.
std::wstring TriggerText(int t, int agents) {
  // The brace opened here is closed by the return below, and each agent block nests its own braces
  // inside it.
  std::wstring text = L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Trigger" + std::to_wstring(t);
  for (int a = 0; a < agents; ++a)
    text += L"\\agent={\\name=Agent" + std::to_wstring(a) +
            L"\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP"
            L"\\lag_enabled=0\\lag_interval=0\\Caption=4D6F766520746F206E657874\\image=BTN_NEXT\\agent_id=0}";
  return text + L"}";
}

// What building the parts must do with the text anyway: split the rule, each trigger, each agent.
std::size_t SplitAlone(const std::wstring& rule) {
  std::size_t pairs = 0;
  model::TTwoArrayOfString top;
  model::SplitParams(rule, L'\\', L'=', top);
  for (const auto& p : top) {
    if (p.name != L"trigger") continue;
    // A trigger value has the form CLASS{...}. Starting after the first brace and dropping the
    // last character strips the braces: "X{ab}" has size 5 and brace 1, so substr(2, 2) gives
    // "ab".
    const std::size_t brace = p.value.find(L'{');
    model::TTwoArrayOfString trigger;
    model::SplitParams(std::wstring_view(p.value).substr(brace + 1, p.value.size() - brace - 2), L'\\', L'=', trigger);
    for (const auto& q : trigger) {
      if (q.name != L"agent") continue;
      model::TTwoArrayOfString agent;
      pairs += model::SplitParams(q.value, L'\\', L'=', agent);
    }
  }
  return pairs;
}

}  // namespace

int main() {
  if (!test::OpenBenchProcess()) return 1;
  activators::RegisterActivatorClasses();

  // 1. Messages.
  std::wstring fiveTriggers;
  // Five triggers of one agent each, all on the second window.
  for (int t = 0; t < 5; ++t) fiveTriggers += TriggerText(t, 1);
  HWND windows[3] = {test::CreateLoggedWindow(nullptr), test::CreateLoggedWindow(nullptr),
                     test::CreateLoggedWindow(nullptr)};
  auto bare = Extend(windows[0], L"");
  auto triggered = Extend(windows[1], fiveTriggers);
  // The third window is extended with no parts; five plain handlers are attached to it below as
  // the reference.
  auto handled = Extend(windows[2], L"");
  // All three windows must be extended and hooked, otherwise the timings would not measure message
  // handling through the extender.
  if (!bare || !triggered || !handled || !bare->Hook() || !triggered->Hook() || !handled->Hook()) {
    std::puts("bench: the windows could not be extended");
    return 1;
  }
  model::RefPtr<Bystander> bystanders[5] = {new Bystander(), new Bystander(), new Bystander(), new Bystander(),
                                            new Bystander()};
  for (auto& b : bystanders) handled->AttachMessageHandler(b.Get());
  // The triggered window must also report five handlers, one per attached trigger.
  if (triggered->MessageHandlerCount() != 5 || handled->MessageHandlerCount() != 5) {
    std::puts("bench: the handlers are not attached");
    return 1;
  }
  const int n = 20000;
  double best[3] = {1e9, 1e9, 1e9};
  // Each round times the three windows in turn, so any drift on the machine touches each of them
  // alike.
  for (int round = 0; round < 11; ++round)
    for (int w = 0; w < 3; ++w) best[w] = std::min(best[w], TimeSends(windows[w], round == 0 ? n / 10 : n));
  std::printf("extended (no parts): %.3f us, with 5 triggers: %.3f us, with 5 plain handlers: %.3f us a message\n",
              1e6 * best[0] / n, 1e6 * best[1] / n, 1e6 * best[2] / n);
  // Round 0 sends n/10 and the ten later rounds send n each: 2000 + 200000 = 202000 messages to
  // each window.
  const long sent = n / 10 + 10L * n;
  std::printf("each plain handler saw %ld of the %ld messages sent to its window\n", bystanders[0]->seen, sent);
  const double ratioTriggers = best[1] / best[0];
  std::printf("ratio 5 triggers / no parts %.3f (goal <= 1.05), 5 plain handlers / no parts %.3f, "
              "5 triggers / 5 plain handlers %.3f\n",
              ratioTriggers, best[2] / best[0], best[1] / best[2]);

  // 2. Building the parts of a rule with 10 triggers and 30 agents.
  std::wstring rule = L"\\window_rule_name=52756C6531\\action=NOSUCHACTION{\\name=MoveToVirtualDesktop}";
  // Ten triggers of three agents each give the 30 agents checked at the end.
  for (int t = 0; t < 10; ++t) rule += TriggerText(t, 3);
  const int builds = 300;
  double tBuild = 1e9, tSplit = 1e9;
  std::size_t agents = 0, pairs = 0;
  for (int round = 0; round < 7; ++round) {
    LARGE_INTEGER a, b, c;
    ::QueryPerformanceCounter(&a);
    // pairs accumulates over every round so the splitting has an observable result.
    for (int i = 0; i < builds; ++i) pairs += SplitAlone(rule);
    ::QueryPerformanceCounter(&b);
    for (int i = 0; i < builds; ++i) {
      auto ext = Build(rule);
      // agents is reset for each build, so after the loop it holds the agent count of the last
      // extender built.
      agents = 0;
      // Items for which TriggerOf answers nothing are skipped.
      for (int t = 0; t < ext->GetTriggers()->GetCount(); ++t)
        if (auto trigger = activators::TriggerOf(ext->GetTriggers()->GetItemByIndex(t).Get()))
          agents += trigger->GetAgents()->GetCount();
    }
    ::QueryPerformanceCounter(&c);
    // Each timing keeps its best round.
    tSplit = std::min(tSplit, Seconds(a, b));
    tBuild = std::min(tBuild, Seconds(b, c));
  }
  std::printf("rule of %zu characters, 10 triggers, %zu agents: build the parts %.1f us a window, split the text "
              "alone %.1f us, ratio %.2f\n",
              rule.size(), agents, 1e6 * tBuild / builds, 1e6 * tSplit / builds, tBuild / tSplit);

  // The run counts only if a plain handler saw messages, the last build found all 30 agents, and
  // splitting produced pairs.
  const bool ran = bystanders[0]->seen > 0 && agents == 30 && pairs > 0;
  // The windows are detached from their extenders before they are destroyed.
  bare->DetachWindow();
  triggered->DetachWindow();
  handled->DetachWindow();
  for (HWND w : windows) ::DestroyWindow(w);
  if (!ran) {
    std::puts("bench: the parts were not built or the handlers never ran");
    return 1;
  }
  // The exit code fails only at a ratio of 20 or more; the printed goal is reported, not enforced.
  return ratioTriggers < 20.0 ? 0 : 1;
}
