// What caption buttons cost a window, as ratios in one run. Three windows of one class: one
// not extended, one extended by a rule without caption buttons, one extended by a rule with
// three. Each is resized 500 times (painted after each), rounds interleaved, the best round
// counted; then WM_NCHITTEST over the caption row (on and off the buttons) is timed the same
// way; then one layout against one reading of the system metrics it needs; last, the resizes
// again with the windows stacked, to show what covering does to such ratios.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "library/activators/activator_classes.h"
#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "tests/support/bench_support.h"
#include "tests/support/logged_window.h"

namespace {

using namespace dl;
using test::Extend;
using test::PumpPending;
using test::Seconds;

double TimeResizes(HWND wnd, int count) {
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i) {
    ::SetWindowPos(wnd, nullptr, 0, 0, 600 + (i % 40) * 5, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(wnd);
  }
  PumpPending();
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

double TimeHitTests(HWND wnd, int count) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  const int y = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  LARGE_INTEGER a, b;
  long sum = 0;
  ::QueryPerformanceCounter(&a);
  // Across the right half of the caption: the own buttons, the extra ones and bare caption.
  for (int i = 0; i < count; ++i) sum += static_cast<long>(::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1 - (i % 300), y)));
  ::QueryPerformanceCounter(&b);
  return sum > 0 ? Seconds(a, b) : 1e9;
}

}  // namespace

int main() {
  if (!test::OpenBenchProcess()) return 1;
  activators::RegisterActivatorClasses();
  captionbuttons::RegisterCaptionButtonClasses();

  // Side by side, never overlapping: a window that covers another makes the covered one
  // cheaper to paint, and the ratios would measure the z-order instead of the buttons.
  HWND windows[3];
  for (int w = 0; w < 3; ++w) {
    windows[w] = test::CreateLoggedWindow(nullptr);
    ::SetWindowPos(windows[w], nullptr, 20, 20 + w * 320, 640, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  const std::wstring buttons = L"\\trigger=CAPTIONBUTTONTRIGGER{\\agent={\\name=B1}\\agent={\\name=B2}\\agent={\\name=B3}}";
  auto plainRule = Extend(windows[1], L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Appear}");
  auto buttonsRule = Extend(windows[2], buttons);
  auto trigger = model::RefPtr<captionbuttons::TEACaptionButtonTrigger>(
      buttonsRule ? dynamic_cast<captionbuttons::TEACaptionButtonTrigger*>(
                        buttonsRule->GetTriggers()->GetItemByName(L"CaptionButtons").Get())
                  : nullptr);
  if (!plainRule || !trigger || !trigger->IsAttached()) {
    std::puts("bench: the windows could not be extended");
    return 1;
  }
  PumpPending();

  const char* names[3] = {"not extended", "rule without buttons", "rule with 3 buttons"};
  // 1. Resizes.
  const int resizes = 500;
  double best[3] = {1e9, 1e9, 1e9};
  for (int round = 0; round < 5; ++round)
    for (int w = 0; w < 3; ++w) best[w] = std::min(best[w], TimeResizes(windows[w], resizes));
  for (int w = 0; w < 3; ++w) std::printf("%d resizes, %s: %.1f ms\n", resizes, names[w], 1e3 * best[w]);
  std::printf("resize ratio: buttons / not extended %.3f, buttons / rule without buttons %.3f (goal <= 1.10)\n",
              best[2] / best[0], best[2] / best[1]);
  const int layouts = trigger->LayoutCount();
  std::printf("own buttons measured %d times\n", trigger->OwnButtonsMeasurements());

  // 2. Hit tests.
  const int hits = 10000;
  double hitBest[3] = {1e9, 1e9, 1e9};
  for (int round = 0; round < 7; ++round)
    for (int w = 0; w < 3; ++w) hitBest[w] = std::min(hitBest[w], TimeHitTests(windows[w], hits));
  for (int w = 0; w < 3; ++w) std::printf("WM_NCHITTEST, %s: %.3f us\n", names[w], 1e6 * hitBest[w] / hits);
  std::printf("hit-test ratio: buttons / not extended %.3f, buttons / rule without buttons %.3f (goal <= 1.10)\n",
              hitBest[2] / hitBest[0], hitBest[2] / hitBest[1]);

  // 3. One layout against one reading of the metrics it needs.
  const int n = 2000;
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < n; ++i) trigger->ArrangeButtons();
  ::QueryPerformanceCounter(&b);
  const double layout = Seconds(a, b) / n;
  ::QueryPerformanceCounter(&a);
  int sink = 0;
  for (int i = 0; i < n; ++i) sink += captionbuttons::ReadSystemCaptionMetrics().captionWidth;
  ::QueryPerformanceCounter(&b);
  const double metrics = Seconds(a, b) / n;
  std::printf("one layout of 3 buttons %.2f us, one reading of the metrics %.2f us, ratio %.2f (%d layouts during the resizes)%s\n",
              1e6 * layout, 1e6 * metrics, layout / metrics, layouts, sink > 0 ? "" : " ");

  // 4. The same resizes with the windows stacked, the buttons window on top: the covered ones
  // paint less, which is what a stacked measurement would count.
  for (int w = 0; w < 3; ++w) ::SetWindowPos(windows[w], HWND_TOP, 20, 20, 640, 300, SWP_NOACTIVATE);
  PumpPending();
  double stacked[3] = {1e9, 1e9, 1e9};
  for (int round = 0; round < 3; ++round)
    for (int w = 0; w < 3; ++w) stacked[w] = std::min(stacked[w], TimeResizes(windows[w], resizes));
  std::printf("stacked, for comparison: resize ratio buttons / not extended %.3f, buttons / rule without buttons %.3f\n",
              stacked[2] / stacked[0], stacked[2] / stacked[1]);

  buttonsRule->DetachWindow();
  plainRule->DetachWindow();
  for (HWND w : windows) ::DestroyWindow(w);
  return 0;
}
