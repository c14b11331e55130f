// Wine's own programs with a rule of three caption buttons, through the stand-in, the host and
// the shipped library, one program at a time: each window is extended; its own caption buttons
// answer hit tests from another process exactly as those of an unextended window of the same
// styles and size do, so do its sizing edge and corner, and the caption in front of them (where
// the extra buttons sit) answers caption; grabbed there with the real mouse (xdotool) the window
// moves. Then, with the real mouse, each program is moved by its caption, and its own
// buttons (maximize, restore, minimize and close, as far as it has them) and its sizing edge
// are worked, each step (pointer, press, release) waited for until it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/host/host_test_support.h"
#include "tests/support/extender_ping.h"
#include "tools/devcenter/child_process.h"

namespace dl::captionbuttons::test {
namespace {
namespace t = host::test;
using namespace std::chrono_literals;

// Three buttons bound to a real action, so that they are placed (a button without an action is
// hidden). Nothing here presses them: a press on one would be a click.
constexpr char kButtons[] =
    R"(\\trigger=CAPTIONBUTTONTRIGGER{)"
    R"(\\agent={\\name=B1\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP})"
    R"(\\agent={\\name=B2\\action_name=Move\\action_kind=concrete\\operation_name=MOVETOPREVVIRTUALDESKTOP})"
    R"(\\agent={\\name=B3\\action_name=Move\\action_kind=show_ui}})"
    R"(\\action=MOVETOVIRTUALDESKTOPACTION{\\name=Move})";

struct Program {
  const char* exe;  // as the stand-in launches it
  const char* file;  // the rule's file criterion
  const wchar_t* windowClass;
};
const Program kPrograms[] = {
    {"notepad.exe", "\\\\NOTEPAD.EXE", L"Notepad"},
    {"regedit.exe", "\\\\REGEDIT.EXE", L"RegEdit_RegEdit"},
    {"winemine.exe", "\\\\WINEMINE.EXE", L"WineMine"},
    {"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", "\\\\WORDPAD.EXE", L"WORDPADTOP"},
    {"winefile.exe", "\\\\WINEFILE.EXE", L"WFS_Frame"},
};

std::string Rules() {
  std::string rules = R"({"event_log": false, "desktops": [{"id": 1, "name": "One"}, {"id": 2, "name": "Two"}],)"
      R"( "current_desktop": 1, "records": [{"group": {"skin": "Default", "rules": [)";
  bool first = true;
  for (const Program& p : kPrograms) {
    if (!first) rules += ",";
    first = false;
    rules += std::string(R"({"type": "specific", "name": ")") + (p.file + 2) + R"(", "params": "\\window_rule_name=42)" +
             kButtons + R"(", "criteria": [{"file": ")" + p.file + R"("}]})";
  }
  return rules + "]}}]}";
}

// Runs xdotool with these arguments (Wine starts the Unix program) and waits for it.
void Xdotool(const std::string& args) {
  std::string command = "Z:\\usr\\bin\\xdotool " + args;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "xdotool did not start";
    return;
  }
  ::WaitForSingleObject(pi.hProcess, 10000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The span of the own buttons along a caption row, asked of the window (any process).
struct Span {
  int left = 1 << 30, right = -(1 << 30);
};
Span OwnButtonsAt(HWND wnd, int y) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  Span s;
  for (int x = r.left; x < r.right; ++x) {
    DWORD_PTR code = 0;
    ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &code);
    if (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP) {
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x + 1);
    }
  }
  return s;
}

int CaptionRow(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  const bool sizing = (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
  return r.top + ::GetSystemMetrics(sizing ? SM_CYFRAME : SM_CYDLGFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
}

// An unextended window of the program window's styles and size, in this process.
HWND ReferenceWindow(HWND program) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DlCaptionReference";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  RECT r{};
  ::GetWindowRect(program, &r);
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(program, GWL_STYLE)) & ~(WS_MAXIMIZE | WS_MINIMIZE);
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(program, GWL_EXSTYLE));
  return ::CreateWindowExW(exStyle, L"DlCaptionReference", L"reference", style | WS_VISIBLE, r.left, r.top + 450,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// The real mouse, one step at a time, each step confirmed before the next: the pointer is
// where it was sent, the press is seen by the window system (the button's global state is
// down), and so is the release. A press is sent again only when it provably never arrived.
bool PointerAt(int x, int y) {
  Xdotool("mousemove " + Point(x, y));
  return WaitFor([&] {
    POINT pt{};
    return ::GetCursorPos(&pt) && pt.x == x && pt.y == y;
  }, 3s);
}

bool LeftButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// Presses the left button where the pointer is; false (with the reason recorded) when the
// press never showed.
bool RealPress() {
  bool pressed = false;
  for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
    if (attempt > 0) std::printf("press sent again\n");
    Xdotool("mousedown 1");
    pressed = WaitFor(LeftButtonDown, 2s);
    // Not seen at all: let the display forget it too before the press is sent again.
    if (!pressed) Xdotool("mouseup 1");
  }
  if (!pressed) ADD_FAILURE() << "the press never arrived";
  return pressed;
}

bool RealRelease() {
  Xdotool("mouseup 1");
  if (WaitFor([] { return !LeftButtonDown(); }, 3s)) return true;
  ADD_FAILURE() << "the release never arrived";
  return false;
}

bool RealPointer(int x, int y) {
  if (PointerAt(x, y)) return true;
  ADD_FAILURE() << "the pointer did not reach " << x << "," << y;
  return false;
}

bool RealClick(int x, int y) { return RealPointer(x, y) && RealPress() && RealRelease(); }

// Pressed at (x, y), moved by (dx, dy) in two steps, released.
bool RealDrag(int x, int y, int dx, int dy) {
  return RealPointer(x, y) && RealPress() && RealPointer(x + dx / 2, y + dy / 2) && RealPointer(x + dx, y + dy) &&
         RealRelease();
}

// The middle of the run of pixels along the caption row that answer this hit-test code.
POINT OwnButtonCentre(HWND wnd, LRESULT code) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  const int y = CaptionRow(wnd);
  int left = 1 << 30, right = -(1 << 30);
  for (int x = r.left; x < r.right; ++x) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &answer);
    if (answer == static_cast<DWORD_PTR>(code)) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return left <= right ? POINT{(left + right) / 2, y} : POINT{-1, -1};
}

// The stand-in for one program: stopped on the way out however the test ends, so that it
// closes the program and stops the host and the next program starts with none running.
class StandInRun {
 public:
  StandInRun(const std::wstring& rulesFile, const char* exe)
      : dc_(devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                           L" run --hold-ms 120000 --rules " + devcenter::QuoteArgument(rulesFile) +
                                           L" --launch " + devcenter::QuoteArgument(std::wstring(exe, exe + std::strlen(exe))))) {}
  StandInRun(const StandInRun&) = delete;
  StandInRun& operator=(const StandInRun&) = delete;
  ~StandInRun() { Stop(); }

  bool Stop() {
    if (!dc_.Running()) return true;
    auto stop = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" stop");
    stop.WaitForExit(30000);
    return dc_.WaitForExit(60000);
  }

 private:
  devcenter::ChildProcess dc_;
};

// Waits until the program's window is extended; a window the rule has not reached yet is
// nudged, so that it reports a window event again. Null when it did not come in time.
HWND ExtendedWindow(const wchar_t* windowClass, std::chrono::milliseconds deadline = 20s) {
  HWND wnd = nullptr;
  int step = 0;
  const bool extended = WaitFor([&] {
    wnd = ::FindWindowW(windowClass, nullptr);
    if (wnd && dl::test::AnswersAsExtended(wnd)) return true;
    if (wnd) ::SetWindowPos(wnd, nullptr, 60 + ++step % 2, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return false;
  }, deadline);
  return extended ? wnd : nullptr;
}

class CaptionButtonsPrograms : public ::testing::TestWithParam<Program> {};

// One program at a time, alone on the screen, so that the real mouse reaches only it.
TEST_P(CaptionButtonsPrograms, ExtendedProgramKeepsItsOwnButtonsAndMouseHandling) {
  const Program& p = GetParam();
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"captionbuttons"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  t::WriteFileBytes(folder.Path() + L"rules.json", Rules());
  StandInRun run(folder.Path() + L"rules.json", p.exe);
  {

    const HWND wnd = ExtendedWindow(p.windowClass, 15s);
    ASSERT_TRUE(wnd) << "the window did not come extended";
    const bool sizable = (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
    // A known place on top of the others; sized windows get a known size.
    ::SetWindowPos(wnd, HWND_TOP, 60, 60, 640, 380, sizable ? SWP_SHOWWINDOW : (SWP_SHOWWINDOW | SWP_NOSIZE));
    ::SetForegroundWindow(wnd);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == wnd; }));

    // Its own buttons answer as those of an unextended window of the same styles and size.
    HWND reference = ReferenceWindow(wnd);
    ASSERT_TRUE(reference);
    RECT r{}, ref{};
    ::GetWindowRect(wnd, &r);
    ::GetWindowRect(reference, &ref);
    const Span own = OwnButtonsAt(wnd, CaptionRow(wnd));
    const Span expected = OwnButtonsAt(reference, CaptionRow(reference));
    ::DestroyWindow(reference);
    ASSERT_LT(own.left, own.right) << "no own buttons found";
    EXPECT_EQ(r.right - own.left, ref.right - expected.left) << "the extra buttons took own-button pixels";
    EXPECT_EQ(r.right - own.right, ref.right - expected.right);
    // In front of them, where the extra buttons sit, the caption answers caption.
    const int y = CaptionRow(wnd);
    for (int x = own.left - 40; x < own.left; x += 4) {
      DWORD_PTR code = 0;
      ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &code);
      EXPECT_EQ(code, static_cast<DWORD_PTR>(HTCAPTION)) << "at " << x;
    }

    // Moved by the caption, grabbed left of the extra buttons (a press on one is its click).
    ASSERT_TRUE(RealDrag(r.left + (own.left - r.left) / 3, y, 40, 30));
    EXPECT_TRUE(WaitFor([&] {
      RECT now{};
      ::GetWindowRect(wnd, &now);
      return now.left == r.left + 40 && now.top == r.top + 30;
    })) << "the window did not move by its caption";
    ::GetWindowRect(wnd, &r);
    if (sizable) {
      // Its sizing border is still its own: the right edge and the corner answer as such.
      // (Dragging it with xdotool is left out: under the test bed Wine's size loop sometimes
      // outlives the release and swallows the next drag, with or without the library.)
      DWORD_PTR edge = 0, corner = 0;
      ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, (r.top + r.bottom) / 2), SMTO_ABORTIFHUNG, 2000, &edge);
      ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2), SMTO_ABORTIFHUNG, 2000, &corner);
      EXPECT_EQ(edge, static_cast<DWORD_PTR>(HTRIGHT));
      EXPECT_EQ(corner, static_cast<DWORD_PTR>(HTBOTTOMRIGHT));
    }
    // Moved, its own buttons are still whole.
    const Span moved = OwnButtonsAt(wnd, CaptionRow(wnd));
    EXPECT_EQ(r.right - moved.left, ref.right - expected.left);
  }
  // Stopped, the stand-in closes the program and stops the host.
  EXPECT_TRUE(run.Stop());
}

INSTANTIATE_TEST_SUITE_P(WinePrograms, CaptionButtonsPrograms, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           std::string name(std::wstring_view(info.param.windowClass).begin(),
                                            std::wstring_view(info.param.windowClass).end());
                           return name;
                         });

}  // namespace
}  // namespace dl::captionbuttons::test

namespace dl::captionbuttons::test {
namespace {

// What a program's main window offers to the real mouse: every program moves by its caption,
// minimizes and closes; those with a maximize box and a sizing border also maximize, restore
// and size.
struct RealMouseProgram {
  const char* exe;
  const wchar_t* windowClass;
  bool maximizesAndSizes;
};
const RealMouseProgram kRealMousePrograms[] = {
    {"notepad.exe", L"Notepad", true},
    {"regedit.exe", L"RegEdit_RegEdit", true},
    {"winemine.exe", L"WineMine", false},
    {"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", L"WORDPADTOP", true},
    {"winefile.exe", L"WFS_Frame", true},
};

bool BroughtToFront(HWND wnd) {
  ::SetForegroundWindow(wnd);
  return WaitFor([&] { return ::GetForegroundWindow() == wnd; });
}

bool IsAt(HWND wnd, const RECT& expected) {
  RECT now{};
  return ::GetWindowRect(wnd, &now) && now.left == expected.left && now.top == expected.top &&
         now.right == expected.right && now.bottom == expected.bottom;
}

RECT Shifted(RECT r, int dx, int dy) {
  ::OffsetRect(&r, dx, dy);
  return r;
}

DWORD_PTR HitTest(HWND wnd, int x, int y) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &answer);
  return answer;
}

class CaptionButtonsProgramsRealMouse : public ::testing::TestWithParam<RealMouseProgram> {};

// A program with three extra buttons: grabbed by its caption it moves, and its own buttons
// and its sizing edge, worked with the real mouse, each do what they do on a window without
// extra buttons.
TEST_P(CaptionButtonsProgramsRealMouse, OwnButtonsCaptionAndEdgeWorkWithTheRealMouse) {
  const RealMouseProgram& p = GetParam();
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"captionbuttons"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  t::WriteFileBytes(folder.Path() + L"rules.json", Rules());
  StandInRun run(folder.Path() + L"rules.json", p.exe);

  const HWND wnd = ExtendedWindow(p.windowClass);
  ASSERT_TRUE(wnd) << "the window did not come extended";
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  ASSERT_EQ((style & WS_MAXIMIZEBOX) != 0, p.maximizesAndSizes);
  ASSERT_EQ((style & WS_THICKFRAME) != 0, p.maximizesAndSizes);
  ASSERT_NE(style & WS_MINIMIZEBOX, 0);
  ::SetWindowPos(wnd, HWND_TOP, 60, 60, 640, 380, SWP_SHOWWINDOW | (p.maximizesAndSizes ? 0 : SWP_NOSIZE));
  ASSERT_TRUE(BroughtToFront(wnd));

  // Moved by its caption, grabbed between the title and the extra buttons.
  RECT placed{};
  ::GetWindowRect(wnd, &placed);
  const Span own = OwnButtonsAt(wnd, CaptionRow(wnd));
  ASSERT_LT(own.left, own.right) << "no own buttons found";
  const int grabX = placed.left + (own.left - placed.left) / 3, grabY = CaptionRow(wnd);
  ASSERT_EQ(HitTest(wnd, grabX, grabY), static_cast<DWORD_PTR>(HTCAPTION));
  ASSERT_TRUE(RealDrag(grabX, grabY, 40, 30));
  const RECT moved = Shifted(placed, 40, 30);
  EXPECT_TRUE(WaitFor([&] { return IsAt(wnd, moved); })) << "not moved by its caption";

  if (p.maximizesAndSizes) {
    const POINT maximize = OwnButtonCentre(wnd, HTMAXBUTTON);
    ASSERT_GE(maximize.x, 0) << "no maximize button found";
    ASSERT_TRUE(RealClick(maximize.x, maximize.y));
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(wnd) != FALSE; })) << "not maximized";

    const POINT restore = OwnButtonCentre(wnd, HTMAXBUTTON);
    ASSERT_GE(restore.x, 0) << "no restore button found";
    ASSERT_TRUE(RealClick(restore.x, restore.y));
    EXPECT_TRUE(WaitFor([&] { return !::IsZoomed(wnd) && IsAt(wnd, moved); })) << "not restored to its place";

    // Its right sizing edge, dragged 60 pixels to the right.
    RECT before{};
    ::GetWindowRect(wnd, &before);
    const int edgeX = before.right - 2, edgeY = (before.top + before.bottom) / 2;
    ASSERT_EQ(HitTest(wnd, edgeX, edgeY), static_cast<DWORD_PTR>(HTRIGHT));
    ASSERT_TRUE(RealDrag(edgeX, edgeY, 60, 0));
    RECT sized = before;
    sized.right += 60;
    EXPECT_TRUE(WaitFor([&] { return IsAt(wnd, sized); })) << "not sized by its edge";
  }

  const POINT minimize = OwnButtonCentre(wnd, HTMINBUTTON);
  ASSERT_GE(minimize.x, 0) << "no minimize button found";
  ASSERT_TRUE(RealClick(minimize.x, minimize.y));
  EXPECT_TRUE(WaitFor([&] { return ::IsIconic(wnd) != FALSE; })) << "not minimized";
  ::ShowWindow(wnd, SW_RESTORE);
  ASSERT_TRUE(WaitFor([&] { return !::IsIconic(wnd); })) << "not restored from minimized";
  ASSERT_TRUE(BroughtToFront(wnd));

  const POINT close = OwnButtonCentre(wnd, HTCLOSE);
  ASSERT_GE(close.x, 0) << "no close button found";
  ASSERT_TRUE(RealClick(close.x, close.y));
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(wnd); })) << "not closed";
  EXPECT_TRUE(run.Stop());
}

INSTANTIATE_TEST_SUITE_P(WinePrograms, CaptionButtonsProgramsRealMouse, ::testing::ValuesIn(kRealMousePrograms),
                         [](const ::testing::TestParamInfo<RealMouseProgram>& info) {
                           return std::string(std::wstring_view(info.param.windowClass).begin(),
                                              std::wstring_view(info.param.windowClass).end());
                         });

}  // namespace
}  // namespace dl::captionbuttons::test
