/*
 * Composes class names and captions over the interface WindowTextSource and tests class names and
 * style bits with plain string and bit rules. Both composers start with the window's own part.
 * While the window's class has the "HwndWrapper[...]" form, they follow its first child, join the
 * parts with " - " and stop after kMaxWpfNesting levels. The name and style tests are pure lookups
 * with no state.
 */
#include "library/windows/classification_logic.h"

namespace dl::windows {
namespace {
constexpr std::wstring_view kWpfPrefix = L"HwndWrapper[";
constexpr std::wstring_view kPartSeparator = L" - ";

// substr clamps its count, so text shorter than the prefix compares unequal instead of throwing.
bool StartsWith(std::wstring_view text, std::wstring_view prefix) noexcept {
  return text.substr(0, prefix.size()) == prefix;
}

// Example: "HwndWrapper[app.exe;5;" + 36-character id + "]" with a child of class "Button"
// composes to "HwndWrapper[app.exe;5;] - Button".
std::wstring ComposeClassNameAt(const WindowTextSource& source, WindowRef wnd, int depth) {
  std::wstring name = source.ClassName(wnd);
  if (!IsWpfWrapperClass(name)) return name;
  name = StripWpfInstanceId(name);
  // Depths 0 to 8 give at most nine parts; the last wrapper is shown without its child.
  if (depth >= kMaxWpfNesting) return name;
  // A zero WindowRef means no child, so the stripped name stands alone.
  if (WindowRef child = source.FirstChild(wnd)) {
    name += kPartSeparator;
    name += ComposeClassNameAt(source, child, depth + 1);
  }
  return name;
}

// Console windows are never asked, only read from stored text. Either text is cut at its first
// zero character.
std::wstring OwnCaption(const WindowTextSource& source, WindowRef wnd, unsigned timeoutMs) {
  // A time-out of 0 asks nothing (a send with no time-out would wait for ever on some systems).
  if (timeoutMs != 0 && !source.IsConsoleWindow(wnd)) {
    if (auto asked = source.AskedText(wnd, timeoutMs)) return std::wstring(CutAtFirstZero(*asked));
  }
  if (auto stored = source.StoredText(wnd)) return std::wstring(CutAtFirstZero(*stored));
  return {};
}

std::wstring ComposeCaptionAt(const WindowTextSource& source, WindowRef wnd, unsigned timeoutMs, int depth) {
  std::wstring caption = OwnCaption(source, wnd, timeoutMs);
  // The own caption is taken before the depth check, so the deepest level still contributes its
  // text.
  if (depth >= kMaxWpfNesting || !IsWpfWrapperClass(source.ClassName(wnd))) return caption;
  if (WindowRef child = source.FirstChild(wnd)) {
    caption += kPartSeparator;
    // Every child gets kCaptionTimeoutMs, whatever the top-level time-out was. A 0 is passed on as
    // 0, so a stored-only request sends to no level.
    caption += ComposeCaptionAt(source, child, timeoutMs == 0 ? 0 : kCaptionTimeoutMs, depth + 1);
  }
  return caption;
}
}  // namespace

// Only the length, the prefix and the closing bracket are checked; the text between is not.
bool IsWpfWrapperClass(std::wstring_view className) noexcept {
  return className.size() >= kWpfMinimumLength && StartsWith(className, kWpfPrefix) &&
         className.back() == L']';
}

std::wstring StripWpfInstanceId(std::wstring_view className) {
  if (!IsWpfWrapperClass(className)) return std::wstring(className);
  const std::size_t closing = className.size() - 1;
  // Example: a 59-character name loses positions 22 to 57, and ']' is added back.
  std::wstring result(className.substr(0, closing - kWpfInstanceIdLength));
  result += L']';
  return result;
}

std::wstring ComposeClassName(const WindowTextSource& source, WindowRef wnd) {
  return ComposeClassNameAt(source, wnd, 0);
}

std::wstring ComposeCaption(const WindowTextSource& source, WindowRef wnd, unsigned timeoutMs) {
  return ComposeCaptionAt(source, wnd, timeoutMs, 0);
}

std::wstring_view CutAtFirstZero(std::wstring_view text) noexcept {
  const auto zero = text.find(L'\0');
  return zero == std::wstring_view::npos ? text : text.substr(0, zero);
}

// These are substring searches, so a match inside any composed part counts, a child's part
// included.
bool IsChromiumClassName(std::wstring_view composedClassName) noexcept {
  return composedClassName.find(L"Chrome_WidgetWin_") != std::wstring_view::npos ||
         composedClassName.find(L"YandexBrowser_WidgetWin_") != std::wstring_view::npos;
}

// The semicolons stop "ab" from matching inside ";abc;". The list must therefore begin and end
// with ';' for its first and last entries to be found.
bool InSemicolonList(std::wstring_view list, std::wstring_view name) {
  std::wstring needle;
  needle.reserve(name.size() + 2);
  needle += L';';
  needle += name;
  needle += L';';
  return list.find(needle) != std::wstring_view::npos;
}

bool IsOfficeSingleDocumentClass(std::wstring_view className) noexcept {
  return StartsWith(className, L"MS-SDI");
}

bool IsOfficeMainWindowClass(std::wstring_view className) noexcept {
  if (className == L"XLMAIN" || className == L"OMain") return true;
  // "PP" + at least one digit + "FrameClass" (PowerPoint numbers its frame class by version).
  constexpr std::wstring_view kPrefix = L"PP";
  constexpr std::wstring_view kSuffix = L"FrameClass";
  // The minimum is 2 + 1 + 10 = 13, so "PPFrameClass" (12) fails while "PP9FrameClass" passes.
  if (className.size() < kPrefix.size() + 1 + kSuffix.size()) return false;
  if (!StartsWith(className, kPrefix)) return false;
  if (className.substr(className.size() - kSuffix.size()) != kSuffix) return false;
  // Example: "PP12FrameClass" gives "12", which holds only digits, so the name matches.
  const auto digits = className.substr(kPrefix.size(), className.size() - kPrefix.size() - kSuffix.size());
  for (wchar_t c : digits)
    if (c < L'0' || c > L'9') return false;
  return true;
}

MainWindowSearch MainWindowSearchFor(std::wstring_view rootClassName) noexcept {
  if (IsOfficeSingleDocumentClass(rootClassName)) return MainWindowSearch::kOffice;
  if (rootClassName == L"AcrobatOffscreenDocumentWnd") return MainWindowSearch::kAcrobat;
  return MainWindowSearch::kNone;
}

// kNone, and any value outside the switch, gives false.
bool IsSearchedMainWindowClass(MainWindowSearch search, std::wstring_view className) noexcept {
  switch (search) {
    case MainWindowSearch::kOffice: return IsOfficeMainWindowClass(className);
    case MainWindowSearch::kAcrobat: return className == L"AdobeAcrobat";
    case MainWindowSearch::kNone: break;
  }
  return false;
}

bool IsMdiChildStyle(std::uint32_t style, std::uint32_t exStyle) noexcept {
  if (exStyle & kExStyleMdiChild) return true;
  // Both bits of kStyleCaption must be set. Example: style 0x40C00000 qualifies, while 0x40800000
  // (one bit only) or any style with kStylePopup does not.
  return (style & kStyleChild) && (style & kStyleCaption) == kStyleCaption && !(style & kStylePopup);
}

// Every other show command, SW_SHOWNORMAL included, maps to 0.
int PlacementStateFromShowCommand(std::uint32_t showCommand) noexcept {
  constexpr std::uint32_t kShowMinimized = 2;  // SW_SHOWMINIMIZED
  constexpr std::uint32_t kShowMaximized = 3;  // SW_SHOWMAXIMIZED
  if (showCommand == kShowMinimized) return 1;
  if (showCommand == kShowMaximized) return 2;
  return 0;
}

// The comparison is exact and case-sensitive; on Windows 7 and later every name gives false.
bool IsConsoleClass(std::wstring_view className, bool windows7OrLater) noexcept {
  return !windows7OrLater && className == L"ConsoleWindowClass";
}

}  // namespace dl::windows
