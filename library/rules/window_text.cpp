/*
 * Reads a window's caption and class in the forms the dispatcher compares, captions cut to
 * kMaxCaptionChars and converted to the ANSI code page.
 */
#include "library/rules/window_text.h"

#include <cwchar>

#include "library/windows/window_identity.h"
#include "library/rules/window_description.h"
#include "platform/text.h"

using namespace dl::windows;

namespace dl::rules {

std::string ReadCaption(HWND wnd) {
  wchar_t buffer[kMaxCaptionChars + 1] = {};
  const int n = ::GetWindowTextW(wnd, buffer, kMaxCaptionChars + 1);
  if (n <= 0) return {};
  return platform::WideToAnsi(std::wstring_view(buffer, static_cast<std::size_t>(n)));
}

std::string CaptionFromSetText(HWND, LPARAM text) {
  const auto* chars = reinterpret_cast<const wchar_t*>(text);
  if (!chars) return {};
  // wcsnlen stops at kMaxCaptionChars, so a long or unterminated lParam string is never read past
  // 100 characters.
  return platform::WideToAnsi(std::wstring_view(chars, ::wcsnlen(chars, kMaxCaptionChars)));
}

std::wstring ComposedClassNameOf(HWND wnd) { return windows::ComposedClassName(wnd); }

model::TWindowInfo DescribeRealWindow(HWND wnd, unsigned captionTimeoutMs) {
  return DescribeWindow(wnd, false, captionTimeoutMs);
}

}  // namespace dl::rules
