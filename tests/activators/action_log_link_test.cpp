// An action's event-log lines through the real messenger link: the library's client in this
// process, the stand-in's server side on a thread of its own. With logging on, each line reaches
// the server as a request to "EventLogger", command 75, byte for byte; with logging off, none.
#include <memory>

#include "library/entry/embedded_application.h"
#include "library/link/messenger_client.h"
#include "library/runtime/plugin_abstract.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "protocol/message_names.h"
#include "tests/activators/activators_fixture.h"
#include "tests/support/pump.h"
#include "tools/devcenter/messenger_server_thread.h"

using namespace std::chrono_literals;

namespace dl::activators::test {
namespace {

using devcenter::MessengerServer;
using devcenter::MessengerServerThread;

// Joins an embedded application and a real messenger client in this process to a messenger server
// running on its own thread, and makes the client the event-log sink only once the server has seen
// it register.
class ActionLogLink : public ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    // No sink while the client is being built, so no line can go into a link that is not up yet.
    model::SetEventLogSink(nullptr);
    // The server's notification callback does nothing; what it received is read back later through
    // Call.
    server_ = std::make_unique<MessengerServerThread>([](const std::string&, nlohmann::json) {});
    entry::ApplicationEnvironment env;
    // The rule dispatcher and virtual desktops are plain abstract plugins that carry only those
    // names.
    env.createRuleDispatcher = [] { return model::RefPtr<runtime::IPlugin>(new runtime::TAbstractPlugin(L"RuleDispatcher")); };
    env.createVirtualDesktops = [] { return model::RefPtr<runtime::IPlugin>(new runtime::TAbstractPlugin(L"VirtualDesktops")); };
    env.findWindow = [](const char* cls, const char* title) { return ::FindWindowA(cls, title); };
    app_ = model::RefPtr<entry::TEmbeddedApplication>(new entry::TEmbeddedApplication(std::move(env)));
    app_->Init();
    link::MessengerEnvironment menv;
    menv.handshakeMessage = ::RegisterWindowMessageW(protocol::kHandshakeMessageName);
    // The client reads the busy count from busy_, which TearDown sets to zero before waiting for
    // the client thread to end.
    menv.busyCount = [this] { return busy_.load(); };
    menv.resumeWanted = &resumeWanted_;
    client_ = link::TMessengerClient::Create(std::move(menv));
    client_->RegisterServerMessageDispatcher(app_.Get());
    client_->ResumeClientThread();
    // Pumps messages for up to ten seconds until the server counts a registration, so every line
    // logged after the sink is set has a registered client to go through.
    ASSERT_TRUE(dl::test::PumpUntil([&] {
      int n = 0;
      server_->Call([&](MessengerServer& s) { n = s.RegistrationCount(); });
      return n > 0;
    }, 10s)) << "the client did not register";
    model::SetEventLogSink(client_.Get());
  }
  void TearDown() override {
    // The sink is cleared first so that nothing the fixture's teardown logs goes to a client that
    // is shutting down.
    model::SetEventLogSink(nullptr);
    ActivatorsFixture::TearDown();
    client_->Done();
    busy_ = 0;
    // Waits for the client thread to finish; when OpenThread returns null the thread is taken as
    // already gone.
    dl::test::PumpUntil([&] {
      platform::UniqueHandle thread(::OpenThread(SYNCHRONIZE, FALSE, client_->GetClientThreadId()));
      return !thread || ::WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
    }, 10s);
    // The dispatcher is unregistered only after the client thread has stopped, and the application
    // is done last.
    client_->UnregisterServerMessageDispatcher();
    app_->Done();
  }
  // The lines the server received for the event logger from the action.
  std::vector<devcenter::ReceivedRequest> LoggerRequests() {
    // Only requests whose data contains the action's class name between semicolons are kept, which
    // leaves out the registration and any other traffic.
    std::vector<devcenter::ReceivedRequest> all, out;
    server_->Call([&](MessengerServer& s) { all = s.Requests(); });
    for (auto& r : all)
      if (r.request.commandData.find(";TTestCycleAction;") != std::string::npos) out.push_back(std::move(r));
    return out;
  }

  std::unique_ptr<MessengerServerThread> server_;
  model::RefPtr<entry::TEmbeddedApplication> app_;
  std::atomic<long> busy_{0};
  std::atomic<bool> resumeWanted_{false};
  model::RefPtr<link::TMessengerClient> client_;
};

TEST_F(ActionLogLink, SuccessAndFailureLinesReachTheStandInByteForByteOnlyWhileLoggingIsOn) {
  HWND wnd = nullptr;
  auto ext = Extend(L"\\window_rule_name=52756C6531\\trigger=TESTMESSAGETRIGGER{\\name=Buttons"
                    L"\\agent={\\name=B1\\action_name=Act\\x=1}}\\action=TESTCYCLEACTION{\\name=Act}",
                    &wnd);
  ASSERT_TRUE(ext);
  auto trigger = Trigger(*ext, L"Buttons");
  auto agents = trigger->GetAgents();
  auto b1 = agents->GetItems(0);
  auto action = Action(*ext, L"Act");
  ASSERT_TRUE(b1 && action);

  // Four runs: one success with logging off, then a success and a throwing failure with it on,
  // then a failure with it off again; only the middle two should reach the server.
  model::SetEventLogEnabled(false);
  ASSERT_TRUE(action->ExecuteOperation(L"A", b1.Get()));
  model::SetEventLogEnabled(true);
  ASSERT_TRUE(action->ExecuteOperation(L"B", b1.Get()));
  EXPECT_FALSE(action->ExecuteOperation(L"THROW", b1.Get()));
  model::SetEventLogEnabled(false);
  EXPECT_FALSE(action->ExecuteOperation(L"THROW", b1.Get()));

  // Waits for the two expected lines, then pumps another 300 ms so that a late line from a run
  // made while logging was off would still be counted.
  ASSERT_TRUE(dl::test::PumpUntil([&] { return LoggerRequests().size() >= 2; }, 10s));
  dl::test::PumpUntil([] { return false; }, 300ms);
  const auto requests = LoggerRequests();
  ASSERT_EQ(requests.size(), 2u) << "lines went out while logging was off";
  char ids[32];
  // Process and thread ids, each in eight upper-case hex digits followed by a semicolon; the
  // window handle uses the same eight-digit form.
  std::snprintf(ids, sizeof ids, "%08lX;%08lX;", ::GetCurrentProcessId(), ::GetCurrentThreadId());
  char handle[24];
  std::snprintf(handle, sizeof handle, "%08llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(wnd)));
  const std::string head = std::string(ids) + "Rule1;" + platform::WideToAnsi(ext->GetWndClassName()) + ";" + handle +
                           ";TTestCycleAction;";
  EXPECT_EQ(requests[0].request.receiver, "EventLogger");
  EXPECT_EQ(requests[0].request.commandCode, 75u);
  EXPECT_EQ(requests[0].request.commandData, head + "B;Buttons.B1;\\name=B1\\x=1");
  EXPECT_EQ(requests[1].request.receiver, "EventLogger");
  EXPECT_EQ(requests[1].request.commandCode, 75u);
  // The failing run's line ends with the error text in braces after the agent's stored parameters.
  EXPECT_EQ(requests[1].request.commandData, head + "THROW;Buttons.B1;\\name=B1\\x=1;{broken| really}");
}

}  // namespace
}  // namespace dl::activators::test
