// The process flags and executable identity computed inside real processes: a small
// probe program copied under listed names and started as its own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "library/windows/process_flags.h"
#include "library/windows/window_identity.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "tests/support/bin_dir.h"

using namespace dl::windows;

namespace {
namespace fs = std::filesystem;
using dl::platform::UniqueHandle;

// A fresh folder under %TEMP%, removed with everything in it.
class TempFolder {
 public:
  // The process id in the folder name keeps test processes that run at the same time apart.
  // remove_all first clears anything left by an earlier run that had the same id.
  TempFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    path_ = fs::path(temp) / (L"dl-classification-" + std::to_wstring(::GetCurrentProcessId()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload keeps a file that is still locked, for example by a probe that has not
  // ended, from throwing out of the destructor.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ProbeRun {
  // ~0u means "no exit code read". It stays set when creating the pipe or the process fails, so
  // every ASSERT_EQ(exitCode, 0) fails instead of passing by accident.
  DWORD exitCode = ~0u;
  std::map<std::string, std::string> values;
};

// Runs the program at `exe`, reading its "key=value" lines until it exits (20 s at most).
ProbeRun RunProbe(const fs::path& exe) {
  ProbeRun run;
  // Both pipe ends are created inheritable. The read end's flag is then cleared, so only the write
  // end is handed on to the probe as its stdout and stderr.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readRaw = nullptr, writeRaw = nullptr;
  if (!::CreatePipe(&readRaw, &writeRaw, &inherit, 0)) return run;
  UniqueHandle readEnd(readRaw), writeEnd(writeRaw);
  ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd.get();
  si.hStdError = writeEnd.get();
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  // Passing TRUE for handle inheritance is what gives the probe the write end. The probe's working
  // directory is its own folder, and the quoted command line keeps paths with spaces as one
  // parameter.
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        exe.parent_path().c_str(), &si, &pi))
    return run;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // The parent must drop its copy of the write end. While any writer stays open, ReadFile never
  // reports the end of the pipe, and the read loop would block after the probe exits.
  writeEnd.reset();  // the pipe ends when the probe exits

  // Output is collected until ReadFile fails or returns zero bytes, which happens once the probe's
  // copy of the write end closes.
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
  // The wait comes after the pipe has closed. A probe still running after 20 s is killed with exit
  // code 99, and that fails the exit-code assertions.
  if (::WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0) ::TerminateProcess(process.get(), 99);
  ::GetExitCodeProcess(process.get(), &run.exitCode);

  // Each line is split at its first '=', so a value may itself contain '='. A key printed twice
  // keeps its last value.
  for (const std::string& line : dl::platform::SplitLines(output))
    if (auto eq = line.find('='); eq != std::string::npos) run.values[line.substr(0, eq)] = line.substr(eq + 1);
  return run;
}

// Flag positions in the probe's "flags" line.
enum Flag {
  // The order must match the character positions of the probe's flags line; kFlagCount (17) is
  // that line's length, and kNone asks for an all-zero line.
  kConsoleHost, kVisualStudio, kShell, kDwm, kMediaCenter, kFoxit, kMindManager, kOutlook, kOffice, kFrameHost,
  kShellExperienceHost, kSlack, kPluginContainer, kKingsoft, kPoker, kMaxqda, kOpusRuntime, kFlagCount, kNone = -1
};

// For example, OnlyFlag(kShell) gives 17 characters with '1' only at index 2, and OnlyFlag(kNone)
// gives 17 zeros.
std::string OnlyFlag(int flag) {
  std::string bits(kFlagCount, '0');
  if (flag >= 0) bits[static_cast<std::size_t>(flag)] = '1';
  return bits;
}

class ProcessFlagsInRealProcesses : public testing::Test {
 protected:
  // The probe is copied under other names rather than run as itself, because the flags depend on
  // the executable's own name and folder.
  const fs::path probe_ = fs::path(dl::test::BinDir()) / L"classification_probe.exe";
  TempFolder temp_;

  // The relative path may include folders, such as Kingsoft\Office\wps.exe, and these are created
  // under the temp folder. Overwriting lets a later case reuse a name.
  ProbeRun RunAs(const fs::path& relative) {
    const fs::path target = temp_.path() / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(probe_, target, fs::copy_options::overwrite_existing);
    return RunProbe(target);
  }
};

TEST_F(ProcessFlagsInRealProcesses, ListedNamesAndPathsSetTheirFlag) {
  ASSERT_TRUE(fs::exists(probe_)) << probe_;
  // The frame host flag is expected only on Windows 10 or later, following the version gate in the
  // flag computation.
  const bool win10 = OsFlags().win10OrLater;
  struct Case {
    const wchar_t* relative;
    int flag;
  };
  const Case cases[] = {
      {L"explorer.exe", kShell},
      {L"Slack.exe", kSlack},  // names compare in lower case
      {L"DEVENV.EXE", kVisualStudio},
      {L"conhost.exe", kConsoleHost},
      {L"dwm.exe", kDwm},
      {L"foxit reader.exe", kFoxit},
      {L"applicationframehost.exe", win10 ? kFrameHost : kNone},
      {L"Kingsoft\\Office\\wps.exe", kKingsoft},
      {L"Svenska Spels Poker\\poker.exe", kPoker},
      {L"MAXQDA2022\\maxqda.exe", kMaxqda},
      {L"dopusrt.exe", kOpusRuntime},
      {L"explorer2.exe", kNone},
      {L"other\\wps.exe", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.relative)));
    const ProbeRun run = RunAs(c.relative);
    ASSERT_EQ(run.exitCode, 0u);
    // at() throws when the probe printed no flags line, so that case fails instead of comparing
    // against an empty string.
    EXPECT_EQ(run.values.at("flags"), OnlyFlag(c.flag));
    // The reported name keeps the case it was started with, while the flags above still match
    // names in any case (Slack.exe, DEVENV.EXE).
    EXPECT_EQ(run.values.at("name"), dl::platform::WideToUtf8(fs::path(c.relative).filename().wstring()));
  }
}

TEST_F(ProcessFlagsInRealProcesses, ExecutableIdentityAndVersionInformation) {
  // A folder name with a space checks the quoted start. The expected version and description must
  // match what the probe executable itself carries.
  const ProbeRun run = RunAs(L"Probe Folder\\Probe.exe");
  ASSERT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.values.at("name"), "Probe.exe");
  EXPECT_EQ(run.values.at("lowername"), "probe.exe");
  const std::wstring reported = dl::platform::Utf8ToWide(run.values.at("path"));
  // fs::equivalent compares the files, not the spelling, so differences in case or path form do
  // not fail the check.
  EXPECT_TRUE(fs::equivalent(fs::path(reported), temp_.path() / L"Probe Folder\\Probe.exe")) << run.values.at("path");
  EXPECT_EQ(run.values.at("version"), "4.3.2.1");
  EXPECT_EQ(run.values.at("description"), "Classification probe");  // trimmed of spaces and tabs
}

// The process gate and the process flags read one identity and lower names by one rule, also
// outside ASCII (towlower and CharLowerBuffW used to disagree there).
TEST_F(ProcessFlagsInRealProcesses, GateAndFlagsSeeOneLowerCaseNameAlsoOutsideAscii) {
  // The gate's name and the flags' lower-case name must both equal the same UTF-8 bytes, while the
  // plain name keeps the original spelling.
  struct Case {
    const wchar_t* relative;
    const char* lowerName;  // UTF-8
  };
  const Case cases[] = {
      {L"\u00c4RGER\u00dcBER.EXE", "\xc3\xa4rger\xc3\xbc" "ber.exe"},                  // ÄRGERÜBER.EXE
      {L"\u0421\u041b\u0410\u0412\u0410.exe", "\xd1\x81\xd0\xbb\xd0\xb0\xd0\xb2\xd0\xb0.exe"},  // СЛАВА.exe
      {L"Dwm.Exe", "dwm.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dl::platform::WideToUtf8(c.relative));
    const ProbeRun run = RunAs(c.relative);
    ASSERT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.values.at("lowername"), c.lowerName);
    EXPECT_EQ(run.values.at("gatename"), c.lowerName);
    EXPECT_EQ(run.values.at("name"), dl::platform::WideToUtf8(c.relative));
  }
}

TEST_F(ProcessFlagsInRealProcesses, ShortPathStartIsReportedInLongForm) {
  const fs::path target = temp_.path() / L"A Rather Long Folder Name" / L"LongProbeName.exe";
  fs::create_directories(target.parent_path());
  fs::copy_file(probe_, target);
  wchar_t shortPath[MAX_PATH] = {};
  const DWORD n = ::GetShortPathNameW(target.c_str(), shortPath, MAX_PATH);
  // Short names may be turned off on the volume. GetShortPathNameW then returns the long path
  // unchanged, and the test is skipped. A result of MAX_PATH or more means the buffer was too
  // small.
  if (n == 0 || n >= MAX_PATH || target.wstring() == shortPath) GTEST_SKIP() << "no distinct short path here";
  // The probe is started through its short path, yet it must report both its name and its folder
  // in long form.
  const ProbeRun run = RunProbe(fs::path(shortPath));
  ASSERT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.values.at("name"), "LongProbeName.exe");
  EXPECT_NE(run.values.at("path").find("A Rather Long Folder Name"), std::string::npos) << run.values.at("path");
}

TEST(ProcessImagePath, ForeignProcessByIdAndByName) {
  // A process of a known name that stays put: the probe, started suspended.
  const fs::path exe = fs::path(dl::test::BinDir()) / L"classification_probe.exe";
  ASSERT_TRUE(fs::exists(exe));
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  // CREATE_SUSPENDED keeps the probe alive without running it, so it stays findable by id and by
  // name until it is terminated below.
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &si, &pi));
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  const std::wstring path = ImagePathOfProcess(pi.dwProcessId, true);
  EXPECT_TRUE(!path.empty() && fs::equivalent(fs::path(path), exe)) << dl::platform::WideToUtf8(path);
  // The name matches in any case. The second argument names a process to skip: skipping this test
  // process still finds the probe, and skipping the probe finds nothing.
  EXPECT_EQ(FindProcessByExecutableName(L"CLASSIFICATION_PROBE.EXE"), pi.dwProcessId);
  EXPECT_EQ(FindProcessByExecutableName(L"classification_probe.exe", ::GetCurrentProcessId()), pi.dwProcessId);
  EXPECT_EQ(FindProcessByExecutableName(L"classification_probe.exe", pi.dwProcessId), 0u);
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 10000);
  // A process id not in use gives an empty path rather than an error.
  EXPECT_EQ(ImagePathOfProcess(0x7ffffff0, true), L"");
}

}  // namespace
