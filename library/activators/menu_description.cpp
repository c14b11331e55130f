/*
 * Parses an action's menu description text into entries and writes the item, separator and submenu
 * texts that such descriptions are made of. ParseMenuDescription splits the top level into pairs
 * and turns each non-empty item or image_list value into an entry. An item keeps only settings
 * with known keys, and its items value is parsed again as a nested description until the depth
 * limit. The readers of numbers and booleans answer fixed defaults on bad text.
 */
#include "library/activators/menu_description.h"

#include "library/model/hex.h"
#include "library/model/params.h"
#include "library/model/variant.h"

namespace dl::activators {
namespace {

constexpr std::wstring_view kItemKey = L"item";
constexpr std::wstring_view kImageListKey = L"image_list";

// Names match exactly, case included, so "caption" is not a known key while "Caption" is.
bool ItemKeyOf(std::wstring_view name, MenuItemKey& key) {
  struct Known {
    std::wstring_view name;
    MenuItemKey key;
  };
  static constexpr Known kKnown[] = {
      {L"name", MenuItemKey::kName},       {L"Caption", MenuItemKey::kCaption},
      {L"hex_caption", MenuItemKey::kHexCaption}, {L"Enabled", MenuItemKey::kEnabled},
      {L"checked", MenuItemKey::kChecked}, {L"type", MenuItemKey::kType},
      {L"items", MenuItemKey::kItems},     {L"image_index", MenuItemKey::kImageIndex},
      {L"res_name", MenuItemKey::kResName},
  };
  for (const Known& known : kKnown)
    if (known.name == name) {
      key = known.key;
      return true;
    }
  return false;
}

bool ImageListKeyOf(std::wstring_view name, ImageListKey& key) {
  if (name == L"mask_color") key = ImageListKey::kMaskColor;
  else if (name == L"width") key = ImageListKey::kWidth;
  else if (name == L"height") key = ImageListKey::kHeight;
  else if (name == L"res_name") key = ImageListKey::kResName;
  else return false;
  return true;
}

}  // namespace

MenuDescription ParseMenuDescription(std::wstring_view text, int depth) {
  MenuDescription description;
  if (text.empty()) return description;
  model::TTwoArrayOfString pairs;
  model::SplitParams(text, model::kParamDelimiter, model::kParamAssignment, pairs);
  for (const model::ParamPair& pair : pairs) {
    // The pair reader took one pair of braces off; a value may carry a second.
    const std::wstring value = model::UnwrapBraces(pair.value);
    // An empty value after unwrapping adds no entry.
    if (value.empty()) continue;
    // Pairs with other names are dropped, and a repeated item adds one more entry in order.
    if (pair.name == kItemKey) description.entries.push_back(ParseMenuItemDescription(value, depth));
    else if (pair.name == kImageListKey) description.entries.push_back(ParseImageListDescription(value));
  }
  return description;
}

MenuEntry ParseMenuItemDescription(std::wstring_view text, int depth) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::kItem;
  model::TTwoArrayOfString pairs;
  model::SplitParams(text, model::kParamDelimiter, model::kParamAssignment, pairs);
  for (model::ParamPair& pair : pairs) {
    MenuItemKey key;
    if (pair.name.empty() || !ItemKeyOf(pair.name, key)) continue;
    MenuItemSetting setting{key, model::UnwrapBraces(pair.value), nullptr};
    // At the depth limit the items text is kept as a plain value with no nested description, which
    // bounds recursion on deeply nested text.
    if (key == MenuItemKey::kItems && depth + 1 < kMaxMenuDescriptionDepth)
      setting.items = std::make_unique<MenuDescription>(ParseMenuDescription(setting.value, depth + 1));
    entry.item.push_back(std::move(setting));
  }
  return entry;
}

MenuEntry ParseImageListDescription(std::wstring_view text) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::kImageList;
  model::TTwoArrayOfString pairs;
  model::SplitParams(text, model::kParamDelimiter, model::kParamAssignment, pairs);
  for (model::ParamPair& pair : pairs) {
    ImageListKey key;
    if (pair.name.empty() || !ImageListKeyOf(pair.name, key)) continue;
    entry.imageList.push_back({key, model::UnwrapBraces(pair.value)});
  }
  return entry;
}

bool ReadMenuBoolean(std::wstring_view value) { return model::StrToBool(value); }

int ReadImageIndex(std::wstring_view value) noexcept {
  std::int32_t index = -1;
  // Unreadable text answers -1, the same as text that reads -1.
  return model::TryStrToInt(value, index) ? index : -1;
}

std::int32_t ReadImageListNumber(ImageListKey key, std::wstring_view value) noexcept {
  std::int32_t number = 0;
  if (model::TryStrToInt(value, number)) return number;
  // An unreadable mask colour answers kMenuNoColor, so it is not taken as colour 0; other keys
  // fall back to 0.
  return key == ImageListKey::kMaskColor ? kMenuNoColor : 0;
}

std::wstring MenuItemText(std::wstring_view name, std::wstring_view caption, bool enabled, bool checked,
                          bool hexCaption) {
  // Example: name "open", caption "Open", enabled, unchecked, no hex gives
  // \name=open\type=item\Enabled=True\checked=False\Caption=Open. A plain caption is inserted as
  // is, while hexCaption writes it through StringToHex.
  std::wstring text = L"\\name=";
  text += name;
  text += L"\\type=item\\Enabled=";
  text += enabled ? L"True" : L"False";
  text += L"\\checked=";
  text += checked ? L"True" : L"False";
  if (hexCaption) {
    text += L"\\hex_caption=";
    text += model::StringToHex(caption);
  } else {
    text += L"\\Caption=";
    text += caption;
  }
  return text;
}

std::wstring SeparatorText(std::wstring_view name) {
  std::wstring text = L"\\name=";
  text += name;
  text += L"\\type=separator";
  return text;
}

std::wstring SubMenuText(std::wstring_view name, std::wstring_view caption, std::wstring_view items) {
  std::wstring text = L"\\name=";
  text += name;
  text += L"\\type=menu\\Caption=";
  text += caption;
  // The braces around the items text are the pair the reader takes off when it reads the items
  // back.
  text += L"\\items={";
  text += items;
  text += L"}";
  return text;
}

}  // namespace dl::activators
