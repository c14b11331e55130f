#include "tools/devcenter/link_options.h"

#include <stdexcept>

#include "platform/text.h"
#include "protocol/frame_codec.h"
#include "tools/devcenter/number_option.h"

namespace dl::devcenter {
namespace {

std::string Narrow(const std::wstring& text) { return platform::WideToUtf8(text); }

// The text is checked before any conversion, so stoul never sees a bad digit: "ff00" gives the two
// bytes 0xFF and 0x00, while "f" or "fg" throws. The cast keeps values above 0x7F as the same
// byte.
protocol::Bytes HexBytes(const std::wstring& text) {
  if (text.size() % 2 != 0 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
    throw std::invalid_argument("--hex needs pairs of hexadecimal digits");
  protocol::Bytes out;
  for (std::size_t i = 0; i < text.size(); i += 2)
    out.push_back(static_cast<char>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

bool IsLinkMode(const std::wstring& mode) noexcept {
  return mode == L"serve" || mode == L"send" || mode == L"handshake" || mode == L"stop";
}

const char* LinkUsageText() noexcept {
  return "  devcenter serve [--hold-ms N] [--log FILE] [--no-replies]\n"
         "  devcenter send [--pid P] [--receiver TEXT] [--receiver-window H] --code N\n"
         "                 [--int N | --text TEXT | --hex HEX] [--timeout-ms N]\n"
         "  devcenter send --switch-desktop ID [--timeout-ms N]\n"
         "  devcenter handshake [--pid P] --command N [--instance I] [--timeout-ms N]\n"
         "  devcenter stop [--timeout-ms N]\n";
}

// The mode must come first; options after it may appear in any order.
LinkOptions ParseLinkOptions(const std::vector<std::wstring>& args) {
  if (args.empty() || !IsLinkMode(args[0])) throw std::invalid_argument("not a link mode");
  LinkOptions o;
  o.mode = args[0] == L"serve"       ? LinkMode::kServe
           : args[0] == L"send"      ? LinkMode::kSend
           : args[0] == L"handshake" ? LinkMode::kHandshake
                                     : LinkMode::kStop;
  // The default operation follows the mode; --switch-desktop later turns a send into
  // kSwitchDesktop.
  o.control.op = o.mode == LinkMode::kHandshake ? ControlFrame::kHandshake
                 : o.mode == LinkMode::kStop    ? ControlFrame::kStop
                                                : ControlFrame::kCommand;
  bool haveCode = false, haveData = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& name = args[i];
    // The only option without a value, and only in serve; in any other mode it is handled like a
    // valued option and ends in an error.
    if (name == L"--no-replies" && o.mode == LinkMode::kServe) {
      o.replies = false;
      continue;
    }
    // A last option with no value fails here, even when the option itself is unknown.
    if (i + 1 >= args.size()) throw std::invalid_argument("option " + Narrow(name) + " needs a value");
    const std::wstring& value = args[++i];
    // These flags gate each option, so an option given in the wrong mode falls through to "unknown
    // option".
    const bool serve = o.mode == LinkMode::kServe, send = o.mode == LinkMode::kSend;
    const bool handshake = o.mode == LinkMode::kHandshake;
    if (serve && name == L"--hold-ms") {
      o.holdMs = ParseNumberOption(name, value);
    } else if (serve && name == L"--log") {
      o.logPath = value;
    } else if ((send || handshake) && name == L"--pid") {
      o.control.processId = ParseNumberOption(name, value);
    } else if (!serve && name == L"--timeout-ms") {
      o.timeoutMs = ParseNumberOption(name, value);
    } else if (send && name == L"--receiver") {
      o.control.receiver = platform::WideToAnsi(value);
    } else if (send && name == L"--receiver-window") {
      o.control.receiverWindow = ParseNumberOption(name, value);
    } else if (send && name == L"--switch-desktop") {
      // The stand-in switches its current virtual desktop; no client command goes out.
      o.control.op = ControlFrame::kSwitchDesktop;
      o.control.desktop = ParseNumberOption(name, value);
    } else if (send && name == L"--code") {
      o.control.commandCode = ParseNumberOption(name, value);
      haveCode = true;
    } else if (send && (name == L"--int" || name == L"--text" || name == L"--hex")) {
      // --int, --text and --hex share one data slot, so a second one of any kind is an error.
      if (haveData) throw std::invalid_argument("give the command data once");
      haveData = true;
      if (name == L"--int")
        o.control.data = protocol::PackInteger(ParseNumberOption(name, value));
      else if (name == L"--text")
        o.control.data = platform::WideToAnsi(value);
      else
        o.control.data = HexBytes(value);
    } else if (handshake && name == L"--command") {
      o.control.handshakeCommand = ParseNumberOption(name, value);
      haveCode = true;
    } else if (handshake && name == L"--instance") {
      o.control.instance = ParseNumberOption(name, value);
      // A value above 1 is refused after parsing, so "--instance 2" throws.
      if (o.control.instance > 1) throw std::invalid_argument("--instance is 0 or 1");
    } else {
      throw std::invalid_argument("unknown option " + Narrow(name));
    }
  }
  const bool switching = o.control.op == ControlFrame::kSwitchDesktop;
  // Presence is judged by value, so options given as 0 (for example --pid 0) pass this check.
  if (switching && (haveCode || haveData || !o.control.receiver.empty() || o.control.receiverWindow || o.control.processId))
    throw std::invalid_argument("--switch-desktop takes no command, receiver or process");
  // A send needs --code unless it switches desktops; a handshake always needs --command.
  if (o.mode == LinkMode::kSend && !haveCode && !switching) throw std::invalid_argument("send needs --code");
  if (o.mode == LinkMode::kHandshake && !haveCode) throw std::invalid_argument("handshake needs --command");
  return o;
}

}  // namespace dl::devcenter
