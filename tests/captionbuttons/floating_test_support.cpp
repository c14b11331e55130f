#include "tests/captionbuttons/floating_test_support.h"

#include <chrono>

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
  const int height = frame.bottom - frame.top + 2 * kFloatingDrawShift;
  const int block = trigger.ButtonsBlockWidth();
  if (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
    return {window.left + kFloatingDrawShift, window.top - kFloatingDrawShift, window.left + kFloatingDrawShift + block,
            window.top - kFloatingDrawShift + height};
  return {window.right - kFloatingDrawShift - block, window.top - kFloatingDrawShift, window.right - kFloatingDrawShift,
          window.top - kFloatingDrawShift + height};
}

bool XdotoolPumping(const std::string& args) {
  std::string command = "Z:\\usr\\bin\\xdotool " + args;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  const bool done = dl::test::PumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; },
                                        std::chrono::seconds(20));
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // What the clicks queued is handled before anyone looks.
  dl::test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  return done;
}

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

bool Click(int x, int y) { return XdotoolPumping("mousemove " + Point(x, y) + " sleep 0.2 click 1 sleep 0.2"); }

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
