#pragma once
// What happens to one level of a menu before it is shown, as pure text rules: access keys
// ("&" before a letter), automatic access keys for the items that lack one, and the clean-up of
// separators that would stand first, last or twice in a row. No Windows here, so the rules build
// and are tested natively; menu_item.cpp applies them to real items.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dl::menus {

inline constexpr wchar_t kHotkeyPrefix = L'&';
inline constexpr std::wstring_view kSeparatorCaption = L"-";
// The letters automatic access keys are taken from, in the order they are tried.
inline constexpr std::wstring_view kAccessKeyLetters = L"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// a-z as A-Z; everything else unchanged (access keys compare without case, ordinally).
[[nodiscard]] wchar_t UpperKey(wchar_t c) noexcept;

// The character after the first single "&" ("&&" is a literal ampersand), upper-cased; 0 when
// there is none.
[[nodiscard]] wchar_t GetHotkey(std::wstring_view caption) noexcept;

// The caption without its access-key markers: every single "&" goes ("&&" leaves one "&"), and
// in a Far East locale a "(&X)" group goes whole.
[[nodiscard]] std::wstring StripHotkeys(std::wstring_view caption, bool farEast = false);

// One item of a level as the access-key rule sees it. `eligible`: visible, not a separator,
// with a caption, not excluded from automatic keys.
struct AccessKeyItem {
  std::wstring caption;
  bool eligible = true;
};

struct AccessKeyOptions {
  // A double-byte (Far East) system: keys go into captions with double-byte text as "(&X)".
  bool farEast = false;
  // Whether a character is double-byte in the system's code page; null: none is.
  bool (*isDoubleByte)(wchar_t) = nullptr;
};

// Gives every eligible item an access key where the letters allow, keeping the keys the items
// have; answers whether a caption changed. Items that share a key keep it only for the first.
bool AssignAccessKeys(std::vector<AccessKeyItem>& items, const AccessKeyOptions& options = {});

// One item of a level as the separator rule sees it; `visible` is rewritten for separators.
struct LineItem {
  bool isLine = false;
  bool visible = true;
};

// Hides separators that would stand first, last or directly after another one (the last of a
// run stays), shows those between visible items again; answers whether anything changed.
bool ReduceLines(std::vector<LineItem>& items);

}  // namespace dl::menus
