// Started by the classification tests under various executable names; prints what
// this process finds out about itself, one "key=value" line each, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

#include "library/entry/process_gate.h"
#include "library/windows/process_flags.h"
#include "platform/text.h"

using namespace dl::windows;

namespace {
// The wide value is converted to UTF-8 before printing, so names outside the ASCII range reach the
// reader unchanged as bytes.
void Line(const char* key, const std::wstring& value) {
  std::printf("%s=%s\n", key, dl::platform::WideToUtf8(value).c_str());
}
}  // namespace

int wmain() {
    const ProcessFlags& f = CurrentProcessFlags();
  // The order of this array fixes each flag's position in the "flags" line, so the reader must use
  // the same order; inserting a flag shifts every later position.
  const bool flags[] = {f.consoleHost, f.visualStudio, f.shell, f.desktopWindowManager, f.mediaCenter,
                        f.foxitReader, f.mindManager, f.outlook, f.office, f.frameHost, f.shellExperienceHost,
                        f.slack, f.pluginContainer, f.kingsoftOffice, f.pokerClient, f.maxqda,
                        f.directoryOpusRuntime};
  std::wstring bits;
  // One character per flag, '1' or '0', in array order.
  for (bool b : flags) bits += b ? L'1' : L'0';
  Line("flags", bits);
  Line("path", Executable().path);
  Line("name", Executable().name);
  Line("lowername", Executable().lowerName);
  // The name as read by the entry gate, printed beside "name" so the two readings can be compared.
  Line("gatename", dl::entry::ReadGateInputs().exeName);
  const FileVersion& v = ExecutableVersion();
  Line("version", std::to_wstring(v.major) + L"." + std::to_wstring(v.minor) + L"." + std::to_wstring(v.release) +
                      L"." + std::to_wstring(v.build));
  Line("description", v.description);
  Line("win10", OsFlags().win10OrLater ? L"1" : L"0");
  // Flushed before returning so every line is written out before the process ends.
  std::fflush(stdout);
  return 0;
}
