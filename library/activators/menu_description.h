#pragma once
// Menu descriptions: the text in which actions describe their menus, and the writers of its
// entries. A description is a parameter string whose "item" values describe one menu item
// each and whose "image_list" values give the images of the parent's sub-items; an item's
// "items" value is a description of its sub-menu. Reading it into a tree is pure text work
// (it builds natively, for the fuzzer); menu_description_builder.h turns the tree into menu
// items.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dl::activators {

// How deep sub-menus may nest: an "items" value deeper than this is dropped (the item stays,
// without sub-items), so that no description can exhaust the stack of the window's thread.
inline constexpr int kMaxMenuDescriptionDepth = 16;
// The image list's "no colour", the default mask colour.
inline constexpr std::int32_t kMenuNoColor = 0x1FFFFFFF;

enum class MenuItemKey { kName, kCaption, kHexCaption, kEnabled, kChecked, kType, kItems, kImageIndex, kResName };
enum class ImageListKey { kMaskColor, kWidth, kHeight, kResName };

struct MenuDescription;

struct MenuItemSetting {
  MenuItemKey key;
  std::wstring value;                      // without its braces
  std::unique_ptr<MenuDescription> items;  // for kItems, within the depth bound
};

struct ImageListSetting {
  ImageListKey key;
  std::wstring value;
};

struct MenuEntry {
  enum class Kind { kItem, kImageList } kind = Kind::kItem;
  std::vector<MenuItemSetting> item;        // the known keys of an item, in order
  std::vector<ImageListSetting> imageList;  // the known keys of an image list, in order
};

struct MenuDescription {
  std::vector<MenuEntry> entries;  // in the order of the text
};

// Reads a description; unknown keys are left out, empty item and image-list texts too. `depth`
// is the nesting level of the text (0 for a menu's own description).
[[nodiscard]] MenuDescription ParseMenuDescription(std::wstring_view text, int depth = 0);
// One item's description (the value of an "item" key).
[[nodiscard]] MenuEntry ParseMenuItemDescription(std::wstring_view text, int depth = 0);
[[nodiscard]] MenuEntry ParseImageListDescription(std::wstring_view text);

// Values as the builder reads them. A boolean is a number (non-zero true) or "True"/"False" in
// any case, else EConvertError; an image index that is not a number is -1; image-list numbers
// that are not numbers take their fallbacks (mask colour: no colour; width and height: 0).
[[nodiscard]] bool ReadMenuBoolean(std::wstring_view value);
[[nodiscard]] int ReadImageIndex(std::wstring_view value) noexcept;
[[nodiscard]] std::int32_t ReadImageListNumber(ImageListKey key, std::wstring_view value) noexcept;

// The separator's caption and the "type" values the builder acts on.
inline constexpr std::wstring_view kMenuTypeSeparator = L"separator";
inline constexpr std::wstring_view kMenuTypeMenuBreak = L"menubreak";
inline constexpr std::wstring_view kMenuTypeMenuBarBreak = L"menubarbreak";

// Writers of one entry each; a list wraps each as "\item={" + entry + "}". They escape nothing:
// captions from user data go hex-encoded (hexCaption).
[[nodiscard]] std::wstring MenuItemText(std::wstring_view name, std::wstring_view caption, bool enabled, bool checked,
                                        bool hexCaption);
[[nodiscard]] std::wstring SeparatorText(std::wstring_view name);
[[nodiscard]] std::wstring SubMenuText(std::wstring_view name, std::wstring_view caption, std::wstring_view items);

}  // namespace dl::activators
