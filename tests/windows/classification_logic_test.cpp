// Name, style and caption composition rules, with the window queries replaced by a table.
#include <gtest/gtest.h>

#include <map>

#include "library/windows/classification_logic.h"

using namespace dl::windows;

namespace {

// kGuid is 36 characters, so a name built by WpfName is the 12-character prefix, the filler, this
// GUID and the closing bracket: 49 characters plus the filler's length.
const std::wstring kGuid = L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";  // 36 characters

// Windows described by a table: class, first child, texts, and whether they answer.
struct FakeWindow {
  std::wstring className;
  // 0 is the value a table entry gets when it names no child, and also what a window missing from
  // the table reports.
  WindowRef child = 0;
  std::optional<std::wstring> asked;   // nothing: the window does not answer
  std::optional<std::wstring> stored;  // nothing: reading it sets an error
};

// Implements WindowTextSource over a map, so the composition rules run with no real windows; every
// AskedText call is recorded with its timeout so tests can check whether and how a window was
// asked.
class FakeSource : public WindowTextSource {
 public:
  std::map<WindowRef, FakeWindow> windows;
  // Mutable because AskedText is const yet must record the call; tests read it to see whether any
  // window was asked and with which timeout.
  mutable std::vector<std::pair<WindowRef, unsigned>> askedWith;

  std::wstring ClassName(WindowRef w) const override { return Find(w).className; }
  WindowRef FirstChild(WindowRef w) const override { return Find(w).child; }
  // Console detection here goes by class name alone, so a table entry with this class takes the
  // console path of ComposeCaption.
  bool IsConsoleWindow(WindowRef w) const override { return Find(w).className == L"ConsoleWindowClass"; }
  std::optional<std::wstring> AskedText(WindowRef w, unsigned timeoutMs) const override {
    askedWith.emplace_back(w, timeoutMs);
    return Find(w).asked;
  }
  std::optional<std::wstring> StoredText(WindowRef w) const override { return Find(w).stored; }

 private:
  // A window missing from the table behaves like one that has vanished.
  FakeWindow Find(WindowRef w) const {
    auto it = windows.find(w);
    // The default FakeWindow has an empty class, child 0 and both texts empty optionals, so a
    // vanished window gives an empty class, does not answer and has no stored text.
    return it == windows.end() ? FakeWindow{} : it->second;
  }
};

// For example, WpfName(L"x") is 12 + 1 + 36 + 1 = 50 characters.
std::wstring WpfName(std::wstring_view middle) { return L"HwndWrapper[" + std::wstring(middle) + kGuid + L"]"; }

// Fifty characters are not enough and 51 are. StripWpfInstanceId drops the GUID only from a name
// that qualifies, and returns a shorter one unchanged.
TEST(WpfClassName, RewrittenFromFiftyOneCharactersOn) {
  // "HwndWrapper[" (12) + filler + GUID (36) + "]" (1).
  const std::wstring at50 = WpfName(std::wstring(1, L'x'));
  const std::wstring at51 = WpfName(L"xx");
  // These asserts pin the length arithmetic, so a change to kGuid fails here instead of silently
  // moving the boundary under test.
  ASSERT_EQ(at50.size(), 50u);
  ASSERT_EQ(at51.size(), 51u);
  EXPECT_FALSE(IsWpfWrapperClass(at50));
  EXPECT_EQ(StripWpfInstanceId(at50), at50);
  EXPECT_TRUE(IsWpfWrapperClass(at51));
  EXPECT_EQ(StripWpfInstanceId(at51), L"HwndWrapper[xx]");
}

// The body "Jing.exe;;" plus the GUID makes each name 12 + 10 + 36 + 1 = 59 characters, well past
// the threshold, so only the prefix and brackets decide each case.
TEST(WpfClassName, NeedsPrefixAndClosingBracket) {
  const std::wstring body = L"Jing.exe;;" + kGuid;
  EXPECT_FALSE(IsWpfWrapperClass(L"HwndWrapper(" + body + L"]"));
  EXPECT_FALSE(IsWpfWrapperClass(L"HwndWrapper[" + body + L")"));
  // One leading character rejects the name, so the prefix has to start at the first character.
  EXPECT_FALSE(IsWpfWrapperClass(L"xHwndWrapper[" + body + L"]"));
  EXPECT_TRUE(IsWpfWrapperClass(L"HwndWrapper[" + body + L"]"));
}

// Window 3 would matter only if the descent went past a child that is not a wrapper; the expected
// text stops at window 2 and joins the parts with " - ".
TEST(ComposedClassName, WpfWindowAppendsItsChildsComposedName) {
  FakeSource src;
  src.windows[1] = {WpfName(L"Jing.exe;;"), 2};
  src.windows[2] = {L"WindowsForms10.Window.8.app.0.2bf8098_r11_ad1", 3};
  src.windows[3] = {L"Ignored because the child is not a WPF wrapper"};
  EXPECT_EQ(ComposeClassName(src, 1), L"HwndWrapper[Jing.exe;;] - WindowsForms10.Window.8.app.0.2bf8098_r11_ad1");
}

TEST(ComposedClassName, PlainClassIsNotExtendedByItsChild) {
  FakeSource src;
  src.windows[1] = {L"Notepad", 2};
  src.windows[2] = {L"Edit"};
  EXPECT_EQ(ComposeClassName(src, 1), L"Notepad");
}

TEST(ComposedClassName, VanishedWindowsGiveEmptyParts) {
  FakeSource src;
  // Window 7 is not in the table, so its class is empty and so is the composed name.
  EXPECT_EQ(ComposeClassName(src, 7), L"");
  // Child handle known but the child is gone by the time it is asked.
  src.windows[1] = {WpfName(L"a.exe;;"), 99};
  // The separator is still appended even though the missing child contributes an empty class.
  EXPECT_EQ(ComposeClassName(src, 1), L"HwndWrapper[a.exe;;] - ");
}

// Window 1 names itself as its child. The descent stops after kMaxWpfNesting steps, so the wrapper
// part appears kMaxWpfNesting + 1 times instead of the call looping forever.
TEST(ComposedClassName, ChainOfWrappersEndsEvenWhenItLoops) {
  FakeSource src;
  src.windows[1] = {WpfName(L"loop.exe;;"), 1};  // its own child, as a corrupted tree could report
  const std::wstring composed = ComposeClassName(src, 1);
  const std::wstring part = L"HwndWrapper[loop.exe;;]";
  std::size_t parts = 0;
  // Restarting the search at at + 1 counts every occurrence, including one that begins right where
  // the previous one ended.
  for (std::size_t at = composed.find(part); at != std::wstring::npos; at = composed.find(part, at + 1)) ++parts;
  EXPECT_EQ(parts, static_cast<std::size_t>(kMaxWpfNesting) + 1);
}

// The cases show the order of preference: asked text wins over stored text, and either text is cut
// at its first embedded zero.
TEST(ComposedCaption, SourcesInOrderOfPreference) {
  struct Case {
    const char* what;
    FakeWindow window;
    std::wstring expected;
    // Whether AskedText must be called at all for this window.
    bool asks;
  };
  // The console case holds an asked text that would answer, yet the result comes from stored text
  // and no ask is recorded.
  const Case cases[] = {
      {"answers", {L"Notepad", 0, L"Untitled - Notepad", L"stored"}, L"Untitled - Notepad", true},
      {"answers with embedded zero", {L"X", 0, std::wstring(L"abc\0def", 7), L"stored"}, L"abc", true},
      {"does not answer", {L"X", 0, std::nullopt, L"stored text"}, L"stored text", true},
      {"stored text with zero", {L"X", 0, std::nullopt, std::wstring(L"ab\0c", 4)}, L"ab", true},
      {"nothing readable", {L"X", 0, std::nullopt, std::nullopt}, L"", true},
      {"console is never asked", {L"ConsoleWindowClass", 0, L"asked", L"C:\\cmd.exe"}, L"C:\\cmd.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSource src;
    // Window 5 has child 0, so no child caption is appended and only its own text counts.
    src.windows[5] = c.window;
    EXPECT_EQ(ComposeCaption(src, 5, 250), c.expected);
    EXPECT_EQ(!src.askedWith.empty(), c.asks);
    if (!src.askedWith.empty()) {
      // The caller's timeout reaches the first ask unchanged.
      EXPECT_EQ(src.askedWith.front().second, 250u);
    }
  }
}

// The top-level window is asked with the caller's 500 ms, but the appended child caption is asked
// with kCaptionTimeoutMs whatever the caller passed. The child here does not answer, so its stored
// text is used.
TEST(ComposedCaption, WpfWindowAppendsChildCaptionAskedWithTopLevelTimeout) {
  FakeSource src;
  src.windows[1] = {WpfName(L"app.exe;;"), 2, L"Main", L"stored"};
  src.windows[2] = {L"Child", 0, std::nullopt, L"child stored"};
  EXPECT_EQ(ComposeCaption(src, 1, 500), L"Main - child stored");
  ASSERT_EQ(src.askedWith.size(), 2u);
  EXPECT_EQ(src.askedWith[0].second, 500u);
  EXPECT_EQ(src.askedWith[1].second, kCaptionTimeoutMs);
}

// Both windows would answer, but a timeout of 0 makes both the top-level and the child caption
// come from stored text with no ask at all.
TEST(ComposedCaption, TimeOutZeroReadsStoredTextAndAsksNoWindow) {
  FakeSource src;
  src.windows[1] = {WpfName(L"app.exe;;"), 2, L"Main asked", L"Main stored"};
  src.windows[2] = {L"Child", 0, L"child asked", L"child stored"};
  EXPECT_EQ(ComposeCaption(src, 1, 0), L"Main stored - child stored");
  EXPECT_TRUE(src.askedWith.empty()) << "a window of a thread that does not answer is never sent a message";
}

TEST(ClassNameLists, ChromiumAndOfficeAndLists) {
  // A WPF composed name that ends in another browser's widget class also counts, while a
  // Chrome-prefixed class without the widget part does not.
  EXPECT_TRUE(IsChromiumClassName(L"Chrome_WidgetWin_1"));
  EXPECT_TRUE(IsChromiumClassName(L"HwndWrapper[x;;] - YandexBrowser_WidgetWin_0"));
  EXPECT_FALSE(IsChromiumClassName(L"Chrome_RenderWidgetHostHWND"));

  struct Case {
    const wchar_t* name;
    bool office;
  };
  // Office names must match exactly and case-sensitively: PP followed by digits before FrameClass
  // qualifies (PP12, PP9), but PPT, no digits, trailing characters, lowercase, truncated and empty
  // names fail.
  for (const Case& c : {Case{L"XLMAIN", true}, Case{L"OMain", true}, Case{L"PP12FrameClass", true},
                        Case{L"PP9FrameClass", true}, Case{L"PPTFrameClass", false}, Case{L"PPFrameClass", false},
                        Case{L"PP12FrameClassX", false}, Case{L"LMAIN", false}, Case{L"xlmain", false},
                        Case{L"PP1", false}, Case{L"", false}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(IsOfficeMainWindowClass(c.name), c.office);
  }
  // MainWindowSearchFor maps a window's class to the kind of main window to search for; a class
  // that is itself an Office main window gets kNone.
  EXPECT_EQ(MainWindowSearchFor(L"MS-SDIb"), MainWindowSearch::kOffice);
  EXPECT_EQ(MainWindowSearchFor(L"AcrobatOffscreenDocumentWnd"), MainWindowSearch::kAcrobat);
  EXPECT_EQ(MainWindowSearchFor(L"XLMAIN"), MainWindowSearch::kNone);
  EXPECT_TRUE(IsSearchedMainWindowClass(MainWindowSearch::kAcrobat, L"AdobeAcrobat"));
  EXPECT_FALSE(IsSearchedMainWindowClass(MainWindowSearch::kAcrobat, L"XLMAIN"));

  // The list carries semicolons at both ends, so only whole entries match: "wm.exe" lies inside
  // "dwm.exe" but fails, and the empty name also fails.
  EXPECT_TRUE(InSemicolonList(L";mmc.exe;dwm.exe;", L"dwm.exe"));
  EXPECT_FALSE(InSemicolonList(L";mmc.exe;dwm.exe;", L"wm.exe"));
  EXPECT_FALSE(InSemicolonList(L";mmc.exe;dwm.exe;", L""));
}

// A window counts as an MDI child with the MDI-child extended style, or with child plus caption
// and no popup bit; child with border only, or caption alone, does not.
TEST(WindowStyles, MdiChildPlacementAndConsole) {
  struct Case {
    std::uint32_t style, exStyle;
    bool mdi;
  };
  for (const Case& c : {Case{0, kExStyleMdiChild, true}, Case{kStyleChild | kStyleCaption, 0, true},
                        Case{kStyleChild | kStyleCaption | kStylePopup, 0, false},
                        Case{kStyleChild | 0x00800000u /* border only */, 0, false},
                        Case{kStyleCaption, 0, false}}) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(IsMdiChildStyle(c.style, c.exStyle), c.mdi);
  }
  // 2 and 3 are SW_SHOWMINIMIZED and SW_SHOWMAXIMIZED, mapped to 1 and 2; every other command
  // tested gives 0.
  EXPECT_EQ(PlacementStateFromShowCommand(2), 1);
  EXPECT_EQ(PlacementStateFromShowCommand(3), 2);
  EXPECT_EQ(PlacementStateFromShowCommand(1), 0);
  EXPECT_EQ(PlacementStateFromShowCommand(6), 0);  // SW_MINIMIZE is not the minimized state

  EXPECT_TRUE(IsConsoleClass(L"ConsoleWindowClass", false));
  // With the second argument true, the console class name is not classed as a console.
  EXPECT_FALSE(IsConsoleClass(L"ConsoleWindowClass", true));
}

}  // namespace
