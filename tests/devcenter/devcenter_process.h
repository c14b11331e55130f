#pragma once
// devcenter.exe started as a real process under Wine, with what it prints captured.
#include <windows.h>

#include <string>

#include "platform/handles.h"
#include "tests/host/host_test_support.h"
#include "tools/devcenter/child_process.h"

namespace dl::devcenter::test {

struct Printed {
  DWORD exitCode = STILL_ACTIVE;
  std::string output;  // stdout and stderr, line ends as "\n"
};

// Runs `devcenter.exe <args>` to its end (at most `timeoutMs`), its output going to a file
// in `folder`.
inline Printed RunDevCenterPrinting(const std::wstring& folder, const std::wstring& args, DWORD timeoutMs = 60000) {
  const std::wstring outPath = folder + L"printed.txt";
  Printed result;
  {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    platform::UniqueFileHandle out(::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return result;
    std::wstring commandLine = QuoteArgument(host::test::BinFolder() + L"devcenter.exe") + L" " + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.get();
    startup.hStdError = out.get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &started))
      return result;
    platform::UniqueHandle process(started.hProcess), thread(started.hThread);
    if (::WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.get(), 99);
      ::WaitForSingleObject(process.get(), 5000);
    }
    ::GetExitCodeProcess(process.get(), &result.exitCode);
  }
  for (char c : host::test::ReadFileBytes(outPath))
    if (c != '\r') result.output += c;
  return result;
}

}  // namespace dl::devcenter::test
