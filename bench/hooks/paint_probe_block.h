#pragma once
// What the realistic start child (paint_probe) writes for its driver (start_paint_bench): the
// moments of its life in microseconds of the performance counter, which every process of the
// machine reads alike. 0 means "not reached".
namespace dl::bench {

struct PaintProbeBlock {
  double mainAt;     // its main function began
  double shownAt;    // ShowWindow returned
  double paintedAt;  // its first WM_PAINT was done
  double returnAt;   // its message loop ended, just before main returns
};

}  // namespace dl::bench
