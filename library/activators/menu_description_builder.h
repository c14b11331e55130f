#pragma once
// Turns menu descriptions (menu_description.h) into menu items: every item gets the shared
// click handler and the menu kind as its tag; the handler reads the clicked item's name and tag.
#include <string_view>

#include "library/activators/menu_description.h"
#include "library/menus/menu_item.h"

namespace dl::activators {

using MenuClickEvent = menus::TMenuItem::NotifyEvent;

// Adds the items of a description under `parent` (nothing for a null parent or empty text).
// A boolean that is neither a number nor True/False raises EConvertError; the items built
// before it stay.
void BuildMenuItems(menus::TMenuItem* parent, std::wstring_view description, const MenuClickEvent& onClick, int kind);
// Adds one item under `parent` from its description.
void BuildMenuItem(menus::TMenuItem* parent, std::wstring_view itemDescription, const MenuClickEvent& onClick, int kind);
// Gives `parent` a new image list for its sub-items (the old one goes), loaded from a bitmap
// resource of the library's module.
void LoadSubMenuImages(menus::TMenuItem* parent, std::wstring_view imageListDescription);

// The same from descriptions already read.
void BuildMenuItems(menus::TMenuItem* parent, const MenuDescription& description, const MenuClickEvent& onClick,
                    int kind);
void BuildMenuItem(menus::TMenuItem* parent, const MenuEntry& item, const MenuClickEvent& onClick, int kind);
void LoadSubMenuImages(menus::TMenuItem* parent, const MenuEntry& imageList);

}  // namespace dl::activators
