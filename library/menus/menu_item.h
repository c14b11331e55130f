#pragma once
// TMenuItem: one entry of a menu and, when it has sub-items, the sub-menu it opens. Items own
// their sub-items; the Win32 menu handle of an item is made when first asked for and rebuilt
// whenever a change alters the layout, so the handle always shows what the items say.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/menus/image_list.h"
#include "library/menus/shortcut_text.h"
#include "platform/handles.h"

namespace dl::menus {

class TMenu;

enum class TMenuItemAutoFlag { maAutomatic, maManual, maParent };
enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };

class TMenuItem {
 public:
  using NotifyEvent = std::function<void(TMenuItem&)>;
  using MeasureEvent = std::function<void(TMenuItem&, HDC, int& width, int& height)>;
  using DrawEvent = std::function<void(TMenuItem&, HDC, const RECT&, bool selected)>;
  using AdvancedDrawEvent = std::function<void(TMenuItem&, HDC, const RECT&, UINT state)>;

  // Takes a command id from the process's pool.
  TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  // Leaves its parent, frees its sub-items, destroys its handle, gives its command id back.
  ~TMenuItem();

  // Sub-items. Insert and Add take ownership of the item when they succeed. Raises EMenuError:
  // "Menu inserted twice" for an item that has a parent, "Menu index out of range", and
  // "GroupIndex cannot be less than a previous menu item's GroupIndex".
  void Insert(int index, TMenuItem* item);
  void Add(TMenuItem* item);
  void Add(std::unique_ptr<TMenuItem> item);
  // Removes and frees the sub-item at `index` ("Menu index out of range").
  void Delete(int index);
  // Takes the sub-item out and hands it back ("Sub-menu is not in menu").
  std::unique_ptr<TMenuItem> Remove(TMenuItem* item);
  void Clear();
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(items_.size()); }
  // "Menu index out of range" for a bad index or an item without sub-items.
  [[nodiscard]] TMenuItem* Items(int index) const;
  [[nodiscard]] int IndexOf(const TMenuItem* item) const noexcept;
  [[nodiscard]] int MenuIndex() const noexcept { return parent_ ? parent_->IndexOf(this) : -1; }
  // The sub-item whose caption, without access keys, equals `caption` ignoring case.
  [[nodiscard]] TMenuItem* Find(std::wstring_view caption) const;

  // Runs OnClick when the item is enabled.
  void Click();

  [[nodiscard]] bool IsLine() const noexcept;
  // The nearest ancestor's sub-menu images, else the menu's images, else none.
  [[nodiscard]] TCustomImageList* GetImageList() const noexcept;
  [[nodiscard]] TMenu* GetParentMenu() const noexcept;
  [[nodiscard]] TMenuItem* Parent() const noexcept { return parent_; }

  // Separators: a new line before the first or after the last sub-item, or around an item.
  TMenuItem* NewTopLine();
  TMenuItem* NewBottomLine();
  TMenuItem* InsertNewLineBefore(TMenuItem* item);
  TMenuItem* InsertNewLineAfter(TMenuItem* item);
  // Automatic access keys and separators of this level; true when a caption or line changed.
  bool RethinkHotkeys();
  bool RethinkLines();

  // The sub-menu handle, made (and filled) on first use; raises when Windows refuses one.
  [[nodiscard]] HMENU Handle();
  [[nodiscard]] HMENU HandleIfMade() const noexcept { return handle_; }

  // Properties.
  [[nodiscard]] const std::wstring& Name() const noexcept { return name_; }
  void SetName(std::wstring name) { name_ = std::move(name); }
  [[nodiscard]] std::intptr_t Tag() const noexcept { return tag_; }
  void SetTag(std::intptr_t tag) noexcept { tag_ = tag; }
  [[nodiscard]] const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(std::wstring caption);
  [[nodiscard]] bool Checked() const noexcept { return checked_; }
  void SetChecked(bool checked);
  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool Default() const noexcept { return default_; }
  void SetDefault(bool value);
  [[nodiscard]] bool Visible() const noexcept { return visible_; }
  void SetVisible(bool visible);
  [[nodiscard]] bool RadioItem() const noexcept { return radioItem_; }
  void SetRadioItem(bool radio);
  [[nodiscard]] std::uint8_t GroupIndex() const noexcept { return groupIndex_; }
  void SetGroupIndex(std::uint8_t index);
  [[nodiscard]] int ImageIndex() const noexcept { return imageIndex_; }
  void SetImageIndex(int index);
  [[nodiscard]] TMenuBreak Break() const noexcept { return break_; }
  void SetBreak(TMenuBreak value);
  [[nodiscard]] TShortCut ShortCut() const noexcept { return shortCut_; }
  void SetShortCut(TShortCut shortCut);
  [[nodiscard]] TMenuItemAutoFlag AutoHotkeys() const noexcept { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuItemAutoFlag flag);
  [[nodiscard]] TMenuItemAutoFlag AutoLineReduction() const noexcept { return autoLineReduction_; }
  void SetAutoLineReduction(TMenuItemAutoFlag flag);
  // The flag this level goes by: maParent takes the parent's, the root's is automatic.
  [[nodiscard]] bool IsAutomaticHotkeys() const noexcept;
  [[nodiscard]] bool IsAutomaticLineReduction() const noexcept;
  [[nodiscard]] bool WideString() const noexcept { return wideString_; }
  void SetWideString(bool wide) { wideString_ = wide; }
  [[nodiscard]] bool Selected() const noexcept { return selected_; }
  void SetSelected(bool selected) noexcept { selected_ = selected; }
  [[nodiscard]] std::uint16_t Command() const noexcept { return command_; }
  [[nodiscard]] int HelpContext() const noexcept { return helpContext_; }
  void SetHelpContext(int context) noexcept { helpContext_ = context; }
  [[nodiscard]] const std::wstring& Hint() const noexcept { return hint_; }
  void SetHint(std::wstring hint) { hint_ = std::move(hint); }
  // An alternative glyph; the item takes ownership.
  [[nodiscard]] HBITMAP Bitmap() const noexcept { return bitmap_.get(); }
  [[nodiscard]] bool HasBitmap() const noexcept { return bitmap_.valid(); }
  void SetBitmap(platform::UniqueBitmap bitmap);
  // Images of the sub-items. SetSubMenuImages borrows the list; AdoptSubMenuImages owns it
  // (freeing an owned list it had before).
  [[nodiscard]] TCustomImageList* SubMenuImages() const noexcept { return subMenuImages_; }
  void SetSubMenuImages(TCustomImageList* images);
  void AdoptSubMenuImages(std::unique_ptr<TCustomImageList> images);

  NotifyEvent OnClick;
  MeasureEvent OnMeasureItem;
  DrawEvent OnDrawItem;
  AdvancedDrawEvent OnAdvancedDrawItem;

 private:
  friend class TMenu;
  friend class TPopupMenu;

  void CheckGroupIndexFor(int index, TMenuItem* item) const;
  // Rebuilds the parent's entries (the layout changed) and tells the menu.
  void Changed(bool rebuild);
  void SubItemChanged(bool rebuild);
  void RebuildHandle();
  void PopulateHandle();
  void AppendTo(HMENU menu, bool rightToLeft);
  [[nodiscard]] bool RightToLeft() const noexcept;
  void TurnSiblingsOff();
  void ImageListChanged();

  std::wstring name_;
  std::intptr_t tag_ = 0;
  std::wstring caption_;
  HMENU handle_ = nullptr;
  bool checked_ = false;
  bool selected_ = false;
  bool enabled_ = true;
  bool default_ = false;
  TMenuItemAutoFlag autoHotkeys_ = TMenuItemAutoFlag::maParent;
  TMenuItemAutoFlag autoLineReduction_ = TMenuItemAutoFlag::maParent;
  bool radioItem_ = false;
  bool visible_ = true;
  std::uint8_t groupIndex_ = 0;
  int imageIndex_ = -1;
  TMenuBreak break_ = TMenuBreak::mbNone;
  platform::UniqueBitmap bitmap_;
  std::uint16_t command_;
  int helpContext_ = 0;
  std::wstring hint_;
  std::vector<TMenuItem*> items_;  // owned
  TShortCut shortCut_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
  TChangeLink imageChangeLink_;
  TCustomImageList* subMenuImages_ = nullptr;
  std::unique_ptr<TCustomImageList> ownedSubMenuImages_;
  bool wideString_ = false;
  bool destroying_ = false;
};

// A new item with the caption "-".
[[nodiscard]] std::unique_ptr<TMenuItem> NewLine();

}  // namespace dl::menus
