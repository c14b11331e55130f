/*
 * Turns a ButtonPaintInputs snapshot into pixels without asking the window anything.
 * ButtonPaintRect adjusts the layout rectangle first. PaintCaptionButton then takes one of three
 * paths: the recoloured glyph when a colour scheme is set, the skin background chosen by
 * StateBackground, or the classic push-button frame. The last two paths finish with the centred
 * picture. Picture sizes are scaled from 96 DPI to the non-client DPI, and any exception yields an
 * empty rectangle, the same answer as nothing painted.
 */
#include "library/captionbuttons/caption_button_painter.h"

#include <algorithm>

#include "library/captionbuttons/colorized_glyph.h"
#include "platform/system_functions.h"

namespace dl::captionbuttons {
namespace {

constexpr int kWindowCaptionPart = 1;  // WP_CAPTION
constexpr int kCaptionActive = 1;      // CS_ACTIVE
constexpr int kCaptionInactive = 2;    // CS_INACTIVE
constexpr UINT kDrawIconNoMirror = 0x0010;  // DI_NOMIRROR

// A DPI of 96 or below 1 leaves the size alone; 16 at 144 DPI gives MulDiv(16, 144, 96) = 24.
int Scaled(int size, int dpi) noexcept { return dpi > 0 && dpi != 96 ? ::MulDiv(size, dpi, 96) : size; }

void DrawPicture(const ButtonPaintInputs& in, RECT r) {
  const TIcon* picture = in.picture;
  if (!TIcon::IsValid(picture)) return;
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  // A picture without a size of its own fills the rectangle; either way it is clipped to it, so a
  // 24-pixel icon in a 20-wide button is drawn 20 wide.
  int w = picture->Width() > 0 ? Scaled(picture->Width(), in.nonClientDpi) : rw;
  int h = picture->Height() > 0 ? Scaled(picture->Height(), in.nonClientDpi) : rh;
  w = std::min(w, rw);
  h = std::min(h, rh);
  if (w <= 0 || h <= 0) return;
  // Centred with integer halving: a 16-wide picture in a 21-wide rectangle starts 2 pixels in.
  const int x = r.left + (rw - w) / 2, y = r.top + (rh - h) / 2;
  ::DrawIconEx(in.dc, x, y, picture->GetGlyph(in.glyph), w, h, 0, nullptr,
               DI_NORMAL | (in.vistaOrLater ? kDrawIconNoMirror : 0));
}

}  // namespace

RECT ButtonPaintRect(const ButtonPaintInputs& in) noexcept {
  RECT r = in.rect;
  // Squeezed buttons sit in the toggle window's scrolled row: the scroll offset is taken off and
  // the height becomes that window's client height.
  if (in.squeezed) {
    ::OffsetRect(&r, -in.toggleWindowOffset, 0);
    r.bottom = r.top + in.toggleWindowClientHeight;
  }
  // Composited frames grow two pixels downward from Windows 8 on, and before that one pixel upward
  // for non-tool styles; non-composited ones lose a pixel on each side.
  if (in.composited) {
    if (in.win8OrLater) {
      r.bottom += 2;
    } else if (!in.toolStyle) {
      r.top -= 1;
    }
  } else {
    r.left += 1;
    r.right -= 1;
  }
  // A double-buffered button shrinks by 1 pixel on the left and right and 2 on the top and bottom.
  if (in.doubleBuffered) ::InflateRect(&r, -1, -2);
  return r;
}

const TIcon* StateBackground(const TBackgroundIconSet& set, bool pressed, bool hot, bool active) noexcept {
  const TIcon* chosen = nullptr;
  // Pressed only wins with a valid pressed image; otherwise a pressed button falls through to the
  // hot or inactive choice.
  if (pressed && TIcon::IsValid(set[bgiPressed])) {
    chosen = set[bgiPressed];
  } else if (hot) {
    chosen = set[active ? bgiHot : bgiInactiveHot];
  } else if (!active) {
    chosen = set[bgiInactive];
  }
  // Hot on an inactive window with no valid inactive-hot image, for instance, ends on the main
  // image.
  return TIcon::IsValid(chosen) ? chosen : set[bgiMain];
}

RECT PaintCaptionButton(const ButtonPaintInputs& in) noexcept {
  try {
    RECT r = ButtonPaintRect(in);
    const int buttonWidth = in.rect.right - in.rect.left, buttonHeight = in.rect.bottom - in.rect.top;

    // The glow of a hovered composited button reaches beyond it.
    const TIcon* glow = in.backgrounds[bgiGlow];
    if (in.composited && !in.squeezed && in.hot && TIcon::IsValid(glow)) {
      // The glow reaches out by the larger overshoot of its image over the button: 60x40 on a
      // 46x30 button gives max(14, 10) = 14, then 7 for tool styles, and a third again for the
      // toggle.
      int d = std::max(glow->Width() - buttonWidth, glow->Height() - buttonHeight);
      if (in.toolStyle) d /= 2;
      if (in.toggle) d /= 3;
      RECT g = r;
      ::InflateRect(&g, d, d);
      ::DrawIconEx(in.dc, g.left, g.top, glow->GetGlyph(iiMain), g.right - g.left, g.bottom - g.top, 0, nullptr, DI_NORMAL);
    }
    // Checked after the glow, so a glow can still be drawn around a rectangle too small for the
    // button itself.
    if (::IsRectEmpty(&r)) return {};

    if (in.scheme) {
      const TWin10ColorSchemeEntry& colors = in.scheme->buttons[ColorStateIndex(in.pressed, in.hot, in.active)];
      // The flat look sits one pixel lower; application frames extend the bottom (and shift one
      // more pixel when maximized), other frames lose a bottom pixel.
      RECT f = r;
      ::OffsetRect(&f, 0, 1);
      if (in.applicationFrame) {
        if (in.maximized) {
          ::OffsetRect(&f, 0, 1);
          f.bottom += 2;
        } else {
          f.bottom += 1;
        }
      } else {
        f.bottom -= 1;
      }
      const TIcon* picture = in.picture;
      if (TIcon::IsValid(picture)) {
        const SIZE source{picture->Width(), picture->Height()};
        const SIZE target{Scaled(picture->Width(), in.nonClientDpi), Scaled(picture->Height(), in.nonClientDpi)};
        DrawColorizedGlyph(in.dc, f, picture->GetGlyph(in.glyph), source, target, colors.background, colors.foreground,
                           in.gdiPlus);
      }
      // The flat path returns its shifted rectangle even when there was no valid picture to draw.
      return f;
    }

    const TIcon* background = StateBackground(in.backgrounds, in.pressed, in.hot, in.active);
    if (TIcon::IsValid(background)) {
      // Margins move the rectangle toward a 2-pixel standard: margins 0 inflate it by 1
      // horizontally and 2 vertically, 2 leaves it, 4 shrinks it by 1 and 2.
      const int margins = background->Margins();
      ::InflateRect(&r, (2 - margins) / 2, 2 - margins);
      if (in.theme && !in.composited && !in.squeezed) {
        const auto drawThemeBackground = platform::Theme().drawThemeBackground;
        if (drawThemeBackground) {
          // The strip spans the whole caption width so the caption background is drawn as for the
          // full strip, clipped to the button's rectangle.
          const RECT strip{0, 0, in.windowWidth, in.captionStripHeight};
          drawThemeBackground(in.theme, in.dc, kWindowCaptionPart, in.active ? kCaptionActive : kCaptionInactive, &strip, &r);
        }
      }
      ::DrawIconEx(in.dc, r.left, r.top, background->GetGlyph(iiMain), r.right - r.left, r.bottom - r.top, 0, nullptr,
                   DI_NORMAL);
      DrawPicture(in, r);
    } else {
      RECT frame = r;
      ::DrawFrameControl(in.dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (in.pressed ? DFCS_PUSHED : 0));
      RECT p = r;
      // A pressed classic button shows its picture one pixel down and right, matching the sunken
      // frame.
      if (in.pressed) ::OffsetRect(&p, 1, 1);
      DrawPicture(in, p);
    }
    return r;
  } catch (...) {
    return {};
  }
}

}  // namespace dl::captionbuttons
