/*
 * Gives the floating- and toggle-window tests their shared helpers. A private window class records
 * every non-client left press into one process-wide list. Top-level windows of a class are found
 * by enumerating this process's windows, and the expected floating rectangle is computed from a
 * window's frame. Real mouse steps run through xdotool on a worker thread while this thread pumps
 * messages. A thread timer on this thread calls an optional per-tick callback as it pumps.
 */
#include "tests/captionbuttons/floating_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>

#include "library/captionbuttons/floating_window_logic.h"
#include "protocol/window_class_names.h"
#include "tests/support/pump.h"
#include "tests/support/window_class.h"

namespace dl::captionbuttons::test {
namespace {

LRESULT CALLBACK RecordingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCLBUTTONDOWN)
    CaptionPresses().push_back({wnd, wp, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}});
  return ::DefWindowProcW(wnd, msg, wp, lp);
}

const wchar_t* RecordingClass() {
  // The class is registered once per process. A failed registration is not reported here; it shows
  // later as a null window from NewRecordingWindow.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = dl::test::Instance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DlFloatingTestWindow";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return L"DlFloatingTestWindow";
}

}  // namespace

std::vector<CaptionPress>& CaptionPresses() {
  // One list serves every recording window; the test fixture clears it in SetUp.
  static std::vector<CaptionPress> presses;
  return presses;
}

HWND NewRecordingWindow(DWORD style, DWORD exStyle, int x, int y, int width, int height, HWND owner) {
  HWND wnd = ::CreateWindowExW(exStyle, RecordingClass(), L"Floating buttons under test", style, x, y, width, height, owner,
                               nullptr, dl::test::Instance(), nullptr);
  if (!wnd) return nullptr;
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  ::UpdateWindow(wnd);
  return wnd;
}

std::vector<HWND> WindowsOfClass(const char* className) {
  struct Search {
    const char* name;
    std::vector<HWND> found;
  } search{className, {}};
  ::EnumWindows(
      [](HWND wnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wnd, &pid);
        char cls[128] = {};
        // Only windows of this process count. A class name longer than the 127-character buffer is
        // cut short and then fails the comparison.
        if (pid == ::GetCurrentProcessId() && ::GetClassNameA(wnd, cls, sizeof cls) && lstrcmpA(cls, s->name) == 0)
          s->found.push_back(wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> FloatingWindows() { return WindowsOfClass(protocol::kFloatingWindowClass.narrow); }
std::vector<HWND> ToggleWindows() { return WindowsOfClass(protocol::kToggleWindowClass.narrow); }

RECT ExpectedFloatingRect(HWND wnd, const TEACaptionButtonTrigger& trigger) {
  RECT window{};
  ::GetWindowRect(wnd, &window);
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
  // AdjustWindowRectEx on an empty rectangle gives the non-client extents, with a negative top.
  // For example, top -31 and bottom 8 with a shift of 7 give a height of 39 + 14 = 53.
  const int height = frame.bottom - frame.top + 2 * kFloatingDrawShift;
  const int block = trigger.ButtonsBlockWidth();
  // A mirrored window anchors the block at its left edge, shifted inward. Otherwise, with right
  // 740, a shift of 7 and a block of 80, the rectangle spans 653..733.
  if (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
    return {window.left + kFloatingDrawShift, window.top - kFloatingDrawShift, window.left + kFloatingDrawShift + block,
            window.top - kFloatingDrawShift + height};
  return {window.right - kFloatingDrawShift - block, window.top - kFloatingDrawShift, window.right - kFloatingDrawShift,
          window.top - kFloatingDrawShift + height};
}

namespace {

void StartXdotool(const std::string& args) {
  std::string command = "Z:\\usr\\bin\\xdotool " + args;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // A failed start is silent here; the step then times out in RunSteps and is tried again.
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

// The high bit of GetAsyncKeyState means the button is down at this moment.
bool LeftDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

bool StepSeen(const MouseStep& step) {
  switch (step.kind) {
    case MouseStep::Move: {
      POINT pt{};
      return ::GetCursorPos(&pt) && pt.x == step.x && pt.y == step.y;
    }
    case MouseStep::Down:
      return LeftDown();
    case MouseStep::Up:
      return !LeftDown();
  }
  return false;
}

void Launch(const MouseStep& step) {
  switch (step.kind) {
    case MouseStep::Move:
      StartXdotool("mousemove " + std::to_string(step.x) + " " + std::to_string(step.y));
      break;
    case MouseStep::Down:
      StartXdotool("mousedown 1");
      break;
    case MouseStep::Up:
      StartXdotool("mouseup 1");
      break;
  }
}

// The steps, from a thread of their own: a press on a window of this thread may start a loop
// of the system's that takes only mouse messages (an own button's tracking), so nothing driven
// by this thread's messages could send the release.
bool RunSteps(const std::vector<MouseStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bool seen = false;
    // Each step is launched at most twice, with up to 3 s of polling each time. The unsigned
    // subtraction of tick counts stays correct across wraparound.
    for (int attempt = 0; attempt < 2 && !seen; ++attempt) {
      Launch(steps[i]);
      const DWORD start = ::GetTickCount();
      while (!(seen = StepSeen(steps[i])) && ::GetTickCount() - start < 3000) ::Sleep(10);
    }
    if (!seen) {
      std::printf("mouse step %zu (kind %d at %d,%d) never showed\n", i, static_cast<int>(steps[i].kind), steps[i].x, steps[i].y);
      return false;
    }
    ::Sleep(30);
  }
  return true;
}

// This is file-static because the timer callback gets no context, so only one RunMouse may run at
// a time.
void (*tickHandler)() = nullptr;
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (tickHandler) tickHandler();
}

}  // namespace

bool RunMouse(const std::vector<MouseStep>& steps, void (*onTick)()) {
  std::atomic<int> result{-1};
  // The result stays -1 until the worker finishes, which is the pump's exit condition. The lambda
  // captures by reference, which holds because the thread is joined before return.
  std::thread worker([&] { result = RunSteps(steps) ? 1 : 0; });
  tickHandler = onTick;
  // A timer with no window is dispatched by any message loop on this thread, including the
  // system's move and size loops, so onTick keeps firing during drags.
  const UINT_PTR timer = onTick ? ::SetTimer(nullptr, 0, 10, &Tick) : 0;
  // The pump waits at most 60 s; after a timeout, join still blocks until the worker ends.
  dl::test::PumpUntil([&] { return result.load() >= 0; }, std::chrono::seconds(60));
  worker.join();
  if (timer) ::KillTimer(nullptr, timer);
  tickHandler = nullptr;
  // What the steps queued is handled before anyone looks.
  dl::test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  return result.load() == 1;
}

bool Click(int x, int y) { return RunMouse({{MouseStep::Move, x, y}, {MouseStep::Down}, {MouseStep::Up}}); }

bool Drag(POINT from, const std::vector<POINT>& path, void (*onTick)()) {
  std::vector<MouseStep> steps{{MouseStep::Move, from.x, from.y}, {MouseStep::Down}};
  for (const POINT& p : path) steps.push_back({MouseStep::Move, p.x, p.y});
  steps.push_back({MouseStep::Up});
  return RunMouse(steps, onTick);
}

// Dispatches everything queued for spanMs and counts only WM_TIMER messages, sleeping 5 ms between
// drains.
int TimerMessagesWithin(DWORD spanMs) {
  int timers = 0;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < spanMs) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) ++timers;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
  return timers;
}

DWORD GdiObjects() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

}  // namespace dl::captionbuttons::test
