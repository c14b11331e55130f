// The stand-in's virtual desktops: the rules file's desktops, the list it pushes, where targets
// land, the switch command from scripts, and what a move request does to a real window (its
// root owner gets the desktop property; windows off the current desktop are hidden).
#include "tools/devcenter/desktop_keeper.h"

#include <gtest/gtest.h>

#include "library/model/hex.h"
#include "tests/support/pump.h"
#include "tools/devcenter/control_frame.h"
#include "tools/devcenter/link_options.h"
#include "tools/devcenter/rules_file.h"

namespace dl::devcenter {
namespace {

using protocol::kTargetAllDesktops;
using protocol::kTargetNextDesktop;
using protocol::kTargetPreviousDesktop;

// Wraps the given desktop fields after an empty records array, so each test changes only the
// desktop part of an otherwise valid rules document.
std::string RulesWith(const std::string& desktops) {
  return R"({"records": [], )" + desktops + "}";
}

TEST(DesktopsInRulesFile, ListAndCurrentDesktopAreRead) {
  const RulesFile rules =
      ParseRulesFile(RulesWith(R"("desktops": [{"id": 1, "name": "Work"}, {"id": 7, "name": "Hôme"}], "current_desktop": 7)"),
                     L"r.json");
  // The name written as UTF-8 in the source must come back as the wide string with U+00F4, and the
  // ids keep the order given rather than being renumbered.
  EXPECT_EQ(rules.desktops, (std::vector<DesktopSpec>{{1, L"Work"}, {7, L"H\u00F4me"}}));
  EXPECT_EQ(rules.currentDesktop, 7u);
  // An empty desktop list parses to an empty vector instead of being refused.
  EXPECT_TRUE(ParseRulesFile(RulesWith(R"("desktops": [])"), L"r.json").desktops.empty());
}

TEST(DesktopsInRulesFile, BadDesktopsAreRefusedWithTheirLine) {
  // Each text must throw RulesFileError: an id of 0, a repeated id, a name holding the list's own
  // ';' separator, an empty name, an unknown field, a current desktop not in the list, and
  // desktops given as an object rather than an array.
  const char* bad[] = {
      R"("desktops": [{"id": 0, "name": "Zero"}])",
      R"("desktops": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}])",
      R"("desktops": [{"id": 1, "name": "A;B"}])",
      R"("desktops": [{"id": 1, "name": ""}])",
      R"("desktops": [{"id": 1, "name": "A", "colour": 3}])",
      R"("desktops": [{"id": 1, "name": "A"}], "current_desktop": 2)",
      R"("desktops": {"id": 1})",
  };
  for (const char* text : bad) EXPECT_THROW((void)ParseRulesFile(RulesWith(text), L"r.json"), RulesFileError) << text;
}

TEST(DesktopsInRulesFile, ValuesMayBeClassSpecificationsAndLocalisedTexts) {
  const RulesFile rules = ParseRulesFile(R"({"records": [{"group": {"rules": [
      {"type": "default", "name": "D", "params": [
        ["action", {"class": "MOVETOVIRTUALDESKTOPACTION", "params": [["name", "M"],
          ["localized_params", {"localized": {"MVDA_MoveTo": "Move"}}]]}],
        ["agent", {"params": [["name", "A"]]}]]}]}}]})",
                                         L"r.json");
  const auto& group = std::get<protocol::rule_block::GroupSpec>(rules.records[0]);
  // A "localized" object is expected as the packed name-value list, hex-encoded; the wide hex is
  // narrowed character by character, which works because hex digits are ASCII.
  const protocol::Bytes packed = protocol::PackNameValueList({{"MVDA_MoveTo", "Move"}});
  const std::wstring hex = model::AnsiToHex(packed);
  EXPECT_EQ(group.rules[0].params, "\\action=MOVETOVIRTUALDESKTOPACTION{\\name=M\\localized_params=" +
                                       std::string(hex.begin(), hex.end()) + "}\\agent={\\name=A}");
}

TEST(DesktopList, IsTheHexOfIdEqualsNamePairs) {
  // Each pair is written as id=name in ASCII, pairs are joined by ';' (3B) with none after the
  // last, and the whole is hex-encoded; an empty list gives an empty string.
  EXPECT_EQ(DesktopListData({{1, L"Work"}, {2, L"Home"}}), "313D576F726B3B323D486F6D65");
  EXPECT_EQ(DesktopListData({}), "");
}

TEST(DesktopTargets, WhereEachTargetLands) {
  const std::vector<DesktopSpec> desktops{{1, L"A"}, {4, L"B"}, {9, L"C"}};
  struct Case {
    std::uint32_t from;
    std::int32_t target;
    std::optional<std::int32_t> to;
  };
  // Targets by id land on that id only if it is listed (5 is not). All-desktops gives 0. Next and
  // previous follow the list's order and wrap: next from 9 gives 1, previous from 1 gives 9. Next
  // from 0, which is not listed, gives the first id. Other negative values give nothing.
  const Case cases[] = {{1, 4, 4},  {1, 5, std::nullopt}, {1, kTargetAllDesktops, 0}, {1, kTargetNextDesktop, 4},
                        {9, kTargetNextDesktop, 1}, {1, kTargetPreviousDesktop, 9}, {4, kTargetPreviousDesktop, 1},
                        {0, kTargetNextDesktop, 1}, {1, -1, std::nullopt},   {1, -7, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ResolveDesktopTarget(desktops, c.from, c.target), c.to) << c.from << " " << c.target;
  EXPECT_EQ(ResolveDesktopTarget({}, 1, 1), std::nullopt);
}

TEST(DesktopSwitchCommand, TravelsAsAControlFrameFromTheSendMode) {
  // The send mode turns --switch-desktop into a control frame that survives encoding and decoding
  // with its desktop number; combining it with --code, or giving a non-numeric desktop, throws.
  const LinkOptions o = ParseLinkOptions({L"send", L"--switch-desktop", L"3"});
  EXPECT_EQ(o.control.op, ControlFrame::kSwitchDesktop);
  const auto back = DecodeControlFrame(EncodeControlFrame(o.control));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->op, ControlFrame::kSwitchDesktop);
  EXPECT_EQ(back->desktop, 3u);
  EXPECT_THROW((void)ParseLinkOptions({L"send", L"--switch-desktop", L"3", L"--code", L"28"}), std::invalid_argument);
  EXPECT_THROW((void)ParseLinkOptions({L"send", L"--switch-desktop", L"x"}), std::invalid_argument);
}

class DesktopKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = ::CreateWindowExW(0, L"STATIC", L"root", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    // A popup owned by root, so requests naming it can be checked for reaching the root owner
    // instead.
    owned = ::CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, root, nullptr, nullptr,
                              nullptr);
    // Desktops 1 and 2, with 1 current, so a move to 2 takes a window off the current desktop.
    keeper.SetDesktops({{1, L"Work"}, {2, L"Home"}}, 1);
  }
  void TearDown() override {
    ::DestroyWindow(owned);
    ::DestroyWindow(root);
  }
  std::string Request(HWND wnd, std::int32_t target, std::int32_t switchFlag) {
    // The handle is narrowed to 32 bits, as window handles keep their value in the low 32 bits.
    return protocol::EncodeMoveRequest(
        {static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(wnd)), target, switchFlag});
  }
  std::uintptr_t DesktopProperty() const {
    return reinterpret_cast<std::uintptr_t>(::GetPropW(root, protocol::kDesktopIdProperty));
  }
  HWND root = nullptr, owned = nullptr;
  DesktopKeeper keeper;
};

TEST_F(DesktopKeeperTest, AMoveMarksTheRootOwnerAndHidesItUntilItsDesktopIsCurrent) {
  // The request names the owned popup with switch flag 0, yet the desktop and keep-extended
  // properties land on root, which is then hidden because desktop 1 is still current.
  const nlohmann::json moved = keeper.Move(Request(owned, 2, 0));
  EXPECT_TRUE(moved["ok"].get<bool>()) << moved.dump();
  EXPECT_EQ(moved["desktop"], 2);
  EXPECT_EQ(DesktopProperty(), 2u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(::GetPropW(root, protocol::kDesktopFlagsProperty)),
            protocol::kDesktopFlagKeepExtended);
  EXPECT_TRUE(dl::test::PumpUntil([&] { return !::IsWindowVisible(root); }));
  EXPECT_TRUE(keeper.Switch(2)["ok"].get<bool>());
  EXPECT_TRUE(dl::test::PumpUntil([&] { return ::IsWindowVisible(root) != FALSE; }));
  // Switching to 5, which is not listed, is refused.
  EXPECT_FALSE(keeper.Switch(5)["ok"].get<bool>());
}

TEST_F(DesktopKeeperTest, MoveAndSwitchKeepsItShownAndAllDesktopsShowsItEverywhere) {
  // A switch flag of -1 also makes the target current, so the keeper's current desktop becomes 2.
  EXPECT_TRUE(keeper.Move(Request(root, 2, -1))["ok"].get<bool>());
  EXPECT_EQ(keeper.Current(), 2u);
  EXPECT_TRUE(keeper.Move(Request(root, kTargetAllDesktops, 0))["ok"].get<bool>());
  // All-desktops is stored as 0x80000000, and root stays shown on whichever desktop is current.
  EXPECT_EQ(DesktopProperty(), 0x80000000u);
  keeper.Switch(1);
  EXPECT_TRUE(dl::test::PumpUntil([&] { return ::IsWindowVisible(root) != FALSE; }));
}

TEST_F(DesktopKeeperTest, RequestsForNoWindowNoDesktopOrOfBadBytesChangeNothing) {
  // A null window, an unlisted desktop, a four-byte frame and empty input each fail, and root's
  // property stays unset.
  EXPECT_FALSE(keeper.Move(Request(nullptr, 1, 0))["ok"].get<bool>());
  EXPECT_FALSE(keeper.Move(Request(root, 5, 0))["ok"].get<bool>());
  EXPECT_FALSE(keeper.Move("\x04\x00\x00\x00")["ok"].get<bool>());
  EXPECT_FALSE(keeper.Move("")["ok"].get<bool>());
  EXPECT_EQ(DesktopProperty(), 0u);
}

}  // namespace
}  // namespace dl::devcenter
