#pragma once
// What the caption-button tests share: windows of chosen styles, the trigger of an extended
// window, and the window's hit-test answers as another process sees them.
#include <windows.h>

#include <string>
#include <vector>

#include "library/captionbuttons/caption_button_trigger.h"
#include "library/extender/window_extender.h"

namespace dl::captionbuttons::test {

// A top-level window of the test class (its procedure is DefWindowProc unless `selfDrawn`: then
// it has no non-client area and answers HTCLIENT everywhere, as a window that draws its own
// caption does), shown, in the foreground.
HWND NewStyledWindow(DWORD style, DWORD exStyle, int width = 640, int height = 300, bool selfDrawn = false);

// Left presses the self-drawn windows' own procedure saw.
int& SelfDrawnPresses();

// The rule string of one caption-button trigger with `count` plain buttons and more trigger parameters.
std::wstring ButtonsRule(int count, const std::wstring& more = L"");

model::RefPtr<TEACaptionButtonTrigger> CaptionTrigger(extender::TWindowExtender& ext);
std::vector<model::RefPtr<TEACaptionButtonAgent>> Buttons(TEACaptionButtonTrigger& trigger);

// WM_NCHITTEST answers at every pixel of `area` (screen), asked from another process:
// grid[y - area.top][x - area.left]. Empty when the scan could not run.
using HitGrid = std::vector<std::vector<int>>;
HitGrid ScanHits(HWND wnd, const RECT& area);

// The window's own caption buttons found by hit test along one row: the span of x answering
// HTMINBUTTON, HTMAXBUTTON, HTCLOSE or HTHELP. left > right when there is none.
struct OwnButtons {
  int left = 1 << 30;
  int right = -(1 << 30);
  int y = 0;
  [[nodiscard]] bool Found() const { return left <= right; }
};
OwnButtons FindOwnButtons(HWND wnd);

}  // namespace dl::captionbuttons::test
