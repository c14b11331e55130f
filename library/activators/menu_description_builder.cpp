/*
 * Builds menu items from menu descriptions. The text overloads parse the text and hand the tree to
 * the tree overloads. BuildMenuItems walks the entries in text order, sending item entries to
 * BuildMenuItem and image-list entries to LoadSubMenuImages. BuildMenuItem recurses through
 * BuildMenuItems for an item's sub-items. Every item built gets the same click handler and the
 * kind as its tag, except sub-menu headings, whose handler is cleared.
 */
#include "library/activators/menu_description_builder.h"

#include <windows.h>

#include <memory>

#include "library/menus/image_list.h"
#include "library/model/hex.h"
#include "platform/current_module.h"

namespace dl::activators {

using menus::TMenuItem;

void BuildMenuItems(TMenuItem* parent, std::wstring_view description, const MenuClickEvent& onClick, int kind) {
  if (!parent || description.empty()) return;
  // The text is read at depth 0, so sub-menus nest at most kMaxMenuDescriptionDepth levels below
  // this parent.
  BuildMenuItems(parent, ParseMenuDescription(description), onClick, kind);
}

void BuildMenuItem(TMenuItem* parent, std::wstring_view itemDescription, const MenuClickEvent& onClick, int kind) {
  if (!parent || itemDescription.empty()) return;
  BuildMenuItem(parent, ParseMenuItemDescription(itemDescription), onClick, kind);
}

void LoadSubMenuImages(TMenuItem* parent, std::wstring_view imageListDescription) {
  if (!parent || imageListDescription.empty()) return;
  LoadSubMenuImages(parent, ParseImageListDescription(imageListDescription));
}

void BuildMenuItems(TMenuItem* parent, const MenuDescription& description, const MenuClickEvent& onClick, int kind) {
  if (!parent) return;
  for (const MenuEntry& entry : description.entries) {
    // Entries are handled in text order, so a later image-list entry replaces an earlier one for
    // the same parent.
    if (entry.kind == MenuEntry::Kind::kItem) BuildMenuItem(parent, entry, onClick, kind);
    else LoadSubMenuImages(parent, entry);
  }
}

void BuildMenuItem(TMenuItem* parent, const MenuEntry& entry, const MenuClickEvent& onClick, int kind) {
  if (!parent) return;
  // Freed if a value fails to convert; the parent keeps what was built before.
  auto item = std::make_unique<TMenuItem>();
  item->OnClick = onClick;
  item->SetTag(kind);
  // Settings apply in text order, so a later key wins: a separator type after a caption sets the
  // caption to "-", and a caption after the type replaces the "-".
  for (const MenuItemSetting& setting : entry.item) {
    switch (setting.key) {
      case MenuItemKey::kName: item->SetName(setting.value); break;
      case MenuItemKey::kCaption: item->SetCaption(setting.value); break;
      case MenuItemKey::kHexCaption: item->SetCaption(model::HexToString(setting.value)); break;
      case MenuItemKey::kEnabled: item->SetEnabled(ReadMenuBoolean(setting.value)); break;
      case MenuItemKey::kChecked: item->SetChecked(ReadMenuBoolean(setting.value)); break;
      case MenuItemKey::kType:
        // Any other type value leaves the item unchanged.
        if (setting.value == kMenuTypeSeparator) item->SetCaption(L"-");
        else if (setting.value == kMenuTypeMenuBreak) item->SetBreak(menus::TMenuBreak::mbBreak);
        else if (setting.value == kMenuTypeMenuBarBreak) item->SetBreak(menus::TMenuBreak::mbBarBreak);
        break;
      case MenuItemKey::kItems:
        // Deeper than the bound the sub-items are dropped; the item is a sub-menu heading still.
        if (setting.items) BuildMenuItems(item.get(), *setting.items, onClick, kind);
        // Cleared after the sub-items have copied onClick, so only the heading loses the handler,
        // even when its sub-items were dropped.
        item->OnClick = nullptr;
        break;
      case MenuItemKey::kImageIndex: item->SetImageIndex(ReadImageIndex(setting.value)); break;
      case MenuItemKey::kResName: {
        // The resource is looked up in the library's module; if the bitmap does not load, the item
        // simply has none.
        HBITMAP bitmap = ::LoadBitmapW(platform::CurrentModule(), setting.value.c_str());
        if (bitmap) item->SetBitmap(platform::UniqueBitmap(bitmap));
        break;
      }
    }
  }
  // The item is added only after every setting has applied, so a failed conversion never leaves a
  // half-built item under the parent.
  parent->Add(std::move(item));
}

void LoadSubMenuImages(TMenuItem* parent, const MenuEntry& entry) {
  if (!parent) return;
  // The old list is released before the new one is built, so the parent's list is replaced even
  // when no bitmap loads.
  parent->AdoptSubMenuImages(nullptr);
  auto images = std::make_unique<menus::TCustomImageList>();
  // The mask applies only to bitmaps loaded after it, so a mask colour that comes after resName in
  // the text has no effect on them.
  std::int32_t mask = kMenuNoColor;
  for (const ImageListSetting& setting : entry.imageList) {
    const std::int32_t number = ReadImageListNumber(setting.key, setting.value);
    switch (setting.key) {
      case ImageListKey::kMaskColor: mask = number; break;
      // A size that is not a positive number leaves the list's size as it is: an image list
      // cannot be empty, and one bad number must not cost the whole menu.
      case ImageListKey::kWidth:
        if (number > 0) images->SetWidth(number);
        break;
      case ImageListKey::kHeight:
        if (number > 0 && number <= 32768) images->SetHeight(number);
        break;
      case ImageListKey::kResName:
        (void)images->ResInstLoad(platform::CurrentModule(), menus::TResType::rtBitmap, setting.value.c_str(), mask);
        break;
    }
  }
  parent->AdoptSubMenuImages(std::move(images));
}

}  // namespace dl::activators
