#pragma once
// The placement of a window's extra caption buttons: right to left in front of the window's own
// buttons, squeezing behind a toggle button those that do not fit, with the corners that tell
// the painter which buttons form a group; and the screen rectangle of a placed button. Pure
// functions of the measurements (frame_measurements_logic.h). No <windows.h>.
#include <vector>

namespace dl::captionbuttons {

// Left of a button that is not shown: far off any window.
inline constexpr int kHiddenButtonLeft = -32767;

// Corners: bit 1 left end, bit 2 right end.
namespace corner {
inline constexpr int kMiddle = 0;
inline constexpr int kLeftEnd = 1;
inline constexpr int kRightEnd = 2;
inline constexpr int kSingle = 3;
}  // namespace corner

struct LayoutAgent {
  int width = 0;
  bool visible = true;    // parameter "visible"
  bool separator = false; // parameter "type" is "CAPTIONBUTTONSEPARATOR"
};

struct LayoutInputs {
  int windowWidth = 0;
  int offsetX = 0, offsetY = 0;  // CalcOffset (ignoring the floating window), scaled by DPI
  bool styleActive = false;
  int systemButtonsWidth = 0;  // GetSystemButtonsWidth (accessibility not ignored)
  // How far the window's own buttons reach in from its outer edge by its own hit test, when
  // that was measured (0: not measured). The row never reaches into them.
  int ownButtonsExtent = 0;
  int stdBtnWidth = 0;
  int buttonsShift = 0;        // parameter "buttons_shift", standard widths
  // Room the title bar's own controls take left of the buttons (accessibility), or the right
  // edge of a maximized tabbed container's button child; 0 when none.
  int titleBarControlsWidth = 0;
  // Left edge (window-relative) of the caption's free room: nothing is placed left of it.
  int captionLeft = 0;
  bool toggleButtonEnabled = false;  // parameter "toggle_button"
  int toggleWidth = 0;
  bool composited = false;
  bool toolStyle = false;
  // Vertical shift on, mode "about window top", and the window maximized: row 0 moves down.
  bool shiftRowDown = false;
  int floatingDrawShift = 0;
  int floatingDrawShiftY = 0;  // the draw shift is a point: the title-bar row moves down as well
  bool toggleWindowExists = false;
};

struct PlacedAgent {
  int left = kHiddenButtonLeft;
  int top = 0;
  int corner = corner::kSingle;
  bool squeezed = false;
  friend bool operator==(const PlacedAgent&, const PlacedAgent&) = default;
};

enum class ToggleRequest { None, Open, Close };

struct LayoutResult {
  std::vector<PlacedAgent> agents;  // in the order given
  int toggleLeft = 0;
  int toggleTop = 0;
  int toggleCorner = corner::kSingle;
  bool toggleVisible = false;
  ToggleRequest request = ToggleRequest::None;
  int buttonsBlockWidth = 0;
  int squeezedButtonsBlockWidth = 0;
};

// agents in collection order: the first one is the rightmost button.
[[nodiscard]] LayoutResult ArrangeButtons(const LayoutInputs& in, const std::vector<LayoutAgent>& agents);

// Button rectangles in screen coordinates.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] bool Contains(int x, int y) const noexcept { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class TVerticalShiftMode { vsmAboutSystemButtons = 0, vsmAboutWindowTop = 1 };

struct ScreenRectInputs {
  ScreenRect rect;        // the button's layout rectangle (window-relative)
  int offsetX = 0, offsetY = 0;  // CalcOffset, not ignoring the floating window
  bool verticalShiftEnabled = false;
  TVerticalShiftMode verticalShiftMode = TVerticalShiftMode::vsmAboutWindowTop;
  int verticalButtonsShift = 0;
  bool composited = false;
  ScreenRect referenceWindow;  // the floating window, else the main window
  bool referenceRightToLeft = false;
};
// A button in the title bar (squeezed buttons live in the toggle window).
[[nodiscard]] ScreenRect TitleBarButtonScreenRect(const ScreenRectInputs& in) noexcept;

}  // namespace dl::captionbuttons
