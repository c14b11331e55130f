/*
 * Turns an argument list whose first element is the mode into Options: the remaining elements are
 * options, most followed by a value, and each mode's required options are checked at the end.
 * Every error is a std::invalid_argument with a short message, and UsageText gives the summary to
 * print beside it.
 */
#include "tools/devcenter/options.h"

#include <stdexcept>

#include "platform/text.h"
#include "tools/devcenter/number_option.h"

namespace dl::devcenter {

const char* UsageText() noexcept {
  return "usage:\n"
         "  devcenter run [--host EXE] [--placement TEXT] [--launch EXE]... [--module NAME]\n"
         "                [--post CODE]... [--hold-ms N] [--ready-timeout-ms N] [--stop-timeout-ms N]\n"
         "                [--module-timeout-ms N] [--temp DIR] [--log FILE] [--show-event-log]\n"
         "                [--rules FILE] [--ruled-window TITLE]\n"
         "  devcenter probe --launch EXE [--module NAME] [--module-timeout-ms N] [--log FILE]\n"
         "  devcenter check-rules --rules FILE [--log FILE]\n"
         "  devcenter match --rules FILE --exe PATH [--class NAME] [--caption TEXT]\n";
}

Options ParseOptions(const std::vector<std::wstring>& args) {
  // An empty list and an unknown first word both fail before any option is read.
  if (args.empty()) throw std::invalid_argument("missing mode");
  Options o;
  if (args[0] == L"run")
    o.mode = Mode::kRun;
  else if (args[0] == L"probe")
    o.mode = Mode::kProbe;
  else if (args[0] == L"check-rules")
    o.mode = Mode::kCheckRules;
  else if (args[0] == L"match")
    o.mode = Mode::kMatch;
  else
    throw std::invalid_argument("unknown mode " + platform::WideToUtf8(args[0]));

  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& name = args[i];
    // The one flag without a value; every other option consumes the next argument whatever it
    // looks like, so "--log --rules" sets the log path to "--rules".
    if (name == L"--show-event-log") {
      o.showEventLog = true;
      continue;
    }
    // A value-taking option given last has nothing to consume.
    if (i + 1 >= args.size()) throw std::invalid_argument("option " + platform::WideToUtf8(name) + " needs a value");
    const std::wstring& value = args[++i];
    // --launch and --post add to their lists on each use, while every other option keeps its last
    // value; an option of another mode, such as --exe under run, counts as unknown.
    if (name == L"--host")
      o.hostPath = value;
    else if (name == L"--placement")
      o.placement = value;
    else if (name == L"--launch")
      o.launch.push_back(value);
    else if (name == L"--module")
      o.module = value;
    else if (name == L"--post")
      o.post.push_back(ParseNumberOption(name, value));
    else if (name == L"--hold-ms")
      o.holdMs = ParseNumberOption(name, value);
    else if (name == L"--ready-timeout-ms")
      o.readyTimeoutMs = ParseNumberOption(name, value);
    else if (name == L"--stop-timeout-ms")
      o.stopTimeoutMs = ParseNumberOption(name, value);
    else if (name == L"--module-timeout-ms")
      o.moduleTimeoutMs = ParseNumberOption(name, value);
    else if (name == L"--temp")
      o.tempFolder = value;
    else if (name == L"--log")
      o.logPath = value;
    else if (name == L"--rules")
      o.rulesFile = value;
    else if (o.mode == Mode::kRun && name == L"--ruled-window")
      o.ruledWindowTitle = value;
    else if (o.mode == Mode::kMatch && name == L"--exe")
      o.matchExe = value;
    else if (o.mode == Mode::kMatch && name == L"--class")
      o.matchClass = value;
    else if (o.mode == Mode::kMatch && name == L"--caption")
      o.matchCaption = value;
    else
      throw std::invalid_argument("unknown option " + platform::WideToUtf8(name));
  }
  // Checked after the whole list, so a required option may appear anywhere; run requires none.
  if (o.mode == Mode::kProbe && o.launch.empty()) throw std::invalid_argument("probe needs --launch");
  if (o.mode == Mode::kCheckRules && o.rulesFile.empty()) throw std::invalid_argument("check-rules needs --rules");
  if (o.mode == Mode::kMatch && (o.rulesFile.empty() || o.matchExe.empty()))
    throw std::invalid_argument("match needs --rules and --exe");
  return o;
}

}  // namespace dl::devcenter
