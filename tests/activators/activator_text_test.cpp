// The platform-free text rules: the agent class a parameter string names, action kinds, the
// "localized_params" decoder on honest and lying input, and the action's log line.
#include "library/activators/activator_text.h"

#include <gtest/gtest.h>

#include "library/model/hex.h"
#include "protocol/frame_codec.h"

namespace dl::activators {
namespace {

// Each case pairs a parameter string with what AgentClassName should answer when the default is
// CAPTIONBUTTONAGENT. The key matches in any letter case, and an empty type value falls back to
// the default. Of duplicate keys, the first wins. A type nested inside a braced value is not seen.
TEST(AgentClassName, TypeNamesTheClassElseTheTriggersDefault) {
  struct Case {
    const wchar_t* params;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"\\name=B1\\action_name=Move", L"CAPTIONBUTTONAGENT"},
      {L"\\type=HOTKEYSAGENT\\name=B1", L"HOTKEYSAGENT"},
      {L"\\TYPE=WINDOWMENUAGENT", L"WINDOWMENUAGENT"},
      {L"\\type=\\name=B1", L"CAPTIONBUTTONAGENT"},
      {L"\\type=A\\type=B", L"A"},
      {L"\\x={\\type=INNER}\\name=B", L"CAPTIONBUTTONAGENT"},
      {L"", L"CAPTIONBUTTONAGENT"},
      {L"{{{\\type=X", L"X"},  // an unclosed brace protects nothing
  };
  // The parameter string is streamed after a failed expectation so the failing case can be told
  // apart.
  for (const Case& c : cases) EXPECT_EQ(AgentClassName(c.params, L"CAPTIONBUTTONAGENT"), c.expected) << c.params;
}

TEST(ActionKind, ConcreteAndShowUiInAnyCaseEverythingElseNext) {
  EXPECT_EQ(ParseActionKind(L"concrete"), TActionKind::ak_ConcreteOperation);
  EXPECT_EQ(ParseActionKind(L"CONCRETE"), TActionKind::ak_ConcreteOperation);
  EXPECT_EQ(ParseActionKind(L"SHOW_UI"), TActionKind::ak_ShowUI);
  EXPECT_EQ(ParseActionKind(L"nexT"), TActionKind::ak_NextOperation);
  EXPECT_EQ(ParseActionKind(L""), TActionKind::ak_NextOperation);
  // A leading space is enough to fall through to the next-operation kind, so the match is exact
  // apart from letter case.
  EXPECT_EQ(ParseActionKind(L" concrete"), TActionKind::ak_NextOperation);
  EXPECT_EQ(MenuKindName(TMenuKind::mkNormal), L"WindowMenu");
  EXPECT_EQ(MenuKindName(TMenuKind::mkOptions), L"WindowMenuOptions");
  EXPECT_EQ(MenuKindName(TMenuKind::mkCaptionButton), L"CaptionButtonContextMenu");
}

// Builds the input DecodeLocalizedParams reads: the pairs packed by the frame codec, then written
// as hexadecimal text.
std::wstring Packed(const protocol::NameValueList& pairs) {
  return model::AnsiToHex(protocol::PackNameValueList(pairs));
}

TEST(LocalizedParams, DecodesPackedPairsAndStopsWhereThePairsStopFitting) {
  // The second value holds a backslash, an equals sign and braces, showing that the packed form
  // carries parameter delimiters untouched.
  const std::wstring honest = Packed({{"MOVETOVIRTUALDESKTOP_Caption", "Move"}, {"Other", "x=\\{}"}});
  auto pairs = DecodeLocalizedParams(honest);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].name, L"MOVETOVIRTUALDESKTOP_Caption");
  EXPECT_EQ(pairs[1].value, L"x=\\{}");
  std::wstring caption;
  // The operation name is asked in lower case against the stored upper-case prefix and still finds
  // the "_Caption" pair. "Other" has no such pair, so that lookup answers false.
  EXPECT_TRUE(LocalizedCaption(pairs, L"movetovirtualdesktop", caption));
  EXPECT_EQ(caption, L"Move");
  EXPECT_FALSE(LocalizedCaption(pairs, L"Other", caption));

  struct Case {
    const char* what;
    std::wstring hex;
    std::size_t pairs;
  };
  // A four-byte length field that claims far more than the four name bytes after it. The decoder
  // must stop rather than read past the end.
  const std::string claimsTooMuch = std::string("\xff\xff\xff\x7f", 4) + "name";
  // A single name field with no value field after it.
  const std::string valueMissing = protocol::FieldWriter().Bytes8("A_Caption").Take();
  // Each case names the expected pair count. A trailing odd hex digit is dropped. Cutting four hex
  // digits (two bytes) off the end leaves only the first whole pair. Two bytes are too few for a
  // length field.
  const Case cases[] = {
      {"empty", L"", 0},
      {"lying length", model::AnsiToHex(claimsTooMuch), 0},
      {"name without value", model::AnsiToHex(valueMissing), 0},
      {"odd length keeps the whole bytes", honest + L"F", 2},
      {"cut inside the second pair", honest.substr(0, honest.size() - 4), 1},
      {"short length field", L"0100", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLocalizedParams(c.hex).size(), c.pairs) << c.what;
  // Text that is not hexadecimal decodes to zero bytes: empty pairs, which name no caption.
  const auto zeros = DecodeLocalizedParams(L"XY" + honest);
  for (const auto& pair : zeros) EXPECT_TRUE(pair.name.empty() && pair.value.empty());
  // Even asked with an empty name, the lookup answers false, so zero-filled pairs never match an
  // empty operation.
  EXPECT_FALSE(LocalizedCaption(zeros, L"", caption));
}

// The success line joins the rule, process name, window, action class, operation, context name and
// context parameters with semicolons.
TEST(ActionLogLine, SevenFieldsWithDashesForWhatIsMissing) {
  ActionLogFields f{L"Group\\Rule", L"Notepad", 0x1A2B, L"TMoveToVirtualDesktopAction", L"MOVETONEXTVIRTUALDESKTOP",
                    L"Buttons.B1", L"\\name=B1"};
  // The window prints as upper-case hexadecimal padded to eight digits: 0x1A2B gives 00001A2B.
  EXPECT_EQ(ActionSuccessLine(f),
            L"Group\\Rule;Notepad;00001A2B;TMoveToVirtualDesktopAction;MOVETONEXTVIRTUALDESKTOP;Buttons.B1;\\name=B1");
  f.contextParams.clear();
  // Only the last 13 characters are checked: with the parameters emptied, the seventh field
  // becomes a dash.
  EXPECT_EQ(ActionSuccessLine(f).substr(ActionSuccessLine(f).size() - 13), L";Buttons.B1;-");
  f.contextName.clear();
  f.ruleName.clear();
  // A wider value prints whole, with no padding or cut: 0x123456789A gives 123456789A. An empty
  // rule name stays empty, while an empty context name becomes a dash.
  f.window = 0x123456789A;
  EXPECT_EQ(ActionSuccessLine(f), L";Notepad;123456789A;TMoveToVirtualDesktopAction;MOVETONEXTVIRTUALDESKTOP;-;-");
  // The failure reason is appended as an eighth field in braces, with each semicolon turned into a
  // bar so it cannot split the line: "a;b;;c" becomes {a|b||c}.
  EXPECT_EQ(ActionFailureLine(f, L"a;b;;c"),
            L";Notepad;123456789A;TMoveToVirtualDesktopAction;MOVETONEXTVIRTUALDESKTOP;-;-;{a|b||c}");
  // An empty reason still adds the field, as empty braces.
  EXPECT_EQ(ActionFailureLine(f, L""), ActionSuccessLine(f) + L";{}");
}

}  // namespace
}  // namespace dl::activators
