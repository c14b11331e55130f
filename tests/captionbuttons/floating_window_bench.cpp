// What the floating window costs a window that moves, as ratios in one run. Two windows of one
// class, composition forced on in this process: one extended by a rule with three caption
// buttons (its floating window follows every move), one not extended. Each is moved 300 times
// (the system sends WM_WINDOWPOSCHANGING / -CHANGED and WM_MOVE each time), rounds interleaved,
// the best round counted. Run under a compositing manager, where the floating window is a real
// layered window on the screen.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "library/activators/activator_classes.h"
#include "library/activators/move_to_desktop_classes.h"
#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/captionbuttons/floating_window_logic.h"
#include "library/captionbuttons/frame_measurements.h"
#include "library/extender/window_extender.h"
#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/windows/classification_atoms.h"
#include "tests/support/bench_support.h"
#include "tests/support/logged_window.h"

namespace {

using namespace dl;

using dl::test::Extend;
using dl::test::Seconds;
void Pump() { dl::test::PumpPending(); }

double TimeMoves(HWND wnd, int count, int baseY) {
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i)
    ::SetWindowPos(wnd, nullptr, 20 + (i % 40) * 5, baseY + (i % 7), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

}  // namespace

int main() {
  if (!dl::test::OpenBenchProcess()) return 1;
  activators::RegisterActivatorClasses();
  activators::RegisterMoveToDesktopClasses();
  captionbuttons::RegisterCaptionButtonClasses();
  captionbuttons::ForceDesktopCompositionForTests(1);

  // Never overlapping: a covered window is cheaper to move and paint.
  HWND windows[2];
  for (int w = 0; w < 2; ++w) {
    windows[w] = test::CreateLoggedWindow(nullptr);
    ::SetWindowPos(windows[w], nullptr, 20, 40 + w * 400, 640, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  // Buttons show only with an action behind them.
  auto ext = Extend(windows[1], L"\\trigger=CAPTIONBUTTONTRIGGER{"
                                L"\\agent={\\name=B1\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}"
                                L"\\agent={\\name=B2\\action_name=Move\\action_kind=concrete\\operation_name=MOVETOPREVVIRTUALDESKTOP}"
                                L"\\agent={\\name=B3\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}}"
                                L"\\action=MOVETOVIRTUALDESKTOPACTION{\\name=Move\\desktop_list=" +
                                    model::StringToHex(L"1=Work;5=Home") + L"}");
  auto trigger = model::RefPtr<captionbuttons::TEACaptionButtonTrigger>(
      ext ? dynamic_cast<captionbuttons::TEACaptionButtonTrigger*>(ext->GetTriggers()->GetItemByName(L"CaptionButtons").Get())
          : nullptr);
  const DWORD start = ::GetTickCount();
  while (trigger && !trigger->FloatingWindowReady() && ::GetTickCount() - start < 3000) {
    Pump();
    ::Sleep(10);
  }
  if (!trigger || !trigger->FloatingWindowReady()) {
    std::puts("bench: the floating window never came");
    return 1;
  }
  const int moves = 300;
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 7; ++round)
    for (int w = 0; w < 2; ++w) best[w] = std::min(best[w], TimeMoves(windows[w], moves, 40 + w * 400));
  // The floating window is where it must be after the last move.
  RECT window{}, floating{};
  ::GetWindowRect(windows[1], &window);
  ::GetWindowRect(trigger->FloatingWindow(), &floating);
  const bool placed = floating.right == window.right - captionbuttons::kFloatingDrawShift &&
                      floating.top == window.top - captionbuttons::kFloatingDrawShift;
  std::printf("%d moves, not extended: %.1f ms; with the floating window: %.1f ms\n", moves, 1e3 * best[0], 1e3 * best[1]);
  std::printf("move ratio: floating window / not extended %.3f (goal <= 1.30); floating window %s after the last move\n",
              best[1] / best[0], placed ? "in place" : "MISPLACED");
  ext->DetachWindow();
  ext->Unbind();
  ext->Done();
  for (HWND w : windows) ::DestroyWindow(w);
  return placed ? 0 : 1;
}
