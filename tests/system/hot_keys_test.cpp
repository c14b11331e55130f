// Per-window hot keys end to end, with the real keyboard: the stand-in's raw-input window
// receives the keys typed with xdotool, the library mapped into the stand-in recognises the
// combinations that windows advertise as global atoms, and the foreground window's hot-key
// trigger runs its action, which asks the stand-in to move that window. Notepad, winemine and a
// key-recording test application share one rule shape: Ctrl+Alt+D moves the window to desktop 2,
// Ctrl+Alt+N to the next desktop. Global atoms belong to the whole session: the test starts
// and ends with none of ours.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "library/activators/key_info.h"
#include "tests/activators/hot_key_atoms.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"
#include "protocol/virtual_desktops.h"
#include "tests/host/host_test_support.h"
#include "tests/host/stand_in_log.h"
#include "tests/support/extender_ping.h"
#include "tests/support/logged_window.h"
#include "tests/support/pump.h"
#include "tools/devcenter/child_process.h"

namespace dl::system_test {
namespace {
namespace t = host::test;
using nlohmann::json;
using activators::TKeyInfo;
using activators::TShiftKey;

constexpr char kMoveKeys[] =
    R"(\\trigger=HOTKEYSTRIGGER{\\name=Keys)"
    R"(\\agent={\\name=ToTwo\\hotkey=Ctrl+Alt+68\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETOVIRTUALDESKTOP\\desktop_id=2})"
    R"(\\agent={\\name=Next\\hotkey=ctrl+alt+78\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP}})"
    R"(\\action=MOVETOVIRTUALDESKTOPACTION{\\name=MoveToVirtualDesktop})";

std::string Rules() {
  std::string rules = R"({"desktops": [{"id": 1, "name": "One"}, {"id": 2, "name": "Two"}, {"id": 3, "name": "Three"}],
  "current_desktop": 1,
  "records": [{"group": {"skin": "Default", "rules": [)";
  const char* programs[][2] = {{"Notepad", "\\\\NOTEPAD.EXE"},
                               {"Minesweeper", "\\\\WINEMINE.EXE"},
                               {"Key recorder", "\\\\KEY_RECORDER_APP.EXE"}};
  for (std::size_t i = 0; i < std::size(programs); ++i) {
    const auto& program = programs[i];
    if (i > 0) rules += ",";
    rules += std::string(R"({"type": "specific", "name": ")") + program[0] + R"(", "params": ")" + kMoveKeys +
             R"(", "criteria": [{"file": ")" + program[1] + R"("}]})";
  }
  return rules + "]}}]}";
}

constexpr std::uint8_t kCtrlAlt = TKeyInfo::Bit(TShiftKey::skCtrl) | TKeyInfo::Bit(TShiftKey::skAlt);
constexpr TKeyInfo kCtrlAltD{68, kCtrlAlt};
constexpr TKeyInfo kCtrlAltN{78, kCtrlAlt};

ATOM FindOurAtom(TKeyInfo key) { return ::GlobalFindAtomW(activators::HotKeyAtomName(key).c_str()); }

// Runs an xdotool command line on the X display of the test bed, as a user's hand would, and
// answers once it has ended well. Wine starts a Unix program without a process handle to wait
// on: a shell leaves a file behind when xdotool succeeded.
bool RunXdotool(const std::string& arguments) {
  static int runs = 0;
  const std::string done =
      "/tmp/dl_hot_keys_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++runs) + ".done";
  const std::string line = "/bin/sh -c \"/usr/bin/xdotool " + arguments + " && touch " + done + "\"";
  std::wstring command(line.begin(), line.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return false;
  if (started.hProcess) ::CloseHandle(started.hProcess);
  if (started.hThread) ::CloseHandle(started.hThread);
  std::wstring marker = L"Z:" + std::wstring(done.begin(), done.end());
  for (wchar_t& c : marker)
    if (c == L'/') c = L'\\';
  const bool ended = t::WaitUntil([&] { return ::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
  ::DeleteFileW(marker.c_str());
  return ended;
}

// Gives the window the foreground and the keyboard, as a user does: a click on its caption bar
// (without a window manager, the X focus follows only what happens on the display), then
// types the keys.
bool PressIn(HWND wnd, const std::string& keys) {
  // On top first: the programs open where they were last closed (earlier tests move them), so
  // another window may cover the caption.
  ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RECT rect{};
  if (!::GetWindowRect(wnd, &rect)) return false;
  const int x = (rect.left + rect.right) / 2;
  const int y = rect.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  if (!RunXdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1")) return false;
  if (!t::WaitUntil([&] { return ::GetForegroundWindow() == wnd; }, 5000)) return false;
  return RunXdotool("key " + keys);
}

std::vector<json> Events(const std::wstring& record, const std::string& event) { return t::StandInEvents(record, event); }
std::vector<protocol::MoveRequest> MoveRequests(const std::wstring& record) { return t::StandInMoveRequests(record); }

std::uint32_t Low32(HWND wnd) { return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(wnd)); }

// The visible captioned top-level window of a process.
HWND MainWindowOf(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } search{pid};
  ::EnumWindows(
      [](HWND wnd, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(wnd, &owner);
        if (owner != s.pid || !::IsWindowVisible(wnd) || (::GetWindowLongW(wnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
          return TRUE;
        s.found = wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts the program and waits until its window is extended (a window event, as a user's
// would be, makes the dispatcher look at a window that existed before the library came).
HWND StartExtended(std::vector<devcenter::ChildProcess>& apps, const std::wstring& commandLine) {
  apps.push_back(devcenter::ChildProcess::Start(commandLine));
  HWND wnd = nullptr;
  if (!t::WaitUntil([&] { return (wnd = MainWindowOf(apps.back().Id())) != nullptr; }, 20000)) return nullptr;
  int step = 0;
  const bool extended = t::WaitUntil(
      [&] {
        if (dl::test::AnswersAsExtended(wnd)) return true;
        ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ::PostMessageW(wnd, WM_NULL, ++step, 0);
        return false;
      },
      20000);
  return extended ? wnd : nullptr;
}

// Closes the window the way a user does, so that the application ends normally.
bool CloseAndWait(devcenter::ChildProcess& app, HWND wnd) {
  ::PostMessageW(wnd, WM_CLOSE, 0, 0);
  return app.WaitForExit(15000);
}

DWORD_PTR Ask(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam = 0) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(wnd, msg, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &answer);
  return answer;
}

// Whether the stand-in's desktop list reached the process's messenger client (the stand-in
// sends it once the client registers). An action without desktops is disabled.
bool DesktopsReached(const std::wstring& record, DWORD pid) {
  std::uint64_t client = 0;
  for (const json& entry : Events(record, "client_registered"))
    if (entry.value("pid", 0u) == pid) client = entry.value("window", 0ull);
  if (!client) return false;
  for (const json& entry : Events(record, "command_sent"))
    if (entry.value("window", 0ull) == client && entry.value("receiver", "") == protocol::kVirtualDesktopsPluginReceiver &&
        entry.value("ok", false))
      return true;
  return false;
}

bool HostReady(const std::wstring& record) { return !Events(record, "startup_event").empty(); }

TEST(HotKeys, TheForegroundWindowsCombinationMovesItAndOnlyIt) {
  ASSERT_TRUE(activators::test::HotKeyAtomsInTheSession().empty()) << "an earlier run left hot-key atoms in the session";
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"hot_keys"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  t::WriteFileBytes(folder.Path() + L"rules.json", Rules());
  const std::wstring record = folder.Path() + L"record.jsonl";
  auto dc = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                           L" run --hold-ms 240000 --rules " +
                                           devcenter::QuoteArgument(folder.Path() + L"rules.json") + L" --log " +
                                           devcenter::QuoteArgument(record));
  ASSERT_TRUE(t::WaitUntil([&] { return HostReady(record); }, 30000)) << "the host did not get ready";
  const std::vector<json> rawWindow = Events(record, "raw_input_window");
  ASSERT_EQ(rawWindow.size(), 1u);
  ASSERT_TRUE(rawWindow[0].value("registered", false)) << "the stand-in's DIEmWin is not registered for raw input";

  std::vector<devcenter::ChildProcess> apps;
  const HWND notepad = StartExtended(apps, L"notepad.exe");
  ASSERT_TRUE(notepad) << "notepad was not extended";
  const HWND winemine = StartExtended(apps, L"winemine.exe");
  ASSERT_TRUE(winemine) << "winemine was not extended";
  const HWND recorder =
      StartExtended(apps, devcenter::QuoteArgument(t::BinFolder() + L"key_recorder_app.exe"));
  ASSERT_TRUE(recorder) << "the key recorder was not extended";
  EXPECT_NE(FindOurAtom(kCtrlAltD), 0) << "Ctrl+Alt+D is not advertised";
  EXPECT_NE(FindOurAtom(kCtrlAltN), 0) << "Ctrl+Alt+N is not advertised";
  // The action runs only once the desktop list has arrived in each window.
  for (std::size_t i = 0; i < apps.size(); ++i)
    ASSERT_TRUE(t::WaitUntil([&] { return DesktopsReached(record, apps[i].Id()); }, 10000))
        << "no desktop list in program " << i;

  // Notepad in front: one request, for notepad, to desktop 2; nothing for winemine.
  ASSERT_TRUE(PressIn(notepad, "ctrl+alt+d")) << "notepad did not come to the front, or xdotool failed";
  std::vector<protocol::MoveRequest> moves;
  ASSERT_TRUE(t::WaitUntil([&] { return !(moves = MoveRequests(record)).empty(); }, 10000))
      << "no move request reached the stand-in";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // room for a wrong second request
  moves = MoveRequests(record);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (protocol::MoveRequest{Low32(notepad), 2, 0}));

  // Winemine in front: its own window moves.
  ASSERT_TRUE(PressIn(winemine, "ctrl+alt+d"));
  ASSERT_TRUE(t::WaitUntil([&] { return (moves = MoveRequests(record)).size() >= 2; }, 10000));
  EXPECT_EQ(moves[1], (protocol::MoveRequest{Low32(winemine), 2, 0}));
  EXPECT_TRUE(t::WaitUntil([&] { return !::IsWindowVisible(winemine); }, 5000))
      << "the stand-in did not move winemine off the current desktop";
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(::GetPropW(winemine, protocol::kDesktopIdProperty)) & protocol::kDesktopIdMask, 2u);

  // The recorder in front: the other combination runs the other agent, and the keys still
  // reach the application; a combination nobody advertises asks for nothing.
  ASSERT_TRUE(PressIn(recorder, "ctrl+alt+x ctrl+alt+n"));
  ASSERT_TRUE(t::WaitUntil([&] { return (moves = MoveRequests(record)).size() >= 3; }, 10000))
      << "foreground " << ::GetForegroundWindow() << " (the recorder is " << recorder << "), the recorder saw "
      << Ask(recorder, WM_APP, 'X') << " X and " << Ask(recorder, WM_APP, 'N') << " N";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  moves = MoveRequests(record);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2], (protocol::MoveRequest{Low32(recorder), protocol::kTargetNextDesktop, 0}));
  EXPECT_EQ(Ask(recorder, WM_APP, 'X'), 1u) << "the application lost a key";
  EXPECT_EQ(Ask(recorder, WM_APP, 'N'), 1u) << "the application lost the hot key's own key";
  EXPECT_EQ(Ask(recorder, WM_APP + 1, platform::ServiceMessage(), protocol::kSvcHotKey), 0u)
      << "the hot-key notification reached the application";

  // A window without a rule in front (this test's own, a process that runs no extender for
  // it): the combination asks for nothing, and the window gets its keys.
  dl::test::WindowLog plainLog;
  const HWND plain = dl::test::CreateLoggedWindow(&plainLog);
  ASSERT_TRUE(plain);
  ::SetWindowPos(plain, HWND_TOP, 200, 500, 300, 150, SWP_SHOWWINDOW);
  ASSERT_TRUE(PressIn(plain, "ctrl+alt+d"));
  EXPECT_TRUE(dl::test::PumpUntil([&] { return plainLog.count(WM_KEYDOWN) + plainLog.count(WM_SYSKEYDOWN) >= 3; }))
      << "the unruled window lost its keys";
  dl::test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(MoveRequests(record).size(), 3u) << "a window without the combination was moved";
  ::DestroyWindow(plain);

  // The atom lives exactly while some window advertises it, whichever process that is.
  ASSERT_TRUE(CloseAndWait(apps[2], recorder));
  EXPECT_NE(FindOurAtom(kCtrlAltD), 0);
  ASSERT_TRUE(CloseAndWait(apps[0], notepad));
  EXPECT_NE(FindOurAtom(kCtrlAltD), 0) << "winemine still advertises Ctrl+Alt+D";
  ASSERT_TRUE(CloseAndWait(apps[1], winemine));
  EXPECT_EQ(FindOurAtom(kCtrlAltD), 0) << "no window advertises Ctrl+Alt+D any more";
  EXPECT_EQ(FindOurAtom(kCtrlAltN), 0) << "no window advertises Ctrl+Alt+N any more";

  auto stop = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" stop");
  EXPECT_TRUE(stop.WaitForExit(30000));
  EXPECT_TRUE(dc.WaitForExit(60000));
  EXPECT_EQ(dc.ExitCode(), 0u);
  const std::vector<json> rawInput = Events(record, "raw_input");
  ASSERT_EQ(rawInput.size(), 1u);
  EXPECT_GE(rawInput[0].value("key_events", 0), 18) << "keys were taken from the stand-in's raw-input window";
  EXPECT_TRUE(activators::test::HotKeyAtomsInTheSession().empty()) << "hot-key atoms were left in the session";
}

}  // namespace
}  // namespace dl::system_test
