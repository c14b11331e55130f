// The stand-in's link modes as real processes: serve until told to stop, and stop itself.
#include "tools/devcenter/link_tool.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "protocol/messenger_names.h"
#include "tests/devcenter/devcenter_process.h"

namespace dl::devcenter {
namespace {
using nlohmann::json;
namespace t = host::test;

// The server window 0 that process `pid` owns, if any.
HWND ServerWindowOf(DWORD pid) {
  // Walks the message-only windows of class kMessengerServerClass[0] one after another, each
  // search starting after the last window found, and returns the first whose owner is pid, or
  // nullptr when the walk runs out.
  HWND wnd = nullptr;
  while ((wnd = ::FindWindowExA(HWND_MESSAGE, wnd, protocol::kMessengerServerClass[0], nullptr)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(wnd, &owner);
    if (owner == pid) return wnd;
  }
  return nullptr;
}

// Reads the log afresh on each call, so a poll can watch it grow while the process writes; blank
// lines are skipped because json::parse throws on empty input.
std::vector<json> Records(const std::wstring& logPath) {
  std::vector<json> records;
  for (const std::string& line : t::ReadLines(logPath))
    if (!line.empty()) records.push_back(json::parse(line));
  return records;
}

// Event names in log order, with an empty name for a record without one, so comparing whole
// vectors checks both the order and that no extra records appear.
std::vector<std::string> Events(const std::vector<json>& records) {
  std::vector<std::string> events;
  for (const json& r : records) events.push_back(r.value("event", ""));
  return events;
}

json First(const std::vector<json>& records, const std::string& event) {
  for (const json& r : records)
    if (r.value("event", "") == event) return r;
  return nullptr;
}

class DevCenterLinkToolTest : public ::testing::Test {
 protected:
  void SetUp() override { t::ExpectNoHostRunning(); }

  // Every process started here logs to the same record.jsonl; stop is run through
  // RunDevCenterPrinting without --log, so only its printed output is checked.
  ChildProcess Start(const std::wstring& args) {
    return ChildProcess::Start(QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" " + args + L" --log " +
                               QuoteArgument(LogPath()));
  }
  std::wstring LogPath() const { return folder_.Path() + L"record.jsonl"; }

  t::ConfigFolderOverride config_;
  t::TempFolder folder_{L"devcenter-link"};
};

TEST_F(DevCenterLinkToolTest, ServeWithoutHoldRunsUntilStopAndStillWritesItsSummary) {
  ChildProcess serve = Start(L"serve");
  ASSERT_TRUE(t::WaitUntil([&] { return ServerWindowOf(serve.Id()) != nullptr; })) << "no server window";
  // The server window shows the process is up; 300 ms more without an exit shows it does not end
  // on its own when no hold is given.
  EXPECT_FALSE(serve.WaitForExit(300)) << "serve ended before it was told to";

  const test::Printed stop = test::RunDevCenterPrinting(folder_.Path(), L"stop");
  EXPECT_EQ(stop.exitCode, 0u) << stop.output;
  EXPECT_NE(stop.output.find("\"accepted\":true"), std::string::npos) << stop.output;

  ASSERT_TRUE(serve.WaitForExit(15000)) << "serve did not stop";
  EXPECT_EQ(serve.ExitCode(), 0u);
  const std::vector<json> records = Records(LogPath());
  // The summary comes last, after the stop ended the serve.
  EXPECT_EQ(Events(records), (std::vector<std::string>{"server_ready", "stop_requested", "serve_ended", "link_summary"}));
  EXPECT_TRUE(First(records, "stop_requested")["accepted"].get<bool>());
  EXPECT_EQ(First(records, "serve_ended")["reason"], "stop_command");
  const json summary = First(records, "link_summary");
  ASSERT_FALSE(summary.is_null());
  // Nothing connected, so the summary has no clients, no requests and no malformed frames.
  EXPECT_EQ(summary["clients"], json::array());
  EXPECT_EQ(summary["requests"], 0);
  EXPECT_EQ(summary["malformed_frames"], 0);
}

TEST_F(DevCenterLinkToolTest, ServeWithAHoldEndsWhenItHasPassed) {
  // 0x12C is 300 ms; the hold passes on its own, so no stop_requested record appears and the
  // reason is hold_elapsed.
  ChildProcess serve = Start(L"serve --hold-ms 0x12C");
  ASSERT_TRUE(serve.WaitForExit(15000));
  EXPECT_EQ(serve.ExitCode(), 0u);
  const std::vector<json> records = Records(LogPath());
  EXPECT_EQ(Events(records), (std::vector<std::string>{"server_ready", "serve_ended", "link_summary"}));
  EXPECT_EQ(First(records, "serve_ended")["reason"], "hold_elapsed");
}

TEST_F(DevCenterLinkToolTest, StopWithoutAStandInEndsWithOne) {
  // With nothing serving, stop must end with 1 and print no_server; --timeout-ms 2000 bounds its
  // wait.
  const test::Printed stop = test::RunDevCenterPrinting(folder_.Path(), L"stop --timeout-ms 2000");
  EXPECT_EQ(stop.exitCode, 1u) << stop.output;
  EXPECT_NE(stop.output.find("\"no_server\""), std::string::npos) << stop.output;
}

TEST_F(DevCenterLinkToolTest, StopEndsARunsHoldAndTheHostStopsCleanly) {
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  ChildProcess run = Start(L"run --hold-ms 120000");
  // Waits up to 30 s for the startup_event record before stopping, so the stop lands during the
  // 120000 ms hold rather than during startup.
  ASSERT_TRUE(t::WaitUntil([&] { return !First(Records(LogPath()), "startup_event").is_null(); }, 30000))
      << "the host did not get ready";
  const ULONGLONG asked = ::GetTickCount64();
  const test::Printed stop = test::RunDevCenterPrinting(folder_.Path(), L"stop");
  EXPECT_EQ(stop.exitCode, 0u) << stop.output;
  ASSERT_TRUE(run.WaitForExit(30000)) << "run held on";
  // Ending within 30 s of the stop, far short of the hold, shows the stop cut the hold.
  EXPECT_LT(::GetTickCount64() - asked, 30000u);
  EXPECT_EQ(run.ExitCode(), 0u);
  const std::vector<json> records = Records(LogPath());
  EXPECT_EQ(First(records, "hold_stopped")["reason"], "stop_command");
  EXPECT_EQ(First(records, "host_ended")["exit_code"], 0);
  EXPECT_FALSE(First(records, "link_summary").is_null());
  EXPECT_TRUE(First(records, "result")["ok"].get<bool>());
}

}  // namespace
}  // namespace dl::devcenter
