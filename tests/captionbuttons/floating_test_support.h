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

// The real mouse (xdotool), one step at a time, each confirmed before the next (the pointer is
// there, the button's global state changed). Driven from a thread timer, so that it goes on
// inside the system's move and size loops, which this thread enters when a press starts one;
// `onTick` runs on every tick as well. False when a step never showed.
struct MouseStep {
  enum Kind { Move, Down, Up } kind;
  int x = 0, y = 0;
};
bool RunMouse(const std::vector<MouseStep>& steps, void (*onTick)() = nullptr);
// A real left click at that screen point.
bool Click(int x, int y);
// Pressed at `from`, moved through `path`, released.
bool Drag(POINT from, const std::vector<POINT>& path, void (*onTick)() = nullptr);

// Timers that fire for this thread's windows within `span` (nothing of ours may tick on).
int TimerMessagesWithin(DWORD spanMs);

// The process's GDI object count.
DWORD GdiObjects();

}  // namespace dl::captionbuttons::test
