/*
 * Supports the caption-button click tests with three pieces. The first is a window class whose
 * procedure tallies chosen mouse and system-command messages into one process-wide SeenByWindow
 * and then lets DefWindowProcW handle every message. The second runs Unix tools (xdotool,
 * ImageMagick's import) through /bin/sh and learns that one ended well from a marker file the
 * shell creates, while this thread keeps pumping its messages. The third builds the screenshot
 * paths and the move-button rule text. The tally is a function-local static that nothing here
 * clears.
 */
#include "tests/captionbuttons/caption_click_support.h"

#include <chrono>

#include "library/model/hex.h"
#include "platform/handles.h"
#include "tests/support/bin_dir.h"
#include "tests/support/pump.h"
#include "tests/support/window_class.h"

namespace dl::captionbuttons::test {
namespace {

// Counting never changes behaviour: every message, counted or not, still goes on to
// DefWindowProcW.
LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  SeenByWindow& seen = Seen();
  switch (msg) {
    case WM_NCLBUTTONDOWN: ++seen.ncLButtonDown; break;
    case WM_NCLBUTTONDBLCLK: ++seen.ncLButtonDblClk; break;
    case WM_NCRBUTTONDOWN: ++seen.ncRButtonDown; break;
    case WM_NCRBUTTONUP: ++seen.ncRButtonUp; break;
    case WM_LBUTTONUP: ++seen.lButtonUp; break;
    case WM_CONTEXTMENU: ++seen.contextMenu; break;
    // The system uses the low four bits of a WM_SYSCOMMAND wParam, so they are masked off: a
    // caption move arriving as 0xF012 is recorded as SC_MOVE (0xF010).
    case WM_SYSCOMMAND: seen.sysCommands.push_back(wp & 0xFFF0); break;
    default: break;
  }
  return ::DefWindowProcW(wnd, msg, wp, lp);
}

// "Z:\a\b" -> "/a/b"; other drives are left as they are.
std::string UnixPath(const std::wstring& winePath) {
  std::string out;
  std::size_t start = 0;
  // Only a "Z:" prefix, in either case, is stripped. Each UTF-16 unit is narrowed by a plain cast,
  // so only ASCII paths convert as they are; for example L"Z:\tmp\x" gives "/tmp/x".
  if (winePath.size() >= 2 && (winePath[0] == L'Z' || winePath[0] == L'z') && winePath[1] == L':') start = 2;
  for (std::size_t i = start; i < winePath.size(); ++i) out += winePath[i] == L'\\' ? '/' : static_cast<char>(winePath[i]);
  return out;
}

// Wine starts a Unix program without a process handle to wait on: a shell leaves a file behind
// when the program ended well, and this thread's messages flow meanwhile.
bool RunUnix(const std::string& commandLine, std::chrono::milliseconds limit, DWORD hangMs = 0) {
  // Numbering each call gives every run in this process its own marker file name.
  static int runs = 0;
  const std::string done =
      "/tmp/dl_caption_click_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++runs) + ".done";
  // The touch runs only if the command exits with 0, so a failing tool leaves no marker and the
  // wait returns false at the limit.
  const std::string line = "/bin/sh -c \"" + commandLine + " && touch " + done + "\"";
  std::wstring command(line.begin(), line.end());
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  platform::UniqueHandle process(pi.hProcess);
  platform::UniqueHandle thread(pi.hThread);
  if (hangMs) ::Sleep(hangMs);  // no message of this thread is looked at meanwhile
  // The Unix marker is reached through Wine's Z: drive: "/tmp/a.done" becomes "Z:\tmp\a.done".
  std::wstring marker = L"Z:" + std::wstring(done.begin(), done.end());
  for (wchar_t& c : marker)
    if (c == L'/') c = L'\\';
  // PumpUntil keeps this thread's windows answering the input xdotool generates while the marker
  // is polled.
  const bool ended =
      dl::test::PumpUntil([&] { return ::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, limit);
  ::DeleteFileW(marker.c_str());
  return ended;
}

}  // namespace

SeenByWindow& Seen() {
  static SeenByWindow seen;
  return seen;
}

HWND NewCountingWindow(int x, int y, int width, int height) {
  // The class is registered once per process. A failed registration is not reported here and only
  // shows as CreateWindowExW returning null.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = dl::test::Instance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DlCaptionClickWindow";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  HWND wnd = ::CreateWindowExW(0, L"DlCaptionClickWindow", L"Caption clicks under test", WS_OVERLAPPEDWINDOW, x, y, width,
                               height, nullptr, nullptr, dl::test::Instance(), nullptr);
  if (!wnd) return nullptr;
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  ::UpdateWindow(wnd);
  return wnd;
}

bool Mouse(const std::string& args) { return RunUnix("/usr/bin/xdotool " + args, std::chrono::seconds(20)); }

bool MouseWhileHung(const std::string& args, DWORD hangMs) {
  return RunUnix("/usr/bin/xdotool " + args, std::chrono::seconds(20), hangMs);
}

std::string At(POINT pt) { return std::to_string(pt.x) + " " + std::to_string(pt.y); }

POINT Center(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Puts the cursor 5 pixels in from the bottom-left corner of the primary screen.
void ParkMouse() { Mouse("mousemove 5 " + std::to_string(::GetSystemMetrics(SM_CYSCREEN) - 5)); }

bool Screenshot(const std::string& name) {
  const std::wstring folder = dl::test::BinDir() + L"\\..\\artifacts";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  // import runs as a Unix program, so it gets the Unix form of the artefacts folder. Success also
  // requires the file to be visible through the Windows path.
  const std::string file = UnixPath(folder) + "/" + name + ".png";
  return RunUnix("/usr/bin/import -window root " + file, std::chrono::seconds(20)) &&
         ::GetFileAttributesW((folder + L"\\" + std::wstring(name.begin(), name.end()) + L".png").c_str()) !=
             INVALID_FILE_ATTRIBUTES;
}

std::wstring MoveButtonsRule(const std::wstring& moreTrigger, const std::wstring& moreRule) {
  // moreTrigger lands inside the trigger's braces, and moreRule follows the action. The desktop
  // list is hex-encoded, as the rule format expects.
  return L"\\window_rule_name=436C69636B73\\trigger=CAPTIONBUTTONTRIGGER{"
         L"\\agent={\\name=Next\\action_name=Move\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}"
         L"\\agent={\\name=Prev\\action_name=Move\\action_kind=concrete\\operation_name=MOVETOPREVVIRTUALDESKTOP}"
         L"\\agent={\\name=Desktops\\action_name=Move\\action_kind=show_ui\\menu_on_left_click=-1}" +
         moreTrigger + L"}\\action=MOVETOVIRTUALDESKTOPACTION{\\name=Move\\desktop_list=" +
         model::StringToHex(L"1=Work;5=Home") + L"}" + moreRule;
}

}  // namespace dl::captionbuttons::test
