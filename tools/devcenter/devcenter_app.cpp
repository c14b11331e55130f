#include "tools/devcenter/devcenter_app.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "protocol/product_names.h"
#include "protocol/plugin_commands.h"
#include "protocol/server_commands.h"
#include "protocol/service_codes.h"
#include "platform/config_folder.h"
#include "platform/process_modules.h"
#include "platform/text.h"
#include "tools/devcenter/child_process.h"
#include "tools/devcenter/help_text.h"
#include "tools/devcenter/match_tool.h"
#include "tools/devcenter/library_state.h"
#include "protocol/entry_state.h"
#include "tools/devcenter/link_options.h"
#include "tools/devcenter/link_tool.h"
#include "tools/devcenter/messenger_server_thread.h"
#include "tools/devcenter/main_events.h"
#include "tools/devcenter/module_probe.h"
#include "tools/devcenter/monitor_block_publisher.h"
#include "tools/devcenter/options.h"
#include "tools/devcenter/raw_input_window.h"
#include "tools/devcenter/ready_window.h"
#include "tools/devcenter/ruled_window.h"
#include "tools/devcenter/recorder.h"
#include "tools/devcenter/rule_block_publisher.h"
#include "tools/devcenter/rules_watcher.h"
#include "tools/devcenter/stop_signal.h"

namespace dl::devcenter {
namespace {
using nlohmann::json;

// The grace time handed to ChildProcess::Close for each launched application, at the end of a
// session or a probe.
constexpr DWORD kAppCloseGraceMs = 5000;
// The longest single wait of HoldWatching between two ticks; a 60000 ms hold thus looks at the
// rules file and the monitors about 300 times.
constexpr DWORD kWatchIntervalMs = 200;

// A command to every registered client; its record lines are the server's "command_sent".
void Broadcast(MessengerServerThread& link, Recorder& rec, const char* reason, const char* receiver,
               std::uint32_t code) {
  int reached = 0;
  // The count is written on the server's side inside Call and read after Call returns, so the
  // broadcast record carries the server's own count of clients reached.
  link.Call([&](MessengerServer& server) { reached = server.SendCommand(0, 0, receiver, code, {}); });
  rec.Emit("command_broadcast", {{"reason", reason}, {"receiver", receiver}, {"code", code}, {"clients_reached", reached}});
}

// How a hold ended; RunSession records its own event for the host ending and for a stop, and none
// when the time simply elapsed.
enum class HoldEnd { kElapsed, kHostEnded, kStopped };

// Holds while the host runs, looking at the rules file and the monitors every tick, until
// the hold time has passed, the host ended or a script asked the stand-in to stop.
HoldEnd HoldWatching(ReadyWindow& window, HANDLE hostProcess, HANDLE stop, DWORD holdMs,
                     const std::function<void()>& tick) {
  // The deadline uses the 64-bit tick count, which does not wrap around as the 32-bit GetTickCount
  // does after about 49 days.
  const ULONGLONG end = ::GetTickCount64() + holdMs;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return HoldEnd::kElapsed;
    // Each wait is the time left, capped at kWatchIntervalMs: with 450 ms left the waits are about
    // 200, 200, then 50.
    const auto slice = static_cast<DWORD>(std::min<ULONGLONG>(end - now, kWatchIntervalMs));
    // The index follows the handle order: 0 is the host's process, 1 the stop signal; any other
    // result (the slice ran out) runs the tick and loops.
    const int woke = window.WaitPumping({hostProcess, stop}, slice);
    if (woke == 0) return HoldEnd::kHostEnded;
    if (woke == 1) return HoldEnd::kStopped;
    tick();
  }
}

nlohmann::json DescribeDevices(const DisplayDevices& devices) {
  nlohmann::json list = nlohmann::json::array();
  // The device name's characters are widened one by one before the UTF-8 conversion, and the rect
  // is written as the array left, top, right, bottom.
  for (const auto& d : devices)
    list.push_back({{"device", Utf8(std::wstring(d.deviceName.begin(), d.deviceName.end()))},
                    {"rect", {d.realRect.left, d.realRect.top, d.realRect.right, d.realRect.bottom}},
                    {"attached", d.attached},
                    {"clone", d.cloneSlave}});
  return list;
}

// The monitor block, published at start; nothing when it cannot be made (reported).
std::optional<MonitorBlockPublisher> StartMonitorBlock(Recorder& rec) {
  std::optional<MonitorBlockPublisher> publisher;
  try {
    // Construction sits inside the try, so a throwing constructor, a failed first publish or a
    // failed record all end with no publisher.
    publisher.emplace();
    publisher->Publish(SeeDisplayDevices());
    rec.Emit("monitors_published", {{"devices", DescribeDevices(publisher->Published())}});
  } catch (const std::exception& e) {
    // With the publisher reset, the session makes no MonitorWatcher and never broadcasts a monitor
    // rebuild.
    publisher.reset();
    rec.Emit("monitors_error", {{"error", e.what()}});
  }
  return publisher;
}

unsigned long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A missing or unreadable log counts as size 0, so LinesSince later reads that log from its very
  // start.
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The two 32-bit halves of the size are joined into one 64-bit number.
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The lines appended to the host's event log since `offset`.
std::vector<std::string> LinesSince(const std::wstring& path, unsigned long long offset) {
  std::vector<std::string> lines;
  // Shared for reading and writing, so the open succeeds while the host still has the log open to
  // append to it.
  platform::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return lines;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  // A failed seek returns no lines rather than reading from the wrong place.
  if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return lines;
  std::string text;
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(file.get(), block, sizeof(block), &got, nullptr) && got > 0) text.append(block, got);
  for (const std::string& line : platform::SplitLines(text))
    if (!line.empty()) lines.push_back(Utf8(platform::AnsiToWide(line)));
  return lines;
}

// Starts each --launch program in order and waits up to moduleTimeoutMs for o.module to be loaded
// in it. allMapped is only ever cleared, so the caller starts it at true: one miss makes it false,
// and an empty launch list leaves it true.
void StartApps(const Options& o, Recorder& rec, std::vector<ChildProcess>& apps, bool& allMapped) {
  for (const std::wstring& exe : o.launch) {
    // Quoted so that a path with spaces stays a single argument.
    ChildProcess app = ChildProcess::Start(QuoteArgument(exe));
    rec.Emit("app_started", {{"exe", Utf8(exe)}, {"pid", app.Id()}});
    std::optional<std::wstring> path = WaitForLoadedModule(app.Id(), o.module, o.moduleTimeoutMs);
    json fields = {{"pid", app.Id()}, {"module", Utf8(o.module)}, {"mapped", path.has_value()}};
    if (path) fields["path"] = Utf8(*path);
    rec.Emit("module", fields);
    // An application whose module never showed up is still kept in apps, so it is closed at the
    // end like the others.
    allMapped = allMapped && path.has_value();
    apps.push_back(std::move(app));
  }
}

void RecordLinkSummary(MessengerServerThread& link, Recorder& rec) {
  // The server's lists are read inside Call, on the server's side, so the summary matches what the
  // server held at that moment.
  link.Call([&rec](MessengerServer& server) {
    nlohmann::json clients = nlohmann::json::array();
    for (const RegisteredClient& c : server.Clients())
      clients.push_back({{"pid", c.processId}, {"exe", c.title}});
    nlohmann::json requests = nlohmann::json::array();
    for (const ReceivedRequest& r : server.Requests())
      requests.push_back({{"pid", r.request.processId}, {"receiver", r.request.receiver}, {"code", r.request.commandCode}});
    rec.Emit("link_summary", {{"clients", clients}, {"requests", requests}, {"malformed_frames", server.MalformedFrameCount()}});
  });
}

// The raw-input window, on this thread, which the session pumps; nothing when it cannot be
// made (reported).
void StartRawInputWindow(Recorder& rec, std::optional<RawInputWindow>& window) {
  try {
    // As with the monitor block, a failure to make the window leaves nothing and the session goes
    // on; its key count is then not recorded.
    window.emplace();
    rec.Emit("raw_input_window", {{"window", reinterpret_cast<UINT_PTR>(window->Handle())},
                                  {"registered", window->Registered()}});
  } catch (const std::exception& e) {
    window.reset();
    rec.Emit("raw_input_window", {{"error", e.what()}});
  }
}

// One full session. Its order matters: the blocks and the server exist before the host starts, so
// the host and the clients find them. The event log's size is taken before the host can write, and
// the host is asked to shut down only after the hold.
int RunSession(const Options& o, Recorder& rec) {
  MainEvents events;
  // Reset before the host starts, so a signal left from an earlier session is not taken as this
  // host's startup.
  events.Reset();
  std::optional<RuleBlockPublisher> publisher;
  std::optional<RulesWatcher> rules;
  // The rules file is optional; without --rules there is no rule block, no watcher and no desktops
  // to push.
  if (!o.rulesFile.empty()) {
    publisher.emplace();
    rules.emplace(o.rulesFile, *publisher, rec);
    (void)rules->PublishNow();
  }
  std::optional<MonitorBlockPublisher> monitorBlock = StartMonitorBlock(rec);
  std::optional<MonitorWatcher> monitors;
  // The watcher exists only with a monitor block, which is why the tick may dereference
  // monitorBlock when monitors is set.
  if (monitorBlock) monitors.emplace(*monitorBlock);
  ReadyWindow window;
  std::optional<RawInputWindow> rawInput;
  StartRawInputWindow(rec, rawInput);
  StopSignal stop;
  // The link's server side, answering clients on its own thread from before the host starts.
  MessengerServerThread link([&rec](const std::string& event, nlohmann::json fields) { rec.Emit(event, std::move(fields)); });
  // A stop command from `devcenter stop` raises the session's stop signal, which ends HoldWatching
  // with kStopped; the handler is removed again near the end of the session.
  link.Call([&stop](MessengerServer& server) { server.SetStopHandler([&stop] { stop.Raise("stop_command"); }); });
  // The desktops of the rules file, pushed to each client as it registers.
  const auto publishDesktops = [&] {
    // Nothing is pushed until the rules file has been published at least once.
    if (!rules || !rules->LastPublished()) return;
    const RulesFile& file = *rules->LastPublished();
    link.Call([&](MessengerServer& server) { server.SetDesktops(file.desktops, file.currentDesktop); });
  };
  // Pushed before the host starts, so the first client to register already gets the desktops.
  publishDesktops();
  // Without --host, the host is looked for next to this executable.
  const std::wstring hostPath = o.hostPath.empty() ? platform::ExecutableFolder() + protocol::kHostFileName : o.hostPath;
  const std::wstring eventLog = platform::EventLogPath(platform::LookUpConfigFolder());
  // Only lines appended after this size are shown by --show-event-log, so earlier sessions' lines
  // stay out.
  const unsigned long long eventLogStart = FileSize(eventLog);

  EnvironmentOverrides env;
  // Both TEMP and TMP point to the given folder, since programs read either one.
  if (!o.tempFolder.empty()) env = {{L"TEMP", o.tempFolder}, {L"TMP", o.tempFolder}};
  // The host learns this process's id and the ready window, which its service calls come back to.
  const std::wstring commandLine = HostCommandLine(hostPath, ::GetCurrentProcessId(), window.Handle(), o.placement);
  rec.Emit("session_start", {{"pid", ::GetCurrentProcessId()},
                             {"window", reinterpret_cast<UINT_PTR>(window.Handle())},
                             {"event_log", Utf8(eventLog)}});
  ChildProcess hostProcess = ChildProcess::Start(commandLine, env);
  rec.Emit("host_started", {{"pid", hostProcess.Id()}, {"command_line", Utf8(commandLine)}});

  // Index 0 is the startup event and 1 the host's process; any other result is the ready timeout,
  // and the else branch tells the three apart.
  const int woke = window.WaitPumping({events.Startup(), hostProcess.Handle()}, o.readyTimeoutMs);
  DWORD hostThread = 0;
  // Every service call the ready window has received is recorded; the last one with kSvcHostReady
  // gives the host's thread id for posting.
  for (const ServiceCall& call : window.Calls()) {
    rec.Emit("ready_message", {{"wparam", call.code}, {"thread_id", call.argument}});
    if (call.code == protocol::kSvcHostReady) hostThread = static_cast<DWORD>(call.argument);
  }
  const bool started = woke == 0;
  bool allMapped = true;
  std::vector<ChildProcess> apps;
  if (started) {
    rec.Emit("startup_event");
    for (WPARAM code : o.post) {
      // With no host thread id, the short-circuit skips PostThreadMessageW and the post is
      // recorded as failed.
      BOOL posted = hostThread && ::PostThreadMessageW(hostThread, window.ServiceMessage(), code, 0);
      rec.Emit("posted", {{"wparam", code}, {"thread_id", hostThread}, {"ok", posted != FALSE}});
    }
    StartApps(o, rec, apps, allMapped);
    // The stand-in's own window, for a rule to give caption buttons drawn from this process's icons.
    std::optional<RuledWindow> ruledWindow;
    if (!o.ruledWindowTitle.empty()) {
      try {
        // A failed window is recorded and the session goes on without it.
        ruledWindow.emplace(o.ruledWindowTitle, 680, 560);
        rec.Emit("ruled_window", {{"window", reinterpret_cast<UINT_PTR>(ruledWindow->Handle())},
                                  {"title", Utf8(o.ruledWindowTitle)}});
      } catch (const std::exception& e) {
        rec.Emit("ruled_window", {{"error", e.what()}});
      }
    }
    for (ChildProcess& app : apps) {
      // What the library did inside the application: answered by its get-message hook there.
      const std::optional<unsigned> state = QueryLibraryState(app.Id(), window, o.moduleTimeoutMs);
      json fields = {{"pid", app.Id()}, {"answered", state.has_value()}};
      if (state) {
        fields["application"] = (*state & protocol::kEntryApplicationPresent) != 0;
        fields["inert"] = (*state & protocol::kEntryInertProcess) != 0;
      }
      rec.Emit("library_state", fields);
      // The application's library sends the main program a request: the link at work.
      rec.Emit("diagnostics_request_asked",
               {{"pid", app.Id()}, {"ok", RequestDiagnosticRequest(app.Id(), window.ServiceMessage(), 1)}});
    }
    // A new rule block goes to every client as command 2; new monitors as a rebuild of
    // their multi-monitor centers.
    const auto tick = [&] {
      if (rules && rules->CheckForChange()) {
        Broadcast(link, rec, "rules_changed", protocol::kRuleDispatcherReceiver, protocol::kPluginRulesChanged);
        publishDesktops();
      }
      if (monitors && monitors->CheckForChange()) {
        // Published now holds the devices the watcher just saw, so the record shows the new layout
        // before the rebuild goes out.
        rec.Emit("monitors_published", {{"devices", DescribeDevices(monitorBlock->Published())}});
        Broadcast(link, rec, "monitors_changed", "", protocol::kCommandMonitorsRebuild);
      }
    };
    // A hold of 0 skips waiting entirely and asks for the shutdown at once.
    const HoldEnd held = o.holdMs ? HoldWatching(window, hostProcess.Handle(), stop.Handle(), o.holdMs, tick)
                                  : HoldEnd::kElapsed;
    if (held == HoldEnd::kHostEnded) rec.Emit("host_ended_while_held");
    if (held == HoldEnd::kStopped) rec.Emit("hold_stopped", {{"reason", stop.Reason()}});
    // Asked for in every hold outcome, even when the host has already ended.
    events.RequestShutdown();
    rec.Emit("shutdown_requested");
  } else {
    rec.Emit(woke == 1 ? "host_ended_before_startup" : "startup_timeout");
  }

  // The host counts as ended when its handle signals within stopTimeoutMs or it no longer runs;
  // this also covers the paths where it never started. A host that stays is terminated.
  const bool ended = window.WaitPumping({hostProcess.Handle()}, o.stopTimeoutMs) == 0 || !hostProcess.Running();
  if (ended) {
    rec.Emit("host_ended", {{"exit_code", hostProcess.ExitCode()}});
  } else {
    rec.Emit("host_still_running", {{"pid", hostProcess.Id()}});
    hostProcess.Terminate();
  }
  // Each event is read through TakeSignal, which the record shows as whether it had been set.
  rec.Emit("events", {{"shutdown", TakeSignal(events.Shutdown())},
                      {"need_relogin", TakeSignal(events.NeedRelogin())},
                      {"startup", TakeSignal(events.Startup())}});
  for (ChildProcess& app : apps) {
    app.Close(kAppCloseGraceMs);
    rec.Emit("app_closed", {{"pid", app.Id()}});
  }
  // The stop signal is no longer raised by the server after this point.
  link.Call([](MessengerServer& server) { server.SetStopHandler(nullptr); });
  if (rawInput) rec.Emit("raw_input", {{"key_events", rawInput->KeyEvents()}});
  RecordLinkSummary(link, rec);
  // Only lines the host appended since eventLogStart are shown.
  if (o.showEventLog)
    for (const std::string& line : LinesSince(eventLog, eventLogStart)) rec.Emit("event_log", {{"line", line}});

  // A session passes only when the host started, ended on its own with exit code 0, and every
  // launched application mapped the module.
  const bool ok = started && ended && hostProcess.ExitCode() == 0 && allMapped;
  rec.Emit("result", {{"ok", ok}});
  return ok ? 0 : 1;
}

// Loads the rules file and also writes its rule block, so a file that parses but cannot be written
// into a block fails too. Only RulesFileError is caught here and reported with its line.
int RunCheckRules(const Options& o, Recorder& rec) {
  try {
    const RulesFile rules = LoadRulesFile(o.rulesFile);
    const auto bytes = protocol::rule_block::WriteRuleBlock(rules.records);
    rec.Emit("rules_ok", {{"file", Utf8(o.rulesFile)}, {"records", rules.records.size()}, {"size", bytes.size()}});
    return 0;
  } catch (const RulesFileError& e) {
    rec.Emit("rules_error", {{"file", Utf8(o.rulesFile)}, {"line", e.Line()}, {"error", e.What()}, {"message", e.what()}});
  }
  return 1;
}

// Launches the programs, checks the module in each, and closes them; the exit code is 0 only when
// every module was mapped, and also when nothing was launched.
int RunProbe(const Options& o, Recorder& rec) {
  std::vector<ChildProcess> apps;
  bool allMapped = true;
  StartApps(o, rec, apps, allMapped);
  for (ChildProcess& app : apps) {
    app.Close(kAppCloseGraceMs);
    rec.Emit("app_closed", {{"pid", app.Id()}});
  }
  rec.Emit("result", {{"ok", allMapped}});
  return allMapped ? 0 : 1;
}
}  // namespace

int RunDevCenter(const std::vector<std::wstring>& args) {
  if (!args.empty() && IsHelpRequest(args[0].c_str())) {
    // Skips the first strlen("usage:\n") characters of UsageText, so the help prints its own
    // "options:" heading in their place.
    std::printf("%s\noptions:\n%s%s", HelpText(), UsageText() + std::strlen("usage:\n"), LinkUsageText());
    return 0;
  }
  // Link modes have their own parser and are handed off before ParseOptions could reject their
  // options.
  if (!args.empty() && IsLinkMode(args[0])) return RunLinkTool(args);
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "devcenter: %s\n%s%s(devcenter help explains each mode)\n", e.what(), UsageText(),
                 LinkUsageText());
    return 2;
  }
  // Match makes no Recorder: it prints lines for people rather than JSON records.
  if (options.mode == Mode::kMatch) return RunMatch(options);
  Recorder rec(options.logPath);
  switch (options.mode) {
    case Mode::kProbe: return RunProbe(options, rec);
    case Mode::kCheckRules: return RunCheckRules(options, rec);
    // Every mode not named above, which is run, takes a full session.
    default: return RunSession(options, rec);
  }
}

}  // namespace dl::devcenter
