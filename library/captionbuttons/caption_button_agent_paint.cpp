// TEACaptionButtonAgent: its pictures and its painting.
#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_images.h"
#include "library/captionbuttons/caption_button_painter.h"
#include "library/windows/dpi_queries.h"
#include "library/windows/process_flags.h"
#include "platform/handles.h"

namespace dl::captionbuttons {

using activators::IAction;

using activators::IOperation;

// Rebuilds only the backgrounds, for the composition state, the size class (toggle button or not,
// tool-style border or not) and the corner; with no skin held the set is empty. It records the
// corner and composition it used, so RefreshPicturesIfStale can tell when only these changed.
void TEACaptionButtonAgent::UpdateBackgroundSet(IEACaptionButtonAgentOwner& owner) {
  const bool composited = owner.CheckComposition();
  const TBackgroundIconSize size = BackgroundSizeClass(isToggleAgent_, IsToolStyle(owner.GetBorderStyle()));
  backgroundSet_ = picturesFrom_ ? picturesFrom_->GetBackgroundIconSetForAgent(composited, size, corner_) : TBackgroundIconSet{};
  picturesCorner_ = corner_;
  picturesComposited_ = composited;
}

// Records the skin, its load count and the tool style as the state the pictures were found for,
// and clears both pictures first, so a missing skin or operation leaves none. Returns false with
// no owner or, for an ordinary button, no operation; the toggle button always returns true once an
// owner exists.
bool TEACaptionButtonAgent::UpdateImages(IAction* action) {
  const auto owner = ButtonOwner();
  if (!owner) return false;
  picturesFrom_ = owner->GetIconManager();
  picturesLoad_ = picturesFrom_ ? picturesFrom_->LoadCount() : 0;
  picturesToolStyle_ = IsToolStyle(owner->GetBorderStyle());
  image_ = downImage_ = nullptr;
  bool hasOperation = false;
  if (isToggleAgent_) {
    picturesToggleOpen_ = owner->IsToggleWindowOpened();
    extender::IWindowHandler* handler = Handler();
    // The window's right-to-left layout flag is passed on to TogglePicture.
    const bool rtl = handler && (::GetWindowLongPtrW(handler->GetWnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    if (picturesFrom_) image_ = downImage_ = TogglePicture(*picturesFrom_, picturesToggleOpen_, rtl, picturesToolStyle_);
    hasOperation = true;
  } else if (const model::RefPtr<IOperation> operation = action ? GetOperation(*action, this) : nullptr) {
    hasOperation = true;
    if (picturesFrom_) {
      const ButtonPictures pictures = OperationPictures(*picturesFrom_, *operation, picturesToolStyle_);
      image_ = pictures.image;
      downImage_ = pictures.downImage;
    }
  }
  // Runs whether or not an operation was found, so the backgrounds always follow the current skin.
  UpdateBackgroundSet(*owner);
  return hasOperation;
}

// Does nothing for ordinary buttons; Draw(nullptr) paints into the DC the owner hands out.
void TEACaptionButtonAgent::UpdateTogglePicture() {
  if (!isToggleAgent_) return;
  UpdateImages(nullptr);
  if (IsAttached() && IsVisible()) Draw(nullptr);
}

void TEACaptionButtonAgent::RefreshPicturesIfStale(IEACaptionButtonAgentOwner& owner) {
  const model::RefPtr<TIconManager> icons = owner.GetIconManager();
  // A different skin, a reloaded one, a switched tool style or, for the toggle button, an opened
  // or closed toggle window forces a full look-up. A changed corner or composition alone only
  // rebuilds the backgrounds, e.g. a button that moves from single to last in the row.
  const bool stale = icons.Get() != picturesFrom_.Get() || (icons && icons->LoadCount() != picturesLoad_) ||
                     IsToolStyle(owner.GetBorderStyle()) != picturesToolStyle_ ||
                     (isToggleAgent_ && owner.IsToggleWindowOpened() != picturesToggleOpen_);
  if (stale) {
    UpdateImages(isToggleAgent_ ? nullptr : BoundAction().Get());
  } else if (corner_ != picturesCorner_ || owner.CheckComposition() != picturesComposited_) {
    UpdateBackgroundSet(owner);
  }
}

void TEACaptionButtonAgent::Draw(HDC dc) {
  try {
    DrawButton(dc);
  } catch (...) {
    // Painting inside a foreign window never takes the window down with it.
  }
}

void TEACaptionButtonAgent::DrawButton(HDC given) {
  const auto owner = ButtonOwner();
  extender::IWindowHandler* handler = Handler();
  if (!owner || !handler || !owner->DrawExpected()) return;
  const HWND main = handler->GetWnd();
  // Unless the owner has checked the style already, a window without WS_CAPTION gets no button
  // painted.
  if (!owner->WindowStyleChecked() && !(::GetWindowLongPtrW(main, GWL_STYLE) & WS_CAPTION)) return;
  RefreshPicturesIfStale(*owner);
  const HANDLE theme = owner->GetThemeHandle();
  // Under a visual style the skin's background is what the button is made of.
  if (theme && !TIcon::IsValid(backgroundSet_[bgiMain])) return;

  const bool composited = owner->CheckComposition();
  // A squeezed button is painted only while the toggle window shows it, including while it
  // animates.
  if (squeezed_ && !(owner->IsToggleButtonVisible() && (owner->IsToggleWindowOpened() || owner->IsToggleWindowAnimating())))
    return;
  if (composited && owner->GetWindow() == main) return;  // composited buttons live in the floating window only

  const auto& os = windows::OsFlags();
  POINT origin{};
  if (squeezed_) {
    // Squeezed buttons sit in the toggle window: one pixel up from Windows 8 on, otherwise one
    // pixel left unless composited.
    origin = os.win8OrLater ? POINT{0, -1} : POINT{composited ? 0 : -1, 0};
  } else {
    const Offset offset = owner->CalcOffset(false);
    origin = {offset.x, offset.y};
    if (owner->IsVerticalShiftEnabled()) {
      // Measured from the window's top, the shift replaces y, e.g. shift 3 without composition
      // gives y = 2; otherwise it is added to the computed offset.
      if (owner->GetVerticalShiftMode() == TVerticalShiftMode::vsmAboutWindowTop) {
        origin.y = (composited ? 0 : -1) + owner->GetVerticalShift();
      } else {
        origin.y += owner->GetVerticalShift();
      }
    }
  }

  HDC dc = given ? given : owner->GetWindowDC(squeezed_);
  if (!dc) return;
  // Restores the saved DC state and returns an obtained DC on every way out, including the early
  // returns below and exceptions that Draw swallows; a DC passed in by the caller is never
  // released.
  struct Release {
    IEACaptionButtonAgentOwner& owner;
    HDC dc;
    bool obtained, squeezed;
    int saved;
    ~Release() {
      if (saved) ::RestoreDC(dc, saved);
      if (obtained) owner.ReleaseWindowDC(dc, squeezed);
    }
  } release{*owner, dc, given == nullptr, squeezed_, ::SaveDC(dc)};
  // The button's place in the DC: its layout rectangle moved by the origin. (Moving the DC's
  // origin instead would move a mirrored DC the other way.)
  RECT placed = rect_;
  ::OffsetRect(&placed, origin.x, origin.y);

  ButtonPaintInputs in;
  in.rect = placed;
  in.squeezed = squeezed_;
  in.composited = composited;
  // Only a plain button in the window's own caption is double-buffered.
  in.doubleBuffered = !composited && !squeezed_;
  in.toolStyle = IsToolStyle(owner->GetBorderStyle());
  in.toggle = isToggleAgent_;
  in.win8OrLater = os.win8OrLater;
  in.vistaOrLater = os.vistaOrLater;
  if (squeezed_) {
    in.toggleWindowOffset = owner->GetToggleWindowOffset();
    RECT client{};
    if (const HWND toggle = owner->GetToggleWindow()) ::GetClientRect(toggle, &client);
    in.toggleWindowClientHeight = client.bottom - client.top;
  }
  POINT cursor{};
  // The cursor over the button or a held press selects the down picture and the inverted glyph,
  // and starts the owner's hot timer.
  in.hot = ::GetCursorPos(&cursor) && MouseOnButton(cursor.x, cursor.y);
  in.pressed = pressed_;
  in.active = owner->GetWindowActive();
  if (in.hot || in.pressed) owner->PrepareHotTimer();
  in.picture = (in.hot || in.pressed) ? downImage_ : image_;
  in.glyph = (in.hot || in.pressed) ? iiInverted : iiMain;
  in.backgrounds = backgroundSet_;
  in.theme = theme;
  RECT window{};
  ::GetWindowRect(main, &window);
  in.windowWidth = window.right - window.left;
  // The caption strip is scaled from system to window DPI: with 22 + 4 = 26 pixels at 96 and a
  // window at 144, MulDiv gives 39.
  const int dpi = handler->GetWindowNonClientDPI() > 0 ? handler->GetWindowNonClientDPI() : static_cast<int>(windows::SystemDpi());
  const int systemDpi = static_cast<int>(windows::SystemDpi());
  const int strip = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME);
  in.captionStripHeight = dpi != systemDpi && systemDpi > 0 ? ::MulDiv(strip, dpi, systemDpi) : strip;
  in.scheme = owner->GetColorScheme();
  in.applicationFrame = handler->IsApplicationFrameWindow();
  in.maximized = (::GetWindowLongPtrW(main, GWL_STYLE) & WS_MAXIMIZE) != 0;
  in.gdiPlus = owner->GetGdiPlus();
  in.nonClientDpi = dpi;

  // A mirrored window DC (right-to-left window) is painted directly: copies between it and a
  // buffer do not keep their places on every system. The geometry stays the buffered one.
  if (!in.doubleBuffered || (::GetLayout(dc) & LAYOUT_RTL)) {
    in.dc = dc;
    PaintCaptionButton(in);
    return;
  }
  // Painted off-screen over a copy of what is under the button, then copied in one step.
  const int width = placed.right - placed.left, height = placed.bottom - placed.top;
  // An empty or inverted rectangle has nothing to paint.
  if (width <= 0 || height <= 0) return;
  platform::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  platform::UniqueBitmap buffer(::CreateCompatibleBitmap(dc, width, height));
  if (!memory || !buffer) return;
  platform::ScopedSelectObject selected(memory.get(), buffer.get());
  ::SetWindowOrgEx(memory.get(), placed.left, placed.top, nullptr);
  ::BitBlt(memory.get(), placed.left, placed.top, width, height, dc, placed.left, placed.top, SRCCOPY);
  in.dc = memory.get();
  RECT painted = PaintCaptionButton(in);
  // Only the part the painter reports that also lies inside the button goes back; no overlap
  // copies nothing.
  if (!::IntersectRect(&painted, &painted, &placed)) return;
  ::BitBlt(dc, painted.left, painted.top, painted.right - painted.left, painted.bottom - painted.top, memory.get(),
           painted.left, painted.top, SRCCOPY);
}

}  // namespace dl::captionbuttons
