// The library as shipped builds triggers and agents: Wine's notepad, given a rule with a
// window-appearance trigger whose agent names an action of a class nobody registered, is
// extended, keeps working, and the event log at the stand-in shows the unknown action class
// skipped while the trigger's class is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "protocol/service_codes.h"
#include "library/extender/window_extender.h"
#include "platform/registered_messages.h"
#include "tests/support/extender_ping.h"
#include "tests/host/host_test_support.h"
#include "tools/devcenter/child_process.h"

namespace dl::activators::test {
namespace {
namespace t = host::test;

// Notepad's rule: a trigger of the library's own class, an action of a class it does not have.
constexpr char kRules[] = R"({
  "event_log": true,
  "records": [
    {"group": {"skin": "Default", "rules": [
      {"type": "specific", "name": "Notepad",
       "params": "\\window_rule_name=4E6F7465706164\\trigger=WMCREATEMESSAGETRIGGER{\\name=Appear\\agent={\\name=M1\\action_name=Act}}\\action=NOSUCHACTIONCLASS{\\name=Act}",
       "criteria": [{"class": "Notepad"}]}
    ]}}
  ]
})";

TEST(NotepadTrigger, RuledNotepadGetsItsTriggerAndKeepsWorking) {
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"activators"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  t::WriteFileBytes(folder.Path() + L"rules.json", kRules);
  auto dc = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                           L" run --launch notepad.exe --hold-ms 8000 --rules " +
                                           devcenter::QuoteArgument(folder.Path() + L"rules.json") + L" --log " +
                                           devcenter::QuoteArgument(folder.Path() + L"record.jsonl"));
  HWND notepad = nullptr;
  bool extended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(7);
  for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
    notepad = ::FindWindowW(L"Notepad", nullptr);
    if (notepad) {
      if (dl::test::AnswersAsExtended(notepad)) {
        extended = true;
        break;
      }
      // A window event, as a user's would be, makes the dispatcher look at the window.
      ::SetWindowPos(notepad, nullptr, 40 + (step % 2), 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(notepad) << "notepad did not start";
  EXPECT_TRUE(extended) << "notepad's window was not extended";
  // Its agent found no action: the window works as before.
  DWORD_PTR length = 0;
  EXPECT_TRUE(::SendMessageTimeoutW(notepad, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 2000, &length));
  EXPECT_GT(length, 0u);
  EXPECT_TRUE(dc.WaitForExit(60000));
  EXPECT_EQ(dc.ExitCode(), 0u);
  int attach = 0, actionSkipped = 0, triggerSkipped = 0;
  for (const auto& line : t::ReadLines(folder.Path() + L"record.jsonl")) {
    if (line.find("\"event\":\"request\"") == std::string::npos || line.find("EventLogger") == std::string::npos)
      continue;
    attach += line.find("Notepad;Notepad;") != std::string::npos &&
              line.find("TWindowExtender;AttachWindow;-") != std::string::npos;
    actionSkipped += line.find("WindowExtender;action;NOSUCHACTIONCLASS;unknown class skipped") != std::string::npos;
    triggerSkipped += line.find("WMCREATEMESSAGETRIGGER;unknown class skipped") != std::string::npos;
  }
  EXPECT_EQ(attach, 1) << "the attach line did not reach the stand-in once";
  EXPECT_EQ(actionSkipped, 1) << "the unknown action class was not reported";
  EXPECT_EQ(triggerSkipped, 0) << "the library does not know the appearance trigger";
}

}  // namespace
}  // namespace dl::activators::test
