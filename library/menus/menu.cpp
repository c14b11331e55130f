/*
 * Implements the menu object around a root TMenuItem: property setters funnel into MenuChanged,
 * which refills the root's Win32 handle when one exists and then raises OnChange. Window messages
 * come back as command ids, sub-menu handles, shortcuts and typed characters. Each is mapped to an
 * item by a depth-first search of the tree, then answered by clicking that item or by a
 * WM_MENUCHAR result. TPopupMenu adds registration with the process's popup list, TrackPopupMenu
 * flags and a scaled menu font made on first use.
 */
#include "library/menus/menu.h"

#include <cmath>
#include <vector>

#include "library/menus/menu_level_logic.h"
#include "library/menus/popup_list.h"

namespace dl::menus {
namespace {

// Depth first through the sub-items of `root` (not `root` itself), without recursion.
template <typename Test>
TMenuItem* FindDepthFirst(TMenuItem* root, Test&& test) {
  // Each entry pairs an item with the index of its next child to test; the root gets an entry but
  // is never tested itself.
  std::vector<std::pair<TMenuItem*, int>> stack;
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    // The reference is taken anew on every pass, because emplace_back below may reallocate the
    // vector and move the entries.
    auto& [item, next] = stack.back();
    if (next >= item->Count()) {
      stack.pop_back();
      continue;
    }
    TMenuItem* child = item->Items(next++);
    if (test(*child)) return child;
    // Pushing a child right after testing it puts its sub-items before its later siblings; for
    // A(A1,A2),B the order is A, A1, A2, B.
    if (child->Count() > 0) stack.emplace_back(child, 0);
  }
  return nullptr;
}

void PressKey(WORD key) {
  INPUT input[2]{};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = key;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, input, sizeof(INPUT));
}

}  // namespace

// The root gets automatic access keys and separator reduction, which items below follow unless
// they set their own flag.
TMenu::TMenu() : items_(std::make_unique<TMenuItem>()) {
  items_->menu_ = this;
  items_->autoHotkeys_ = TMenuItemAutoFlag::maAutomatic;
  items_->autoLineReduction_ = TMenuItemAutoFlag::maAutomatic;
  // A change in the image list can change which entries are owner drawn, so the handle is rebuilt.
  imageChangeLink_.OnChange = [this](TCustomImageList&) { MenuChanged(true); };
}

TMenu::~TMenu() {
  // Unregistering first keeps the image list from calling into a menu that is being destroyed.
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  items_.reset();
}

void TMenu::MenuChanged(bool rebuild) {
  // Only an existing handle is refilled; a handle not yet made is filled when first asked for.
  if (rebuild && items_ && items_->HandleIfMade()) items_->RebuildHandle();
  if (OnChange) OnChange(*this);
}

void TMenu::SetImages(TCustomImageList* images) {
  if (images_ == images) return;
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  images_ = images;
  if (images_) images_->RegisterChanges(imageChangeLink_);
  MenuChanged(true);
}

void TMenu::SetOwnerDraw(bool ownerDraw) {
  if (ownerDraw_ == ownerDraw) return;
  ownerDraw_ = ownerDraw;
  MenuChanged(true);
}

void TMenu::SetRightToLeft(bool rightToLeft) {
  if (rightToLeft_ == rightToLeft) return;
  rightToLeft_ = rightToLeft;
  MenuChanged(true);
}

TMenuItem* TMenu::FindItem(UINT_PTR value, TFindItemKind kind) const noexcept {
  if (!items_) return nullptr;
  switch (kind) {
    case TFindItemKind::fkCommand:
      return FindDepthFirst(items_.get(), [&](const TMenuItem& item) { return item.Command() == value; });
    case TFindItemKind::fkHandle:
      // A zero handle would match every item that has no sub-menu handle yet, so zero finds
      // nothing.
      if (!value) return nullptr;
      return FindDepthFirst(items_.get(), [&](const TMenuItem& item) {
        return reinterpret_cast<UINT_PTR>(item.HandleIfMade()) == value;
      });
    case TFindItemKind::fkShortCut:
      // Zero is also the shortcut of every item without one, so it finds nothing.
      if (!value) return nullptr;
      return FindDepthFirst(items_.get(), [&](const TMenuItem& item) { return item.ShortCut() == value; });
  }
  return nullptr;
}

bool TMenu::OwnsHandle(HMENU menu) const noexcept {
  if (!menu || !items_) return false;
  // The root's handle is not among its sub-items, so it is compared first.
  return items_->HandleIfMade() == menu || FindItem(reinterpret_cast<UINT_PTR>(menu), TFindItemKind::fkHandle);
}

bool TMenu::DispatchCommand(std::uint16_t command) {
  TMenuItem* item = FindItem(command, TFindItemKind::fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchPopup(HMENU handle) {
  if (!handle || !items_) return false;
  if (items_->HandleIfMade() == handle) {
    items_->RethinkHotkeys();  // each rebuilds the handle when it changes something
    items_->RethinkLines();
    // Opening (or a rebuild) leaves nothing highlighted: move down to the last item marked
    // Selected.
    int selected = -1;
    // The last item marked Selected wins; with none, selected stays -1 and no key is sent.
    for (int i = 0; i < items_->Count(); ++i)
      if (items_->Items(i)->Selected()) selected = i;
    // From no highlight, each down key moves one step, so a Selected item at index 2 gets three
    // presses, landing on positions 0, 1 and 2.
    for (int i = 0; selected >= 0 && i <= selected; ++i) PressKey(VK_DOWN);
    return true;
  }
  TMenuItem* item = FindItem(reinterpret_cast<UINT_PTR>(handle), TFindItemKind::fkHandle);
  if (!item) return false;
  // The click comes first so that a handler can fill the sub-menu; access keys and separators are
  // then worked out on its new entries.
  item->Click();
  item->RethinkHotkeys();
  item->RethinkLines();
  return true;
}

int TMenu::GetHelpContext(UINT_PTR value, bool byCommand) const noexcept {
  const TMenuItem* item = FindItem(value, byCommand ? TFindItemKind::fkCommand : TFindItemKind::fkHandle);
  while (item && item->HelpContext() == 0) item = item->Parent();
  return item ? item->HelpContext() : 0;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  // Only the first item in depth-first order with that shortcut is examined; when it is disabled,
  // the key is not consumed.
  TMenuItem* item = FindItem(shortCut, TFindItemKind::fkShortCut);
  if (!item || !item->Enabled()) return false;
  item->Click();
  return true;
}

LRESULT TMenu::ProcessMenuChar(HMENU menu, wchar_t c) const {
  constexpr int kClose = 1, kExecute = 2, kSelect = 3;
  // Both sides go through UpperKey, so the typed letter and the marked letter match whatever their
  // case.
  const wchar_t wanted = UpperKey(c);
  const int count = ::GetMenuItemCount(menu);
  struct Entry {
    const TMenuItem* item;
    bool disabled;
    bool highlighted;
  };
  std::vector<Entry> entries;
  for (int pos = 0; pos < count; ++pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
    const TMenuItem* item = nullptr;
    // A position whose info cannot be read, or that maps to no item, stays in the list with a null
    // item, so list indexes keep matching Win32 positions.
    if (::GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &info))
      item = info.hSubMenu ? FindItem(reinterpret_cast<UINT_PTR>(info.hSubMenu), TFindItemKind::fkHandle)
                           : FindItem(info.wID, TFindItemKind::fkCommand);
    // An entry counts as disabled when its item is disabled or when its Win32 state is grayed.
    entries.push_back({item, item && (!item->Enabled() || (info.fState & MFS_GRAYED)),
                       (info.fState & MFS_HILITE) != 0});
  }
  auto search = [&](auto&& matches) -> LRESULT {
    int first = -1, afterHighlighted = -1, found = 0;
    bool highlightedSeen = false;
    for (int pos = 0; pos < static_cast<int>(entries.size()); ++pos) {
      const Entry& entry = entries[static_cast<std::size_t>(pos)];
      if (!entry.item || !matches(*entry.item)) continue;
      // A disabled match met before any enabled match closes the menu; one met after an enabled
      // match is passed over.
      if (entry.disabled) {
        if (first < 0) return MAKELRESULT(0, kClose);
        continue;
      }
      ++found;
      if (first < 0) first = pos;
      // The next match after the highlighted item, so that pressing the key again walks
      // through every item that has it.
      if (highlightedSeen && afterHighlighted < 0) afterHighlighted = pos;
      if (entry.highlighted) highlightedSeen = true;
    }
    if (found == 0) return -1;
    if (found == 1) return MAKELRESULT(first, kExecute);
    // With matches at 1, 3 and 5 and 3 highlighted, 5 is selected; with 5 highlighted no match
    // follows, so the choice wraps to 1.
    return MAKELRESULT(afterHighlighted >= 0 ? afterHighlighted : first, kSelect);
  };
  // Explicit access keys are tried first; only when none matches are items without an access key
  // matched on their first letter.
  LRESULT result = search([&](const TMenuItem& item) { return GetHotkey(item.Caption()) == wanted; });
  if (result != -1) return result;
  result = search([&](const TMenuItem& item) {
    return GetHotkey(item.Caption()) == 0 && !item.Caption().empty() && UpperKey(item.Caption()[0]) == wanted;
  });
  // When both searches return -1, the answer becomes 0, the kind that means none.
  return result == -1 ? 0 : result;
}

// ---------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(double fontScale, double spacingScale) : fontScale_(fontScale), spacingScale_(spacingScale) {
  // Registration lets the popup list route the menu's window messages to this menu; the destructor
  // removes it again.
  TPopupList::Instance().Add(this);
}

TPopupMenu::~TPopupMenu() {
  TPopupList::Instance().Remove(this);
  // The stock font is only released from its holder, so the holder does not delete it.
  if (stockFont_) (void)menuFont_.release();  // a stock object is never deleted
}

UINT TPopupMenu::TrackFlags() const noexcept {
  UINT flags = Alignment == TPopupAlignment::paRight    ? TPM_RIGHTALIGN
               : Alignment == TPopupAlignment::paCenter ? TPM_CENTERALIGN
                                                        : TPM_LEFTALIGN;
  if (TrackButton == TTrackButton::tbRightButton) flags |= TPM_RIGHTBUTTON;
  // The five animation bits start at TPM_HORPOSANIMATION, bit 10, so maNone (16) lands on bit 14;
  // higher bits of MenuAnimation are masked away.
  flags |= (MenuAnimation & 0x1F) << 10;
  return flags;
}

void TPopupMenu::Popup(int x, int y) {
  popupPoint_ = POINT{x, y};
  // OnPopup runs before access keys and lines are worked out, so items it adds or hides are
  // included.
  if (OnPopup) OnPopup(*this);
  items_->RethinkHotkeys();
  items_->RethinkLines();
  // Whether a handle existed must be read before Handle() can make one.
  const bool made = items_->HandleIfMade() != nullptr;
  HMENU handle = items_->Handle();
  if (made) items_->RebuildHandle();  // a new handle is filled already
  ::TrackPopupMenu(handle, TrackFlags(), x, y, 0, windowHandle_, nullptr);
}

HFONT TPopupMenu::GetMenuFont() {
  if (menuFont_) return menuFont_.get();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    // The height is scaled and rounded; -12 at scale 1.25 becomes -15, and its sign is kept.
    metrics.lfMenuFont.lfHeight = static_cast<LONG>(std::lround(metrics.lfMenuFont.lfHeight * fontScale_));
    menuFont_.reset(::CreateFontIndirectW(&metrics.lfMenuFont));
  }
  // When the metrics or the font creation fail, the stock system font is used and flagged so that
  // it is never deleted.
  if (!menuFont_) {
    menuFont_.reset(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
    stockFont_ = true;
  }
  return menuFont_.get();
}

}  // namespace dl::menus
