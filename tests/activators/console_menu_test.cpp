// The extended-UI menu over a console window, as systems before Windows 7 have it: the console's
// own process shows the menu, so the action hands the built menu over through the console-patch
// message (the point first, then the menu's handle) and clicks the command the console answers.
// Runs in a prefix that reports Windows XP, where a window of the console class with an observer
// is followed as a console.
#include "library/windows/process_flags.h"
#include "platform/registered_messages.h"
#include "protocol/message_names.h"
#include "protocol/object_names.h"
#include "tests/activators/activators_fixture.h"

namespace dl::activators::test {
namespace {

struct PatchCall {
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<PatchCall> patchCalls;
constexpr LRESULT kChosenCommand = 1234;

LRESULT CALLBACK ConsoleProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT patch = platform::RegisterMessageWithFallback(protocol::kConsolePatchMessage);
  if (msg == patch) {
    patchCalls.push_back({wParam, lParam});
    return wParam == protocol::kConsolePatchTrackMenu ? kChosenCommand : 0;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

using ConsoleMenuTest = ActivatorsFixture;

TEST_F(ConsoleMenuTest, TheConsoleShowsTheMenuAndTheActionClicksItsAnswer) {
  ASSERT_FALSE(windows::OsFlags().win7OrLater) << "this test needs a prefix that reports Windows XP";
  WNDCLASSW wc{};
  wc.lpfnWndProc = ConsoleProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ConsoleWindowClass";
  ASSERT_TRUE(::RegisterClassW(&wc));
  HWND console = ::CreateWindowExW(0, wc.lpszClassName, L"console", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                                   nullptr, wc.hInstance, nullptr);
  HWND observer = NewWindow();
  windows.push_back(console);
  const ATOM atom = ::GlobalAddAtomW(protocol::kConsoleObserverAtomName);
  ASSERT_TRUE(::SetPropW(console, MAKEINTATOM(atom), observer));

  auto ext = ExtendWindow(L"\\trigger=TESTMESSAGETRIGGER{\\name=T\\agent={\\name=Menu\\action_name=Act\\action_kind=show_ui}}"
                          L"\\action=TESTCYCLEACTION{\\name=Act}",
                          console);
  ASSERT_TRUE(ext);
  ASSERT_TRUE(ext->IsConsole()) << "the window is not followed as a console";
  HMENU menu = ::CreatePopupMenu();
  Opener().handle = menu;
  TestCycleAction::menuText = L"\\item={\\name=A}";
  POINT cursor{};
  ::GetCursorPos(&cursor);
  auto trigger = Trigger(*ext, L"T");
  trigger->GetAgents()->GetItems(0)->Execute();

  ASSERT_EQ(Opener().requests.size(), 1u);
  EXPECT_TRUE(Opener().requests[0].consoleWindow);
  ASSERT_EQ(patchCalls.size(), 2u);
  EXPECT_EQ(patchCalls[0].wParam, protocol::kConsolePatchMenuPoint);
  EXPECT_EQ(patchCalls[0].lParam, static_cast<LPARAM>((cursor.y & 0xFFFF) << 16 | (cursor.x & 0xFFFF)));
  EXPECT_EQ(patchCalls[1].wParam, protocol::kConsolePatchTrackMenu);
  EXPECT_EQ(patchCalls[1].lParam, reinterpret_cast<LPARAM>(menu));
  EXPECT_EQ(Opener().clicks, std::vector<UINT>{kChosenCommand});
  ::DestroyMenu(menu);
}

}  // namespace
}  // namespace dl::activators::test
