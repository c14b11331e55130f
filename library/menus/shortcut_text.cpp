/*
 * Converts between 16-bit shortcut values and the text menus show for them. KeyName names a
 * virtual key from fixed cases, from the digit and letter codes, by arithmetic for numpad and
 * function keys, or else by asking the keyboard layout through the key's scan code. ShortCutToText
 * puts modifier words before that name. TextToShortCut strips those words off the front, then
 * searches key codes upward for the first whose name matches the rest.
 */
#include "library/menus/shortcut_text.h"

#include <windows.h>

#include "library/menus/menu_level_logic.h"

namespace dl::menus {
namespace {

// Lengths must match first; the characters are then compared pair by pair after each passes
// through UpperKey.
bool SameText(std::wstring_view a, std::wstring_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperKey(a[i]) != UpperKey(b[i])) return false;
  return true;
}

bool StartsWithText(std::wstring_view text, std::wstring_view prefix) noexcept {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Indexed by key - VK_SPACE, so the order must follow the codes 0x20 to 0x28: VK_PRIOR is "PgUp",
// VK_NEXT is "PgDn".
constexpr const wchar_t* kNavigationNames[] = {L"Space", L"PgUp", L"PgDn", L"End",  L"Home",
                                               L"Left",  L"Up",   L"Right", L"Down"};

}  // namespace

std::wstring KeyName(unsigned key) {
  switch (key) {
    case VK_BACK: return L"BkSp";
    case VK_TAB: return L"Tab";
    case VK_RETURN: return L"Enter";
    case VK_ESCAPE: return L"Esc";
    case VK_INSERT: return L"Ins";
    case VK_DELETE: return L"Del";
    case VK_VOLUME_MUTE: return L"VolMute";
    case VK_VOLUME_DOWN: return L"VolDown";
    case VK_VOLUME_UP: return L"VolUp";
    default: break;
  }
  if (key >= VK_SPACE && key <= VK_DOWN) return kNavigationNames[key - VK_SPACE];
  if ((key >= L'0' && key <= L'9') || (key >= L'A' && key <= L'Z')) return std::wstring(1, static_cast<wchar_t>(key));
  // Numpad digits get the same text as the top-row digits: VK_NUMPAD3 gives "3".
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return std::wstring(1, static_cast<wchar_t>(L'0' + key - VK_NUMPAD0));
  // VK_F5 is VK_F1 + 4, which gives "F5".
  if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
  // Keys above 0xFF have no name here. Any other key asks the layout, with the scan code placed in
  // bits 16 to 23 of the lParam that GetKeyNameTextW reads.
  if (key > 0xFF) return {};
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  if (scan == 0) return {};
  wchar_t name[64] = {};
  const int length = ::GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64);
  return length > 0 ? std::wstring(name, static_cast<std::size_t>(length)) : std::wstring();
}

std::wstring ShortCutToText(TShortCut shortCut) {
  // Only the low byte is the key. For example, 0x6074 (Ctrl, Shift and VK_F5) gives
  // "Ctrl+Shift+F5", with the modifiers always in the order Win, Ctrl, Shift, Alt.
  const std::wstring name = KeyName(shortCut & 0xFF);
  if (name.empty()) return {};
  std::wstring text;
  if (shortCut & kShortCutWin) text += L"Win+";
  if (shortCut & kShortCutCtrl) text += L"Ctrl+";
  if (shortCut & kShortCutShift) text += L"Shift+";
  if (shortCut & kShortCutAlt) text += L"Alt+";
  return text + name;
}

TShortCut TextToShortCut(std::wstring_view text) {
  TShortCut modifiers = 0;
  // Each pass removes one prefix, so prefixes may repeat and come in any order; "^" is a second
  // spelling of Ctrl.
  for (;;) {
    if (StartsWithText(text, L"Shift+")) {
      modifiers |= kShortCutShift;
      text.remove_prefix(6);
    } else if (StartsWithText(text, L"^")) {
      modifiers |= kShortCutCtrl;
      text.remove_prefix(1);
    } else if (StartsWithText(text, L"Ctrl+")) {
      modifiers |= kShortCutCtrl;
      text.remove_prefix(5);
    } else if (StartsWithText(text, L"Alt+")) {
      modifiers |= kShortCutAlt;
      text.remove_prefix(4);
    } else if (StartsWithText(text, L"Win+")) {
      modifiers |= kShortCutWin;
      text.remove_prefix(4);
    } else {
      break;
    }
  }
  // Modifiers with nothing after them, such as "Ctrl+", give 0.
  if (text.empty()) return 0;
  // Codes above 255 read as a key (low byte) with modifier bits, as the numbers say.
  for (unsigned code = 8; code <= 597; ++code) {
    // Codes are tried upward from 8 and the first with a matching name wins. So "3" gives '3'
    // (0x33) and never VK_NUMPAD3, which has the same name.
    const std::wstring name = KeyName(code & 0xFF);
    if (!name.empty() && SameText(name, text))
      return static_cast<TShortCut>(static_cast<TShortCut>(code) | modifiers);
  }
  return 0;
}

}  // namespace dl::menus
