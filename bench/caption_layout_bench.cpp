// The caption-button layout of 10 buttons, against working out the measurements it starts from
// (standard width, own buttons, frame offset, each button's width and height) once.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/captionbuttons/caption_layout_logic.h"
#include "library/captionbuttons/frame_measurements_logic.h"

namespace {

using namespace dl::captionbuttons;

// Sets every version flag from Vista through Windows 10, so any code checking one of them sees a
// Windows 10 system.
dl::windows::OsVersionFlags Win10() {
  dl::windows::OsVersionFlags os;
  os.vistaOrLater = os.win7OrLater = os.win8OrLater = os.win81OrLater = os.win10OrLater = true;
  return os;
}

// Fixed metrics for an aero-themed caption with its theme open; the standard width, button widths
// and heights are all derived from these.
ButtonSizeInputs SizeInputs() {
  ButtonSizeInputs in;
  in.caption = {36, 22, true, L"aero", Win10()};
  in.smallCaptionWidth = 22;
  in.smallCaptionHeight = 22;
  in.captionButtonHeight = 22;
  in.edgeHeight = 2;
  in.themeOpen = true;
  in.os = Win10();
  return in;
}

// Everything the layout needs, from the metrics.
LayoutInputs Measure(int buttons, std::vector<LayoutAgent>& agents) {
  const ButtonSizeInputs size = SizeInputs();
  StdBtnWidthInputs std;
  std.caption = size.caption;
  std.smallCaptionWidth = size.smallCaptionWidth;
  // Computed once and reused for both the system-buttons width and the layout's standard width.
  const int stdWidth = StdBtnWidth(std);
  SystemButtonsInputs own;
  own.count = CountSystemButtons(0x00CF0000, 0, L"Notepad");
  own.stdBtnWidth = stdWidth;
  own.os = Win10();
  OffsetInputs offset;
  offset.metrics = {4, 3, 3, 4, 4, 2};
  offset.os = Win10();
  const Offset o = CalcOffset(offset, true);
  agents.clear();
  for (int i = 0; i < buttons; ++i) {
    // The height is not used by the layout; it is computed only so that its cost counts in the
    // measurement.
    benchmark::DoNotOptimize(ButtonHeight(size));
    agents.push_back({ButtonWidth(size), true, false});
  }
  // A copy of the same metrics with the toggle flag set yields the toggle button's width.
  ButtonSizeInputs toggle = size;
  toggle.toggle = true;
  LayoutInputs in;
  in.windowWidth = 1280;
  in.offsetX = o.x;
  in.offsetY = o.y;
  in.styleActive = true;
  in.systemButtonsWidth = GetSystemButtonsWidth(own, false);
  in.stdBtnWidth = stdWidth;
  in.toggleWidth = ButtonWidth(toggle);
  return in;
}

void BM_MeasurementsOnce(benchmark::State& state) {
  std::vector<LayoutAgent> agents;
  // Measure clears the vector before refilling it, so each iteration rebuilds exactly ten agents.
  for (auto _ : state) benchmark::DoNotOptimize(Measure(10, agents));
}
BENCHMARK(BM_MeasurementsOnce);

void BM_ArrangeTenButtons(benchmark::State& state) {
  std::vector<LayoutAgent> agents;
  // Measured once outside the loop, so only ArrangeButtons is timed.
  const LayoutInputs in = Measure(10, agents);
  for (auto _ : state) benchmark::DoNotOptimize(ArrangeButtons(in, agents));
}
BENCHMARK(BM_ArrangeTenButtons);

// Uses the same measured inputs as BM_ArrangeTenButtons and changes only the window width, so the
// two results can be compared directly.
void BM_ArrangeTenButtonsSqueezed(benchmark::State& state) {
  std::vector<LayoutAgent> agents;
  LayoutInputs in = Measure(10, agents);
  in.windowWidth = 300;  // most of them behind the toggle button
  for (auto _ : state) benchmark::DoNotOptimize(ArrangeButtons(in, agents));
}
BENCHMARK(BM_ArrangeTenButtonsSqueezed);

}  // namespace
