#pragma once
// What the floating- and toggle-window tests share: windows that record the caption presses
// they get, the windows of the library's own classes in this process, the rectangle the
// floating window must have, and the real mouse (xdotool) driven while this thread keeps
// pumping its windows' messages.
#include <windows.h>

#include <string>
#include <vector>

#include "library/captionbuttons/caption_button_trigger.h"

namespace dl::captionbuttons::test {

// A shown top-level window whose procedure records non-client left presses, then does the default.
HWND NewRecordingWindow(DWORD style, DWORD exStyle, int x, int y, int width, int height, HWND owner = nullptr);
struct CaptionPress {
  HWND wnd;
  WPARAM hit;
  POINT pt;
};
std::vector<CaptionPress>& CaptionPresses();

// This process's top-level windows of that (ANSI) class name, visible or not.
std::vector<HWND> WindowsOfClass(const char* className);
std::vector<HWND> FloatingWindows();
std::vector<HWND> ToggleWindows();

// Where the floating window of `wnd` must lie: the right end of the caption, the buttons' block
// wide, the frame's non-client height plus the glow's room, moved up and left by the draw shift.
RECT ExpectedFloatingRect(HWND wnd, const TEACaptionButtonTrigger& trigger);

// Runs xdotool with these arguments and pumps this thread's messages until it ends.
bool XdotoolPumping(const std::string& args);
std::string Point(int x, int y);
// A real left click at that screen point.
bool Click(int x, int y);

// Timers that fire for this thread's windows within `span` (nothing of ours may tick on).
int TimerMessagesWithin(DWORD spanMs);

// The process's GDI object count.
DWORD GdiObjects();

}  // namespace dl::captionbuttons::test
