#include "tools/devcenter/help_text.h"

#include <cwchar>

namespace dl::devcenter {

// Any of four spellings counts, compared case-sensitively, so "HELP" is not a request; a null
// argument is not one either.
bool IsHelpRequest(const wchar_t* argument) noexcept {
  return argument && (std::wcscmp(argument, L"help") == 0 || std::wcscmp(argument, L"--help") == 0 ||
                      std::wcscmp(argument, L"-h") == 0 || std::wcscmp(argument, L"/?") == 0);
}

// One string literal. The modes it lists are the ones RunDevCenter and IsLinkMode dispatch on, and
// the exit codes it names are match's 0 and 1 and 2 for every usage error.
const char* HelpText() noexcept {
  return "devcenter: a stand-in for the main program, for demos, tests and writing window rules.\n"
         "\n"
         "modes, each with an example:\n"
         "  run          publishes the rules and the monitors, starts the host, serves the link\n"
         "                 devcenter run --rules demo_rules.json --launch notepad.exe --hold-ms 60000\n"
         "  probe        starts programs and reports whether a module is mapped into them\n"
         "                 devcenter probe --launch notepad.exe --module kernel32.dll\n"
         "  check-rules  checks a rules file and reports the first error (file:line: what)\n"
         "                 devcenter check-rules --rules demo_rules.json\n"
         "  match        which rule a window would get from a rules file, and why\n"
         "                 devcenter match --rules demo_rules.json --exe C:\\windows\\notepad.exe --class Notepad --caption \"Untitled - Notepad\"\n"
         "  serve        the link's server side alone, until stopped (or for --hold-ms)\n"
         "                 devcenter serve --log link.jsonl\n"
         "  send         a command to the clients of the running stand-in\n"
         "                 devcenter send --receiver plugins/RuleDispatcher --code 2\n"
         "                 devcenter send --switch-desktop 2   (the stand-in's current virtual desktop)\n"
         "  handshake    a handshake command to the clients of the running stand-in\n"
         "                 devcenter handshake --command 2\n"
         "  stop         ends the running stand-in's serve, or its run's hold\n"
         "                 devcenter stop\n"
         "  help         this text (also --help)\n"
         "\n"
         "Every number is decimal or hexadecimal after 0x, at most 32 bits.\n"
         "Every mode but match writes one JSON line per event (run, probe, check-rules and serve\n"
         "also to --log FILE); match prints lines for people and ends with 0 when a rule matched,\n"
         "1 when none did.\n"
         "Usage errors end with 2.\n";
}

}  // namespace dl::devcenter
