/*
 * Checks that ParseOptions turns an argument list, mode first, into Options and throws
 * std::invalid_argument for any line it cannot accept, and checks how HostCommandLine and
 * QuoteArgument build command lines.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/devcenter/child_process.h"
#include "tools/devcenter/options.h"

namespace dl::devcenter {
namespace {

TEST(DevCenterOptions, RunLineIsRead) {
  // Repeated --launch and --post options collect in order, and --placement is kept as text;
  // without it placement is "1".
  Options o = ParseOptions({L"run", L"--placement", L"0", L"--launch", L"notepad.exe", L"--launch", L"b.exe",
                            L"--hold-ms", L"250", L"--post", L"74", L"--temp", L"C:\\t", L"--log", L"x.jsonl",
                            L"--show-event-log"});
  EXPECT_EQ(o.mode, Mode::kRun);
  EXPECT_EQ(o.placement, L"0");
  EXPECT_EQ(o.launch, (std::vector<std::wstring>{L"notepad.exe", L"b.exe"}));
  EXPECT_EQ(o.holdMs, 250u);
  EXPECT_EQ(o.post, (std::vector<WPARAM>{74}));
  EXPECT_EQ(o.tempFolder, L"C:\\t");
  EXPECT_EQ(o.logPath, L"x.jsonl");
  EXPECT_TRUE(o.showEventLog);
  EXPECT_EQ(ParseOptions({L"run"}).placement, L"1");
}

TEST(DevCenterOptions, RulesFileForARunOrACheck) {
  EXPECT_EQ(ParseOptions({L"run", L"--rules", L"r.json"}).rulesFile, L"r.json");
  EXPECT_EQ(ParseOptions({L"run", L"--ruled-window", L"Skin preview"}).ruledWindowTitle, L"Skin preview");
  EXPECT_EQ(ParseOptions({L"run"}).ruledWindowTitle, L"");
  const Options check = ParseOptions({L"check-rules", L"--rules", L"r.json"});
  EXPECT_EQ(check.mode, Mode::kCheckRules);
  EXPECT_EQ(check.rulesFile, L"r.json");
}

TEST(DevCenterOptions, MatchLineIsReadAndNumbersMayBeHexadecimal) {
  const Options m = ParseOptions({L"match", L"--rules", L"r.json", L"--exe", L"C:\\a.exe", L"--class", L"Edit",
                                  L"--caption", L"x y"});
  EXPECT_EQ(m.mode, Mode::kMatch);
  EXPECT_EQ(m.rulesFile, L"r.json");
  EXPECT_EQ(m.matchExe, L"C:\\a.exe");
  EXPECT_EQ(m.matchClass, L"Edit");
  EXPECT_EQ(m.matchCaption, L"x y");
  EXPECT_EQ(ParseOptions({L"match", L"--rules", L"r.json", L"--exe", L"a.exe"}).matchCaption, L"");
  // 0x4A is 74 and 0x3E8 is 1000.
  EXPECT_EQ(ParseOptions({L"run", L"--post", L"0x4A", L"--hold-ms", L"0x3E8"}).post, (std::vector<WPARAM>{74}));
  EXPECT_EQ(ParseOptions({L"run", L"--hold-ms", L"0x3E8"}).holdMs, 1000u);
}

TEST(DevCenterOptions, BadLinesAreRefused) {
  // Refused lines include an empty line, an unknown mode or option, an option without its value or
  // with a non-number, a mode missing what it needs, and options given to a mode that does not
  // take them, such as --exe for run.
  const std::vector<std::vector<std::wstring>> bad = {
      {},
      {L"fly"},
      {L"run", L"--hold-ms"},
      {L"run", L"--hold-ms", L"-5"},
      {L"run", L"--hold-ms", L"12x"},
      {L"run", L"--hold-ms", L"99999999999"},
      {L"run", L"--colour", L"red"},
      {L"probe"},
      {L"check-rules"},
      {L"run", L"--rules"},
      {L"match", L"--rules", L"r.json"},
      {L"match", L"--exe", L"a.exe"},
      {L"run", L"--exe", L"a.exe"},
      {L"check-rules", L"--rules", L"r.json", L"--caption", L"x"},
      {L"run", L"--ruled-window"},
      {L"probe", L"--launch", L"a.exe", L"--ruled-window", L"x"},
  };
  for (const auto& args : bad) EXPECT_THROW(ParseOptions(args), std::invalid_argument) << args.size();
}

TEST(DevCenterCommandLine, HostArgumentsAreQuotedAndTheWindowIsSigned) {
  // The window handle is written as a signed decimal number, so 0x10060 becomes 65632 and -2 stays
  // -2; a path with a space is quoted and an empty placement is written as "".
  EXPECT_EQ(HostCommandLine(L"C:\\a b\\DeskloomCenter64.exe", 12, reinterpret_cast<HWND>(INT_PTR{0x10060}), L"0"),
            L"\"C:\\a b\\DeskloomCenter64.exe\" 12 65632 0");
  EXPECT_EQ(HostCommandLine(L"h.exe", 1, reinterpret_cast<HWND>(INT_PTR{-2}), L""), L"h.exe 1 -2 \"\"");
  // An inner quote gets a backslash, and a trailing backslash is doubled so it does not escape the
  // closing quote.
  EXPECT_EQ(QuoteArgument(L"a\"b"), L"\"a\\\"b\"");
  EXPECT_EQ(QuoteArgument(L"C:\\x y\\"), L"\"C:\\x y\\\\\"");
}

}  // namespace
}  // namespace dl::devcenter
