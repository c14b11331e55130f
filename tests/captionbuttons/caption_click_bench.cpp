// What caption-button clicks and hovers cost, as ratios in one run.
// 1. From a button's mouse release to the move request leaving the library (where the
//    messenger link takes it), against one cross-process SendMessage round trip to another
//    program's window (Wine's notepad): the link adds about one such trip to reach the main
//    program.
// 2. 100 WM_NCMOUSEMOVE over a button (tool tip activated), against the same on the same spot
//    of a window of the same class that is not extended, and of one extended without buttons.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/activators/activator_classes.h"
#include "library/activators/move_to_desktop_classes.h"
#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/extender/window_extender.h"
#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/windows/classification_atoms.h"
#include "platform/handles.h"
#include "tests/activators/move_request_recorder.h"
#include "tests/support/bench_support.h"
#include "tests/support/logged_window.h"

namespace {

using namespace dl;

using dl::test::Extend;
using dl::test::Seconds;
void Pump() { dl::test::PumpPending(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct FoundWindow {
  DWORD pid;
  HWND wnd;
};

BOOL CALLBACK FindVisibleOf(HWND wnd, LPARAM lp) {
  auto* find = reinterpret_cast<FoundWindow*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(wnd, &pid);
  if (pid == find->pid && ::IsWindowVisible(wnd)) {
    find->wnd = wnd;
    return FALSE;
  }
  return TRUE;
}

// Wine's notepad, started for the round trips and ended with this object.
class OtherProgram {
 public:
  OtherProgram() {
    wchar_t command[] = L"notepad.exe";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    process_.reset(pi.hProcess);
    platform::UniqueHandle thread(pi.hThread);
    ::WaitForInputIdle(process_.get(), 10000);
    FoundWindow find{pi.dwProcessId, nullptr};
    for (int i = 0; i < 100 && !find.wnd; ++i) {
      ::EnumWindows(FindVisibleOf, reinterpret_cast<LPARAM>(&find));
      if (!find.wnd) ::Sleep(50);
    }
    wnd_ = find.wnd;
  }
  ~OtherProgram() {
    if (!process_) return;
    ::TerminateProcess(process_.get(), 0);
    ::WaitForSingleObject(process_.get(), 5000);
  }
  [[nodiscard]] HWND Window() const { return wnd_; }
  // One SendMessage round trip to its window.
  [[nodiscard]] double RoundTrip() const {
    LARGE_INTEGER a, b;
    DWORD_PTR result = 0;
    ::QueryPerformanceCounter(&a);
    ::SendMessageTimeoutW(wnd_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    ::QueryPerformanceCounter(&b);
    return Seconds(a, b);
  }

 private:
  platform::UniqueHandle process_;
  HWND wnd_ = nullptr;
};

double TimeNcMouseMoves(HWND wnd, POINT at, int count) {
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i) ::SendMessageW(wnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x, at.y + (i & 1)));
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b);
}

}  // namespace

int main() {
  if (!dl::test::OpenBenchProcess()) return 1;
  activators::RegisterActivatorClasses();
  activators::RegisterMoveToDesktopClasses();
  captionbuttons::RegisterCaptionButtonClasses();
  activators::test::MoveRequestRecorder::Install();

  HWND windows[3];
  for (int w = 0; w < 3; ++w) {
    windows[w] = test::CreateLoggedWindow(nullptr);
    ::SetWindowPos(windows[w], nullptr, 20, 20 + w * 320, 640, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  const std::wstring rule =
      L"\\trigger=CAPTIONBUTTONTRIGGER{"
      L"\\agent={\\name=Next\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}"
      L"\\agent={\\name=Prev\\action_name=Move\\action_kind=concrete\\operation_name=MOVETOPREVVIRTUALDESKTOP}}"
      L"\\action=MOVETOVIRTUALDESKTOPACTION{\\name=Move\\desktop_list=" +
      model::StringToHex(L"1=Work;5=Home") + L"}";
  auto plainRule = Extend(windows[1], L"\\trigger=WMCREATEMESSAGETRIGGER{\\name=Appear}");
  auto buttonsRule = Extend(windows[2], rule);
  auto trigger = model::RefPtr<captionbuttons::TEACaptionButtonTrigger>(
      buttonsRule ? dynamic_cast<captionbuttons::TEACaptionButtonTrigger*>(
                        buttonsRule->GetTriggers()->GetItemByName(L"CaptionButtons").Get())
                  : nullptr);
  if (!plainRule || !trigger || !trigger->IsAttached()) {
    std::puts("bench: the windows could not be extended");
    return 1;
  }
  Pump();
  model::RefPtr<captionbuttons::TEACaptionButtonAgent> button;
  activators::ForEachAgent(trigger->GetAgents().Get(), false, [&](activators::IAgent& agent) {
    if (!button) button = model::RefPtr<captionbuttons::TEACaptionButtonAgent>(dynamic_cast<captionbuttons::TEACaptionButtonAgent*>(&agent));
  });
  const RECT r = button ? button->GetScreenRect() : RECT{};
  const POINT on{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!button || !button->MouseOnButton(on.x, on.y)) {
    std::puts("bench: no button to press");
    return 1;
  }

  // 1. Release to request, against one cross-process round trip, the two interleaved so that
  // both see the same machine.
  OtherProgram other;
  if (!other.Window()) {
    std::puts("bench: no other program to compare with");
    return 1;
  }
  for (int i = 0; i < 50; ++i) (void)other.RoundTrip();  // warm
  auto& requests = activators::test::MoveRequestRecorder::requests;
  std::vector<double> clicks, trips;
  POINT client = on;
  ::ScreenToClient(windows[2], &client);
  for (int i = 0; i < 300; ++i) {
    requests.clear();
    ::SendMessageW(windows[2], WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(on.x, on.y));
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    ::SendMessageW(windows[2], WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    ::QueryPerformanceCounter(&b);
    if (requests.size() != 1) {
      std::puts("bench: a release sent no request");
      return 1;
    }
    clicks.push_back(Seconds(a, b));
    trips.push_back(other.RoundTrip());
  }
  const double click = Median(clicks);
  const double trip = Median(trips);
  std::printf("release to request %.1f us, one cross-process SendMessage round trip %.1f us, ratio %.2f (medians of 300, interleaved)\n",
              1e6 * click, 1e6 * trip, click / trip);

  // 2. Mouse moves over a button.
  RECT w2{};
  ::GetWindowRect(windows[2], &w2);
  const char* names[3] = {"not extended", "rule without buttons", "rule with buttons"};
  const int moves = 100;
  double best[3] = {1e9, 1e9, 1e9};
  for (int round = 0; round < 15; ++round) {
    for (int w = 0; w < 3; ++w) {
      RECT wr{};
      ::GetWindowRect(windows[w], &wr);
      const POINT at{on.x - w2.left + wr.left, on.y - w2.top + wr.top};
      best[w] = std::min(best[w], TimeNcMouseMoves(windows[w], at, moves));
    }
    Pump();
  }
  for (int w = 0; w < 3; ++w) std::printf("%d WM_NCMOUSEMOVE, %s: %.1f us\n", moves, names[w], 1e6 * best[w]);
  std::printf("mouse-move ratio: buttons / not extended %.3f, buttons / rule without buttons %.3f (goal <= 1.5)\n",
              best[2] / best[0], best[2] / best[1]);
  std::printf("tool tip activated: %s\n", trigger->ToolTip().CurrentAgent() == button.Get() ? "yes" : "no");

  buttonsRule->DetachWindow();
  plainRule->DetachWindow();
  activators::test::MoveRequestRecorder::Uninstall();
  for (HWND w : windows) ::DestroyWindow(w);
  return 0;
}
