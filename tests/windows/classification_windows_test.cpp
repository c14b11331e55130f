// Class tests by atom and by name, and which windows count as top-level application
// windows, on real windows with chosen classes and styles.
#include <gtest/gtest.h>

#include "library/windows/classification_atoms.h"
#include "library/windows/classification_windows.h"
#include "library/windows/process_flags.h"
#include "tests/windows/test_windows.h"

using namespace dl::windows;

namespace {
using dl::platform::UniqueWindow;
using dl::test::MakeWindow;
using dl::test::ScopedClass;

// Atoms for the known classes are obtained before CabinetWClass is registered; registering it
// afterwards must give the same non-zero atom, so the atom comparisons also hold for classes
// registered later.
TEST(ClassAtoms, AtomRegisteredBeforeTheClassMatchesTheClassLater) {
  RegisterClassAtoms();
  const ATOM before = KnownClassAtom(KnownClass::kCabinetWClass);
  ASSERT_NE(before, 0);
  ScopedClass cls(L"CabinetWClass");
  ASSERT_NE(cls.atom(), 0);
  EXPECT_EQ(cls.atom(), before);
}

// Each case registers a class under the given name, makes a window of it and runs one classifier;
// "CabinetWClassX" fails even though it starts with a matching name.
TEST(ClassTests, ByAtomOnRealWindows) {
  using Test = bool (*)(HWND) noexcept;
  struct Case {
    const wchar_t* className;
    Test test;
    bool expected;
  };
  // ApplicationFrameWindow counts only on Windows 10 or later, and the console class counts only
  // when the OS flags report a system older than Windows 7.
  const Case cases[] = {
      {L"CabinetWClass", IsShellFolderWindow, true},
      {L"ExploreWClass", IsShellFolderWindow, true},
      {L"CabinetWClassX", IsShellFolderWindow, false},
      {L"Quillon_TabbedExplorerContainerWindow", IsTabbedContainer, true},
      {L"QL_MetroFrameWindow", IsImmersiveFrame, true},
      {L"ApplicationFrameWindow", IsApplicationFrameWindow, OsFlags().win10OrLater},
      {L"Windows.UI.Core.CoreWindow", IsImmersiveWindow, true},
      {L"Modern_Sticky_Top_Window", IsImmersiveWindow, true},
      {L"Chrome_WidgetWin_1", IsChromiumWindow, true},
      {L"Chrome_RenderWidgetHostHWND", IsChromiumWindow, false},
      // Wine reports Windows 10: no window is a console window for these tests there.
      {L"ConsoleWindowClass", IsConsoleWindow, !OsFlags().win7OrLater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.className)));
    ScopedClass cls(c.className);
    UniqueWindow wnd = MakeWindow(c.className, WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(wnd);
    EXPECT_EQ(c.test(wnd.get()), c.expected);
  }
  // An ordinary window of this (packaged-app-less) process is not immersive.
  UniqueWindow plain = MakeWindow(L"STATIC", WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsImmersiveWindow(plain.get()));
}

// A window parented to HWND_MESSAGE is message-only. A child with a caption is treated as
// MDI-like, a child with only a border is not, and a top-level window never is.
TEST(ClassTests, MessageOnlyAndMdiChildWindows) {
  UniqueWindow messageOnly = MakeWindow(L"STATIC", 0, 0, HWND_MESSAGE);
  UniqueWindow top = MakeWindow(L"STATIC", WS_OVERLAPPEDWINDOW);
  UniqueWindow mdiLike = MakeWindow(L"STATIC", WS_CHILD | WS_CAPTION, 0, top.get());
  UniqueWindow plainChild = MakeWindow(L"STATIC", WS_CHILD | WS_BORDER, 0, top.get());
  ASSERT_TRUE(messageOnly && top && mdiLike && plainChild);
  EXPECT_TRUE(IsMessageOnlyWindow(messageOnly.get()));
  EXPECT_FALSE(IsMessageOnlyWindow(top.get()));
  EXPECT_TRUE(IsMdiChild(mdiLike.get()));
  EXPECT_FALSE(IsMdiChild(plainChild.get()));
  EXPECT_FALSE(IsMdiChild(top.get()));
}

// Two classes bearing the program's own window names are registered so that its own windows can be
// shown to be excluded.
TEST(TopLevelApplicationWindow, WhichWindowsQualify) {
  ScopedClass floating(L"Quillon_CB_FloatingWindow");
  ScopedClass messenger(L"dlm_MessengerClientWindow");
  UniqueWindow owner = MakeWindow(L"STATIC", WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(owner);
  struct Case {
    const char* what;
    const wchar_t* cls;
    DWORD style, exStyle;
    HWND parent;
    bool qualifies;
  };
  // Tool windows qualify only when owned; child windows qualify only with a caption; message-only
  // windows and the program's own floating and messenger windows never qualify.
  const Case cases[] = {
      {"overlapped, hidden", L"STATIC", WS_OVERLAPPEDWINDOW, 0, nullptr, true},
      {"visible popup", L"STATIC", WS_POPUP | WS_VISIBLE, 0, nullptr, true},
      {"owned dialog-like popup", L"STATIC", WS_POPUP | WS_CAPTION, 0, owner.get(), true},
      {"child control", L"STATIC", WS_CHILD, 0, owner.get(), false},
      {"MDI-style child", L"STATIC", WS_CHILD | WS_CAPTION, 0, owner.get(), true},
      {"unowned tool window", L"STATIC", WS_POPUP, WS_EX_TOOLWINDOW, nullptr, false},
      {"unowned overlapped tool window", L"STATIC", WS_OVERLAPPED | WS_CAPTION, WS_EX_TOOLWINDOW, nullptr, false},
      {"owned tool window", L"STATIC", WS_POPUP, WS_EX_TOOLWINDOW, owner.get(), true},
      {"owned overlapped tool window", L"STATIC", WS_OVERLAPPED | WS_CAPTION, WS_EX_TOOLWINDOW, owner.get(), true},
      {"child tool window", L"STATIC", WS_CHILD, WS_EX_TOOLWINDOW, owner.get(), false},
      {"message-only", L"STATIC", WS_POPUP, 0, HWND_MESSAGE, false},
      {"own floating button window", floating.name(), WS_POPUP, 0, nullptr, false},
      {"own messenger window", messenger.name(), WS_POPUP, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UniqueWindow wnd = MakeWindow(c.cls, c.style, c.exStyle, c.parent);
    ASSERT_TRUE(wnd);
    EXPECT_EQ(IsTopLevelApplicationWindow(wnd.get()), c.qualifies);
  }
  // release takes the handle out of UniqueWindow so destroying it by hand does not destroy it
  // twice; the now stale handle must be rejected.
  HWND gone = MakeWindow(L"STATIC", WS_POPUP).release();
  ::DestroyWindow(gone);
  EXPECT_FALSE(IsTopLevelApplicationWindow(gone));
}

}  // namespace
