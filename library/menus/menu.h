#pragma once
// TMenu owns a root item whose sub-items are the menu's entries; TPopupMenu shows it with
// TrackPopupMenu. The window a menu names receives its messages (owner draw, commands, menu
// characters) and hands them to the process's popup list (popup_list.h).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "library/menus/image_list.h"
#include "library/menus/menu_item.h"
#include "platform/handles.h"

namespace dl::menus {

enum class TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum class TPopupAlignment { paLeft, paRight, paCenter };
enum class TTrackButton { tbRightButton, tbLeftButton };
// Bits of the animation set, in the order of TPM_HORPOSANIMATION and the flags after it.
enum TMenuAnimation : unsigned { maLeftToRight = 1, maRightToLeft = 2, maTopToBottom = 4, maBottomToTop = 8, maNone = 16 };

class TMenu {
 public:
  TMenu();
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  virtual ~TMenu();

  // The root item; its sub-items are the menu's entries.
  [[nodiscard]] TMenuItem* Items() noexcept { return items_.get(); }
  [[nodiscard]] HMENU Handle() { return items_->Handle(); }
  [[nodiscard]] HWND WindowHandle() const noexcept { return windowHandle_; }
  void SetWindowHandle(HWND wnd) noexcept { windowHandle_ = wnd; }
  [[nodiscard]] TCustomImageList* Images() const noexcept { return images_; }
  void SetImages(TCustomImageList* images);
  [[nodiscard]] bool OwnerDraw() const noexcept { return ownerDraw_; }
  void SetOwnerDraw(bool ownerDraw);
  [[nodiscard]] bool IsRightToLeft() const noexcept { return rightToLeft_; }
  void SetRightToLeft(bool rightToLeft);
  [[nodiscard]] virtual bool IsPopup() const noexcept { return false; }

  // Depth first through the entries: the item whose command id, sub-menu handle or shortcut is
  // `value`; null when none is.
  [[nodiscard]] TMenuItem* FindItem(UINT_PTR value, TFindItemKind kind) const noexcept;
  // Clicks the item of that command id; false when the menu has none.
  bool DispatchCommand(std::uint16_t command);
  // The sub-menu of that handle is about to open: click its item (so it can fill itself) and
  // renew its access keys and separators. For the menu's own handle, the selection of the item
  // marked Selected is restored after a rebuild.
  bool DispatchPopup(HMENU handle);
  [[nodiscard]] int GetHelpContext(UINT_PTR value, bool byCommand) const noexcept;
  // Clicks the item with that shortcut; false when none has it.
  bool IsShortCut(TShortCut shortCut);
  // The answer to WM_MENUCHAR for character `c` typed in the open menu `menu`: kind in the high
  // word (0 none, 1 close, 2 execute, 3 select), position in the low word.
  [[nodiscard]] LRESULT ProcessMenuChar(HMENU menu, wchar_t c) const;
  // Whether `menu` is this menu's handle or the sub-menu handle of one of its items.
  [[nodiscard]] bool OwnsHandle(HMENU menu) const noexcept;

  std::function<void(TMenu&)> OnChange;

 protected:
  friend class TMenuItem;
  void MenuChanged(bool rebuild);

  std::unique_ptr<TMenuItem> items_;
  HWND windowHandle_ = nullptr;
  TCustomImageList* images_ = nullptr;
  TChangeLink imageChangeLink_;
  bool ownerDraw_ = false;
  bool rightToLeft_ = false;
};

class TPopupMenu : public TMenu {
 public:
  // Font and spacing scales size the owner-drawn items (1: the system's menu metrics).
  explicit TPopupMenu(double fontScale = 1.0, double spacingScale = 1.0);
  ~TPopupMenu() override;

  [[nodiscard]] bool IsPopup() const noexcept override { return true; }
  // Renews the access keys and separators of the first level, rebuilds the handle and tracks the
  // menu at the screen point; the chosen command arrives later as WM_COMMAND at the window.
  void Popup(int x, int y);
  // The TrackPopupMenu flags Popup passes.
  [[nodiscard]] UINT TrackFlags() const noexcept;
  // The system's menu font, its height scaled by the font scale; made once.
  [[nodiscard]] HFONT GetMenuFont();

  [[nodiscard]] double FontScale() const noexcept { return fontScale_; }
  [[nodiscard]] double SpacingScale() const noexcept { return spacingScale_; }
  [[nodiscard]] POINT PopupPoint() const noexcept { return popupPoint_; }

  TPopupAlignment Alignment = TPopupAlignment::paLeft;
  TTrackButton TrackButton = TTrackButton::tbRightButton;
  unsigned MenuAnimation = 0;  // TMenuAnimation bits
  bool AutoPopup = true;
  std::function<void(TPopupMenu&)> OnPopup;

 private:
  double fontScale_;
  double spacingScale_;
  POINT popupPoint_{};
  platform::UniqueFont menuFont_;
  bool stockFont_ = false;
};

}  // namespace dl::menus
