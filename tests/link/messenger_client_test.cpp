// The messenger client in this process, talking to the stand-in's server side on another
// thread: registration, requests, replies, commands, announcements, frames a rogue sends,
// and the ways the server can go away.
#include "library/link/messenger_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "library/entry/embedded_application.h"
#include "library/model/event_log.h"
#include "library/runtime/plugin_abstract.h"
#include "platform/handles.h"
#include "protocol/frame_codec.h"
#include "protocol/message_names.h"
#include "protocol/messenger_names.h"
#include "tests/support/pump.h"
#include "tools/devcenter/messenger_server_thread.h"

namespace dl::link {
namespace {

using devcenter::MessengerServer;
using devcenter::MessengerServerThread;
using runtime::CommandData;
using model::RefPtr;
using namespace std::chrono_literals;

// One call a plug-in received: plugin is the narrowed plug-in name; wnd and sub are filled only by
// the window-addressed overload and stay null and empty otherwise.
struct Heard {
  std::string plugin;
  int code;
  CommandData data;
  HWND wnd = nullptr;
  std::string sub;
};

// What the plug-ins hear; written on the client thread, read on the test thread.
struct Journal {
  // Guards heard, since the client thread appends while the test thread reads.
  std::mutex mutex;
  std::vector<Heard> heard;
  void Add(Heard h) {
    std::lock_guard lock(mutex);
    heard.push_back(std::move(h));
  }
  std::vector<Heard> Copy() {
    std::lock_guard lock(mutex);
    return heard;
  }
  // Counts over a snapshot from Copy, so the lock is not held while matching; each entry with the
  // same plugin and code adds one.
  int Count(const std::string& plugin, int code) {
    int n = 0;
    for (const Heard& h : Copy()) n += h.plugin == plugin && h.code == code;
    return n;
  }
};

// Writes both overloads of OnMessageFromServer into the shared journal; the using-declaration
// keeps the base overloads visible next to the two overrides.
class ListeningPlugin : public runtime::TAbstractPlugin, public virtual runtime::IServerMessageRedirector {
 public:
  ListeningPlugin(std::wstring_view name, Journal& journal) : TAbstractPlugin(name), journal_(journal) {}
  using TAbstractPlugin::OnMessageFromServer;
  void OnMessageFromServer(int code, const CommandData& data) override {
    journal_.Add({Name(), code, data});
  }
  void OnMessageFromServer(HWND wnd, std::wstring_view sub, int code, const CommandData& data) override {
    journal_.Add({Name(), code, data, wnd, std::string(sub.begin(), sub.end())});
  }

 protected:
  // Answering the redirector interface id is what lets the application hand server messages to
  // this plug-in; every other id goes to the base class.
  void* FindInterface(const model::Guid& iid) noexcept override {
    if (iid == runtime::IServerMessageRedirector::kIid) return static_cast<runtime::IServerMessageRedirector*>(this);
    return TAbstractPlugin::FindInterface(iid);
  }

 private:
  // Narrows each wide character to char by truncation, which keeps the plain ASCII names used here
  // intact.
  std::string Name() {
    const std::wstring n = GetName();
    return std::string(n.begin(), n.end());
  }
  Journal& journal_;
};

// Collects the client's reply and failure callbacks under one mutex; the callbacks may arrive on
// the client thread, so tests read them only through the copying accessors.
class RecordingSender final : public model::TInterfacedObject, public virtual IMessageSender {
 public:
  void OnMessageProcessed(int code, std::uintptr_t dataId, const Bytes& result) override {
    std::lock_guard lock(mutex_);
    processed.push_back({code, dataId, result});
  }
  void OnSendMessageFailed(int code, std::uintptr_t dataId) override {
    std::lock_guard lock(mutex_);
    // A failure has no result, so its Call keeps an empty result.
    failed.push_back({code, dataId, {}});
  }
  struct Call {
    int code;
    std::uintptr_t dataId;
    Bytes result;
  };
  std::vector<Call> Processed() {
    std::lock_guard lock(mutex_);
    return processed;
  }
  std::vector<Call> Failed() {
    std::lock_guard lock(mutex_);
    return failed;
  }

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override {
    if (iid == IMessageSender::kIid) return static_cast<IMessageSender*>(this);
    return TInterfacedObject::FindInterface(iid);
  }

 private:
  std::mutex mutex_;
  std::vector<Call> processed, failed;
};

// Runs one client in this process against a server thread, with two listening plug-ins whose calls
// land in journal_.
class MessengerLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client needs this registered message id for handshakes; zero means registration failed
    // and nothing else in the test could work.
    handshake_ = ::RegisterWindowMessageW(protocol::kHandshakeMessageName);
    ASSERT_NE(handshake_, 0u);
  }
  // Done first, then the busy counter drops to 0, because the client thread waits while it is
  // above 0; only after the thread has ended is the dispatcher unregistered, and the application
  // is done last.
  void TearDown() override {
    if (client_) {
      client_->Done();
      busy_ = 0;
      EXPECT_TRUE(test::PumpUntil([&] { return ThreadEnded(); }, 10s)) << "the client thread did not end";
      client_->UnregisterServerMessageDispatcher();
    }
    if (app_) app_->Done();
  }

  void StartServer() {
    // Every server event is kept as "event json" text so a failed registration can dump them.
    server_ = std::make_unique<MessengerServerThread>([this](const std::string& event, nlohmann::json fields) {
      std::lock_guard lock(eventsMutex_);
      events_.push_back(event + " " + fields.dump());
    });
  }

  // The application with listening plug-ins, and its client, resumed as the get-message hook would.
  void StartClient(bool resume = true, UINT serverCheckMs = 5000) {
    entry::ApplicationEnvironment env;
    // Both factories create listeners that share journal_, so one journal shows what each named
    // plug-in heard.
    env.createRuleDispatcher = [this] { return RefPtr<runtime::IPlugin>(new ListeningPlugin(L"RuleDispatcher", journal_)); };
    env.createVirtualDesktops = [this] { return RefPtr<runtime::IPlugin>(new ListeningPlugin(L"VirtualDesktops", journal_)); };
    env.findWindow = [](const char* cls, const char* title) { return ::FindWindowA(cls, title); };
    app_ = RefPtr<entry::TEmbeddedApplication>(new entry::TEmbeddedApplication(std::move(env)));
    app_->Init();

    MessengerEnvironment menv;
    menv.handshakeMessage = handshake_;
    // The counter is read through a lambda at each check, so a test can change busy_ after the
    // client exists.
    menv.busyCount = [this] { return busy_.load(); };
    // The client raises this flag while its thread waits suspended and lowers it once resumed; the
    // first test checks both sides.
    menv.resumeWanted = &resumeWanted_;
    menv.serverCheckPeriodMs = serverCheckMs;
    menv.watchdogPeriodMs = watchdogMs_;
    client_ = TMessengerClient::Create(std::move(menv));
    client_->RegisterServerMessageDispatcher(app_.Get());
    // With resume false the thread stays suspended, which the tests of queuing, the watchdog and
    // late servers rely on.
    if (resume) client_->ResumeClientThread();
  }

  // Reopens the client thread by its id on each call; a failed OpenThread counts as ended as well
  // as a zero-timeout wait that finds the thread signalled.
  bool ThreadEnded() {
    platform::UniqueHandle thread(::OpenThread(SYNCHRONIZE, FALSE, client_->GetClientThreadId()));
    return !thread || ::WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
  }

  // When registration does not happen, every server event, every heard call and the client state
  // are reported as failures to show where the exchange stopped.
  bool Registered() {
    const bool ok = RegisteredWithin();
    if (!ok) {
      std::lock_guard lock(eventsMutex_);
      for (const std::string& e : events_) ADD_FAILURE() << "server: " << e;
      for (const Heard& h : journal_.Copy()) ADD_FAILURE() << "heard: " << h.plugin << " " << h.code;
      ADD_FAILURE() << "state " << client_->GetState() << " registered " << client_->IsRegistered(0);
    }
    return ok;
  }
  bool RegisteredWithin() {
    // Registration counts only when both sides agree: the server has recorded at least one
    // registration and RuleDispatcher has heard kBroadcastServerRegistered.
    return test::PumpUntil([&] {
      int n = 0;
      server_->Call([&](MessengerServer& s) { n = s.RegistrationCount(); });
      return n > 0 && journal_.Count("RuleDispatcher", runtime::kBroadcastServerRegistered) > 0;
    });
  }

  // Takes the request list on the server thread through Call, so it is a copy safe to read here.
  std::vector<devcenter::ReceivedRequest> Requests() {
    std::vector<devcenter::ReceivedRequest> out;
    server_->Call([&](MessengerServer& s) { out = s.Requests(); });
    return out;
  }

  UINT handshake_ = 0;
  std::mutex eventsMutex_;
  std::vector<std::string> events_;
  std::unique_ptr<MessengerServerThread> server_;
  Journal journal_;
  RefPtr<entry::TEmbeddedApplication> app_;
  // Atomic because the client thread reads it through busyCount while tests change it.
  std::atomic<long> busy_{0};
  std::atomic<bool> resumeWanted_{false};
  // Read by StartClient, so a test must set it before starting the client.
  DWORD watchdogMs_ = 10000;
  RefPtr<TMessengerClient> client_;
};

TEST_F(MessengerLink, ResumedClientRegistersAndThePluginsHearItWithTheClientWindow) {
  StartServer();
  StartClient(false);
  EXPECT_EQ(client_->GetState(), kStateSuspended);
  // The client was created with resume false, so the flag must be up before ResumeClientThread and
  // down after it.
  EXPECT_TRUE(resumeWanted_.load()) << "the get-message hook's flag must be up while the thread waits";
  EXPECT_TRUE(client_->IsActive()) << "a server window existed at creation";
  client_->ResumeClientThread();
  EXPECT_FALSE(resumeWanted_.load());
  ASSERT_TRUE(Registered());

  const HWND clientWnd = client_->GetWindow();
  ASSERT_TRUE(clientWnd);
  // Both registration broadcasts must carry the client window handle cut to 32 bits and packed as
  // one integer.
  const auto packed = protocol::PackInteger(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(clientWnd)));
  ASSERT_TRUE(test::PumpUntil([&] { return journal_.Count("VirtualDesktops", runtime::kBroadcastShellServerRegistered) == 1; }))
      << "the shell server's announcement did not reach the plug-ins";
  // Every registration broadcast, to either plug-in, is checked against that packed handle.
  for (const Heard& h : journal_.Copy()) {
    if (h.code == runtime::kBroadcastServerRegistered || h.code == runtime::kBroadcastShellServerRegistered) {
      EXPECT_EQ(h.data, packed) << h.plugin;
    }
  }
  EXPECT_EQ(client_->GetState(), kStateConnected);
  EXPECT_TRUE(client_->IsRegistered(0));
  EXPECT_TRUE(client_->IsRegistered(1));
  EXPECT_FALSE(client_->NeedRestart()) << "the client thread runs";

  std::vector<devcenter::RegisteredClient> clients;
  server_->Call([&](MessengerServer& s) { clients = s.Clients(); });
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0].window, clientWnd);
  EXPECT_EQ(clients[0].processId, ::GetCurrentProcessId());
  // The server records the window title, which must equal this executable's ANSI module path.
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  EXPECT_EQ(clients[0].title, exe) << "the client window is titled with the executable's path";

  HWND handler = nullptr;
  // The handler window the server keeps for server 0 must be the application's main center window.
  server_->Call([&](MessengerServer& s) { handler = s.HandlerWindow(0); });
  EXPECT_EQ(app_->GetMainCenterWindow(), handler);
}

TEST_F(MessengerLink, RequestArrivesDecodedWithTheClientsProcess) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // Three packed fields; the server must see exactly these bytes as the command data.
  const Bytes data = protocol::FieldWriter().AddAll(0x1234, 3, true).Take();
  EXPECT_TRUE(client_->SendMessage(L"VirtualDesktops", 29, data, 0, nullptr, 0));
  ASSERT_TRUE(test::PumpUntil([&] { return !Requests().empty(); }));
  const auto request = Requests().front();
  EXPECT_EQ(request.request.receiver, "VirtualDesktops");
  EXPECT_EQ(request.request.commandCode, 29u);
  EXPECT_EQ(request.request.commandData, data);
  EXPECT_EQ(request.request.processId, ::GetCurrentProcessId());
  EXPECT_EQ(request.senderWindow, nullptr) << "no sender: no reply wanted";
  // A request sent with no sender leaves the pending list once it has gone out.
  EXPECT_TRUE(test::PumpUntil([&] { return client_->PendingCount() == 0; })) << "sent without a sender: forgotten";
}

TEST_F(MessengerLink, RequestsBeforeTheWindowExistsWaitAndGoOutInOrder) {
  StartServer();
  StartClient(false);
  // The thread is still suspended, so no client window exists and the three requests, to an empty
  // receiver, wait in the pending list.
  for (int code : {5, 6, 7}) EXPECT_TRUE(client_->SendMessage(L"", code, {}, 0, nullptr, 0));
  EXPECT_EQ(client_->PendingCount(), 3u);
  client_->ResumeClientThread();
  // After resume all three go out in the order they were sent: codes 5, 6, 7.
  ASSERT_TRUE(test::PumpUntil([&] { return Requests().size() == 3; }));
  const auto requests = Requests();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(requests[i].request.commandCode, 5u + i);
}

TEST_F(MessengerLink, ReplyReachesItsSenderAndAReplyWithoutSenderCallsNobody) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  RefPtr<RecordingSender> sender(new RecordingSender);
  // The server echoes the command data back, and the reply must return the dataId 0xABCD unchanged
  // to this sender.
  ASSERT_TRUE(client_->SendMessage(L"Echo", 41, "payload", 0xABCD, sender.Get(), 0));
  ASSERT_TRUE(test::PumpUntil([&] { return sender->Processed().size() == 1; })) << "no reply reached the sender";
  const auto call = sender->Processed().front();
  EXPECT_EQ(call.code, 41);
  EXPECT_EQ(call.dataId, 0xABCDu);
  EXPECT_EQ(call.result, "payload") << "the stand-in echoes the command data";
  // A request with a sender carries the client window as its sender window, which is where the
  // reply is sent.
  EXPECT_EQ(Requests().front().senderWindow, client_->GetWindow());
  EXPECT_EQ(client_->PendingCount(), 0u);

  // A request without a sender, then a reply for it and one for an id nobody used.
  ASSERT_TRUE(client_->SendMessage(L"Quiet", 42, "x", 0, nullptr, 0));
  RefPtr<RecordingSender> waiting(new RecordingSender);
  // From here the server sends no replies on its own, so the Waiting request stays pending.
  server_->Call([](MessengerServer& s) { s.SetReplyToSenders(false); });
  ASSERT_TRUE(client_->SendMessage(L"Waiting", 43, "y", 7, waiting.Get(), 0));
  ASSERT_TRUE(test::PumpUntil([&] { return Requests().size() == 3; }));
  // Requests are Echo, Quiet and Waiting in that order, so index 1 is Quiet's message id.
  const std::uint32_t quietId = Requests()[1].request.messageId;
  bool sent = false;
  // Kind 1 frames are replies: one for Quiet, which has no sender, and one for an id no request
  // used; neither may call any sender.
  server_->Call([&](MessengerServer& s) {
    sent = s.SendFrame(client_->GetWindow(), 1, protocol::EncodeReply(quietId, "r")) &&
           s.SendFrame(client_->GetWindow(), 1, protocol::EncodeReply(quietId + 1000, "r"));
  });
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sender->Processed().size() == 1 && sender->Failed().empty());
  EXPECT_TRUE(waiting->Processed().empty() && waiting->Failed().empty());
  // Only Waiting is left: Echo was answered and Quiet had no sender.
  EXPECT_EQ(client_->PendingCount(), 1u) << "the request that waits for its reply is still pending";
}

TEST_F(MessengerLink, CommandsReachThePluginTheyAreAddressedTo) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // A name-value list as command data must reach the plug-in byte for byte.
  const Bytes list = protocol::PackNameValueList({{"1", "Desk one"}, {"2", "Desk two"}});
  server_->Call([&](MessengerServer& s) {
    // Window 0 and a plain plug-in path reach the plain overload; the second command names a
    // window and a sub path after the plug-in name, so it reaches the window-addressed overload
    // with wnd 0x12345 and sub "caption".
    s.SendCommand(0, 0, "plugins/VirtualDesktops", 28, list);
    s.SendCommand(0, 0x00012345, "plugins/RuleDispatcher/caption", 7, "z");
  });
  ASSERT_TRUE(test::PumpUntil([&] { return journal_.Count("VirtualDesktops", 28) == 1; }));
  ASSERT_TRUE(test::PumpUntil([&] { return journal_.Count("RuleDispatcher", 7) == 1; }));
  for (const Heard& h : journal_.Copy()) {
    if (h.code == 28) {
      EXPECT_EQ(h.data, list);
    }
    if (h.code == 7) {
      EXPECT_EQ(h.wnd, reinterpret_cast<HWND>(0x12345));
      EXPECT_EQ(h.sub, "caption");
      EXPECT_EQ(h.data, "z");
    }
  }
}

TEST_F(MessengerLink, AnnouncementOfANewServerWindowReRegistersWithoutAnExchange) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  const HWND before = client_->ServerWindow(0);
  int reached = 0;
  HWND fresh = nullptr;
  server_->Call([&](MessengerServer& s) {
    // Returns how many clients the announcement of the new window reached; this client is the only
    // one.
    reached = s.ReplaceServerWindow(0);
    fresh = s.ServerWindow(0);
  });
  ASSERT_EQ(reached, 1);
  EXPECT_NE(fresh, before);
  // The client switches to the announced window at once, and the plug-ins hear one unregistered
  // broadcast and a second registered broadcast, while the server counts no new registration
  // handshake.
  EXPECT_EQ(client_->ServerWindow(0), fresh);
  EXPECT_TRUE(client_->IsRegistered(0));
  EXPECT_EQ(journal_.Count("RuleDispatcher", runtime::kBroadcastServerUnregistered), 1);
  EXPECT_EQ(journal_.Count("RuleDispatcher", runtime::kBroadcastServerRegistered), 2);
  int registrations = 0;
  server_->Call([&](MessengerServer& s) { registrations = s.RegistrationCount(); });
  EXPECT_EQ(registrations, 1) << "no second registration handshake";
  EXPECT_FALSE(client_->NeedRestart());

  // Requests now go to the new window.
  ASSERT_TRUE(client_->SendMessage(L"After", 9, {}, 0, nullptr, 0));
  EXPECT_TRUE(test::PumpUntil([&] { return !Requests().empty(); }));
}

TEST_F(MessengerLink, UnregisteringAndUnloadHandshakesReachTheApplication) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // Unregistering server 1 clears its registration and tells VirtualDesktops that the shell server
  // is gone, checked straight after the call.
  server_->Call([](MessengerServer& s) { s.SendHandshake(0, protocol::kHandshakeUnregistered, 1); });
  EXPECT_FALSE(client_->IsRegistered(1));
  EXPECT_EQ(journal_.Count("VirtualDesktops", runtime::kBroadcastShellServerUnregistered), 1);
  // The unload handshake puts the application into unloading, broadcasts kBroadcastUnloading,
  // leaves the pump and, with the busy counter at 0, ends the thread.
  server_->Call([](MessengerServer& s) { s.SendHandshake(0, protocol::kHandshakeUnload, 0); });
  EXPECT_TRUE(app_->IsUnloading());
  EXPECT_EQ(journal_.Count("RuleDispatcher", runtime::kBroadcastUnloading), 1);
  EXPECT_TRUE(test::PumpUntil([&] { return client_->GetState() == kStateStopped; })) << "the pump was not left";
  EXPECT_TRUE(test::PumpUntil([&] { return ThreadEnded(); })) << "busy counter 0: the thread ends";
  EXPECT_FALSE(client_->NeedRestart()) << "the same server process is no restarted one";
}

// A frame sent as-is: its label for the trace, the frame kind, and the raw bytes.
struct RogueFrame {
  const char* name;
  ULONG_PTR kind;
  Bytes bytes;
};

TEST_F(MessengerLink, MalformedFramesAreIgnoredAndTheClientKeepsWorking) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // A well-formed command frame for VirtualDesktops code 28; cut keeps its first n bytes to make
  // truncated frames.
  const Bytes good = protocol::EncodeCommand({1, 0, "plugins/VirtualDesktops", 28, "ok"});
  auto cut = [&](std::size_t n) { return good.substr(0, n); };
  // Two integer fields, then a four-byte receiver count far larger than the three bytes that
  // follow.
  const Bytes huge = protocol::FieldWriter().Integer(1).Integer(0).Take() + Bytes("\xFF\xFF\xFF\x7F", 4) + "abc";
  // Kind 2 carries commands and kind 1 replies; kinds 3 and all bits set are unknown to the
  // client.
  const std::vector<RogueFrame> frames = {
      {"empty", 2, ""},
      {"shorter than the header", 2, Bytes("\x04\x00", 2)},
      {"id only", 2, cut(8)},
      {"cut in the receiver", 2, cut(20)},
      {"cut before the data", 2, cut(good.size() - 6)},
      {"huge receiver count", 2, huge},
      {"unknown kind", 3, good},
      {"kind of all bits", static_cast<ULONG_PTR>(-1), good},
      {"reply without a result", 1, cut(8)},
  };
  for (const RogueFrame& f : frames) {
    SCOPED_TRACE(f.name);
    bool delivered = false;
    // Delivery means the client window still answered after each bad frame.
    server_->Call([&](MessengerServer& s) { delivered = s.SendFrame(client_->GetWindow(), f.kind, f.bytes); });
    EXPECT_TRUE(delivered) << "the client window stopped answering";
  }
  // A record that claims bytes without a buffer, straight to the window.
  COPYDATASTRUCT lying{2, 64, nullptr};
  DWORD_PTR answer = 0;
  // Succeeding within the 2 s timeout shows the window handled the record instead of hanging.
  EXPECT_TRUE(::SendMessageTimeoutW(client_->GetWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&lying),
                                    SMTO_BLOCK, 2000, &answer));
  // The truncated copies of the good frame carry code 28, so any count here means a malformed
  // frame was delivered.
  EXPECT_EQ(journal_.Count("VirtualDesktops", 28), 0) << "a malformed frame reached a plug-in";

  // The intact frame afterwards must still reach the plug-in, and the client stays connected.
  server_->Call([&](MessengerServer& s) { s.SendFrame(client_->GetWindow(), 2, good); });
  EXPECT_TRUE(test::PumpUntil([&] { return journal_.Count("VirtualDesktops", 28) == 1; }));
  EXPECT_EQ(client_->GetState(), kStateConnected);
}

TEST_F(MessengerLink, EventLogLinesGoOutOnlyWhileTheSwitchIsOn) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // The client becomes the log sink, and only the line written while logging is enabled may become
  // a request.
  model::SetEventLogSink(client_.Get());
  model::SetEventLogEnabled(false);
  model::WriteEventLog(L"silent");
  model::SetEventLogEnabled(true);
  model::WriteEventLog(L"hello log");
  model::SetEventLogEnabled(false);
  model::SetEventLogSink(nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return !Requests().empty(); }));
  // Pumps a further 300 ms so a late "silent" request would still be caught by the size check.
  test::PumpUntil([] { return false; }, 300ms);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request.receiver, "EventLogger");
  EXPECT_EQ(requests[0].request.commandCode, 75u);
  // The data must be two fields of eight uppercase hex digits, each followed by a semicolon, then
  // the text.
  EXPECT_TRUE(std::regex_match(requests[0].request.commandData, std::regex("[0-9A-F]{8};[0-9A-F]{8};hello log")))
      << requests[0].request.commandData;
}

TEST_F(MessengerLink, AClientNobodyResumesResumesItselfAfterTheWatchdogPeriodAndRegisters) {
  // A short watchdog period lets the suspended thread resume itself within Registered's wait.
  watchdogMs_ = 300;
  StartServer();
  StartClient(false);  // a process that never retrieves a message: nothing resumes the thread
  EXPECT_EQ(client_->GetState(), kStateSuspended);
  ASSERT_TRUE(Registered());
  EXPECT_EQ(client_->GetState(), kStateConnected);
  // Resuming itself also lowers the flag the get-message hook would have cleared.
  EXPECT_FALSE(resumeWanted_.load());
}

TEST_F(MessengerLink, AServerThatAppearsBeforeTheFirstQuestionIsFoundAndCarriesTheRequest) {
  StartClient(false);  // no main program yet: creation does not look for it
  StartServer();
  // No server existed at creation, so IsActive looks the server window up now and finds the thread
  // started since.
  EXPECT_TRUE(client_->IsActive()) << "the first question looks for the server window";
  EXPECT_NE(client_->GetServerProcessId(), 0u);
  // The request waits in the pending list while the thread is suspended and goes out after resume.
  EXPECT_TRUE(client_->SendMessage(L"VirtualDesktops", 20, protocol::PackInteger(0x1234), 0, nullptr, 0));
  client_->ResumeClientThread();
  ASSERT_TRUE(Registered());
  ASSERT_TRUE(test::PumpUntil([&] { return !Requests().empty(); }));
  EXPECT_EQ(Requests()[0].request.receiver, "VirtualDesktops");
}

TEST_F(MessengerLink, WithoutAServerRequestsAreRefusedAndTheSenderHearsSo) {
  StartClient(false);
  // No server window exists, so the client is inactive.
  EXPECT_FALSE(client_->IsActive());
  RefPtr<RecordingSender> sender(new RecordingSender);
  // With no server, SendMessage returns false and reports the failure to the sender at once, with
  // its dataId, before returning.
  EXPECT_FALSE(client_->SendMessage(L"VirtualDesktops", 20, {}, 5, sender.Get(), 0));
  ASSERT_EQ(sender->Failed().size(), 1u) << "a dropped request must not be lost silently";
  EXPECT_EQ(sender->Failed()[0].dataId, 5u);
  EXPECT_EQ(client_->PendingCount(), 0u);
}

TEST_F(MessengerLink, NoServerFoundByTheTimerUnloadsAndTheThreadWaitsForTheBusyCounter) {
  // A busy counter above 0 keeps the thread alive after it stops, which the test checks later.
  busy_ = 1;  // a hook call in progress somewhere in the process
  // The client checks for the server every 200 ms; none is ever started.
  StartClient(true, 200);
  ASSERT_TRUE(test::PumpUntil([&] { return app_->IsUnloading(); }, 10s)) << "the timer did not find the server gone";
  EXPECT_EQ(journal_.Count("RuleDispatcher", runtime::kBroadcastUnloading), 1);
  EXPECT_TRUE(test::PumpUntil([&] { return client_->GetState() == kStateStopped; }));
  // After 400 ms more the thread must still be alive, because the counter is still 1.
  test::PumpUntil([] { return false; }, 400ms);
  EXPECT_FALSE(ThreadEnded()) << "the thread must wait while the busy counter is above 0";
  busy_ = 0;
  EXPECT_TRUE(test::PumpUntil([&] { return ThreadEnded(); }));
}

TEST_F(MessengerLink, ServerWindowGoneReportsTheRequestAsFailedToItsSender) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // Destroying the server thread takes its windows with it and sends the client no unregister.
  server_.reset();  // its windows go with its thread, without a word to the client
  RefPtr<RecordingSender> sender(new RecordingSender);
  // The request is accepted, and the failure reaches the sender later, with code and dataId
  // intact, once the server window is found gone.
  ASSERT_TRUE(client_->SendMessage(L"Lost", 50, "d", 77, sender.Get(), 0));
  ASSERT_TRUE(test::PumpUntil([&] { return sender->Failed().size() == 1; }, 10s));
  EXPECT_EQ(sender->Failed()[0].code, 50);
  EXPECT_EQ(sender->Failed()[0].dataId, 77u);
  EXPECT_TRUE(sender->Processed().empty());
  EXPECT_EQ(client_->PendingCount(), 0u);
}

TEST_F(MessengerLink, DoneFailsWhatIsPendingAndEndsTheThread) {
  StartServer();
  StartClient();
  ASSERT_TRUE(Registered());
  // Replies are off, so the request is still waiting when Done runs.
  server_->Call([](MessengerServer& s) { s.SetReplyToSenders(false); });
  RefPtr<RecordingSender> sender(new RecordingSender);
  ASSERT_TRUE(client_->SendMessage(L"Never", 60, {}, 1, sender.Get(), 0));
  ASSERT_TRUE(test::PumpUntil([&] { return !Requests().empty(); }));
  client_->Done();
  // Done reports the waiting request as failed before it returns, and also puts the application
  // into unloading.
  EXPECT_EQ(sender->Failed().size(), 1u) << "a request still waiting for its reply is reported failed";
  EXPECT_TRUE(app_->IsUnloading());
  EXPECT_TRUE(test::PumpUntil([&] { return ThreadEnded(); }));
  EXPECT_EQ(client_->GetState(), kStateStopped);
}

}  // namespace
}  // namespace dl::link
