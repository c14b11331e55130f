#pragma once
// The text rules of moving a window to another virtual desktop, free of the platform: the
// desktop list the main program sends, the desktop a window property names, the menu of
// desktops an action describes, the menu command a chosen item names, and the request's
// fields. The list and the commands come from other processes: every reader is bounded by its
// input and takes any bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/activators/activator_text.h"
#include "library/model/params.h"

namespace dl::activators {

struct DesktopEntry {
  int id = 0;  // > 0
  std::wstring caption;
  friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};
using DesktopList = std::vector<DesktopEntry>;

// A "desktop_list" value: hexadecimal text of ANSI text "id=caption;id=caption...". Entries
// whose id is not an integer greater than 0 are dropped; the rest keep their order. Decoding
// stops at the first pair that is not two hexadecimal digits.
[[nodiscard]] DesktopList ParseDesktopList(std::wstring_view hexText);
// The same list written back as a "desktop_list" value.
[[nodiscard]] std::wstring DesktopListText(const DesktopList& desktops);

// The desktop a window's desktop property names: -1 for 0 (no desktop), else the low 31 bits.
[[nodiscard]] int DesktopIdFromProperty(std::uintptr_t value) noexcept;

// The target an operation sends: the context's desktop id for "MOVETOVIRTUALDESKTOP", 0, -2
// and -3 for all, next and previous, -1 (nothing) for any other name.
[[nodiscard]] int OperationTarget(std::wstring_view operationName, int contextDesktopId) noexcept;

inline constexpr wchar_t kMoveToDesktopOperation[] = L"MOVETOVIRTUALDESKTOP";
inline constexpr wchar_t kMoveToAllDesktopsOperation[] = L"MOVETOALLVIRTUALDESKTOPS";
inline constexpr wchar_t kMoveToNextDesktopOperation[] = L"MOVETONEXTVIRTUALDESKTOP";
inline constexpr wchar_t kMoveToPreviousDesktopOperation[] = L"MOVETOPREVVIRTUALDESKTOP";
inline constexpr wchar_t kMoveModeCommand[] = L"MVDA_MoveMode";

// The localised captions of the desktop menu (empty when the action has none).
struct DesktopMenuCaptions {
  std::wstring allDesktops;   // "MVDA_AllDesktops"
  std::wstring moveTo;        // "MVDA_MoveTo"
  std::wstring moveSwitchTo;  // "MVDA_MoveSwitchTo"
  std::wstring switchMode;    // "MVDADP_SwitchDesktop_Caption"
  std::wstring subMenu;       // "MOVETOVIRTUALDESKTOP_Caption"
};
[[nodiscard]] DesktopMenuCaptions DesktopMenuCaptionsOf(const model::TTwoArrayOfString& localized);

// The menu description of the desktops for the window menu (mkNormal: one sub-menu holding
// everything) or the caption-button menu (mkCaptionButton: the items at the top level); empty
// for mkOptions and for an empty list. `currentDesktop` is checked (-1: none, 0: all).
[[nodiscard]] std::wstring DesktopMenuText(const DesktopList& desktops, int currentDesktop, bool moveAndSwitch,
                                           TMenuKind kind, const DesktopMenuCaptions& captions);

// What a chosen desktop-menu item asks for.
struct DesktopMenuCommand {
  bool toggleMode = false;        // "MVDA_MoveMode"
  std::optional<int> target;      // a desktop id, or 0 for all desktops; none: do nothing
  bool switchToTarget = false;    // the name held "_switch"
};
[[nodiscard]] DesktopMenuCommand ParseDesktopMenuCommand(std::wstring_view name, const DesktopList& desktops);

}  // namespace dl::activators
