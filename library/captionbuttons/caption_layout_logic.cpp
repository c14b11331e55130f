#include "library/captionbuttons/caption_layout_logic.h"

#include <cstddef>

namespace dl::captionbuttons {
namespace {

// Corners of one row, over the agents in placement order.
void SetCorners(std::vector<PlacedAgent>& placed, const std::vector<LayoutAgent>& agents, const std::vector<std::size_t>& row) {
  if (row.empty()) return;
  if (row.size() == 1) {
    placed[row[0]].corner = corner::kSingle;
    return;
  }
  for (std::size_t k = 0; k < row.size(); ++k) {
    PlacedAgent& p = placed[row[k]];
    if (k == 0) {
      p.corner = corner::kRightEnd;
      continue;
    }
    const bool separator = agents[row[k]].separator;
    const bool prevSeparator = agents[row[k - 1]].separator;
    p.corner = corner::kMiddle;
    if (!separator && k + 1 == row.size()) {
      p.corner = prevSeparator ? corner::kSingle : corner::kLeftEnd;
    } else if (!separator && prevSeparator) {
      p.corner = corner::kRightEnd;
    }
    if (separator && !prevSeparator) placed[row[k - 1]].corner |= corner::kLeftEnd;
  }
}

}  // namespace

LayoutResult ArrangeButtons(const LayoutInputs& in, const std::vector<LayoutAgent>& agents) {
  LayoutResult result;
  result.agents.resize(agents.size());

  // The right edge of the free room, and that of the squeezed row.
  int r = in.windowWidth - 2 * in.offsetX;
  r -= in.styleActive ? 1 : 2;
  r -= in.systemButtonsWidth;
  if (in.ownButtonsExtent > 0 && in.windowWidth - in.offsetX - in.ownButtonsExtent < r)
    r = in.windowWidth - in.offsetX - in.ownButtonsExtent;
  int r2 = r;
  // A negative shift would push buttons over the window's own ones; a huge one only needs to
  // clear the whole window.
  const long long shift = in.buttonsShift < 0 ? 0 : static_cast<long long>(in.stdBtnWidth) * in.buttonsShift;
  r = shift > r + 0x10000LL ? -0x10000 : static_cast<int>(r - shift);

  // Room: nothing may reach left of the caption's free part.
  int room = r - in.titleBarControlsWidth - in.captionLeft;

  // Squeezing pass.
  bool anySqueezed = false;
  std::vector<std::size_t> placedOrder;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    PlacedAgent& p = result.agents[i];
    p.squeezed = false;
    if (!agents[i].visible) continue;
    if (in.toggleButtonEnabled || anySqueezed) {
      p.squeezed = true;
      anySqueezed = true;
      continue;
    }
    if (agents[i].width > room) {
      p.squeezed = true;
      anySqueezed = true;
      while (room < in.toggleWidth && !placedOrder.empty()) {
        const std::size_t back = placedOrder.back();
        placedOrder.pop_back();
        result.agents[back].squeezed = true;
        room += agents[back].width;
      }
      continue;
    }
    placedOrder.push_back(i);
    room -= agents[i].width;
  }

  if (in.composited) r += in.toolStyle ? 1 : -1;

  // Placement pass.
  int edges[2] = {r, r2};
  std::vector<std::size_t> rows[2];
  for (std::size_t i = 0; i < agents.size(); ++i) {
    PlacedAgent& p = result.agents[i];
    if (!agents[i].visible) {
      p.left = kHiddenButtonLeft;
      p.top = 0;
      continue;
    }
    const int row = p.squeezed ? 1 : 0;
    p.left = edges[row] - agents[i].width;
    edges[row] = p.left;
    p.top = (row == 0 && in.shiftRowDown) ? in.offsetY : 0;
    if (in.composited) {
      edges[row] += 1;  // neighbours overlap by one pixel
      if (row == 0) {
        p.left += in.floatingDrawShift;
        p.top += in.floatingDrawShiftY;
      }
    }
    rows[row].push_back(i);
  }
  r = edges[0];

  SetCorners(result.agents, agents, rows[0]);
  SetCorners(result.agents, agents, rows[1]);
  result.toggleCorner = corner::kSingle;
  if (anySqueezed && !rows[0].empty() && !agents[rows[0].back()].separator) {
    result.toggleCorner = corner::kLeftEnd;
    result.agents[rows[0].back()].corner &= ~corner::kLeftEnd;
  }

  // The toggle button, left of the title-bar row.
  result.toggleLeft = r - in.toggleWidth - ((in.composited && !in.toolStyle) ? 1 : 0);
  result.toggleTop = in.shiftRowDown ? in.offsetY : 0;
  if (in.composited) {
    result.toggleLeft += in.floatingDrawShift;
    result.toggleTop += in.floatingDrawShiftY;
  }
  // A toggle button that would stand left of the caption's free part is not shown: a window
  // that narrow has no room for any button.
  result.toggleVisible = anySqueezed && result.toggleLeft >= in.captionLeft;
  if (result.toggleVisible) {
    result.request = ToggleRequest::Open;
    r -= in.toggleWidth;
  } else if (in.toggleWindowExists) {
    result.request = ToggleRequest::Close;
  }
  result.buttonsBlockWidth = in.windowWidth - r;
  // The toggle window's content: the squeezed buttons, placed leftwards from the own buttons.
  result.squeezedButtonsBlockWidth = in.windowWidth - edges[1];
  return result;
}

ScreenRect TitleBarButtonScreenRect(const ScreenRectInputs& in) noexcept {
  int dx = in.offsetX;
  int dy = in.offsetY;
  if (in.verticalShiftEnabled) {
    if (in.verticalShiftMode == TVerticalShiftMode::vsmAboutWindowTop) {
      dy = in.verticalButtonsShift;
    } else {
      dy += in.verticalButtonsShift;
    }
  }
  ScreenRect r = in.rect;
  if (in.composited) r.right -= 1;
  const ScreenRect& ref = in.referenceWindow;
  r.left += ref.left + dx;
  r.right += ref.left + dx;
  r.top += ref.top + dy;
  r.bottom += ref.top + dy;
  if (in.referenceRightToLeft) {
    const int left = ref.left + ref.right - r.right;
    const int right = ref.left + ref.right - r.left;
    r.left = left;
    r.right = right;
  }
  return r;
}

}  // namespace dl::captionbuttons
