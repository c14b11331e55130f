// Reads arbitrary text as a menu description, then does with the tree what the builder does
// short of making Windows menus: converts every value, gives each level its access keys and
// separators. Checks that the nesting stays within its bound and that nothing but a conversion
// error ever leaves the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/activators/menu_description.h"
#include "library/menus/menu_level_logic.h"
#include "library/model/error.h"
#include "library/model/hex.h"

namespace {
using namespace dl::activators;

std::wstring ToWide(const std::uint8_t* data, std::size_t size) {
  // Two bytes per character so that braces, delimiters and wide text all occur.
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  if (size % 2) text += static_cast<wchar_t>(data[size - 1]);
  return text;
}

void Walk(const MenuDescription& description, int depth) {
  if (depth >= kMaxMenuDescriptionDepth) std::abort();
  std::vector<dl::menus::AccessKeyItem> keys;
  std::vector<dl::menus::LineItem> lines;
  for (const MenuEntry& entry : description.entries) {
    if (entry.kind == MenuEntry::Kind::kImageList) {
      for (const ImageListSetting& setting : entry.imageList) (void)ReadImageListNumber(setting.key, setting.value);
      continue;
    }
    std::wstring caption;
    bool visible = true;
    for (const MenuItemSetting& setting : entry.item) {
      switch (setting.key) {
        case MenuItemKey::kCaption: caption = setting.value; break;
        case MenuItemKey::kHexCaption: caption = dl::model::HexToString(setting.value); break;
        case MenuItemKey::kType:
          if (setting.value == kMenuTypeSeparator) caption = L"-";
          break;
        case MenuItemKey::kEnabled:
        case MenuItemKey::kChecked:
          try {
            visible = ReadMenuBoolean(setting.value) || visible;
          } catch (const dl::model::EConvertError&) {
          }
          break;
        case MenuItemKey::kImageIndex: (void)ReadImageIndex(setting.value); break;
        case MenuItemKey::kItems:
          if (setting.items) Walk(*setting.items, depth + 1);
          else if (depth + 1 < kMaxMenuDescriptionDepth) std::abort();  // dropped only past the bound
          break;
        default: break;
      }
    }
    keys.push_back({caption, caption != L"-" && !caption.empty()});
    lines.push_back({caption == L"-", visible});
  }
  const std::size_t count = keys.size();
  dl::menus::AssignAccessKeys(keys);
  dl::menus::ReduceLines(lines);
  if (keys.size() != count || lines.size() != count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = ToWide(data, size);
  Walk(ParseMenuDescription(text), 0);
  return 0;
}
