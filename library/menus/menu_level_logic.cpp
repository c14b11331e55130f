#include "library/menus/menu_level_logic.h"

#include <algorithm>
#include <array>

namespace dl::menus {
namespace {

constexpr std::size_t kLetterCount = kAccessKeyLetters.size();

// Index of a character in kAccessKeyLetters, or npos.
std::size_t LetterIndex(wchar_t upper) noexcept {
  if (upper >= L'1' && upper <= L'9') return static_cast<std::size_t>(upper - L'1');
  if (upper == L'0') return 9;
  if (upper >= L'A' && upper <= L'Z') return 10 + static_cast<std::size_t>(upper - L'A');
  return std::wstring_view::npos;
}

using Letters = std::array<bool, kLetterCount>;

bool HasDoubleByte(std::wstring_view caption, const AccessKeyOptions& options) {
  if (!options.farEast || !options.isDoubleByte) return false;
  return std::any_of(caption.begin(), caption.end(), [&](wchar_t c) { return options.isDoubleByte(c); });
}

// Puts the key into the caption: "&" before position `at`, or, for double-byte text in a Far
// East locale, "(&X)" at the end, before a trailing "...".
std::wstring WithKey(const std::wstring& caption, std::size_t at, wchar_t letter, const AccessKeyOptions& options) {
  if (HasDoubleByte(caption, options)) {
    std::size_t end = caption.size();
    if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, L"...") == 0) end -= 3;
    std::wstring result = caption.substr(0, end);
    result += L'(';
    result += kHotkeyPrefix;
    result += letter;
    result += L')';
    result += caption.substr(end);
    return result;
  }
  std::wstring result = caption;
  result.insert(at, 1, kHotkeyPrefix);
  return result;
}

struct Need {
  std::size_t item;
  std::wstring caption;  // without markers
};

}  // namespace

wchar_t UpperKey(wchar_t c) noexcept { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

wchar_t GetHotkey(std::wstring_view caption) noexcept {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != kHotkeyPrefix) continue;
    if (caption[i + 1] == kHotkeyPrefix) {
      ++i;  // a literal ampersand
      continue;
    }
    return UpperKey(caption[i + 1]);
  }
  return 0;
}

std::wstring StripHotkeys(std::wstring_view caption, bool farEast) {
  std::wstring result(caption);
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i] != kHotkeyPrefix) continue;
    if (farEast && i > 0 && i + 2 < result.size() && result[i - 1] == L'(' && result[i + 2] == L')') {
      result.erase(i - 1, 4);
      i -= 1;
      if (i > 0) --i;  // look again at what moved into place
      continue;
    }
    result.erase(i, 1);  // the character after it stays, even a second "&"
  }
  return result;
}

bool AssignAccessKeys(std::vector<AccessKeyItem>& items, const AccessKeyOptions& options) {
  Letters available;
  available.fill(true);
  bool changed = false;
  std::vector<Need> needs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    AccessKeyItem& item = items[i];
    if (!item.eligible || item.caption.empty()) continue;
    const wchar_t key = GetHotkey(item.caption);
    const std::size_t index = key ? LetterIndex(key) : std::wstring_view::npos;
    if (key == 0) {
      needs.push_back({i, item.caption});
    } else if (index != std::wstring_view::npos && !available[index]) {
      // Taken by an earlier item: this one loses its marker and competes for another letter.
      item.caption = StripHotkeys(item.caption, options.farEast);
      changed = true;
      needs.push_back({i, item.caption});
    } else if (index != std::wstring_view::npos) {
      available[index] = false;
    }
  }
  if (needs.empty()) return changed;

  // No pass can serve more items than there are free letters that occur in the captions, so a
  // pass that reaches that bound is as good as any later one: stop there (the result is the
  // same, and ten thousand items cost one pass instead of ten thousand).
  Letters occurring{};
  for (const Need& need : needs)
    for (wchar_t c : need.caption) {
      const std::size_t index = LetterIndex(UpperKey(c));
      if (index != std::wstring_view::npos && available[index]) occurring[index] = true;
    }
  const std::size_t bound =
      std::min<std::size_t>(needs.size(), static_cast<std::size_t>(std::count(occurring.begin(), occurring.end(), true)));

  struct Choice {
    std::size_t item;
    std::size_t position;  // in the stripped caption; npos: no key
    wchar_t letter;
  };
  std::vector<Choice> best;
  std::size_t bestServed = 0;
  bool haveBest = false;
  Letters bestLeft = available;
  std::vector<Need> order = needs;
  for (std::size_t pass = 0; pass < needs.size(); ++pass) {
    Letters left = available;
    std::vector<Choice> choices;
    std::vector<Need> served, unserved;
    for (std::size_t k = order.size(); k-- > 0;) {
      const Need& need = order[k];
      bool got = false;
      for (std::size_t p = 0; p < need.caption.size(); ++p) {
        const wchar_t upper = UpperKey(need.caption[p]);
        const std::size_t index = LetterIndex(upper);
        if (index == std::wstring_view::npos || !left[index]) continue;
        left[index] = false;
        choices.push_back({need.item, p, upper});
        got = true;
        break;
      }
      (got ? served : unserved).push_back(need);
    }
    if (!haveBest || choices.size() > bestServed) {
      best = choices;
      bestServed = choices.size();
      bestLeft = left;
      haveBest = true;
    }
    if (choices.size() == order.size() || choices.size() >= bound) break;
    // Those left without a key go to the end, where the next pass (last to first) starts.
    order.clear();
    for (auto it = served.rbegin(); it != served.rend(); ++it) order.push_back(*it);
    for (auto it = unserved.rbegin(); it != unserved.rend(); ++it) order.push_back(*it);
  }

  std::vector<bool> keyed(items.size(), false);
  for (const Choice& choice : best) {
    AccessKeyItem& item = items[choice.item];
    item.caption = WithKey(item.caption, choice.position, choice.letter, options);
    keyed[choice.item] = true;
    changed = true;
  }
  if (options.farEast) {
    // Double-byte captions that found no letter of their own take the last one left.
    for (const Need& need : needs) {
      if (keyed[need.item] || !HasDoubleByte(items[need.item].caption, options)) continue;
      std::size_t last = kLetterCount;
      for (std::size_t i = kLetterCount; i-- > 0;)
        if (bestLeft[i]) {
          last = i;
          break;
        }
      if (last == kLetterCount) break;
      bestLeft[last] = false;
      items[need.item].caption = WithKey(items[need.item].caption, 0, kAccessKeyLetters[last], options);
      changed = true;
    }
  }
  return changed;
}

bool ReduceLines(std::vector<LineItem>& items) {
  bool changed = false;
  auto set = [&](LineItem& item, bool visible) {
    if (item.visible != visible) {
      item.visible = visible;
      changed = true;
    }
  };
  bool normalSeen = false;
  std::size_t pending = std::wstring_view::npos;  // the last separator of the current run
  for (std::size_t i = 0; i < items.size(); ++i) {
    LineItem& item = items[i];
    if (item.isLine) {
      if (pending != std::wstring_view::npos) set(items[pending], false);
      if (!normalSeen) {
        set(item, false);  // nothing visible above it
        pending = std::wstring_view::npos;
      } else {
        pending = i;
      }
    } else if (item.visible) {
      if (pending != std::wstring_view::npos) set(items[pending], true);
      pending = std::wstring_view::npos;
      normalSeen = true;
    }
  }
  if (pending != std::wstring_view::npos) set(items[pending], false);  // nothing visible below it
  return changed;
}

}  // namespace dl::menus
