/*
 * Wraps a comctl32 image list reached through Api(), creating the Win32 list lazily in Handle() so
 * that the size, Masked, BkColor and AllocBy set beforehand shape it. Images come in through Add
 * or GetInstRes, which draws each image of a loaded resource list onto a bitmap and adds a copy;
 * Draw paints them directly or, when disabled, through a monochrome pass. Every change goes
 * through Change, which BeginUpdate/EndUpdate can defer, and reaches the registered TChangeLink
 * objects, each pointing back at its list through sender_ so either side may detach first.
 */
#include "library/menus/image_list.h"

#include <algorithm>

#include "library/menus/menu_error.h"
#include "platform/system_functions.h"

namespace dl::menus {
namespace {

const platform::ImageListFunctions& Api() { return platform::ImageLists(); }

// Paints the brush where the source is black, keeps the destination where it is white.
constexpr DWORD kRopBrushWhereSourceBlack = 0x00E20746;

}  // namespace

// Sentinels are tested first; any other negative value is a system colour, e.g. 0x80000005 gives
// GetSysColor(0x80000005 & 0xFF) = GetSysColor(5); non-negative values pass through as RGB.
COLORREF ToWindowsColor(std::int32_t color) noexcept {
  if (color == kColorNone) return CLR_NONE;
  if (color == kColorDefault) return CLR_DEFAULT;
  if (color < 0) return ::GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color);
}

// Detaches from the list so it never keeps a pointer to a destroyed link.
TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(*this);
}

void TChangeLink::Change() {
  if (OnChange && sender_) OnChange(*sender_);
}

TCustomImageList::TCustomImageList(int width, int height) : width_(width), height_(height) {
  if (height < 1 || height > 32768 || width < 1) throw EInvalidOperation(kInvalidImageSizeError);
  RenewWorkBitmap();
}

// Unregistering each link clears its sender_, so links that outlive the list never call back into
// it; with ShareImages the Win32 list is left alive.
TCustomImageList::~TCustomImageList() {
  while (!clients_.empty()) UnRegisterChanges(*clients_.back());
  if (handle_ && !ShareImages && Api().destroy) Api().destroy(handle_);
}

// Remakes the colour work bitmap at the current size and drops the monochrome one, which Draw
// recreates at the new size; if creation fails bitmap_ stays null and disabled drawing does
// nothing.
void TCustomImageList::RenewWorkBitmap() {
  platform::ScopedWindowDc screen(nullptr);
  bitmap_.reset(::CreateCompatibleBitmap(screen.get(), width_, height_));
  monoBitmap_.reset();
  if (!bitmap_) return;
  platform::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  platform::ScopedSelectObject select(dc.get(), bitmap_.get());
  RECT all{0, 0, width_, height_};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

// Built on first call, so Masked and AllocBy set later never reach this list; AllocBy serves as
// both the initial and the grow count.
HIMAGELIST TCustomImageList::Handle() {
  if (handle_) return handle_;
  if (!Api().Complete()) throw EInvalidOperation(kInvalidImageListError);
  handle_ = Api().create(width_, height_, ILC_COLORDDB | (Masked ? ILC_MASK : 0), AllocBy, AllocBy);
  if (!handle_) throw EInvalidOperation(kInvalidImageListError);
  if (BkColor != kColorNone) Api().setBkColor(handle_, ToWindowsColor(BkColor));
  return handle_;
}

int TCustomImageList::Count() const {
  return handle_ && Api().getImageCount ? Api().getImageCount(handle_) : 0;
}

void TCustomImageList::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  if (height < 1 || height > 32768 || width < 1) throw EInvalidOperation(kInvalidImageSizeError);
  width_ = width;
  height_ = height;
  // Only an existing list is resized; otherwise Handle later creates it at the new size.
  if (handle_) {
    Api().setIconSize(handle_, width_, height_);  // also removes every image
    Api().remove(handle_, -1);
  }
  RenewWorkBitmap();
  Change();
}

void TCustomImageList::SetWidth(int width) { Resize(width, height_); }
void TCustomImageList::SetHeight(int height) { Resize(width_, height); }

int TCustomImageList::Add(HBITMAP image, HBITMAP mask) {
  // Handle() creates the list on the first add and may throw before anything is added.
  const int index = Api().add(Handle(), image, mask);
  Change();
  return index;
}

void TCustomImageList::Clear() {
  if (handle_ && Api().remove) Api().remove(handle_, -1);
  Change();
}

bool TCustomImageList::ResInstLoad(HINSTANCE instance, TResType type, const wchar_t* name, std::int32_t maskColor) {
  return GetInstRes(instance, type, name, width_, 0, maskColor);
}

bool TCustomImageList::GetInstRes(HINSTANCE instance, TResType type, const wchar_t* name, int width, UINT loadFlags,
                                  std::int32_t maskColor) {
  if (!Api().Complete() || !name) return false;
  const UINT imageType = type == TResType::rtBitmap ? IMAGE_BITMAP : type == TResType::rtCursor ? IMAGE_CURSOR : IMAGE_ICON;
  const COLORREF key = ToWindowsColor(maskColor);
  // As a DIB section: loaded as a device bitmap, a strip keeps only 16 colours.
  HIMAGELIST loaded = Api().loadImageW(instance, name, width, AllocBy, key, imageType, loadFlags | LR_CREATEDIBSECTION);
  if (!loaded) return false;
  // Destroys the loaded list on every return and on exceptions from the loop.
  struct Destroy {
    HIMAGELIST list;
    ~Destroy() { platform::ImageLists().destroy(list); }
  } destroyLoaded{loaded};

  platform::ScopedWindowDc screen(nullptr);
  platform::UniqueBitmap image(::CreateCompatibleBitmap(screen.get(), width_, height_));
  platform::UniqueMemoryDc imageDc(::CreateCompatibleDC(screen.get()));
  if (!image || !imageDc) return false;
  // Only a masked list with a real colour key adds through addMasked; otherwise each image is
  // drawn on black and added without a mask.
  const bool keyed = Masked && key != CLR_NONE && key != CLR_DEFAULT;
  platform::UniqueBrush ground(::CreateSolidBrush(keyed ? key : RGB(0, 0, 0)));
  const int count = Api().getImageCount(loaded);
  const RECT all{0, 0, width_, height_};
  // Batches each image's Change into one notification at EndUpdate; the catch balances the count
  // before rethrowing so later changes are not held back.
  BeginUpdate();
  try {
    for (int i = 0; i < count; ++i) {
      {
        // Transparent pixels show the mask colour again, from which the list makes the mask.
        platform::ScopedSelectObject selectImage(imageDc.get(), image.get());
        ::FillRect(imageDc.get(), &all, ground.get());
        Api().drawEx(loaded, i, imageDc.get(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
      }
      // Added only once the bitmap is selected nowhere: the list copies it.
      if (keyed) {
        Api().addMasked(Handle(), image.get(), key);
        Change();
      } else {
        Add(image.get(), nullptr);
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return true;
}

void TCustomImageList::Draw(HDC dc, int x, int y, int index, bool enabled) {
  // Without a handle there are no images, so drawing never creates the list.
  if (!handle_ || !dc) return;
  UINT style = DrawingStyle == TDrawingStyle::dsFocus      ? ILD_FOCUS
               : DrawingStyle == TDrawingStyle::dsSelected ? ILD_SELECTED
               : DrawingStyle == TDrawingStyle::dsTransparent ? ILD_TRANSPARENT
                                                              : ILD_NORMAL;
  if (ImageType == TImageType::itMask) style |= ILD_MASK;
  if (enabled) {
    Api().drawEx(handle_, index, dc, x, y, 0, 0, ToWindowsColor(BkColor), ToWindowsColor(BlendColor), style);
    return;
  }
  if (!monoBitmap_) monoBitmap_.reset(::CreateBitmap(width_, height_, 1, 1, nullptr));
  if (!monoBitmap_ || !bitmap_) return;
  platform::UniqueMemoryDc monoDc(::CreateCompatibleDC(dc));
  platform::UniqueMemoryDc workDc(::CreateCompatibleDC(dc));
  if (!monoDc || !workDc) return;
  platform::ScopedSelectObject selectMono(monoDc.get(), monoBitmap_.get());
  {
    // The image on white, turned monochrome: white stays 1, every drawn pixel becomes 0.
    platform::ScopedSelectObject selectWork(workDc.get(), bitmap_.get());
    const RECT all{0, 0, width_, height_};
    ::FillRect(workDc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    Api().drawEx(handle_, index, workDc.get(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
    ::SetBkColor(workDc.get(), RGB(255, 255, 255));
    ::BitBlt(monoDc.get(), 0, 0, width_, height_, workDc.get(), 0, 0, SRCCOPY);
  }
  // Black source pixels take the brush: first the highlight, one pixel down and right, then
  // the shadow in place. A monochrome source reads as the text colour where it is 0 and the
  // background colour where it is 1: white and black make the raster operation paint the brush
  // exactly where the image is.
  const COLORREF oldText = ::SetTextColor(dc, RGB(255, 255, 255));
  const COLORREF oldBack = ::SetBkColor(dc, RGB(0, 0, 0));
  {
    platform::ScopedSelectObject brush(dc, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    ::BitBlt(dc, x + 1, y + 1, width_, height_, monoDc.get(), 0, 0, kRopBrushWhereSourceBlack);
  }
  {
    platform::ScopedSelectObject brush(dc, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::BitBlt(dc, x, y, width_, height_, monoDc.get(), 0, 0, kRopBrushWhereSourceBlack);
  }
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

// A link belongs to at most one list: registering moves it, and registering it again on the same
// list removes the old entry first, so no duplicates build up.
void TCustomImageList::RegisterChanges(TChangeLink& link) {
  if (link.sender_) link.sender_->UnRegisterChanges(link);
  link.sender_ = this;
  clients_.push_back(&link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink& link) noexcept {
  const auto it = std::find(clients_.begin(), clients_.end(), &link);
  if (it == clients_.end()) return;
  clients_.erase(it);
  link.sender_ = nullptr;
}

// Extra EndUpdate calls never drive the count below zero; a change deferred by Change fires once
// the count reaches zero.
void TCustomImageList::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && changed_) Change();
}

// Inside an update this only marks the change. Each copied link is checked again before it is
// told, since an earlier callback may have unregistered it; the list's own OnChange runs after all
// links.
void TCustomImageList::Change() {
  changed_ = true;
  if (updateCount_ > 0) return;
  changed_ = false;
  // A copy: a client may unregister itself while it is told.
  const std::vector<TChangeLink*> clients = clients_;
  for (TChangeLink* link : clients)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
  if (OnChange) OnChange(*this);
}

}  // namespace dl::menus
