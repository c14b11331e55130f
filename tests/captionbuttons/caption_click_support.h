#pragma once
// What the click and tool-tip tests share: a window whose own procedure counts the mouse
// messages that reach it, the real mouse (xdotool) driven while this thread keeps its messages
// flowing, screenshots kept among the artefacts, and the rule of three move buttons.
#include <windows.h>

#include <string>
#include <vector>

namespace dl::captionbuttons::test {

// What reached the counting window's own procedure.
struct SeenByWindow {
  int ncLButtonDown = 0;
  int ncLButtonDblClk = 0;
  int ncRButtonDown = 0;
  int ncRButtonUp = 0;
  int lButtonUp = 0;
  int contextMenu = 0;
  std::vector<WPARAM> sysCommands;  // masked with 0xFFF0
};
SeenByWindow& Seen();

// A shown, foreground top-level window of an overlapped style whose procedure counts into Seen().
HWND NewCountingWindow(int x = 120, int y = 100, int width = 640, int height = 300);

// Runs xdotool with these arguments and pumps this thread's messages until it ends.
bool Mouse(const std::string& args);
// The same while this thread answers nothing for `hangMs` first (a hung window), then pumps.
bool MouseWhileHung(const std::string& args, DWORD hangMs);
std::string At(POINT pt);
POINT Center(const RECT& r);
// The cursor parked where no test window is.
void ParkMouse();

// The whole screen, saved as <artefacts>/<name>.png; false when it could not be taken.
bool Screenshot(const std::string& name);

// The rule of a caption-button trigger with three buttons of the move action (next desktop,
// previous desktop, and a desktops menu opened by a left click), desktops 1 "Work" and 5 "Home";
// more trigger parameters and more rule parts after it.
std::wstring MoveButtonsRule(const std::wstring& moreTrigger = L"", const std::wstring& moreRule = L"");

}  // namespace dl::captionbuttons::test
