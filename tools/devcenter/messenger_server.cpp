/*
 * Acts as the main program's end of the messenger link. It creates two message-only server windows
 * (instances 0 and 1) and two handler windows, each with GWLP_USERDATA pointing at this object so
 * the static window procedures can reach it. Clients register through the handshake message and
 * send WM_COPYDATA frames. Control frames, taken only on instance 0, switch desktops, stop the
 * server, or send commands and handshakes out; request frames are recorded, logged and optionally
 * answered. A client blocked in its own send to us cannot take a message yet, so that work is
 * queued and a private message is posted, and the queue goes out once the handler has returned.
 * Every event reaches the listener as a name plus JSON fields.
 */
#include "tools/devcenter/messenger_server.h"

#include <algorithm>
#include <stdexcept>

#include "platform/copy_data.h"
#include "platform/registered_messages.h"
#include "platform/text.h"
#include "protocol/message_names.h"
#include "protocol/messenger_names.h"
#include "protocol/registration_notice.h"
#include "protocol/virtual_desktops.h"
#include "tools/devcenter/control_frame.h"
#include "tools/devcenter/recorder.h"

namespace dl::devcenter {
namespace {

// Private messages the server posts to its own windows so that queued replies and desktop lists go
// out after the current handler has returned.
constexpr UINT kSendRepliesMessage = WM_APP + 1;
constexpr UINT kPushDesktopsMessage = WM_APP + 3;
constexpr UINT kReplyTimeoutMs = 1000;
// windows_ holds the server windows at indices 0..1 and the handler windows at kServerWindows +
// instance.
constexpr int kServerWindows = 2;

struct ClassSpec {
  const char* name;
  bool messageOnly;
};

// Never sends a message: the client that just registered is blocked in its send to us, and a
// WM_GETTEXT to its window would wait for it.
std::string WindowTitle(HWND wnd) {
  // InternalGetWindowText reads the title without sending anything; titles longer than the buffer
  // are cut.
  wchar_t title[1024] = {};
  const int n = ::InternalGetWindowText(wnd, title, 1024);
  // A zero or negative count gives an empty string.
  return platform::WideToAnsi(std::wstring_view(title, n > 0 ? static_cast<std::size_t>(n) : 0));
}

std::uint64_t HandleValue(HWND wnd) { return reinterpret_cast<std::uintptr_t>(wnd); }

}  // namespace

nlohmann::json DescribeData(protocol::BytesView data) {
  // Only ASCII 0x20..0x7E and tab count as printable; empty data also passes, so it gets an empty
  // "text".
  const bool printable = std::all_of(data.begin(), data.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) || c == '\t';
  });
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (char c : data) {
    // Two lowercase digits per byte, high nibble first, so byte 0xA5 gives "a5".
    hex.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    hex.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
  }
  nlohmann::json out = {{"size", data.size()}, {"hex", hex}};
  if (printable) out["text"] = std::string(data);
  // The "int" field appears only for exactly 8 bytes that UnpackInteger accepts.
  if (auto packed = protocol::UnpackInteger(data); packed && data.size() == 8) out["int"] = *packed;
  return out;
}

MessengerServer::MessengerServer(Listener listener) : listener_(std::move(listener)) {
  // Only the handshake message is required; winEvent_ may stay 0, which HandlerProc checks for.
  handshake_ = ::RegisterWindowMessageW(protocol::kHandshakeMessageName);
  winEvent_ = platform::RegisterMessageWithFallback(protocol::kWinEventMessage);
  if (!handshake_) throw std::runtime_error("cannot register the handshake message");
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The order of the specs fixes the windows_ layout: the first kServerWindows entries are
  // message-only server windows, and the rest are hidden handler popups.
  const ClassSpec specs[4] = {{protocol::kMessengerServerClass[0], true},
                              {protocol::kMessengerServerClass[1], true},
                              {protocol::kHandlerWindowClass[0], false},
                              {protocol::kHandlerWindowClass[1], false}};
  for (int i = 0; i < 4; ++i) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = i < kServerWindows ? &ServerProc : &HandlerProc;
    wc.hInstance = instance;
    wc.lpszClassName = specs[i].name;
    // A class already registered in this process is reused rather than treated as an error.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      throw std::runtime_error(std::string("cannot register the window class ") + specs[i].name);
    HWND wnd = specs[i].messageOnly
                   ? CreateServerWindow(i)
                   : ::CreateWindowExA(WS_EX_TOOLWINDOW, specs[i].name, protocol::kHandlerWindowTitle, WS_POPUP, 0, 0,
                                       0, 0, nullptr, nullptr, instance, nullptr);
    if (!wnd) throw std::runtime_error(std::string("cannot create the window ") + specs[i].name);
    windows_.emplace_back(wnd);
    ::SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Handles and ids go out as plain integers so a script can address these windows.
  listener_("server_ready", {{"server_window", HandleValue(ServerWindow(0))},
                             {"shell_server_window", HandleValue(ServerWindow(1))},
                             {"handler_window", HandleValue(HandlerWindow(0))},
                             {"pid", ::GetCurrentProcessId()}});
}

MessengerServer::~MessengerServer() {
  // Clearing the pointer first means any message the windows get afterwards falls to
  // DefWindowProcA instead of reaching this object.
  for (auto& wnd : windows_)
    if (wnd) ::SetWindowLongPtrA(wnd.get(), GWLP_USERDATA, 0);
}

HWND MessengerServer::CreateServerWindow(int instance) {
  HWND wnd = ::CreateWindowExA(0, protocol::kMessengerServerClass[instance], nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!wnd) return nullptr;
  // Clients of a main program that runs elevated still reach it.
  using ChangeFilterExFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  // ChangeWindowMessageFilterEx is looked up at run time; if it is absent, the filter is left
  // unchanged. Action 1 is MSGFLT_ALLOW, for WM_COPYDATA and the handshake.
  if (auto change = reinterpret_cast<ChangeFilterExFn>(reinterpret_cast<void*>(
          ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")))) {
    change(wnd, WM_COPYDATA, 1, nullptr);
    change(wnd, handshake_, 1, nullptr);
  }
  return wnd;
}

int MessengerServer::ReplaceServerWindow(int instance) {
  // An out-of-range instance, or a window that cannot be created, answers 0 clients reached.
  if (instance < 0 || instance >= kServerWindows) return 0;
  HWND fresh = CreateServerWindow(instance);
  if (!fresh) return 0;
  ::SetWindowLongPtrA(fresh, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  platform::UniqueWindow old(windows_[instance].release());
  windows_[instance].reset(fresh);
  ::SetWindowLongPtrA(old.get(), GWLP_USERDATA, 0);
  old.reset();
  listener_("server_window_replaced", {{"instance", instance}, {"window", HandleValue(fresh)}});
  // Process id 0 addresses every registered client, and the announce command carries the fresh
  // window as lParam.
  return SendHandshake(0, protocol::kHandshakeAnnounce, instance);
}

HWND MessengerServer::ServerWindow(int instance) const noexcept {
  return instance >= 0 && instance < kServerWindows ? windows_[instance].get() : nullptr;
}

HWND MessengerServer::HandlerWindow(int instance) const noexcept {
  return instance >= 0 && instance < kServerWindows ? windows_[kServerWindows + instance].get() : nullptr;
}

LRESULT CALLBACK MessengerServer::ServerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (auto* self = reinterpret_cast<MessengerServer*>(::GetWindowLongPtrA(wnd, GWLP_USERDATA))) {
      // Any window other than server 0, including one being replaced, is handled as instance 1.
      const int instance = wnd == self->ServerWindow(0) ? 0 : 1;
      return self->OnServerMessage(instance, wnd, msg, wParam, lParam);
    }
  } catch (...) {
    return 0;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK MessengerServer::HandlerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    auto* self = reinterpret_cast<MessengerServer*>(::GetWindowLongPtrA(wnd, GWLP_USERDATA));
    // Without the non-zero check, an unregistered winEvent_ would match message 0.
    if (self && msg == self->winEvent_ && self->winEvent_ != 0) {
      const int instance = wnd == self->HandlerWindow(0) ? 0 : 1;
      self->listener_("window_event", {{"instance", instance},
                                       {"event", static_cast<std::uint64_t>(wParam)},
                                       {"window", static_cast<std::uint64_t>(lParam)}});
      return 0;
    }
  } catch (...) {
    return 0;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

LRESULT MessengerServer::OnServerMessage(int instance, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == handshake_) return OnHandshake(instance, wParam, lParam);
  if (msg == WM_COPYDATA) return OnCopyData(instance, wParam, lParam);
  if (msg == kSendRepliesMessage) {
    SendQueuedReplies();
    return 0;
  }
  if (msg == kPushDesktopsMessage) {
    SendQueuedDesktopPushes();
    return 0;
  }
  return ::DefWindowProcA(wnd, msg, wParam, lParam);
}

LRESULT MessengerServer::OnHandshake(int instance, WPARAM wParam, LPARAM lParam) {
  const std::uint32_t command = protocol::HandshakeCommandOf(wParam);
  if (command == protocol::kHandshakeRegister) {
    HWND client = reinterpret_cast<HWND>(lParam);
    DWORD processId = 0;
    // A null lParam or a handle the system cannot resolve is refused with 0 instead of
    // kRegistrationAccepted.
    if (!client || !::GetWindowThreadProcessId(client, &processId)) {
      listener_("registration_refused", {{"instance", instance}, {"window", HandleValue(client)}});
      return 0;
    }
    // Every registration is counted, repeats included, but clients_ keeps one entry per window,
    // with the title read at its first registration.
    ++registrations_;
    auto known = std::find_if(clients_.begin(), clients_.end(), [&](const RegisteredClient& c) { return c.window == client; });
    if (known == clients_.end()) clients_.push_back({client, processId, WindowTitle(client)});
    listener_("client_registered", {{"instance", instance},
                                    {"window", HandleValue(client)},
                                    {"pid", processId},
                                    {"exe", WindowTitle(client)}});
    // The shell server announces itself too; posted, because the client is blocked in
    // this very call until it returns. The desktop list follows the same way.
    if (instance == 0) {
      ::PostMessageW(client, handshake_, protocol::HandshakeWParam(protocol::kHandshakeAnnounce, 1),
                     reinterpret_cast<LPARAM>(ServerWindow(1)));
      // The list is pushed only when there is one. The client is queued and a message posted,
      // since it is still blocked in this send.
      if (!desktops_.Desktops().empty()) {
        desktopPushes_.push_back(client);
        ::PostMessageW(ServerWindow(0), kPushDesktopsMessage, 0, 0);
      }
    }
    return static_cast<LRESULT>(protocol::kRegistrationAccepted);
  }
  if (command == protocol::kHandshakeWaitHandle) {
    // A handle of this process, duplicated into the client's, that it can wait on.
    const DWORD clientProcessId = static_cast<DWORD>(lParam);
    platform::UniqueHandle client(::OpenProcess(PROCESS_DUP_HANDLE, FALSE, clientProcessId));
    HANDLE duplicated = nullptr;
    if (!client || !::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), client.get(), &duplicated,
                                      SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0))
      duplicated = nullptr;
    listener_("wait_handle", {{"pid", clientProcessId}, {"ok", duplicated != nullptr}});
    return reinterpret_cast<LRESULT>(duplicated);
  }
  // Any other handshake command is logged and answered 0.
  listener_("handshake_ignored", {{"instance", instance}, {"wparam", static_cast<std::uint64_t>(wParam)}});
  return 0;
}

LRESULT MessengerServer::OnCopyData(int instance, WPARAM wParam, LPARAM lParam) {
  // A WM_COPYDATA without a readable record counts as malformed.
  std::optional<platform::CopyDataView> view = platform::ViewCopyData(lParam);
  if (!view) {
    ++malformed_;
    listener_("malformed_frame", {{"instance", instance}, {"reason", "no record"}});
    return 0;
  }
  // A control-kind frame on instance 1 gets no special handling and goes on to the request check
  // below.
  if (view->kind == kControlFrameKind && instance == 0) {
    std::optional<ControlFrame> control = DecodeControlFrame(view->bytes);
    if (!control) {
      ++malformed_;
      listener_("malformed_frame", {{"instance", instance}, {"kind", view->kind}, {"size", view->bytes.size()}});
      return 0;
    }
    if (control->op == ControlFrame::kSwitchDesktop) {
      nlohmann::json fields = desktops_.Switch(control->desktop);
      const bool ok = fields.value("ok", false);
      listener_("desktop_switch", std::move(fields));
      // A missing "ok" field counts as failure, so the client is answered 0.
      return ok ? 1 : 0;
    }
    if (control->op == ControlFrame::kStop) {
      // The stop handler runs inside this send, on the server thread, before the client gets its
      // answer.
      listener_("stop_requested", {{"accepted", static_cast<bool>(onStop_)}});
      if (!onStop_) return 0;
      onStop_();
      return 1;
    }
    // Any op other than switch, stop and command is treated as a handshake; the client is answered
    // the number of clients reached.
    const int reached = control->op == ControlFrame::kCommand
                            ? SendCommand(control->processId, control->receiverWindow, control->receiver,
                                          control->commandCode, control->data)
                            : SendHandshake(control->processId, control->handshakeCommand,
                                            static_cast<int>(control->instance));
    return reached;
  }
  std::optional<protocol::Request> request;
  // Only frames of the request kind are decoded; every other kind counts as malformed.
  if (view->kind == protocol::kFrameRequestOrReply) request = protocol::DecodeRequest(view->bytes);
  if (!request) {
    ++malformed_;
    listener_("malformed_frame", {{"instance", instance}, {"kind", view->kind}, {"size", view->bytes.size()}});
    return 0;
  }
  HWND sender = reinterpret_cast<HWND>(wParam);
  DWORD windowProcessId = 0;
  // windowProcessId stays 0 when there is no sender or the lookup fails; it records the system's
  // view beside the process id the request claims.
  if (sender) ::GetWindowThreadProcessId(sender, &windowProcessId);
  requests_.push_back({*request, sender, windowProcessId});
  nlohmann::json fields = {{"instance", instance},
                           {"id", request->messageId},
                           {"receiver", request->receiver},
                           {"code", request->commandCode},
                           {"data", DescribeData(request->commandData)},
                           {"pid", request->processId},
                           {"sender_window", HandleValue(sender)}};
  // Registration notices are what a person debugging rules looks for: show them decoded.
  const auto code = static_cast<std::int32_t>(request->commandCode);
  // Only notices with an empty receiver and one of the two notice codes are decoded; a notice that
  // fails to decode is logged without the "notice" field.
  if (request->receiver.empty() &&
      (code == protocol::kNoticeRegistered || code == protocol::kNoticeCaptionRuleChanged)) {
    if (auto notice = protocol::DecodeRegistrationNotice(request->commandData))
      fields["notice"] = {{"window", notice->Wnd},        {"exe", notice->FileName},
                          {"class", notice->WindowClass}, {"caption", notice->WindowCaption},
                          {"rule", notice->RuleName},     {"rule_type", notice->RuleType}};
  }
  listener_("request", std::move(fields));
  if (request->receiver == protocol::kVirtualDesktopsReceiver) OnVirtualDesktopsRequest(*request);
  // The reply echoes the request's command data under its message id, and it is sent only when the
  // request names a sender window and replies are on.
  if (sender && replyToSenders_) {
    // The client waits in its send until this returns: the reply goes out afterwards.
    replies_.push_back({sender, protocol::EncodeReply(request->messageId, request->commandData)});
    ::PostMessageW(ServerWindow(instance), kSendRepliesMessage, 0, 0);
  }
  // Every decoded request is answered 1, whether or not a reply is queued.
  return 1;
}

void MessengerServer::SendQueuedReplies() {
  // Swapping the queue empties the member first; anything queued while these go out is sent on its
  // own posted message.
  std::vector<QueuedReply> replies;
  replies.swap(replies_);
  for (const QueuedReply& reply : replies) {
    // Replies always name server window 0 as their sender, whichever instance took the request.
    const bool ok = platform::SendCopyData(reply.client, ServerWindow(0), protocol::kFrameRequestOrReply, reply.frame,
                                           SMTO_BLOCK | SMTO_ABORTIFHUNG, kReplyTimeoutMs);
    if (!ok) listener_("reply_failed", {{"window", HandleValue(reply.client)}});
  }
}

void MessengerServer::OnVirtualDesktopsRequest(const protocol::Request& request) {
  // Only move requests are handled; other codes to the desktops receiver are logged as requests
  // and nothing more.
  if (static_cast<std::int32_t>(request.commandCode) != protocol::kRequestMoveToDesktop) return;
  nlohmann::json fields = desktops_.Move(request.commandData);
  fields["pid"] = request.processId;
  listener_("desktop_move", std::move(fields));
}

void MessengerServer::SetDesktops(std::vector<DesktopSpec> desktops, std::optional<std::uint32_t> current) {
  // The list is logged every time, but pushed to all clients only when it changed; how many
  // clients took it is not used.
  const bool changed = desktops_.SetDesktops(std::move(desktops), current);
  nlohmann::json list = nlohmann::json::array();
  for (const DesktopSpec& d : desktops_.Desktops()) list.push_back({{"id", d.id}, {"name", platform::WideToUtf8(d.name)}});
  listener_("desktops", {{"desktops", list}, {"current_desktop", desktops_.Current()}, {"changed", changed}});
  if (changed) (void)PushDesktops(0);
}

int MessengerServer::PushDesktops(DWORD processId) {
  // This path goes through SendCommand and so sends with SMTO_BLOCK, unlike the queued pushes
  // below.
  const std::string data = DesktopListData(desktops_.Desktops());
  return SendCommand(processId, 0, protocol::kVirtualDesktopsPluginReceiver,
                     static_cast<std::uint32_t>(protocol::kCommandDesktopList), data);
}

void MessengerServer::SendQueuedDesktopPushes() {
  std::vector<HWND> clients;
  clients.swap(desktopPushes_);
  // The list is encoded once, and each queued client gets its own command id.
  const std::string data = DesktopListData(desktops_.Desktops());
  for (HWND client : clients) {
    protocol::Command command{nextCommandId_++, 0, protocol::kVirtualDesktopsPluginReceiver,
                              static_cast<std::uint32_t>(protocol::kCommandDesktopList), data};
    // Not SMTO_BLOCK: a client that has just registered may be sending this window its next
    // handshake at this moment, blocked until it is answered; blocking here too would stall both
    // until the time-out and lose the list.
    const bool ok = platform::SendCopyData(client, ServerWindow(0), protocol::kFrameCommand,
                                           protocol::EncodeCommand(command), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                           kReplyTimeoutMs);
    listener_("command_sent", {{"window", HandleValue(client)},
                               {"id", command.messageId},
                               {"receiver", command.receiver},
                               {"code", command.commandCode},
                               {"data", DescribeData(data)},
                               {"ok", ok},
                               {"reason", "client_registered"}});
  }
}

void MessengerServer::ForgetDeadClients() {
  // Clients are dropped when their window handle is no longer valid.
  std::erase_if(clients_, [](const RegisteredClient& c) { return !::IsWindow(c.window); });
}

std::vector<HWND> MessengerServer::Targets(DWORD processId) {
  // Dead clients are pruned first; process id 0 selects every client.
  ForgetDeadClients();
  std::vector<HWND> targets;
  for (const RegisteredClient& c : clients_)
    if (processId == 0 || c.processId == processId) targets.push_back(c.window);
  return targets;
}

int MessengerServer::SendCommand(DWORD processId, std::uint32_t receiverWindow, const std::string& receiver,
                                 std::uint32_t commandCode, const protocol::Bytes& data) {
  int reached = 0;
  for (HWND client : Targets(processId)) {
    // Each client gets its own id, so three clients starting from id 5 get 5, 6 and 7, and the
    // next command starts at 8.
    protocol::Command command{nextCommandId_++, receiverWindow, receiver, commandCode, data};
    const bool ok = platform::SendCopyData(client, ServerWindow(0), protocol::kFrameCommand,
                                           protocol::EncodeCommand(command), SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                           kReplyTimeoutMs);
    // A client counts as reached only when the send succeeded within kReplyTimeoutMs.
    if (ok) ++reached;
    listener_("command_sent", {{"window", HandleValue(client)},
                               {"id", command.messageId},
                               {"receiver", receiver},
                               {"code", commandCode},
                               {"data", DescribeData(data)},
                               {"ok", ok}});
  }
  return reached;
}

int MessengerServer::SendHandshake(DWORD processId, std::uint32_t command, int instance) {
  if (instance < 0 || instance >= kServerWindows) return 0;
  int reached = 0;
  // Only the announce command carries a window, the server window of the given instance; other
  // commands send 0.
  const LPARAM lParam = command == protocol::kHandshakeAnnounce ? reinterpret_cast<LPARAM>(ServerWindow(instance)) : 0;
  for (HWND client : Targets(processId)) {
    DWORD_PTR answer = 0;
    // The client's answer is not used; ok means only that the message was handled before the
    // time-out.
    const bool ok = ::SendMessageTimeoutW(client, handshake_, protocol::HandshakeWParam(command, instance), lParam,
                                          SMTO_BLOCK | SMTO_ABORTIFHUNG, kReplyTimeoutMs, &answer) != 0;
    if (ok) ++reached;
    listener_("handshake_sent", {{"window", HandleValue(client)}, {"command", command}, {"instance", instance},
                                 {"ok", ok}});
  }
  return reached;
}

bool MessengerServer::SendFrame(HWND client, ULONG_PTR kind, protocol::BytesView bytes) {
  // The bytes go out as given, not encoded, under any frame kind.
  return platform::SendCopyData(client, ServerWindow(0), kind, bytes, SMTO_BLOCK | SMTO_ABORTIFHUNG, kReplyTimeoutMs);
}

}  // namespace dl::devcenter
