// `devcenter help`, as a person types it.
#include "tools/devcenter/help_text.h"

#include <gtest/gtest.h>

#include "tests/devcenter/devcenter_process.h"

namespace dl::devcenter {
namespace {

// The modes the help text must list; a mode missing from this array is not checked.
const char* const kModes[] = {"run", "probe", "check-rules", "match", "serve", "send", "handshake", "stop"};

TEST(DevCenterHelp, ListsEveryModeWithAnExampleAndEndsWithZero) {
  host::test::TempFolder folder(L"devcenter-help");
  const test::Printed help = test::RunDevCenterPrinting(folder.Path(), L"help");
  EXPECT_EQ(help.exitCode, 0u) << help.output;
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    // Named with what it does, then an example line, then its options.
    EXPECT_NE(help.output.find("\n  " + std::string(mode) + " "), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("\n                 devcenter " + std::string(mode)), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("\n  devcenter " + std::string(mode) + " "), std::string::npos) << help.output;
  }
  const test::Printed dashed = test::RunDevCenterPrinting(folder.Path(), L"--help");
  EXPECT_EQ(dashed.exitCode, 0u);
  // --help must print exactly the same text as help, with the same exit code.
  EXPECT_EQ(dashed.output, help.output);
}

TEST(DevCenterHelp, AUsageErrorEndsWithTwoAndPointsToHelp) {
  host::test::TempFolder folder(L"devcenter-help");
  // No mode, an unknown mode, a hold that is not a number, and stop with --pid 3 must each end
  // with code 2 and point to devcenter help.
  for (const wchar_t* args : {L"", L"fly", L"serve --hold-ms soon", L"stop --pid 3"}) {
    const test::Printed p = test::RunDevCenterPrinting(folder.Path(), args);
    EXPECT_EQ(p.exitCode, 2u) << p.output;
    EXPECT_NE(p.output.find("devcenter help"), std::string::npos) << p.output;
  }
}

TEST(DevCenterHelp, OnlyTheHelpWordsAskForHelp) {
  EXPECT_TRUE(IsHelpRequest(L"help"));
  EXPECT_TRUE(IsHelpRequest(L"--help"));
  EXPECT_TRUE(IsHelpRequest(L"-h"));
  EXPECT_FALSE(IsHelpRequest(L"helpful"));
  EXPECT_FALSE(IsHelpRequest(L"run"));
  // A null argument is not a help request.
  EXPECT_FALSE(IsHelpRequest(nullptr));
}

}  // namespace
}  // namespace dl::devcenter
