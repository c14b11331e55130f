/*
 * Measures and paints owner-drawn menu items for WM_MEASUREITEM and WM_DRAWITEM. MeasureMenuItem
 * starts from the width and height the system passed in. It picks a base size for a separator, an
 * image-list item, a bitmap item or a plain item, adds the caption's measured text and scaled
 * gaps, and lets OnMeasureItem have the last word. DrawMenuItem saves the DC and hands the whole
 * item to OnAdvancedDrawItem or OnDrawItem when one is set and the menu draws itself or has
 * images. Otherwise it paints the background, glyph box, edges and caption itself, mirroring each
 * rectangle inside the item rectangle just before use in right-to-left menus.
 */
#include "library/menus/owner_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/menus/menu.h"
#include "library/menus/menu_item.h"
#include "platform/handles.h"

namespace dl::menus {
namespace {

// Restores every setting of the DC (colours, font, brush, background mode) at the end.
class SavedDc {
 public:
  // SaveDC answers 0 when it fails, and then there is no saved state for the destructor to
  // restore.
  explicit SavedDc(HDC dc) noexcept : dc_(dc), saved_(::SaveDC(dc)) {}
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;
  ~SavedDc() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }

 private:
  HDC dc_;
  int saved_;
};

// The default item's caption is bold: the same font with a heavier weight, while it lives.
platform::UniqueFont BoldVariant(HFONT font) {
  LOGFONTW log{};
  // An empty result, when there is no font or its description cannot be read, makes callers keep
  // the regular font.
  if (!font || !::GetObjectW(font, sizeof(log), &log)) return {};
  log.lfWeight = FW_BOLD;
  return platform::UniqueFont(::CreateFontIndirectW(&log));
}

// Only popup menus carry an alignment; menu bars and items without a menu measure left-aligned.
UINT AlignmentFlags(const TMenu* menu) {
  if (!menu || !menu->IsPopup()) return DT_LEFT;
  switch (static_cast<const TPopupMenu*>(menu)->Alignment) {
    case TPopupAlignment::paRight: return DT_RIGHT;
    case TPopupAlignment::paCenter: return DT_CENTER;
    case TPopupAlignment::paLeft: break;
  }
  return DT_LEFT;
}

std::wstring ShortCutTextOf(const TMenuItem& item) {
  // Items with sub-items show no shortcut text, and a zero shortcut means none.
  return item.Count() == 0 && item.ShortCut() != 0 ? ShortCutToText(item.ShortCut()) : std::wstring();
}

bool IsTopLevelOfBar(const TMenuItem& item) {
  const TMenu* menu = item.GetParentMenu();
  // An entry of a menu bar is a direct child of the root item of a menu that is not a popup: it
  // has a parent, and that parent has none.
  return menu && !menu->IsPopup() && item.Parent() && !item.Parent()->Parent();
}

bool FlatMenus() {
  BOOL flat = FALSE;
  // A failed query counts as not flat.
  return ::SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0) && flat;
}

// A brush of alternating button-face and button-highlight pixels (the checked glyph's ground).
platform::UniqueBrush DitherBrush() {
  // When the bitmap or memory DC cannot be made, a solid button-face brush stands in; the
  // selection scope ends before CreatePatternBrush, so the bitmap is no longer selected when the
  // brush is made from it.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  platform::ScopedWindowDc screen(nullptr);
  platform::UniqueBitmap pattern(::CreateCompatibleBitmap(screen.get(), 8, 8));
  platform::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  if (!pattern || !dc) return platform::UniqueBrush(::CreateSolidBrush(face));
  {
    platform::ScopedSelectObject select(dc.get(), pattern.get());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ::SetPixel(dc.get(), x, y, ((x + y) & 1) ? light : face);
  }
  return platform::UniqueBrush(::CreatePatternBrush(pattern.get()));
}

void MirrorInside(RECT& r, const RECT& outer) {
  // Reflects r about the horizontal centre of outer: with outer 0..100, r 2..20 becomes 80..98.
  const LONG left = outer.left + outer.right - r.right;
  const LONG right = outer.left + outer.right - r.left;
  r.left = left;
  r.right = right;
}

}  // namespace

// For example, a 7-pixel gap at scale 1.5 gives lround(10.5) = 11.
int ScaledGap(int pixels, double scale) noexcept { return static_cast<int>(std::lround(pixels * scale)); }

int SystemMenuHeight() noexcept {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Falls back to SM_CYMENU when the non-client metrics cannot be read.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return metrics.iMenuHeight;
  return ::GetSystemMetrics(SM_CYMENU);
}

int SystemMenuCheckWidth() noexcept { return ::GetSystemMetrics(SM_CXMENUCHECK); }

void MeasureMenuItem(TMenuItem& item, HDC dc, HFONT font, const MenuScales& scales, int& width, int& height) {
  const double s = scales.spacing;
  const TMenu* menu = item.GetParentMenu();
  const std::wstring& caption = item.Caption();
  if (IsTopLevelOfBar(item)) {
    // Entries of a menu bar: the system's size scaled by the font, no gaps of our own.
    height = static_cast<int>(std::lround(SystemMenuHeight() * scales.font));
  }
  // A menu-bar entry without an image index skips the image branch even when images exist, so it
  // keeps the bar height set above.
  TCustomImageList* images = item.GetImageList();
  bool glyph = false;
  if (item.IsLine()) {
    height = ScaledGap(5, s);
    // Negative start widths offset the gaps added later: a plain item starts at -7, so at S = 1
    // the 7-pixel gap after the caption cancels it and the width equals the text width.
    width = -2;
  } else if (images && (!IsTopLevelOfBar(item) || item.ImageIndex() >= 0)) {
    // Without a caption the height is 4*S plus the image height; with one, it is the larger of the
    // font-scaled system height and the image height (for example max(24, 16) = 24).
    height = caption.empty() ? ScaledGap(4, s) + images->Height()
                             : std::max(static_cast<int>(std::lround(SystemMenuHeight() * scales.font)), images->Height());
    width = images->Width();
    glyph = true;
  } else if (item.HasBitmap()) {
    width = 16;
    height = 16;
    glyph = true;
  } else {
    width = -7;
  }
  // Every item except a bar entry gets 2*S more height, added after the base height is chosen.
  if (!IsTopLevelOfBar(item)) height += ScaledGap(2, s);
  if (!caption.empty()) {
    if (glyph) width += ScaledGap(15, s);
    std::wstring text = caption;
    const std::wstring keys = ShortCutTextOf(item);
    // The tab-joined shortcut is counted in the width because DT_EXPANDTABS expands it during the
    // measurement.
    if (!keys.empty()) text += L"\t" + keys;
    // Default items are measured in bold because DrawMenuItem paints them in bold.
    platform::UniqueFont bold = item.Default() ? BoldVariant(font) : platform::UniqueFont();
    platform::ScopedSelectObject select(dc, bold ? bold.get() : font);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOCLIP | AlignmentFlags(menu));
    width += (r.right - r.left) + ScaledGap(7, s);
  } else if (images) {
    // For an image item with no caption: a 16-pixel image, S = 1 and a 15-pixel check width give
    // 16 + 5 - 15 = 6.
    width += ScaledGap(5, s) - SystemMenuCheckWidth();
  }
  // The handler receives the computed size and may overwrite either value.
  if (item.OnMeasureItem) item.OnMeasureItem(item, dc, width, height);
}

void DrawMenuItem(TMenuItem& item, const DRAWITEMSTRUCT& draw, HFONT font) {
  HDC dc = draw.hDC;
  // A null DC draws nothing.
  if (!dc) return;
  // Every DC setting changed below is undone on return, including the early returns.
  const SavedDc saved(dc);
  const RECT item_rect = draw.rcItem;
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  // The item must be enabled by its own flag and by the system's state.
  const bool enabled = item.Enabled() && !(draw.itemState & (ODS_GRAYED | ODS_DISABLED));
  const bool checked = item.Checked();
  const TMenu* menu = item.GetParentMenu();
  const bool rtl = menu && menu->IsRightToLeft();
  TCustomImageList* images = item.GetImageList();

  const int fillColor = selected ? COLOR_HIGHLIGHT : COLOR_MENU;
  const COLORREF textColor = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  HBRUSH fill = ::GetSysColorBrush(fillColor);
  ::SelectObject(dc, fill);
  ::SetTextColor(dc, textColor);
  // Custom handlers replace all painting only for owner-draw menus or when images exist; they get
  // the DC with the fill brush and text colour selected but no background painted.
  if ((item.OnDrawItem || item.OnAdvancedDrawItem) && ((menu && menu->OwnerDraw()) || images)) {
    if (item.OnAdvancedDrawItem) item.OnAdvancedDrawItem(item, dc, item_rect, draw.itemState);
    else item.OnDrawItem(item, dc, item_rect, selected);
    return;
  }
  ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);

  auto place = [&](RECT r) {
    if (rtl) MirrorInside(r, item_rect);
    return r;
  };
  // A selected item's background is filled later, starting right of the glyph box when there is a
  // glyph.
  if (!selected) ::FillRect(dc, &item_rect, fill);
  if (item.IsLine()) {
    RECT line = item_rect;
    line.top += 4;
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }

  // The glyph box.
  const bool hasImage = images && item.ImageIndex() >= 0;
  // drawGlyph decides whether a glyph box is reserved and framed, even when nothing is drawn
  // inside it.
  const bool drawGlyph = images || item.HasBitmap() || checked;
  const int boxWidth = images ? images->Width() : 16;
  const int boxHeight = images ? images->Height() : 16;
  // The box starts one pixel inside the top-left corner and is 16 by 16 when there are no images.
  RECT box{item_rect.left + 1, item_rect.top + 1, item_rect.left + 1 + boxWidth, item_rect.top + 1 + boxHeight};
  const int itemHeight = item_rect.bottom - item_rect.top;
  // With images the box is centred vertically: an item 24 high with 16-pixel images puts it 4
  // pixels down.
  if (images && itemHeight > boxHeight) {
    box.top = item_rect.top + (itemHeight - boxHeight) / 2;
    box.bottom = box.top + boxHeight;
  }
  // A checked box grows by one pixel right and below for its ground (button face when selected,
  // dithered otherwise) and shrinks back afterwards.
  if (checked) {
    ++box.right;
    ++box.bottom;
    const RECT ground = place(box);
    if (selected) {
      ::FillRect(dc, &ground, ::GetSysColorBrush(COLOR_BTNFACE));
    } else {
      platform::UniqueBrush dither = DitherBrush();
      ::FillRect(dc, &ground, dither.get());
    }
  }
  {
    // An image wins over the check mark, and a checked item with a bitmap shows the bitmap on the
    // checked ground rather than a mark.
    const RECT at = place(box);
    if (hasImage) {
      images->Draw(dc, at.left, at.top, item.ImageIndex(), enabled);
    } else if (checked && !item.HasBitmap()) {
      // The mark is the smallest of the system check width and the box sides, centred in the box.
      const int size = std::min<int>(SystemMenuCheckWidth(), std::min(box.right - box.left, box.bottom - box.top));
      RECT mark{at.left + (at.right - at.left - size) / 2, at.top + (at.bottom - at.top - size) / 2, 0, 0};
      mark.right = mark.left + size;
      mark.bottom = mark.top + size;
      ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
      ::DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK | DFCS_TRANSPARENT);
    } else if (item.HasBitmap()) {
      BITMAP info{};
      platform::UniqueMemoryDc source(::CreateCompatibleDC(dc));
      // The bitmap is stretched to the box and skipped when the DC or its description cannot be
      // had.
      if (source && ::GetObjectW(item.Bitmap(), sizeof(info), &info)) {
        platform::ScopedSelectObject select(source.get(), item.Bitmap());
        ::StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source.get(), 0, 0, info.bmWidth,
                     info.bmHeight, SRCCOPY);
      }
    }
  }
  if (checked) {
    --box.right;
    --box.bottom;
  }
  // The frame reaches one pixel past the box on the left and top and two on the right and bottom:
  // a box left+1..left+17 becomes left..left+19.
  box.left -= 1;
  box.top -= 1;
  box.right += 2;
  box.bottom += 2;
  if (checked) {
    RECT edge = place(box);
    ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  } else if (selected && drawGlyph) {
    RECT edge = place(box);
    ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
  }

  // The caption.
  if (selected) {
    // The highlight starts one pixel right of the frame, so the glyph box keeps its own ground.
    RECT highlight = item_rect;
    if (drawGlyph) highlight.left = box.right + 1;
    highlight = place(highlight);
    ::FillRect(dc, &highlight, fill);
  }
  platform::UniqueFont bold = item.Default() ? BoldVariant(font) : platform::UniqueFont();
  if (bold) ::SelectObject(dc, bold.get());
  const std::wstring& caption = item.Caption();
  // The caption starts 3 pixels right of the frame; flat menus move a selected caption one pixel
  // further.
  RECT text{box.right + 3, item_rect.top, item_rect.right - 1, item_rect.bottom};
  if (selected && FlatMenus()) ++text.left;
  UINT flags = DT_SINGLELINE | DT_EXPANDTABS | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
  // ODS_NOACCEL hides the access-key underlines.
  if (draw.itemState & ODS_NOACCEL) flags |= DT_HIDEPREFIX;
  // The text is measured first so it can be centred vertically: an item 24 high with 16-pixel text
  // starts 4 pixels down.
  RECT measured = text;
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, flags | DT_CALCRECT);
  const int textHeight = measured.bottom - measured.top;
  text.top = item_rect.top + (itemHeight - textHeight) / 2;
  text.bottom = text.top + textHeight;
  // The shortcut is drawn right-aligned between the caption's end and 10 pixels before the item's
  // right edge.
  const int captionRight = text.left + (measured.right - measured.left);
  auto drawText = [&](const std::wstring& s, RECT r, UINT f) {
    r = place(r);
    ::DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, f);
  };
  auto drawAll = [&](int dx, int dy) {
    RECT r = text;
    ::OffsetRect(&r, dx, dy);
    drawText(caption, r, flags);
    // Menu-bar entries never show shortcut text.
    const std::wstring keys = IsTopLevelOfBar(item) ? std::wstring() : ShortCutTextOf(item);
    if (!keys.empty()) {
      RECT k{captionRight, r.top, item_rect.right - 10, r.bottom};
      drawText(keys, k, (flags & ~(DT_LEFT | DT_RIGHT)) | DT_RIGHT);
    }
  };
  // Disabled unselected text is embossed: a highlight copy one pixel down-right, then the shadow
  // copy on top; when the highlight colour equals the shadow colour, a selected item uses the
  // highlight colour so its text stays visible.
  if (!enabled) {
    if (!selected) {
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      drawAll(1, 1);
    }
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (selected && ::GetSysColor(COLOR_HIGHLIGHT) == shadow) shadow = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    ::SetTextColor(dc, shadow);
    drawAll(0, 0);
  } else {
    ::SetTextColor(dc, textColor);
    drawAll(0, 0);
  }
  ::SelectObject(dc, font);  // the bold font is deleted at the end of the scope; RestoreDC follows
}

}  // namespace dl::menus
