/*
 * Places the tip 20 below the cursor and clamps it by the right and bottom edges only: a cursor at
 * (1900,1070) with a 100×30 tip on a monitor ending at (1920,1080) gives (1820,1050).
 */
#include "library/captionbuttons/caption_tooltip_logic.h"

namespace dl::captionbuttons {

ToolTipPoint CaptionToolTipPosition(ToolTipPoint cursor, int width, int height, const ToolTipArea& monitor) {
  ToolTipPoint at{cursor.x, cursor.y + kToolTipBelowCursor};
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (at.x + width > monitor.right) at.x = monitor.right - width;
  if (at.y + height > monitor.bottom) at.y -= kToolTipMoveUp;
  return at;
}

}  // namespace dl::captionbuttons
