/*
 * Implements the menu item tree: each item owns its sub-items through raw pointers, holds a
 * command id for its lifetime, and mirrors its visible sub-items into a Win32 menu handle made on
 * demand. Structural and property changes go through Changed, which asks the parent level to
 * rebuild its handle when the item's own entry must change, then passes a plain notification up to
 * the TMenu. Group indexes must not decrease along a level, which the insert and setter checks
 * enforce. Access keys and separator visibility are recomputed per level by the shared level logic
 * and written back directly, without notification.
 */
#include "library/menus/menu_item.h"

#include <algorithm>

#include "library/menus/command_ids.h"
#include "library/menus/menu.h"
#include "library/menus/menu_error.h"
#include "library/menus/menu_level_logic.h"

namespace dl::menus {
namespace {

// A character that takes two bytes in the ANSI code page counts as double-byte; any other byte
// count does not.
bool IsDoubleByteChar(wchar_t c) {
  char bytes[4];
  return ::WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof(bytes), nullptr, nullptr) == 2;
}

AccessKeyOptions SystemAccessKeyOptions() {
  AccessKeyOptions options;
  // The double-byte test is passed only on systems with DBCS enabled; otherwise it stays null.
  options.farEast = ::GetSystemMetrics(SM_DBCSENABLED) != 0;
  options.isDoubleByte = options.farEast ? &IsDoubleByteChar : nullptr;
  return options;
}

}  // namespace

// The command id serves as both the Win32 item id and the item data, and it is freed in the
// destructor.
TMenuItem::TMenuItem() : command_(AllocateCommandId()) {
  imageChangeLink_.OnChange = [this](TCustomImageList&) { ImageListChanged(); };
}

TMenuItem::~TMenuItem() {
  // Set first so that, while this item is being torn down, its sub-items' destructors skip
  // rebuilding and notifying it.
  destroying_ = true;
  if (parent_) {
    // Out of the parent first: its entries are rebuilt without ours, so our sub-menu handle is
    // no longer part of its menu when we destroy it.
    TMenuItem* parent = parent_;
    parent->items_.erase(std::find(parent->items_.begin(), parent->items_.end(), this));
    parent_ = nullptr;
    if (!parent->destroying_) {
      try {
        if (parent->handle_) parent->RebuildHandle();
        parent->Changed(false);
      } catch (...) {
        // The parent keeps a stale entry at worst; nothing may leave a destructor.
      }
    }
  }
  if (handle_) {
    // Take the entries out without destroying the sub-menus: each sub-item destroys its own.
    while (::GetMenuItemCount(handle_) > 0)
      if (!::RemoveMenu(handle_, 0, MF_BYPOSITION)) break;
  }
  for (TMenuItem* item : items_) {
    // Clearing parent_ first makes each child skip the parent branch, so it does not erase itself
    // from the vector this loop walks.
    item->parent_ = nullptr;
    delete item;
  }
  items_.clear();
  if (handle_) ::DestroyMenu(handle_);
  FreeCommandId(command_);
}

// ---------------------------------------------------------------------------------------
// Sub-items.

void TMenuItem::CheckGroupIndexFor(int position, TMenuItem* item) const {
  // Throws when any item before `position` has a larger group index; with groups 0 and 3 at
  // positions 0 and 1, a group 2 at position 2 fails.
  const std::uint8_t value = item->groupIndex_;
  for (int i = 0; i < position && i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)]->groupIndex_ > value) throw EMenuError(kGroupIndexTooLowError);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // A set menu_ marks a menu's root (see TMenu), and a root cannot be inserted either.
  if (item->parent_ || item->menu_) throw EMenuError(kMenuReinsertedError);
  // An item cannot go below itself: the menu would own itself.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError(kMenuReinsertedError);
  if (index < 0 || index > Count()) throw EMenuError(kMenuIndexError);
  // A lower group index is raised to its predecessor's, so inserting group 1 after group 2 gives
  // it 2 before the check below.
  if (index > 0 && item->groupIndex_ < items_[static_cast<std::size_t>(index - 1)]->groupIndex_)
    item->groupIndex_ = items_[static_cast<std::size_t>(index - 1)]->groupIndex_;
  CheckGroupIndexFor(index, item);
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  // Items from the insertion point on rise to the new group index.
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < items_.size(); ++i)
    items_[i]->groupIndex_ = std::max(items_[i]->groupIndex_, item->groupIndex_);
  if (handle_) RebuildHandle();
  // A first sub-item turns this item into a sub-menu: the parent's entry changes.
  Changed(items_.size() == 1);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  // Ownership is released only after Insert succeeds, so a throwing Insert deletes the item.
  Insert(Count(), item.get());
  (void)item.release();
}

std::unique_ptr<TMenuItem> TMenuItem::Remove(TMenuItem* item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  // A null item, or one not directly under this item, throws; deeper levels are not searched.
  if (!item || it == items_.end()) throw EMenuError(kMenuNotFoundError);
  items_.erase(it);
  item->parent_ = nullptr;
  std::unique_ptr<TMenuItem> owned(item);
  if (handle_) RebuildHandle();
  // When the last sub-item leaves, this item stops being a sub-menu, so its entry in the parent is
  // rebuilt.
  Changed(items_.empty());
  return owned;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EMenuError(kMenuIndexError);
  // The returned owner is reset at once, destroying the item; its parent_ is already null, so its
  // destructor skips the parent branch.
  Remove(items_[static_cast<std::size_t>(index)]).reset();
}

// Each Delete rebuilds the handle and notifies; working from the end means no element has to shift
// on erase.
void TMenuItem::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError(kMenuIndexError);
  return items_[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const noexcept {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(std::wstring_view caption) const {
  // Access-key marks and case are ignored on both sides; the first match in level order wins.
  const std::wstring wanted = StripHotkeys(caption);
  for (TMenuItem* item : items_) {
    const std::wstring have = StripHotkeys(item->caption_);
    if (have.size() == wanted.size() &&
        std::equal(have.begin(), have.end(), wanted.begin(), [](wchar_t a, wchar_t b) { return UpperKey(a) == UpperKey(b); }))
      return item;
  }
  return nullptr;
}

void TMenuItem::Click() {
  // Disabled items and items without a handler do nothing.
  if (!enabled_ || !OnClick) return;
  // A copy: the handler may free the item and with it this event.
  const NotifyEvent handler = OnClick;
  handler(*this);
}

bool TMenuItem::IsLine() const noexcept { return caption_ == kSeparatorCaption; }

TCustomImageList* TMenuItem::GetImageList() const noexcept {
  // The lookup starts at the parent, so an item uses the images of the level it sits in, not the
  // images it sets for its own sub-items.
  for (const TMenuItem* p = parent_; p; p = p->parent_)
    if (p->subMenuImages_) return p->subMenuImages_;
  const TMenu* menu = GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

TMenu* TMenuItem::GetParentMenu() const noexcept {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

bool TMenuItem::RightToLeft() const noexcept {
  const TMenu* menu = GetParentMenu();
  return menu && menu->IsRightToLeft();
}

// ---------------------------------------------------------------------------------------
// Separators.

TMenuItem* TMenuItem::NewTopLine() {
  std::unique_ptr<TMenuItem> line = NewLine();
  TMenuItem* result = line.get();
  // As in Add, the line is released only after Insert succeeds, so a failed Insert frees it.
  Insert(0, result);
  (void)line.release();
  return result;
}

TMenuItem* TMenuItem::NewBottomLine() {
  std::unique_ptr<TMenuItem> line = NewLine();
  TMenuItem* result = line.get();
  Insert(Count(), result);
  (void)line.release();
  return result;
}

TMenuItem* TMenuItem::InsertNewLineBefore(TMenuItem* item) {
  const int index = IndexOf(item);
  // An item not directly under this one throws before any line is made.
  if (index < 0) throw EMenuError(kMenuNotFoundError);
  std::unique_ptr<TMenuItem> line = NewLine();
  TMenuItem* result = line.get();
  Insert(index, result);
  (void)line.release();
  return result;
}

TMenuItem* TMenuItem::InsertNewLineAfter(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw EMenuError(kMenuNotFoundError);
  std::unique_ptr<TMenuItem> line = NewLine();
  TMenuItem* result = line.get();
  // When `item` is last, index + 1 equals Count(), which appends at the end.
  Insert(index + 1, result);
  (void)line.release();
  return result;
}

std::unique_ptr<TMenuItem> NewLine() {
  auto line = std::make_unique<TMenuItem>();
  // A separator is only an item whose caption is kSeparatorCaption; IsLine tests nothing else.
  line->SetCaption(std::wstring(kSeparatorCaption));
  return line;
}

// ---------------------------------------------------------------------------------------
// Automatic access keys and separators.

bool TMenuItem::IsAutomaticHotkeys() const noexcept {
  // The nearest item with an explicit automatic or manual flag decides; any other flag defers to
  // the parent, and with no decision up to the root the answer is automatic.
  for (const TMenuItem* p = this; p; p = p->parent_) {
    if (p->autoHotkeys_ == TMenuItemAutoFlag::maAutomatic) return true;
    if (p->autoHotkeys_ == TMenuItemAutoFlag::maManual) return false;
  }
  return true;
}

bool TMenuItem::IsAutomaticLineReduction() const noexcept {
  for (const TMenuItem* p = this; p; p = p->parent_) {
    if (p->autoLineReduction_ == TMenuItemAutoFlag::maAutomatic) return true;
    if (p->autoLineReduction_ == TMenuItemAutoFlag::maManual) return false;
  }
  return true;
}

bool TMenuItem::RethinkHotkeys() {
  if (items_.empty() || !IsAutomaticHotkeys()) return false;
  std::vector<AccessKeyItem> level;
  level.reserve(items_.size());
  for (const TMenuItem* item : items_)
    level.push_back({item->caption_, item->visible_ && !item->IsLine() && !item->caption_.empty() && !item->wideString_});
  if (!AssignAccessKeys(level, SystemAccessKeyOptions())) return false;
  // Captions are written directly, not through SetCaption, so no notification goes up; a false
  // result leaves every caption as it was.
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->caption_ = std::move(level[i].caption);
  if (handle_) RebuildHandle();
  return true;
}

bool TMenuItem::RethinkLines() {
  if (items_.empty() || !IsAutomaticLineReduction()) return false;
  std::vector<LineItem> level;
  level.reserve(items_.size());
  // Each entry carries whether it is a separator and whether it is visible; only the visibility is
  // copied back.
  for (const TMenuItem* item : items_) level.push_back({item->IsLine(), item->visible_});
  if (!ReduceLines(level)) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->visible_ = level[i].visible;
  if (handle_) RebuildHandle();
  return true;
}

// ---------------------------------------------------------------------------------------
// The Win32 menu.

HMENU TMenuItem::Handle() {
  if (handle_) return handle_;
  const TMenu* menu = GetParentMenu();
  // Only the root of a non-popup menu gets a menu bar; every sub-menu, and a popup's root, gets a
  // popup menu.
  const bool bar = menu && !menu->IsPopup() && !parent_;
  handle_ = bar ? ::CreateMenu() : ::CreatePopupMenu();
  if (!handle_) throw EMenuError(kMenuHandleError);
  try {
    PopulateHandle();
  } catch (...) {
    ::DestroyMenu(std::exchange(handle_, nullptr));
    throw;
  }
  return handle_;
}

void TMenuItem::PopulateHandle() {
  const bool rightToLeft = RightToLeft();
  // Invisible items get no entry at all, so Win32 positions count only the visible items.
  for (TMenuItem* item : items_)
    if (item->visible_) item->AppendTo(handle_, rightToLeft);
}

void TMenuItem::RebuildHandle() {
  if (!handle_) return;
  // Entries are removed, not destroyed, so sub-menu handles owned by sub-items survive and are
  // attached again by PopulateHandle; a failed removal ends the loop.
  while (::GetMenuItemCount(handle_) > 0)
    if (!::RemoveMenu(handle_, 0, MF_BYPOSITION)) break;
  PopulateHandle();
}

void TMenuItem::AppendTo(HMENU menu, bool rightToLeft) {
  const TMenu* parentMenu = GetParentMenu();
  const bool line = IsLine();
  // Owner drawing is used for the menu-wide setting, for images at this level, or for a bitmap; an
  // owner-drawn entry carries no text.
  const bool ownerDraw = (parentMenu && parentMenu->OwnerDraw()) || GetImageList() != nullptr || HasBitmap();
  std::wstring text = caption_;
  const bool topLevelOfBar = parentMenu && !parentMenu->IsPopup() && parent_ && !parent_->parent_;
  // Shortcut text follows a tab only on items without sub-items that are not on the top level of a
  // menu bar.
  if (items_.empty() && shortCut_ != 0 && !topLevelOfBar) {
    const std::wstring keys = ShortCutToText(shortCut_);
    if (!keys.empty()) text += L"\t" + keys;
  }

  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA;
  info.fType = 0;
  if (radioItem_) info.fType |= MFT_RADIOCHECK;
  if (break_ == TMenuBreak::mbBreak) info.fType |= MFT_MENUBREAK;
  if (break_ == TMenuBreak::mbBarBreak) info.fType |= MFT_MENUBARBREAK;
  if (line) info.fType |= MFT_SEPARATOR;
  if (rightToLeft) info.fType |= MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
  if (ownerDraw) info.fType |= MFT_OWNERDRAW;
  if (!ownerDraw && !line) {
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
  }
  info.fState = (checked_ ? MFS_CHECKED : 0u) | (enabled_ ? 0u : MFS_GRAYED) | (default_ ? MFS_DEFAULT : 0u);
  info.wID = command_;
  // Handle() creates and fills the sub-item's own menu here when needed, so building one level
  // builds the whole tree beneath it.
  info.hSubMenu = items_.empty() ? nullptr : Handle();
  // Win32 passes the item data back in owner-draw messages, so these carry the command id.
  info.dwItemData = command_;
  // Position -1 taken by position appends the entry at the end.
  if (!::InsertMenuItemW(menu, static_cast<UINT>(-1), TRUE, &info)) throw EMenuError(kMenuHandleError);
}

// ---------------------------------------------------------------------------------------
// Change notification.

void TMenuItem::Changed(bool rebuild) {
  // The parent receives the rebuild request because this item's entry lives in the parent's
  // handle.
  if (parent_) parent_->SubItemChanged(rebuild);
  else if (menu_) menu_->MenuChanged(rebuild);
}

void TMenuItem::SubItemChanged(bool rebuild) {
  // Only this level is rebuilt; ancestors are notified without a rebuild, since their own entries
  // do not change.
  if (rebuild && handle_) RebuildHandle();
  if (parent_) parent_->SubItemChanged(false);
  else if (menu_) menu_->MenuChanged(false);
}

void TMenuItem::ImageListChanged() {
  // Which sub-items are owner drawn, and their sizes, follow the images.
  if (handle_) RebuildHandle();
  Changed(false);
}

// ---------------------------------------------------------------------------------------
// Properties.

void TMenuItem::SetCaption(std::wstring caption) {
  // An equal caption causes no rebuild and no notification.
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  Changed(true);
}

void TMenuItem::TurnSiblingsOff() {
  if (!parent_) return;
  // Only radio siblings in the same group are unchecked; SetChecked(false) on them goes no
  // further.
  for (TMenuItem* item : parent_->items_)
    if (item != this && item->radioItem_ && item->groupIndex_ == groupIndex_) item->SetChecked(false);
}

void TMenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  // A live parent handle is updated in place by command id, without a rebuild.
  if (parent_ && parent_->handle_)
    ::CheckMenuItem(parent_->handle_, command_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  if (checked && radioItem_) TurnSiblingsOff();
  Changed(false);
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // An item with sub-items gets a full rebuild of its parent's level; a leaf is grayed or enabled
  // in place.
  if (!items_.empty()) {
    Changed(true);
    return;
  }
  if (parent_ && parent_->handle_)
    ::EnableMenuItem(parent_->handle_, command_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  Changed(false);
}

void TMenuItem::SetDefault(bool value) {
  if (default_ == value) return;
  // Other items at the level lose the default flag directly, without notifications of their own,
  // so at most one item per level is default.
  if (value && parent_)
    for (TMenuItem* item : parent_->items_)
      if (item != this) item->default_ = false;
  default_ = value;
  Changed(true);
}

void TMenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed(true);
}

void TMenuItem::SetRadioItem(bool radio) {
  if (radioItem_ == radio) return;
  radioItem_ = radio;
  if (checked_ && radio) TurnSiblingsOff();
  Changed(true);
}

void TMenuItem::SetGroupIndex(std::uint8_t index) {
  if (groupIndex_ == index) return;
  if (parent_) {
    const int position = parent_->IndexOf(this);
    // Same rule as on insert: an earlier, larger group index throws before anything changes, and
    // later items are raised to at least the new index.
    for (int i = 0; i < position; ++i)
      if (parent_->items_[static_cast<std::size_t>(i)]->groupIndex_ > index) throw EMenuError(kGroupIndexTooLowError);
    for (std::size_t i = static_cast<std::size_t>(position) + 1; i < parent_->items_.size(); ++i)
      parent_->items_[i]->groupIndex_ = std::max(parent_->items_[i]->groupIndex_, index);
  }
  groupIndex_ = index;
  // A checked radio item unchecks the other radio items of its new group.
  if (checked_ && radioItem_) TurnSiblingsOff();
  Changed(false);
}

void TMenuItem::SetImageIndex(int index) {
  if (imageIndex_ == index) return;
  imageIndex_ = index;
  Changed(true);
}

void TMenuItem::SetBreak(TMenuBreak value) {
  if (break_ == value) return;
  break_ = value;
  Changed(true);
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
  if (shortCut_ == shortCut) return;
  shortCut_ = shortCut;
  Changed(true);
}

void TMenuItem::SetAutoHotkeys(TMenuItemAutoFlag flag) {
  if (autoHotkeys_ == flag) return;
  autoHotkeys_ = flag;
  Changed(true);
}

void TMenuItem::SetAutoLineReduction(TMenuItemAutoFlag flag) {
  if (autoLineReduction_ == flag) return;
  autoLineReduction_ = flag;
  Changed(true);
}

void TMenuItem::SetBitmap(platform::UniqueBitmap bitmap) {
  // There is no equality test, so every call rebuilds.
  bitmap_ = std::move(bitmap);
  Changed(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* images) {
  if (subMenuImages_ == images) return;
  if (subMenuImages_) subMenuImages_->UnRegisterChanges(imageChangeLink_);
  subMenuImages_ = images;
  if (images) images->RegisterChanges(imageChangeLink_);
  // An owned list is freed once another list, or none, replaces it.
  if (ownedSubMenuImages_ && ownedSubMenuImages_.get() != images) ownedSubMenuImages_.reset();
  ImageListChanged();
}

void TMenuItem::AdoptSubMenuImages(std::unique_ptr<TCustomImageList> images) {
  TCustomImageList* list = images.get();
  // Clearing first unregisters from the old list and frees any owned one; the second call then
  // sees the new list as owned and keeps it.
  SetSubMenuImages(nullptr);
  ownedSubMenuImages_ = std::move(images);
  SetSubMenuImages(list);
}

}  // namespace dl::menus
