// Access keys, automatic access keys and separator clean-up of one menu level, as text rules.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "library/menus/menu_level_logic.h"

namespace {
using namespace dl::menus;

// Wraps each caption as an item that may take a key unless it is "-" or empty, runs
// AssignAccessKeys on them, and returns only the resulting captions in their original order, so
// the tables below compare plain text.
std::vector<std::wstring> Assign(std::vector<std::wstring> captions, const AccessKeyOptions& options = {}) {
  std::vector<AccessKeyItem> items;
  for (auto& caption : captions) items.push_back({caption, caption != L"-" && !caption.empty()});
  AssignAccessKeys(items, options);
  std::vector<std::wstring> out;
  for (auto& item : items) out.push_back(item.caption);
  return out;
}

// The tests expect that a doubled "&&" is a literal ampersand and is skipped, that a trailing '&'
// or an empty caption gives 0, that the key comes back in upper case ('e' in "Op&en" gives 'E'),
// and that digits count as keys.
TEST(AccessKeys, HotkeyIsTheCharacterAfterTheFirstSingleAmpersand) {
  struct Case {
    const wchar_t* caption;
    wchar_t key;
  };
  for (const Case& c : {Case{L"&Open", L'O'}, Case{L"Op&en", L'E'}, Case{L"Save && &quit", L'Q'},
                        Case{L"Fish && chips", 0}, Case{L"Trailing&", 0}, Case{L"", 0}, Case{L"&1 Desk", L'1'}}) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(GetHotkey(c.caption), c.key);
  }
}

// The second argument decides between two results for a parenthesised group such as "(&F)": by
// default only the marker goes, leaving "(F)"; with true the whole group goes.
TEST(AccessKeys, StrippingRemovesSingleAmpersandsAndFarEastGroups) {
  EXPECT_EQ(StripHotkeys(L"&Open"), L"Open");
  EXPECT_EQ(StripHotkeys(L"Fish && chips"), L"Fish & chips");
  EXPECT_EQ(StripHotkeys(L"\x30D5\x30A1\x30A4\x30EB(&F)..."), L"\x30D5\x30A1\x30A4\x30EB(F)...");
  EXPECT_EQ(StripHotkeys(L"\x30D5\x30A1\x30A4\x30EB(&F)...", true), L"\x30D5\x30A1\x30A4\x30EB...");
}

// A traced example: "&Print" already owns P, so items are served from Paste upward. Paste cannot
// take P and takes A. Options takes O. Open finds O and P taken and takes E, giving "Op&en".
TEST(AccessKeys, NeedingItemsAreServedFromTheLastOneUp) {
  EXPECT_EQ(Assign({L"Open", L"Options", L"&Print", L"Paste"}),
            (std::vector<std::wstring>{L"Op&en", L"&Options", L"&Print", L"P&aste"}));
}

TEST(AccessKeys, TableOfLevels) {
  struct Case {
    const char* what;
    std::vector<std::wstring> in, out;
  };
  // A traced case: for {A, A, B}, served from the last item, B takes B, the second A takes A, and
  // the first A finds no free letter and stays bare.
  const Case cases[] = {
      {"keys already unique stay as they are", {L"&Open", L"&Close"}, {L"&Open", L"&Close"}},
      {"a duplicate key loses its marker and gets another letter", {L"&Open", L"&Other"}, {L"&Open", L"O&ther"}},
      {"separators and empty captions are left alone", {L"Open", L"-", L"", L"Close"}, {L"&Open", L"-", L"", L"&Close"}},
      {"a key that is not a letter or digit stays and takes nothing", {L"&-dash", L"Dash"}, {L"&-dash", L"&Dash"}},
      {"digits are tried first", {L"1 Desk", L"2 Desk"}, {L"&1 Desk", L"&2 Desk"}},
      {"an item without any free letter stays without a key (served last first)", {L"A", L"A", L"B"}, {L"A", L"&A", L"&B"}},
      {"no more items are served than there are letters in the captions", {L"ab", L"a", L"b"}, {L"ab", L"&a", L"&b"}},
      {"a later pass serves first the items the last one left out", {L"a", L"ab"}, {L"&a", L"a&b"}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags each failure with the case's description, since the table runs inside a
    // single test.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Assign(c.in), c.out);
  }
}

// The return value is true only when some caption was rewritten. Keys that are already unique give
// false. An item marked ineligible is neither keyed nor counted, even when it has no key.
TEST(AccessKeys, AnswersWhetherACaptionChanged) {
  std::vector<AccessKeyItem> keyed{{L"&Open", true}, {L"&Close", true}};
  EXPECT_FALSE(AssignAccessKeys(keyed));
  std::vector<AccessKeyItem> bare{{L"Open", true}};
  EXPECT_TRUE(AssignAccessKeys(bare));
  std::vector<AccessKeyItem> ineligible{{L"Open", false}};
  EXPECT_FALSE(AssignAccessKeys(ineligible));
  EXPECT_EQ(ineligible[0].caption, L"Open");
}

// Any character above 0xFF counts as double-byte here, so the escaped captions below qualify and
// plain ASCII letters do not.
bool AnyAboveLatin1(wchar_t c) { return c > 0xFF; }

TEST(AccessKeys, FarEastCaptionsGetTheKeyInParenthesesBeforeTheEllipsis) {
  AccessKeyOptions options;
  // farEast turns on the parenthesised "(&X)" form. isDoubleByte decides which captions count as
  // double-byte text.
  options.farEast = true;
  options.isDoubleByte = &AnyAboveLatin1;
  // "File..." in Japanese has no Latin letter: it gets the last letter left, as "(&Z)".
  EXPECT_EQ(Assign({L"\x30D5\x30A1\x30A4\x30EB...", L"Open"}, options),
            (std::vector<std::wstring>{L"\x30D5\x30A1\x30A4\x30EB(&Z)...", L"&Open"}));
  // Double-byte text with a Latin letter in it: that letter, in parentheses at the end.
  EXPECT_EQ(Assign({L"Word \x6587\x66F8"}, options), (std::vector<std::wstring>{L"Word \x6587\x66F8(&W)"}));
}

TEST(AccessKeys, TenThousandItemsTakeOnePassNotTenThousand) {
  // All 10000 captions are the same, so only the five distinct letters can be handed out.
  std::vector<AccessKeyItem> items(10000, AccessKeyItem{L"Item x", true});
  const auto start = std::chrono::steady_clock::now();
  AssignAccessKeys(items);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Letters I, T, E, M, X: five items get keys, the rest none.
  int keyed = 0;
  for (const auto& item : items) keyed += GetHotkey(item.caption) != 0;
  EXPECT_EQ(keyed, 5);
  // The two-second bound fails if assignment runs anything like one full pass per item over 10000
  // items.
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

// Runs ReduceLines in place and keeps only each item's visible flag, in order.
std::vector<bool> Reduce(std::vector<LineItem> items) {
  ReduceLines(items);
  std::vector<bool> visible;
  for (const auto& item : items) visible.push_back(item.visible);
  return visible;
}

TEST(Separators, TableOfLevels) {
  // In these tests a LineItem's first field marks a separator and its second says whether it is
  // visible.
  const LineItem line{true, true}, item{false, true}, hidden{false, false};
  struct Case {
    const char* what;
    std::vector<LineItem> in;
    std::vector<bool> visible;
  };
  const Case cases[] = {
      {"first, doubled and last separators go; the one between groups stays",
       {line, item, line, line, item, line},
       {false, true, false, true, true, false}},
      {"a separator after hidden items only is first", {hidden, line, item}, {false, false, true}},
      {"a separator before hidden items only is last", {item, line, hidden}, {true, false, false}},
      {"a hidden separator between visible items shows again", {item, LineItem{true, false}, item}, {true, true, true}},
      {"only separators: all go", {line, line}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Reduce(c.in), c.visible);
  }
  std::vector<LineItem> clean{item, line, item};
  // ReduceLines answers false when no visibility flag changed, as for a single separator between
  // two visible items.
  EXPECT_FALSE(ReduceLines(clean));
}

}  // namespace
