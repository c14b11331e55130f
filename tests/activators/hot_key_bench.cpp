// What the hot-key recogniser costs a key, as ratios in one run against one GlobalFindAtomW of
// an absent name (the lookup a non-modifier key cannot avoid): a modifier's press and release,
// a key whose combination nobody advertises, and one whose atom exists, with the notification
// to a foreground window of another thread. The recogniser runs only in the process that owns
// the raw-input window; every other process pays one comparison of the message number.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "library/activators/hot_key_recogniser.h"
#include "library/activators/key_info.h"
#include "platform/registered_messages.h"

namespace {

using namespace dl::activators;

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

template <typename F>
double Best(int rounds, int count, F&& f) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    for (int i = 0; i < count; ++i) f(i);
    ::QueryPerformanceCounter(&b);
    best = std::min(best, Seconds(a, b) / count);
  }
  return best * 1e6;
}

std::atomic<long> g_notified{0};

LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == dl::platform::ServiceMessage()) {
    ++g_notified;
    return 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  constexpr int kCount = 2000;
  constexpr int kRounds = 5;
  constexpr TKeyInfo kPresent{0x7E, TKeyInfo::Bit(TShiftKey::skCtrl)};  // Ctrl+F15
  const std::wstring absentName = HotKeyAtomName(TKeyInfo{0x7F, TKeyInfo::Bit(TShiftKey::skCtrl)});
  const ATOM atom = ::GlobalAddAtomW(HotKeyAtomName(kPresent).c_str());
  if (!atom || ::GlobalFindAtomW(absentName.c_str())) {
    std::printf("hot_key_bench: the atoms are not as the benchmark needs them\n");
    if (atom) ::GlobalDeleteAtom(atom);
    return 1;
  }

  // The foreground window, on a thread of its own as a foreign window would be.
  std::atomic<HWND> target{nullptr};
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DlHotKeyBenchTarget";
    ::RegisterClassW(&wc);
    HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"hot key bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200,
                                 100, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetForegroundWindow(wnd);
    target = wnd;
    while (!stop) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    ::DestroyWindow(wnd);
  });
  while (!target) ::Sleep(1);
  for (int i = 0; i < 200 && ::GetForegroundWindow() != target; ++i) ::Sleep(10);
  const bool foreground = ::GetForegroundWindow() == target;

  ProcessHotKeyModifiers().Reset();
  const double baseline = Best(kRounds, kCount, [&](int) { (void)::GlobalFindAtomW(absentName.c_str()); });
  const double modifier = Best(kRounds, kCount, [](int i) { (void)RecogniseRawKey(17, i & 1); });
  ProcessHotKeyModifiers().Reset();
  (void)RecogniseRawKey(17, 0);  // Ctrl held from here on
  const double absent = Best(kRounds, kCount, [](int) { (void)RecogniseRawKey(0x7F, 0); });
  long answered = 0;
  const double present = Best(kRounds, kCount, [&](int) { answered += RecogniseRawKey(0x7E, 0) == atom; });
  (void)RecogniseRawKey(17, 1);
  for (int i = 0; i < 500 && g_notified < answered; ++i) ::Sleep(10);

  std::printf("GlobalFindAtomW (absent name): %.3f us; recogniser a key: modifier %.3f us, combination absent %.3f us, "
              "present and notified %.3f us\n",
              baseline, modifier, absent, present);
  std::printf("ratios to one GlobalFindAtomW: modifier %.3f, absent %.3f (goal <= 1.5), present %.3f (goal <= 4: the lookup, the foreground window and the notification are three server calls)\n",
              modifier / baseline, absent / baseline, present / baseline);
  std::printf("foreground window of another thread: %s; notifications sent %ld, received %ld\n",
              foreground ? "yes" : "no", answered, g_notified.load());
  stop = true;
  owner.join();
  ::GlobalDeleteAtom(atom);
  const bool atomGone = ::GlobalFindAtomW(HotKeyAtomName(kPresent).c_str()) == 0;
  if (!atomGone) std::printf("hot_key_bench: the benchmark's atom was left behind\n");
  // Generous bounds: the point is the ratio printed, the failure only catches a path gone wrong.
  return atomGone && (!foreground || g_notified == answered) && absent / baseline < 20.0 ? 0 : 1;
}
