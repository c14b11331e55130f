/*
 * Text helpers for the desktop action: reading the hex-encoded desktop list, writing it out,
 * mapping operation names to move targets, and writing and reading the desktop menus.
 * DesktopMenuText names items MVDA_MoveToVD plus a 1-based position, with _switch inserted for the
 * move-and-switch variants and 0 for all desktops. ParseDesktopMenuCommand maps those names back
 * through the same list, so both must see the list in the same order.
 */
#include "library/activators/move_to_desktop_text.h"

#include "library/activators/menu_description.h"
#include "library/model/hex.h"
#include "library/model/system_seam.h"
#include "library/model/text_util.h"
#include "library/model/variant.h"
#include "protocol/virtual_desktops.h"

namespace dl::activators {
namespace {

constexpr std::wstring_view kMoveItemPrefix = L"MVDA_MoveToVD";
constexpr std::wstring_view kSwitchMarker = L"_switch";

std::wstring Wrapped(const std::wstring& entry) { return L"\\item={" + entry + L"}"; }

// Position of `needle` in `text` without regard to a-z case, or npos.
std::size_t FindText(std::wstring_view text, std::wstring_view needle) noexcept {
  if (needle.size() > text.size()) return std::wstring_view::npos;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (model::SameText(text.substr(i, needle.size()), needle)) return i;
  return std::wstring_view::npos;
}

std::wstring Localized(const model::TTwoArrayOfString& pairs, std::wstring_view name) {
  std::wstring value;
  (void)model::FindParam(pairs, name, value);
  return value;
}

}  // namespace

DesktopList ParseDesktopList(std::wstring_view hexText) {
  // Only the bytes that decode: a bad digit ends the list there instead of padding it.
  std::string bytes(hexText.size() / 2, '\0');
  // There is room for half the digit count, so 5 digits give at most 2 bytes; the string is then
  // cut to the bytes actually decoded.
  bytes.resize(model::HexToBytes(hexText, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  const std::wstring text = model::AnsiToWide(bytes);
  model::TTwoArrayOfString pairs;
  // The text is id=caption pairs separated by ';', for example "1=Desk A;2=Desk B".
  const std::size_t count = model::SplitParams(text, L';', L'=', pairs);
  DesktopList desktops;
  for (std::size_t i = 0; i < count && i < pairs.size(); ++i) {
    std::int32_t id = 0;
    // Entries whose id is not a positive number, such as "0=x" or "a=x", are skipped. The rest
    // keep their text order, duplicates included.
    if (!model::TryStrToInt(pairs[i].name, id) || id <= 0) continue;
    desktops.push_back({id, std::move(pairs[i].value)});
  }
  return desktops;
}

std::wstring DesktopListText(const DesktopList& desktops) {
  std::wstring text;
  for (const DesktopEntry& d : desktops) {
    if (!text.empty()) text += L';';
    text += std::to_wstring(d.id);
    text += L'=';
    text += d.caption;
  }
  // Pairs joined by ';' and then hex-encoded; for example {1,"A"},{2,"B"} gives the hex of
  // "1=A;2=B".
  return model::StringToHex(text);
}

int DesktopIdFromProperty(std::uintptr_t value) noexcept {
  if (value == 0) return protocol::kTargetNone;
  // Zero means no desktop; otherwise only the bits in kDesktopIdMask form the id.
  return static_cast<int>(value & protocol::kDesktopIdMask);
}

int OperationTarget(std::wstring_view operationName, int contextDesktopId) noexcept {
  // The plain move takes the context's desktop; the other operations have fixed targets and ignore
  // it. An unknown name gives kTargetNone.
  if (operationName == kMoveToDesktopOperation) return contextDesktopId;
  if (operationName == kMoveToAllDesktopsOperation) return protocol::kTargetAllDesktops;
  if (operationName == kMoveToNextDesktopOperation) return protocol::kTargetNextDesktop;
  if (operationName == kMoveToPreviousDesktopOperation) return protocol::kTargetPreviousDesktop;
  return protocol::kTargetNone;
}

DesktopMenuCaptions DesktopMenuCaptionsOf(const model::TTwoArrayOfString& localized) {
  DesktopMenuCaptions c;
  c.allDesktops = Localized(localized, L"MVDA_AllDesktops");
  c.moveTo = Localized(localized, L"MVDA_MoveTo");
  c.moveSwitchTo = Localized(localized, L"MVDA_MoveSwitchTo");
  c.switchMode = Localized(localized, L"MVDADP_SwitchDesktop_Caption");
  // The sub-menu caption is looked up under the operation's name followed by "_Caption".
  c.subMenu = Localized(localized, std::wstring(kMoveToDesktopOperation) + L"_Caption");
  return c;
}

std::wstring DesktopMenuText(const DesktopList& desktops, int currentDesktop, bool moveAndSwitch, TMenuKind kind,
                             const DesktopMenuCaptions& captions) {
  if (kind == TMenuKind::mkOptions || desktops.empty()) return {};
  std::wstring moveItems, switchItems;
  for (std::size_t i = 0; i < desktops.size(); ++i) {
    const std::wstring number = std::to_wstring(i + 1);
    const bool checked = desktops[i].id == currentDesktop;
    // Names use 1-based list positions, not ids: desktops {5,7} give MVDA_MoveToVD1 and
    // MVDA_MoveToVD2. Captions are hex-encoded, so user text passes through the description
    // unescaped.
    moveItems += Wrapped(MenuItemText(std::wstring(kMoveItemPrefix) + number, desktops[i].caption, true, checked, true));
    switchItems += Wrapped(MenuItemText(std::wstring(kMoveItemPrefix) + std::wstring(kSwitchMarker) + number,
                                        desktops[i].caption, true, checked, true));
  }
  // Position 0 is all desktops, checked when the window is on every desktop.
  const std::wstring all = Wrapped(MenuItemText(std::wstring(kMoveItemPrefix) + L"0", captions.allDesktops, true,
                                                currentDesktop == protocol::kTargetAllDesktops, true));
  // The current mode's items go at the top level. The other mode's items go in the sub-menu, under
  // that mode's caption.
  std::wstring items = moveAndSwitch ? switchItems : moveItems;
  items += all;
  items += Wrapped(SeparatorText(L"MVDA_Separator1"));
  items += Wrapped(SubMenuText(L"MVDA_Move_SubMenu", moveAndSwitch ? captions.moveTo : captions.moveSwitchTo,
                               moveAndSwitch ? moveItems : switchItems));
  items += Wrapped(SeparatorText(L"MVDA_Separator2"));
  // The mode toggle, checked while move-and-switch is on.
  items += Wrapped(MenuItemText(kMoveModeCommand, captions.switchMode, true, moveAndSwitch, true));
  // The window menu gets everything under one sub-menu; other kinds get the items at top level.
  if (kind == TMenuKind::mkNormal) return Wrapped(SubMenuText(L"MVDA_SubMenu", captions.subMenu, items));
  return items;
}

DesktopMenuCommand ParseDesktopMenuCommand(std::wstring_view name, const DesktopList& desktops) {
  DesktopMenuCommand command;
  if (name == kMoveModeCommand) {
    command.toggleMode = true;
    return command;
  }
  std::wstring rest(name);
  // Every "_switch", in any case, is removed and sets the switch flag; for example
  // MVDA_MoveToVD_switch2 becomes MVDA_MoveToVD2.
  for (std::size_t at = FindText(rest, kSwitchMarker); at != std::wstring::npos; at = FindText(rest, kSwitchMarker)) {
    command.switchToTarget = true;
    rest.erase(at, kSwitchMarker.size());
  }
  // The prefix comparison is case-sensitive, unlike the marker search; a name without the prefix
  // yields no target.
  if (rest.compare(0, kMoveItemPrefix.size(), kMoveItemPrefix) != 0) return command;
  std::int32_t index = -1;
  // A suffix that is not a number becomes -1, which yields no target.
  if (!model::TryStrToInt(std::wstring_view(rest).substr(kMoveItemPrefix.size()), index)) index = -1;
  if (index == 0) command.target = protocol::kTargetAllDesktops;
  else if (index >= 1 && static_cast<std::size_t>(index) <= desktops.size()) command.target = desktops[index - 1].id;
  return command;
}

}  // namespace dl::activators
