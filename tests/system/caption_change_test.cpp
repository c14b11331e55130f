// A window that no rule matches gets a caption that a rule's caption criterion matches:
// changed by another process with SetWindowTextW (as a main program or an automation tool
// does), or by the application itself. The library in the application's process must look at
// the window again: the stand-in receives a caption-change notice (command 15) naming the
// rule, and the window carries the rule's marks and answers as an extended window.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/rules/window_marks.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"
#include "tests/support/extender_ping.h"
#include "tests/host/host_test_support.h"
#include "tests/support/bin_dir.h"
#include "tools/devcenter/child_process.h"

namespace dl::system_test {
namespace {
using dl::test::WinePath;
namespace t = host::test;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

enum class Changer { kOtherProcess, kApplicationItself };

struct CaptionCase {
  const char* name;
  const wchar_t* initial;  // matches no rule of caption_rules.json
  const wchar_t* target;
  const char* rule;
  std::uint32_t checksum;
  Changer changer;
};

constexpr CaptionCase kCases[] = {
    {"exact, set by another process", L"Unruled window 1", L"Exact target caption", "Caption exact", 1001,
     Changer::kOtherProcess},
    {"substring, set by another process", L"Unruled window 2", L"A substring-target here", "Caption substring", 1002,
     Changer::kOtherProcess},
    {"regular expression, set by another process", L"Unruled window 3", L"Pattern 42 target", "Caption pattern",
     1003, Changer::kOtherProcess},
    {"exact, set by the application", L"Unruled window 4", L"Exact target caption", "Caption exact", 1001,
     Changer::kApplicationItself},
    {"substring, set by the application", L"Unruled window 5", L"substring-target", "Caption substring", 1002,
     Changer::kApplicationItself},
    {"regular expression, set by the application", L"Unruled window 6", L"Pattern 7 target", "Caption pattern", 1003,
     Changer::kApplicationItself},
};

// The stand-in's notices about `wnd` with command `code`.
std::vector<json> NoticesFor(const std::wstring& record, HWND wnd, int code) {
  std::vector<json> found;
  for (const auto& line : t::ReadLines(record)) {
    const json entry = json::parse(line, nullptr, false);
    if (entry.is_discarded() || entry.value("event", "") != "request" || !entry.contains("notice")) continue;
    if (entry.value("code", -1) != code || entry.value("receiver", "?") != "") continue;
    if (entry["notice"].value("window", 0ull) != static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(wnd)))
      continue;
    found.push_back(entry["notice"]);
  }
  return found;
}

bool HostReady(const std::wstring& record) {
  for (const auto& line : t::ReadLines(record))
    if (line.find("\"event\":\"startup_event\"") != std::string::npos) return true;
  return false;
}

// Starts the application and waits until the library has arrived in it and has seen its
// window: an application window that exists before the library is looked at on its next
// window event, here a frame change sent from this process (it returns once handled).
HWND StartApplication(std::vector<devcenter::ChildProcess>& apps, const wchar_t* caption) {
  apps.push_back(devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"caption_app.exe") +
                                                L" " + caption));
  HWND wnd = nullptr;
  if (!t::WaitUntil([&] { return (wnd = ::FindWindowW(L"DlCaptionWindow", caption)) != nullptr; }, 15000))
    return nullptr;
  const bool arrived = t::WaitUntil(
      [&] {
        ::PostMessageW(wnd, WM_NULL, 0, 0);  // the get-message hook brings the library in
        DWORD_PTR mapped = 0;
        return ::SendMessageTimeoutW(wnd, WM_APP, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &mapped) && mapped == 1;
      },
      20000);
  if (!arrived) return nullptr;
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return wnd;
}

void ChangeCaption(HWND wnd, const CaptionCase& c) {
  if (c.changer == Changer::kOtherProcess) {
    EXPECT_TRUE(::SetWindowTextW(wnd, c.target));
    return;
  }
  const std::wstring text = c.target;
  COPYDATASTRUCT data{1, static_cast<DWORD>(text.size() * sizeof(wchar_t)), const_cast<wchar_t*>(text.data())};
  DWORD_PTR done = 0;
  EXPECT_TRUE(::SendMessageTimeoutW(wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 5000, &done));
  EXPECT_EQ(done, 1u) << "the application did not take its new caption";
}

TEST(CaptionChange, UnruledWindowGetsTheRuleItsNewCaptionMatches) {
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"caption_change"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  const std::wstring record = folder.Path() + L"record.jsonl";
  auto dc = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                           L" run --hold-ms 180000 --rules " +
                                           devcenter::QuoteArgument(WinePath(DL_CAPTION_RULES_FILE)) + L" --log " +
                                           devcenter::QuoteArgument(record));
  ASSERT_TRUE(t::WaitUntil([&] { return HostReady(record); }, 30000)) << "the host did not get ready";

  std::vector<devcenter::ChildProcess> apps;
  for (const CaptionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const HWND wnd = StartApplication(apps, c.initial);
    ASSERT_TRUE(wnd) << "the application did not start or the library did not arrive in it";
    EXPECT_FALSE(rules::ReadWindowMarks(wnd)) << "no rule matches the first caption";

    ChangeCaption(wnd, c);
    std::vector<json> notices;
    const bool noticed = t::WaitUntil([&] { return !(notices = NoticesFor(record, wnd, 15)).empty(); }, 10000);
    EXPECT_TRUE(noticed) << "no caption-change notice (command 15) reached the stand-in within 10 s";
    if (noticed) {
      EXPECT_EQ(notices.front().value("rule", ""), c.rule);
      EXPECT_EQ(notices.front().value("rule_type", 0), 2);
      std::string caption;
      for (const wchar_t* p = c.target; *p; ++p) caption += static_cast<char>(*p);
      EXPECT_EQ(notices.front().value("caption", ""), caption);
    }
    EXPECT_EQ(rules::ReadWindowMarks(wnd), std::optional<std::uint32_t>(c.checksum));
    EXPECT_TRUE(t::WaitUntil([&] { return dl::test::AnswersAsExtended(wnd); }, 5000)) << "the window was not extended";
    EXPECT_TRUE(NoticesFor(record, wnd, 1).empty()) << "an unruled window is not reported at registration";
  }

  for (auto& app : apps) {
    EXPECT_TRUE(app.Running()) << "process " << app.Id() << " ended";
    app.Close(5000);
  }
  auto stop = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" stop");
  EXPECT_TRUE(stop.WaitForExit(30000));
  EXPECT_TRUE(dc.WaitForExit(60000));
  EXPECT_EQ(dc.ExitCode(), 0u);
}

}  // namespace
}  // namespace dl::system_test
