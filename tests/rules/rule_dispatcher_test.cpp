// Window registration, rule lookup, marks, notices and extender creation, on real windows
// of this thread. The dispatcher is driven through its hook interface as the hook
// procedures drive it; rule blocks come from the fixture.
#include <gtest/gtest.h>

#include <optional>

#include "library/model/hex.h"
#include "library/rules/window_marks.h"
#include "tests/rules/dispatcher_fixture.h"

namespace dl::rules::test {
namespace {

// Builds the parameter string a rule carries: the rule name in hex under window_rule_name, then an
// Enabled entry. Reading window_rule_name back from the extender gives the plain name, which is
// how ExtenderRuleName tells which rule built it.
std::wstring RuleParams(const wchar_t* ruleName) {
  return std::wstring(L"\\window_rule_name=") + model::StringToHex(ruleName) + L"\\Enabled=31";
}

// The rules every fixture loads: window class, rule name, type, the checksum written as the window
// marks, the parameter string and the caption the rule answers to. DlRuledA has two specific rules
// and a default, so captions alpha, beta and gamma select Rule A, Rule B and the default. DlRuledD
// lists its default first, yet caption delta must still reach Rule D. The vector is a function
// static, built once for the whole run.
const std::vector<TestRule>& StandardRules() {
  static const std::vector<TestRule> rules = {
      {L"DlRuledA", "Rule A", RuleType::rtSpecific, 0xA1A1u, RuleParams(L"Rule A"), "alpha"},
      {L"DlRuledA", "Rule B", RuleType::rtSpecific, 0xB2B2u, RuleParams(L"Rule B"), "beta"},
      {L"DlRuledA", "DefaultWindowRule", RuleType::rtDefault, 0xDEF0u, RuleParams(L"DefaultWindowRule"), "gamma"},
      {L"DlRuledD", "DefaultWindowRule", RuleType::rtDefault, 0xDEF1u, RuleParams(L"DefaultWindowRule"), "alpha"},
      {L"DlRuledD", "Rule D", RuleType::rtSpecific, 0xD4D4u, RuleParams(L"Rule D"), "delta"},
      {L"DlExcluded", "No buttons", RuleType::rtExclusion, 0, L"", ""},
      {L"DlNamedExclusion", "Named exclusion", RuleType::rtExclusion, 0xE5E5u, RuleParams(L"Named exclusion"), "quiet"},
      {L"DlNamedExclusion", "Loud", RuleType::rtSpecific, 0x10DDu, RuleParams(L"Loud"), "loud"},
      {L"Button", "Buttons", RuleType::rtSpecific, 0xB0B0u, RuleParams(L"Buttons"), ""},
  };
  return rules;
}

// The classes are declared before f, so they are registered before the dispatcher exists and
// unregistered only after it is destroyed.
class RuleDispatcherTest : public ::testing::Test {
 protected:
  dl::test::ScopedClass ruledA{L"DlRuledA", RecordingWndProc};
  dl::test::ScopedClass ruledD{L"DlRuledD", RecordingWndProc};
  dl::test::ScopedClass plain{L"DlPlain", RecordingWndProc};
  dl::test::ScopedClass excluded{L"DlExcluded", RecordingWndProc};
  DispatcherFixture f{StandardRules()};
  // Declared after f on purpose: d binds to the dispatcher f holds, so f must already be built,
  // and d is valid only as long as f.
  TRuleDispatcher& d = *f.dispatcher;

  // Acts as one hook event on the window. The last argument is the visibility override: zero for a
  // plain event, SWP_SHOWWINDOW when a position change shows the window.
  void Consider(HWND wnd, UINT ignoreVisibility = 0) { d.ConsiderWindow(wnd, kReasonEvent, 0, ignoreVisibility); }
  // Returns "(none)" when there is no extender, so a missing extender fails the comparison with a
  // readable value.
  std::wstring ExtenderRuleName(HWND wnd) {
    auto extender = d.FindExtender(wnd);
    return extender ? extender->GetParamDefault(L"window_rule_name", L"") : L"(none)";
  }
};

// Worked case: a visible DlRuledA window captioned "alpha window" gets Rule A. It is listed,
// marked with 0xA1A1, reported once and extended at once.
TEST_F(RuleDispatcherTest, RuledVisibleWindowIsRegisteredMarkedReportedAndExtended) {
  TestWindow w(L"DlRuledA", L"alpha window", true);
  Consider(w.get());

  EXPECT_TRUE(d.IsRegistered(w.get()));
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0xA1A1u));
  // ASSERT stops the test here, so front() is never read on an empty list.
  ASSERT_EQ(f.notices->size(), 1u);
  const SentNotice& sent = f.notices->front();
  EXPECT_EQ(sent.receiver, "");
  EXPECT_EQ(sent.code, 1);
  // The notice holds the handle as 32 bits, so the expected value is the handle truncated the same
  // way.
  EXPECT_EQ(sent.notice.Wnd, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(w.get())));
  // Only checks that the test executable's name appears; the full name is printed on failure.
  EXPECT_NE(sent.notice.FileName.find("rule_dispatcher_tests.exe"), std::string::npos) << sent.notice.FileName;
  EXPECT_EQ(sent.notice.WindowClass, "DlRuledA");
  EXPECT_EQ(sent.notice.WindowCaption, "alpha window");
  EXPECT_EQ(sent.notice.RuleName, "Rule A");
  EXPECT_EQ(sent.notice.RuleType, static_cast<int>(RuleType::rtSpecific));

  ASSERT_TRUE(d.IsWindowExtended(w.get()));
  EXPECT_EQ(d.FindExtender(w.get())->GetWnd(), w.get());
  EXPECT_EQ(ExtenderRuleName(w.get()), L"Rule A");
  EXPECT_FALSE(d.HasWindowParams(w.get())) << "the parameter string is consumed by the extender";
  // Exactly this one window is in the list, so nothing else in the fixture was extended.
  EXPECT_EQ(d.GetExtendedWindowsList(), std::vector<HWND>{w.get()});
  EXPECT_NE(d.GetWindowExtender(w.get()), nullptr);
}

// An invisible ruled window is registered and reported at once, but its parameter string waits.
// Showing it later extends it without a second notice.
TEST_F(RuleDispatcherTest, InvisibleWindowKeepsItsParametersUntilShown) {
  TestWindow w(L"DlRuledA", L"alpha", false);
  Consider(w.get());
  EXPECT_TRUE(d.HasWindowParams(w.get()));
  EXPECT_FALSE(d.IsWindowExtended(w.get()));

  // An ordinary event for a registered window with a stored string does not register it again.
  Consider(w.get());
  EXPECT_EQ(f.notices->size(), 1u);
  EXPECT_FALSE(d.IsWindowExtended(w.get()));

  ::ShowWindow(w.get(), SW_SHOWNA);
  // After SW_SHOWNA the window is visible, so the same plain event now consumes the stored string.
  Consider(w.get());
  EXPECT_TRUE(d.IsWindowExtended(w.get()));
  EXPECT_FALSE(d.HasWindowParams(w.get()));
  EXPECT_EQ(f.notices->size(), 1u);
}

// Two ways past the visibility wait: the SWP_SHOWWINDOW override on the event, and a registered
// need-to-extend check that returns true for the window.
TEST_F(RuleDispatcherTest, InvisibleWindowIsExtendedWhenShownByPositionOrWantedByACheck) {
  TestWindow shown(L"DlRuledA", L"alpha", false);
  Consider(shown.get(), SWP_SHOWWINDOW);  // the position change that shows it
  EXPECT_TRUE(d.IsWindowExtended(shown.get()));

  // Static because the check lambda captures nothing; it reads the wanted handle from here.
  static HWND wanted = nullptr;
  TestWindow other(L"DlRuledA", L"alpha", false);
  TestWindow unwanted(L"DlRuledA", L"alpha", false);
  wanted = other.get();
  TNeedToExtendWindowCheck check = [](HWND wnd) { return wnd == wanted; };
  // The check is registered only around the two events and removed with the same value, so it
  // cannot reach other tests.
  RegisterNeedToExtendWindowCheck(check);
  Consider(other.get());
  Consider(unwanted.get());
  UnregisterNeedToExtendWindowCheck(check);
  EXPECT_TRUE(d.IsWindowExtended(other.get()));
  EXPECT_FALSE(d.IsWindowExtended(unwanted.get()));
  // The unwanted window stays an ordinary invisible one, with its string still stored.
  EXPECT_TRUE(d.HasWindowParams(unwanted.get()));
}

// Each case builds a second dispatcher with its band step replaced, so the band result is fixed. A
// Button window stays unregistered even though a rule names its class and the band passes. A
// DlRuledA window with a rule stays unregistered when the band fails.
TEST_F(RuleDispatcherTest, FilteredWindowsAreNeverRegistered) {
  struct Case {
    const char* what;
    const wchar_t* cls;
    bool bandPasses;
  };
  const Case cases[] = {
      {"class Button, even with a rule that names it", L"Button", true},
      {"a window outside the allowed z-order bands", L"DlRuledA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies of the shared pointers: the second dispatcher reads the same rule blocks and appends
    // to the same notice list as the fixture's.
    auto blocks = f.blocks;
    auto notices = f.notices;
    DispatcherEnvironment env = TestEnvironment(blocks, notices);
    const bool band = c.bandPasses;
    env.passesBandStep = [band](HWND) { return band; };
    model::RefPtr<TRuleDispatcher> other(new TRuleDispatcher(std::move(env)));
    other->Init(nullptr);
    // Without this, an inactive dispatcher would also leave the window unregistered, and the case
    // would pass for the wrong reason.
    ASSERT_TRUE(other->IsActive());
    TestWindow w(c.cls, L"alpha", true);
    other->ConsiderWindow(w.get(), kReasonEvent, 0, 0);
    EXPECT_FALSE(other->IsRegistered(w.get()));
    EXPECT_FALSE(ReadWindowMarks(w.get()));
    // Ends this dispatcher before the next case builds another.
    other->Done();
  }
  // Neither extra dispatcher, nor the fixture's own, sent anything.
  EXPECT_TRUE(f.notices->empty());
}

// A class with no rule is still listed as registered, but it gets no string, no marks and no
// notice.
TEST_F(RuleDispatcherTest, WindowWithoutRuleIsListedButNeitherMarkedNorReported) {
  TestWindow w(L"DlPlain", L"alpha", true);
  Consider(w.get());
  EXPECT_TRUE(d.IsRegistered(w.get()));
  EXPECT_FALSE(d.HasWindowParams(w.get()));
  EXPECT_FALSE(d.IsWindowExtended(w.get()));
  EXPECT_FALSE(ReadWindowMarks(w.get()));
  EXPECT_TRUE(f.notices->empty());
}

// DlExcluded's exclusion has an empty string and zero checksum. The window gets no extender and
// loses any marks it had, and the exclusion itself is reported once.
TEST_F(RuleDispatcherTest, ExclusionRuleIsReportedButGivesNoExtender) {
  TestWindow w(L"DlExcluded", L"anything", true);
  SetWindowMarks(w.get(), 5);  // left by an earlier rule
  Consider(w.get());
  EXPECT_FALSE(d.IsWindowExtended(w.get()));
  EXPECT_FALSE(d.HasWindowParams(w.get()));
  EXPECT_FALSE(ReadWindowMarks(w.get())) << "an empty parameter string removes the marks";
  ASSERT_EQ(f.notices->size(), 1u);
  EXPECT_EQ(f.notices->front().notice.RuleType, static_cast<int>(RuleType::rtExclusion));
  // Listed already and still without a string: not reported again.
  Consider(w.get());
  EXPECT_EQ(f.notices->size(), 1u);
}

// An exclusion that carries parameters (a name for the main program) still keeps the library
// out of the window: marked and reported once, never extended, until a caption change
// selects a rule that extends.
TEST_F(RuleDispatcherTest, ExclusionRuleWithParametersIsMarkedAndReportedButGivesNoExtender) {
  // This class is registered for this test only, not by the fixture.
  dl::test::ScopedClass named{L"DlNamedExclusion", RecordingWndProc};
  TestWindow w(L"DlNamedExclusion", L"quiet", true);
  // Three events but one notice: after the first, the window is settled as excluded.
  for (int i = 0; i < 3; ++i) Consider(w.get());
  EXPECT_TRUE(d.IsRegistered(w.get()));
  EXPECT_TRUE(d.IsExcluded(w.get()));
  EXPECT_FALSE(d.IsWindowExtended(w.get()));
  EXPECT_FALSE(d.HasWindowParams(w.get()));
  // Unlike the empty exclusion, this one leaves marks with its own checksum.
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0xE5E5u));
  ASSERT_EQ(f.notices->size(), 1u) << "later events leave the settled window alone";
  EXPECT_EQ(f.notices->front().code, 1);
  EXPECT_EQ(f.notices->front().notice.RuleName, "Named exclusion");
  EXPECT_EQ(f.notices->front().notice.RuleType, static_cast<int>(RuleType::rtExclusion));

  ::SetWindowTextW(w.get(), L"loud");
  // The caption is set first and then reported as WM_SETTEXT with the new text. Caption loud
  // selects the specific rule Loud, which replaces the exclusion with an extender and its checksum
  // and sends a second notice, with code 15.
  d.OnCaptionChanged(w.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"loud"));
  EXPECT_EQ(ExtenderRuleName(w.get()), L"Loud");
  EXPECT_FALSE(d.IsExcluded(w.get()));
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0x10DDu));
  ASSERT_EQ(f.notices->size(), 2u);
  EXPECT_EQ((*f.notices)[1].code, 15);

  // Unregistering takes the exclusion with it: the next event registers and reports again.
  TestWindow other(L"DlNamedExclusion", L"quiet", true);
  Consider(other.get());
  ASSERT_TRUE(d.IsExcluded(other.get()));
  // Removing the registration clears the exclusion and the marks together.
  d.UnregisterWindow(other.get(), kUnregRuleGone);
  EXPECT_FALSE(d.IsRegistered(other.get()));
  EXPECT_FALSE(d.IsExcluded(other.get()));
  EXPECT_FALSE(ReadWindowMarks(other.get()));
  Consider(other.get());
  EXPECT_TRUE(d.IsExcluded(other.get()));
  EXPECT_FALSE(d.IsWindowExtended(other.get()));
  // Worked count: two notices for w (registration and caption change) plus two registrations of
  // other gives four.
  EXPECT_EQ(f.notices->size(), 4u);
}

// A dispatcher whose current block id names no block stays inactive. Neither ConsiderWindow nor a
// direct RegisterWindow lists the window, and a rule query reports rtNone.
TEST_F(RuleDispatcherTest, DispatcherWithoutRuleBlockRegistersNothing) {
  auto blocks = std::make_shared<TestBlocks>();
  auto notices = std::make_shared<std::vector<SentNotice>>();
  blocks->currentId = 7;  // names a block that does not open
  model::RefPtr<TRuleDispatcher> other(new TRuleDispatcher(TestEnvironment(blocks, notices)));
  other->Init(nullptr);
  EXPECT_FALSE(other->IsActive());
  TestWindow w(L"DlRuledA", L"alpha", true);
  other->ConsiderWindow(w.get(), kReasonEvent, 0, 0);
  other->RegisterWindow(w.get(), kReasonEvent);
  EXPECT_FALSE(other->IsRegistered(w.get()));
  EXPECT_EQ(other->GetWindowRuleInfo(w.get()).RuleType, RuleType::rtNone);
  other->Done();
}

// Caption alpha selects Rule A; after the change to beta, Rule B applies. The old extender is
// replaced by a new object, the marks take Rule B's checksum, and a notice with code 15 carries
// the new caption.
TEST_F(RuleDispatcherTest, CaptionChangeSelectingAnotherRuleReplacesTheExtender) {
  TestWindow w(L"DlRuledA", L"alpha", true);
  Consider(w.get());
  auto first = d.FindExtender(w.get());
  ASSERT_TRUE(first);

  ::SetWindowTextW(w.get(), L"beta");
  d.OnCaptionChanged(w.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"beta"));

  auto second = d.FindExtender(w.get());
  ASSERT_TRUE(second);
  // Comparing raw pointers shows a new extender object, not the old one kept.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(ExtenderRuleName(w.get()), L"Rule B");
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0xB2B2u));
  EXPECT_TRUE(d.IsRegistered(w.get())) << "kind 5 keeps the registration";
  ASSERT_EQ(f.notices->size(), 2u);
  EXPECT_EQ((*f.notices)[1].code, 15);
  EXPECT_EQ((*f.notices)[1].notice.RuleName, "Rule B");
  EXPECT_EQ((*f.notices)[1].notice.WindowCaption, "beta");
}

// Caption gamma matches only DlRuledA's default rule. A window already under Rule A keeps its
// extender, its marks and its single notice.
TEST_F(RuleDispatcherTest, CaptionChangeNeverFallsBackFromASpecificRuleToTheDefault) {
  TestWindow w(L"DlRuledA", L"alpha", true);
  Consider(w.get());
  auto first = d.FindExtender(w.get());
  ::SetWindowTextW(w.get(), L"gamma");
  d.OnCaptionChanged(w.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"gamma"));
  EXPECT_EQ(d.FindExtender(w.get()).Get(), first.Get());
  EXPECT_EQ(ExtenderRuleName(w.get()), L"Rule A");
  EXPECT_EQ(ReadWindowMarks(w.get()), std::optional<std::uint32_t>(0xA1A1u));
  EXPECT_EQ(f.notices->size(), 1u);
}

// The other direction: a DlRuledD window starts under the default rule with caption alpha, and
// caption delta moves it to Rule D.
TEST_F(RuleDispatcherTest, CaptionChangeFromTheDefaultRuleToASpecificOneApplies) {
  TestWindow w(L"DlRuledD", L"alpha", true);
  Consider(w.get());
  EXPECT_EQ(ExtenderRuleName(w.get()), L"DefaultWindowRule");
  ::SetWindowTextW(w.get(), L"delta");
  d.OnCaptionChanged(w.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"delta"));
  EXPECT_EQ(ExtenderRuleName(w.get()), L"Rule D");
}

// A caption change for a window never registered does not register it. A registered window
// carrying this property keeps Rule A after a change to beta.
TEST_F(RuleDispatcherTest, CaptionNoticesForWindowsThatAreNotRegisteredOrOptOutAreIgnored) {
  TestWindow unregistered(L"DlRuledA", L"alpha", true);
  d.OnCaptionChanged(unregistered.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"beta"));
  EXPECT_FALSE(d.IsRegistered(unregistered.get()));

  TestWindow optedOut(L"DlRuledA", L"alpha", true);
  Consider(optedOut.get());
  ::SetPropW(optedOut.get(), L"{703D709D-6421-49D3-8A80-81D9A05E9284}", reinterpret_cast<HANDLE>(1));
  ::SetWindowTextW(optedOut.get(), L"beta");
  d.OnCaptionChanged(optedOut.get(), WM_SETTEXT, reinterpret_cast<LPARAM>(L"beta"));
  EXPECT_EQ(ExtenderRuleName(optedOut.get()), L"Rule A");
  ::RemovePropW(optedOut.get(), L"{703D709D-6421-49D3-8A80-81D9A05E9284}");
}

// kUnregRuleChanged on an invisible window with a stored string drops the registration and
// registers again in the same call. That gives a second notice, and this time the window is
// extended although still hidden.
TEST_F(RuleDispatcherTest, UnregisterKind4RemovesAndRegistersAgainInTheSameCall) {
  TestWindow w(L"DlRuledA", L"alpha", false);
  Consider(w.get());
  ASSERT_TRUE(d.HasWindowParams(w.get()));
  d.UnregisterWindow(w.get(), kUnregRuleChanged);
  EXPECT_TRUE(d.IsRegistered(w.get()));
  EXPECT_EQ(f.notices->size(), 2u) << "registered anew: a second notice";
  EXPECT_TRUE(d.IsWindowExtended(w.get())) << "considered with visibility ignored";
  // The window is not left half detached.
  EXPECT_FALSE(d.WindowIsUnbinding(w.get()));
}

// Every kind applied to an extended window detaches the extender. Only kUnregReplaceExtender keeps
// the registration, and the marks stay exactly when the registration does.
TEST_F(RuleDispatcherTest, UnregisterKindsOnExtendedWindows) {
  struct Case {
    int kind;
    bool registeredAfter;
  };
  for (const Case c : {Case{kUnregRuleGone, false}, Case{kUnregDetachAll, false}, Case{kUnregDestroyed, false},
                       Case{kUnregReplaceExtender, true}}) {
    SCOPED_TRACE(c.kind);
    TestWindow w(L"DlRuledA", L"alpha", true);
    Consider(w.get());
    ASSERT_TRUE(d.IsWindowExtended(w.get()));
    d.UnregisterWindow(w.get(), c.kind);
    EXPECT_FALSE(d.IsWindowExtended(w.get()));
    EXPECT_EQ(d.IsRegistered(w.get()), c.registeredAfter);
    EXPECT_EQ(ReadWindowMarks(w.get()).has_value(), c.registeredAfter);
    EXPECT_FALSE(d.WindowIsUnbinding(w.get()));
  }
}

// Sizes are compared with a snapshot taken before this test's windows. The invisible window is
// unregistered on its dead handle. The extended and plain ones are destroyed with no unregister
// call and left to the purge.
TEST_F(RuleDispatcherTest, WindowThatVanishedIsUnregisteredWithNothingLeft) {
  const auto before = d.Sizes();
  {
    TestWindow invisible(L"DlRuledA", L"alpha", false);
    TestWindow extended(L"DlRuledA", L"alpha", true);
    TestWindow plainOne(L"DlPlain", L"x", true);
    Consider(invisible.get());
    Consider(extended.get());
    Consider(plainOne.get());
    HWND gone = invisible.get();
    invisible.Destroy();
    // Apply finds the window gone and unregisters it with kind 3.
    d.RegisterWindow(gone, kReasonCaptionChanged);
    EXPECT_FALSE(d.IsRegistered(gone));
  }
  // The next extender creation purges the rest.
  TestWindow next(L"DlRuledA", L"alpha", true);
  Consider(next.get());
  // Worked sizes: one more extender and one more window, both for next. No stored string is left
  // from the invisible window, nothing is unbinding, and the caption count grows by at most one.
  auto after = d.Sizes();
  EXPECT_EQ(after.extenders, before.extenders + 1);
  EXPECT_EQ(after.windows, before.windows + 1);
  EXPECT_EQ(after.params, before.params);
  EXPECT_EQ(after.unbinding, 0u);
  EXPECT_LE(after.captions, before.captions + 1);
}

// A survivor stays registered across the loop. The dispatcher's sizes, the process's GDI and USER
// object counts and the survivor's property count, taken after the warm-up, must all be unchanged
// after 1000 windows are made, considered and destroyed.
TEST_F(RuleDispatcherTest, ThousandWindowsLeaveNothingBehind) {
  // Warm up: the first window of each kind allocates what the process keeps anyway.
  for (const wchar_t* cls : {L"DlRuledA", L"DlPlain"}) {
    TestWindow w(cls, L"alpha", true);
    Consider(w.get());
    HWND wnd = w.get();
    w.Destroy();
    d.UnregisterWindow(wnd, kUnregDestroyed);
  }
  TestWindow survivor(L"DlPlain", L"survivor", true);
  Consider(survivor.get());
  const auto sizes = d.Sizes();
  const DWORD gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  // EnumPropsExW hands props' address back as the last argument, and the callback adds one per
  // property.
  int props = 0;
  ::EnumPropsExW(survivor.get(), [](HWND, LPWSTR, HANDLE, ULONG_PTR n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
                 reinterpret_cast<LPARAM>(&props));

  // Odd i gives a ruled window, 500 in all. An i divisible by 4 is even, so every ruled window is
  // visible and extended. An i divisible by 3 gets caption beta and Rule B, and every fifth window
  // also gets a caption notice with no message or text.
  for (int i = 0; i < 1000; ++i) {
    TestWindow w(i % 2 ? L"DlRuledA" : L"DlPlain", i % 3 ? L"alpha" : L"beta", i % 4 != 0);
    Consider(w.get());
    if (i % 5 == 0) d.OnCaptionChanged(w.get(), 0, 0);
    // What the call-window-procedure-return hook does on WM_NCDESTROY of a registered window.
    HWND wnd = w.get();
    w.Destroy();
    d.UnregisterWindow(wnd, kUnregDestroyed);
  }
  Consider(survivor.get());
  EXPECT_EQ(d.Sizes(), sizes);
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdi);
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS), user);
  int propsAfter = 0;
  ::EnumPropsExW(survivor.get(), [](HWND, LPWSTR, HANDLE, ULONG_PTR n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
                 reinterpret_cast<LPARAM>(&propsAfter));
  EXPECT_EQ(propsAfter, props);
  // Worked count: one notice from the warm-up's ruled window plus one per ruled window of the
  // loop; the caption notices add none.
  EXPECT_EQ(f.notices->size(), 1u + 500u) << "one notice per ruled window, none for the others";
}

// An extender closing itself with kUnregDestroyed goes through OnClose. That detaches it,
// unregisters the window and removes the marks.
TEST_F(RuleDispatcherTest, ExtenderAskingToCloseIsDetachedAndUnregistered) {
  TestWindow w(L"DlRuledA", L"alpha", true);
  Consider(w.get());
  auto extender = d.FindExtender(w.get());
  ASSERT_TRUE(extender);
  d.OnClose(extender.Get(), kUnregDestroyed);
  EXPECT_FALSE(d.IsWindowExtended(w.get()));
  EXPECT_FALSE(d.IsRegistered(w.get()));
  EXPECT_FALSE(ReadWindowMarks(w.get()));
  EXPECT_FALSE(extender->GetOwner()) << "Done dropped the owner";
}

// Captions beta and delta pick Rule B and Rule D. The extended list is compared in the order the
// windows were considered.
TEST_F(RuleDispatcherTest, QueriesAnswerFromTheCurrentRuleBlock) {
  TestWindow a(L"DlRuledA", L"beta", true);
  TestWindow b(L"DlRuledD", L"delta", true);
  Consider(a.get());
  Consider(b.get());
  EXPECT_EQ(d.GetExtendedWindowsList(), (std::vector<HWND>{a.get(), b.get()}));
  const model::TRuleInfo info = d.GetWindowRuleInfo(a.get());
  // Name, ParamsCRC and Enabled come from the Rule B entry of the current block.
  EXPECT_EQ(info.Name, "Rule B");
  EXPECT_EQ(info.ParamsCRC, 0xB2B2u);
  EXPECT_TRUE(info.Enabled);
  TestWindow none(L"DlPlain", L"", true);
  // A plain window with an empty caption has no rule, so rtNone.
  EXPECT_EQ(d.GetWindowRuleInfo(none.get()).RuleType, RuleType::rtNone);
}

// A part's receiver of server commands, as the extender's parts subscribe them.
class RecordingReceiver final : public model::TInterfacedObject, public virtual extender::IServerMessageReceiver {
 public:
  std::vector<std::pair<int, std::string>> received;
  void OnMessageFromServer(int commandCode, const std::string& data) override {
    received.emplace_back(commandCode, data);
  }

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override {
    if (iid == extender::IServerMessageReceiver::kIid) return static_cast<extender::IServerMessageReceiver*>(this);
    return TInterfacedObject::FindInterface(iid);
  }
};

// A part subscribes under a name through the extender's window handler. A command is delivered
// only when the window has an extender and the name matches, so of the three commands only the
// second arrives.
TEST_F(RuleDispatcherTest, CommandsForASubReceiverReachOnlyAnExtendedWindow) {
  TestWindow plainWindow(L"DlPlain", L"x", true);
  TestWindow ruled(L"DlRuledA", L"alpha", true);
  Consider(ruled.get());
  model::RefPtr<IWindowExtender> ext = d.FindExtender(ruled.get());
  ASSERT_TRUE(ext);
  model::RefPtr<extender::IWindowHandler> handler = ext.As<extender::IWindowHandler>();
  ASSERT_TRUE(handler);
  model::RefPtr<RecordingReceiver> receiver(new RecordingReceiver);
  handler->Subscribe(L"CaptionButtons", receiver.Get());

  d.OnMessageFromServer(plainWindow.get(), L"CaptionButtons", 5, "to a window without an extender");
  d.OnMessageFromServer(ruled.get(), L"CaptionButtons", 6, "to the part");
  d.OnMessageFromServer(ruled.get(), L"SomeoneElse", 7, "to nobody");
  EXPECT_EQ(receiver->received, (std::vector<std::pair<int, std::string>>{{6, "to the part"}}));
  // Unsubscribed before the receiver is released at the end of the test.
  handler->Unsubscribe(L"CaptionButtons");
}

}  // namespace
}  // namespace dl::rules::test
