#pragma once
// TCustomImageList: a strip of equally sized images over a comctl32 image list (looked up at
// run time), drawn normally or embossed for disabled menu items, with change links that tell
// the menu items using it to rebuild.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/handles.h"

namespace dl::menus {

// Colours as the menu descriptions write them: a COLORREF, or one of these.
inline constexpr std::int32_t kColorNone = 0x1FFFFFFF;
inline constexpr std::int32_t kColorDefault = 0x20000000;
// The colour as Windows takes it: CLR_NONE, CLR_DEFAULT, a system colour (high bit set, index
// in the low byte) or the RGB value itself.
[[nodiscard]] COLORREF ToWindowsColor(std::int32_t color) noexcept;

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType { itImage, itMask };
enum class TResType { rtBitmap, rtCursor, rtIcon };

class TCustomImageList;

// Registered with an image list, told of every change.
class TChangeLink {
 public:
  TChangeLink() = default;
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  ~TChangeLink();

  std::function<void(TCustomImageList&)> OnChange;
  [[nodiscard]] TCustomImageList* Sender() const noexcept { return sender_; }
  void Change();

 private:
  friend class TCustomImageList;
  TCustomImageList* sender_ = nullptr;
};

class TCustomImageList {
 public:
  // Raises EInvalidOperation "Invalid image size" for a width below 1 or a height outside 1..32768.
  explicit TCustomImageList(int width = 16, int height = 16);
  TCustomImageList(const TCustomImageList&) = delete;
  TCustomImageList& operator=(const TCustomImageList&) = delete;
  ~TCustomImageList();

  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  // A new size empties the list and signals a change; the current size changes nothing.
  void SetWidth(int width);
  void SetHeight(int height);
  [[nodiscard]] int Count() const;
  // Created on first use; raises EInvalidOperation "Invalid ImageList" when it cannot be.
  [[nodiscard]] HIMAGELIST Handle();
  [[nodiscard]] bool HandleAllocated() const noexcept { return handle_ != nullptr; }

  bool Masked = true;
  bool ShareImages = false;  // the Win32 list outlives this object
  TDrawingStyle DrawingStyle = TDrawingStyle::dsNormal;
  TImageType ImageType = TImageType::itImage;
  std::int32_t BkColor = kColorNone;
  std::int32_t BlendColor = kColorNone;
  int AllocBy = 4;
  std::function<void(TCustomImageList&)> OnChange;

  // Cuts a bitmap (cursor, icon) resource of the module into images of the list's width, the
  // mask colour marking transparent pixels; false, with nothing added, when it cannot be loaded.
  bool ResInstLoad(HINSTANCE instance, TResType type, const wchar_t* name, std::int32_t maskColor);
  bool GetInstRes(HINSTANCE instance, TResType type, const wchar_t* name, int width, UINT loadFlags,
                  std::int32_t maskColor);
  // Appends an image and its mask (may be null); the index, or -1.
  int Add(HBITMAP image, HBITMAP mask);
  // Draws image `index` at (x, y): normally, or embossed in the button colours when disabled.
  void Draw(HDC dc, int x, int y, int index, bool enabled = true);
  void Clear();

  void RegisterChanges(TChangeLink& link);
  void UnRegisterChanges(TChangeLink& link) noexcept;
  void BeginUpdate() noexcept { ++updateCount_; }
  void EndUpdate();

 private:
  void Change();
  void RenewWorkBitmap();
  void Resize(int width, int height);

  int width_;
  int height_;
  HIMAGELIST handle_ = nullptr;
  platform::UniqueBitmap bitmap_;      // colour work bitmap of the list's size, black
  platform::UniqueBitmap monoBitmap_;  // for disabled drawing, made on first use
  std::vector<TChangeLink*> clients_;
  bool changed_ = false;
  int updateCount_ = 0;
};

}  // namespace dl::menus
