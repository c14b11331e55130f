// devcenter as a real process under Wine, with the real host and library.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "tests/support/screen_grab.h"
#include "tests/host/host_test_support.h"
#include "tools/devcenter/child_process.h"

namespace dl::devcenter {
namespace {
using nlohmann::json;
namespace t = host::test;

// Collects what one devcenter run left behind: its exit code and every non-blank line of its
// JSON-lines log, parsed and kept in file order so that First returns the earliest record of an
// event.
struct Outcome {
  DWORD exitCode = 0;
  std::vector<json> records;
  // The first record of `event`, or null.
  json First(const std::string& event) const {
    // A linear scan; value("event", "") reads a record without an event field as an empty name, so
    // it never matches a named event, and the null json returned on no match is what callers test
    // with is_null.
    for (const auto& r : records)
      if (r.value("event", "") == event) return r;
    return nullptr;
  }
  // Every record of the event, in log order; the event_log lines are gathered this way.
  std::vector<json> All(const std::string& event) const {
    std::vector<json> out;
    for (const auto& r : records)
      if (r.value("event", "") == event) out.push_back(r);
    return out;
  }
};

// SetUp expects no host already running, so records can only come from the host this test starts;
// config_ holds a config folder override for the test's lifetime and folder_ a temporary folder
// for the log.
class DevCenterRunTest : public ::testing::Test {
 protected:
  void SetUp() override { t::ExpectNoHostRunning(); }

  // Adds --log with the quoted path so the tool writes its records where this method reads them;
  // the wait uses EXPECT rather than ASSERT, so a run that times out still has its partial log
  // read.
  Outcome Run(const std::wstring& args) {
    const std::wstring logPath = folder_.Path() + L"record.jsonl";
    auto dc = ChildProcess::Start(QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" " + args + L" --log " +
                                  QuoteArgument(logPath));
    EXPECT_TRUE(dc.WaitForExit(60000));
    Outcome o;
    o.exitCode = dc.ExitCode();
    // Blank lines are skipped because json::parse throws on empty input.
    for (const auto& line : t::ReadLines(logPath))
      if (!line.empty()) o.records.push_back(json::parse(line));
    return o;
  }

  t::ConfigFolderOverride config_;
  t::TempFolder folder_{L"devcenter"};
};

TEST_F(DevCenterRunTest, RunStartsHostMapsLibraryIntoAppAndStopsCleanly) {
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  // --hold-ms 200 keeps the run alive briefly after startup, and --show-event-log makes it write
  // each event log line as an event_log record, read at the end of this test.
  Outcome o = Run(L"run --launch notepad.exe --hold-ms 200 --show-event-log");
  EXPECT_EQ(o.exitCode, 0u);
  json ready = o.First("ready_message");
  ASSERT_FALSE(ready.is_null());
  EXPECT_EQ(ready["wparam"], 73);
  EXPECT_GT(ready["thread_id"].get<long long>(), 0);
  EXPECT_FALSE(o.First("startup_event").is_null());
  json module = o.First("module");
  ASSERT_FALSE(module.is_null());
  EXPECT_TRUE(module["mapped"].get<bool>());
  EXPECT_THAT(module["path"].get<std::string>(), ::testing::EndsWith("dlmemb64.dll"));
  // The library in notepad answers the read-only state query: it built its application there.
  json state = o.First("library_state");
  ASSERT_FALSE(state.is_null());
  EXPECT_TRUE(state["answered"].get<bool>());
  EXPECT_TRUE(state["application"].get<bool>());
  EXPECT_FALSE(state["inert"].get<bool>());
  json ended = o.First("host_ended");
  ASSERT_FALSE(ended.is_null());
  EXPECT_EQ(ended["exit_code"], 0);
  json events = o.First("events");
  EXPECT_TRUE(events["shutdown"].get<bool>());
  EXPECT_FALSE(events["need_relogin"].get<bool>());
  std::vector<std::string> log;
  for (const auto& r : o.All("event_log")) log.push_back(r["line"]);
  // Both lines must be present, each marked as succeeded: one for installing the main hooks and
  // one for removing them.
  EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr(";Succeeded;CallEAProc;InstallMainHooks")));
  EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr(";Succeeded;CallEAProc;UninstallMainHooks")));
  EXPECT_TRUE(o.First("result")["ok"].get<bool>());
}

// Pixels of `colour` (0xRRGGBB) in the window's caption strip as the screen shows it.
int CaptionPixelsOf(HWND wnd, std::uint32_t colour) {
  // GetClientRect gives client coordinates; mapping both corners to the screen makes client.top
  // the screen row where the client area starts, so the grab spans the full window width from its
  // top edge down to that row. If either rect query fails, the count is zero.
  RECT window{}, client{};
  if (!::GetWindowRect(wnd, &window) || !::GetClientRect(wnd, &client)) return 0;
  ::MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const dl::test::ScreenGrab grab = dl::test::GrabScreen({window.left, window.top, window.right, client.top});
  // Only pixels exactly equal to the colour count, so a shaded or blended edge adds nothing.
  return static_cast<int>(std::count(grab.pixels.begin(), grab.pixels.end(), colour));
}

// The stand-in's own window, under the demo's rule of three caption buttons, shows the default
// skin's desktop grid (its icons are the stand-in's); notepad, whose icons would be another
// process's, shows none of it. The stand-in's process received the desktop list before its
// window was ruled: the window's move action must start with that list, or its buttons stay hidden.
TEST_F(DevCenterRunTest, TheRuledWindowShowsTheSkinsPicturesInItsCaption) {
  constexpr std::uint32_t kGridBlue = 0x1D4F91;  // the dark lines of skins/default/desktop_grid.png
  // DL_DEMO_RULES_FILE is a narrow build-time string, widened for the command line.
  const std::wstring rules = platform::Utf8ToWide(DL_DEMO_RULES_FILE);
  const std::wstring logPath = folder_.Path() + L"ruled.jsonl";
  auto dc = ChildProcess::Start(QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" run --rules " + QuoteArgument(rules) +
                                L" --launch notepad.exe --ruled-window \"Skin preview\" --hold-ms 6000 --log " +
                                QuoteArgument(logPath));
  int ruledPixels = 0, notepadPixels = 0;
  HWND ruled = nullptr, notepad = nullptr;
  // Polls every 100 ms for up to 20 s until the ruled window is found, visible and shows the
  // colour; the 6000 ms hold keeps the run alive during the poll.
  const ULONGLONG deadline = ::GetTickCount64() + 20000;
  while (::GetTickCount64() < deadline && ruledPixels == 0) {
    ::Sleep(100);
    ruled = ::FindWindowW(L"DlDevCenterRuledWindow", L"Skin preview");
    notepad = ::FindWindowW(L"Notepad", nullptr);
    if (ruled && ::IsWindowVisible(ruled)) ruledPixels = CaptionPixelsOf(ruled, kGridBlue);
  }
  ASSERT_TRUE(ruled) << "no ruled window";
  EXPECT_GT(ruledPixels, 0) << "the skin's picture is not in the ruled window's caption";
  // Notepad is checked once, after the ruled window passed; if its window is not found, its count
  // stays zero and the check passes.
  if (notepad) notepadPixels = CaptionPixelsOf(notepad, kGridBlue);
  EXPECT_EQ(notepadPixels, 0);
  EXPECT_TRUE(dc.WaitForExit(60000));
  std::vector<json> records;
  for (const auto& line : t::ReadLines(logPath))
    if (!line.empty()) records.push_back(json::parse(line));
  bool reported = false;
  for (const auto& r : records) reported = reported || (r.value("event", "") == "ruled_window" && r.contains("window"));
  EXPECT_TRUE(reported);
}

TEST_F(DevCenterRunTest, HostThatCannotLoadIsReportedAsFailure) {
  // A host folder set up with FakeLibrary::kNone: the run must end with code 1, never record the
  // ready message, and still record a shutdown.
  t::HostFolder bare(t::FakeLibrary::kNone);
  Outcome o = Run(L"run --host " + QuoteArgument(bare.HostExe()));
  EXPECT_EQ(o.exitCode, 1u);
  EXPECT_TRUE(o.First("ready_message").is_null());
  EXPECT_FALSE(o.First("host_ended_before_startup").is_null());
  EXPECT_TRUE(o.First("events")["shutdown"].get<bool>());
  EXPECT_FALSE(o.First("result")["ok"].get<bool>());
}

TEST_F(DevCenterRunTest, ProbeReportsWhetherAModuleIsMapped) {
  // kernel32.dll is mapped in every process, so this probe ends with 0; a module name that is
  // never loaded, with a 300 ms timeout, ends with 1 and records app_closed.
  Outcome yes = Run(L"probe --launch notepad.exe --module kernel32.dll");
  EXPECT_EQ(yes.exitCode, 0u);
  EXPECT_TRUE(yes.First("module")["mapped"].get<bool>());
  Outcome no = Run(L"probe --launch notepad.exe --module dl_never_loaded.dll --module-timeout-ms 300");
  EXPECT_EQ(no.exitCode, 1u);
  EXPECT_FALSE(no.First("module")["mapped"].get<bool>());
  EXPECT_FALSE(no.First("app_closed").is_null());
}

TEST_F(DevCenterRunTest, UsageErrorsEndWithCodeTwo) {
  // A hold that is not a number is a usage error, which ends with code 2.
  auto dc = ChildProcess::Start(QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" run --hold-ms soon");
  ASSERT_TRUE(dc.WaitForExit(30000));
  EXPECT_EQ(dc.ExitCode(), 2u);
}

}  // namespace
}  // namespace dl::devcenter
