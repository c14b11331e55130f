/*
 * Pure arithmetic and string rules behind the caption buttons: which windows qualify, their border
 * style, how many system buttons they show, and the sizes and offsets of the button block. The
 * eligibility rules feed IsProperWindow and IsFullscreenWindow, and the border style from
 * BorderStyleOf is passed through the input structs to the width, height and offset functions.
 * GetCaptionButtonSize supplies the base caption size that StdBtnWidth, ButtonWidth and
 * ButtonHeight then adjust. MulDivRound and RoundHalfEven do the rounding.
 */
#include "library/captionbuttons/frame_measurements_logic.h"

#include <cmath>
#include <cstdint>

namespace dl::captionbuttons {
namespace {

// Only ASCII A–Z is folded; any other character must match exactly.
wchar_t LowerAscii(wchar_t c) noexcept { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool ContainsNoCase(std::wstring_view text, std::wstring_view part) noexcept {
  if (part.size() > text.size()) return false;
  // Simple scan of every start position; an empty part matches at position 0, even in empty text.
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
  return false;
}

bool Contains(std::wstring_view text, std::wstring_view part) noexcept { return text.find(part) != std::wstring_view::npos; }

bool IsAnyOf(std::wstring_view name, std::initializer_list<std::wstring_view> names) noexcept {
  for (std::wstring_view n : names)
    if (EqualsNoCase(name, n)) return true;
  return false;
}

// "media center " followed by an integer and ".exe".
bool IsMediaCenterName(std::wstring_view name) noexcept {
  constexpr std::wstring_view head = L"media center ";
  constexpr std::wstring_view tail = L".exe";
  // At least one character must lie between head and tail: "media center 12.exe" passes, "media
  // center .exe" fails.
  if (name.size() <= head.size() + tail.size()) return false;
  if (!EqualsNoCase(name.substr(0, head.size()), head)) return false;
  if (!EqualsNoCase(name.substr(name.size() - tail.size()), tail)) return false;
  std::wstring_view number = name.substr(head.size(), name.size() - head.size() - tail.size());
  // One leading sign is allowed, but a sign alone is not a number.
  if (!number.empty() && (number[0] == L'-' || number[0] == L'+')) number.remove_prefix(1);
  if (number.empty()) return false;
  for (wchar_t c : number)
    if (c < L'0' || c > L'9') return false;
  return true;
}

// True only when every bit of flag is set, which matters when flag has several bits.
bool Has(std::uint32_t bits, std::uint32_t flag) noexcept { return (bits & flag) == flag; }

bool IsExcel7(std::wstring_view className) noexcept { return EqualsNoCase(className, L"EXCEL7"); }

}  // namespace

int RoundHalfEven(double value) noexcept {
  // Examples: 2.5 has an even floor, so 2; 3.5 gives 4; 2.6 gives 3; -2.5 has floor -3, which is
  // odd, so -2.
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  if (diff > 0.5) {
    result = floor + 1;
  } else if (diff == 0.5) {
    result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
  }
  return static_cast<int>(result);
}

int MulDivRound(int value, int numerator, int denominator) noexcept {
  // -1 is returned for a zero denominator and for results outside 32 bits.
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  // Rounds the magnitude half away from zero, then restores the sign: 15 × 144 / 96 = 22.5 gives
  // 23, and -15 gives -23.
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (denominator < 0 ? -denominator : denominator);
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

// ---------------------------------------------------------------------------------------------

bool IsSpecialCaptionlessWindow(const EligibilityInputs& in) noexcept {
  // For the first group of names and path fragments the window counts only with a system menu,
  // while the later groups count regardless; paths use the case-sensitive Contains, so lowerPath
  // must already be lower case.
  const bool sysMenu = Has(in.style, style::kSysMenu);
  const std::wstring_view name = in.lowerName;
  const std::wstring_view path = in.lowerPath;
  if (IsAnyOf(name, {L"incmail.exe", L"radmin.exe", L"snagit32.exe", L"snagiteditor.exe", L"steam.exe"}) ||
      Contains(path, L"\\maxqda") || Contains(path, L"\\gomplayer\\gom.exe"))
    return sysMenu;
  if (IsAnyOf(name, {L"spotify.exe", L"foxit reader.exe"}) || Contains(path, L"\\intellect\\intellect.exe")) return true;
  if (Contains(path, L"\\kingsoft") && IsAnyOf(name, {L"wps.exe", L"et.exe", L"wpp.exe"})) return true;
  if (Contains(path, L"\\svenska spels poker\\poker.exe") || IsMediaCenterName(name)) return true;
  if (IsAnyOf(name, {L"mindmanager.exe", L"x1.exe"})) return true;
  if (EqualsNoCase(name, L"revu.exe") && Has(in.style, style::kThickFrame)) return true;
  // Shell folder windows count only when they have no owner.
  if (EqualsNoCase(name, L"explorer.exe") && in.shellFolderClass && !in.hasOwner) return true;
  // An application-frame window counts only from Windows 10 on, and only in two host processes.
  if (in.os.win10OrLater && in.applicationFrameClass)
    return IsAnyOf(name, {L"applicationframehost.exe", L"explorer.exe"});
  return false;
}

bool IsProperWindow(const EligibilityInputs& in) noexcept {
  // A caption bit or the forced-buttons property is enough, except for one executable, which is
  // left to the special rule that needs a thick frame.
  if ((Has(in.style, style::kCaption) || in.forceCaptionButtons) && !EqualsNoCase(in.lowerName, L"revu.exe")) return true;
  if (IsSpecialCaptionlessWindow(in)) return true;
  if (EqualsNoCase(in.lowerName, L"ehshell.exe")) return true;
  // The last rule needs a system menu or the forced-menu property, plus one executable and one of
  // two class names.
  return (Has(in.style, style::kSysMenu) || in.forceSystemMenu) && EqualsNoCase(in.lowerName, L"mstsc.exe") &&
         IsAnyOf(in.className, {L"TSSHELLWND", L"TscShellContainerClass"});
}

bool IsFullscreenWindow(const EligibilityInputs& in) noexcept {
  // The forced-buttons property plays no part here: only the caption bit and the special list
  // decide.
  return !Has(in.style, style::kCaption) && !IsSpecialCaptionlessWindow(in);
}

// ---------------------------------------------------------------------------------------------

TFormBorderStyle BorderStyleOf(std::uint32_t styleBits, std::uint32_t exStyle, std::wstring_view className) noexcept {
  TFormBorderStyle result = TFormBorderStyle::bsNone;
  // A thick frame wins over a plain border; with neither bit, the result starts as none.
  if (Has(styleBits, style::kThickFrame)) {
    result = TFormBorderStyle::bsSizeable;
  } else if (Has(styleBits, style::kBorder)) {
    result = TFormBorderStyle::bsSingle;
  }
  // The tool-window ex-style turns single and sizeable into their tool forms, except for one
  // class; a borderless tool window stays none.
  if (Has(exStyle, style::kExToolWindow) && !IsExcel7(className)) {
    if (result == TFormBorderStyle::bsSingle) result = TFormBorderStyle::bsToolWindow;
    if (result == TFormBorderStyle::bsSizeable) result = TFormBorderStyle::bsSizeToolWin;
  }
  // A modal frame applies only when no frame bit set the style, so thick frame plus modal frame
  // stays sizeable.
  if (Has(exStyle, style::kExDlgModalFrame) && result == TFormBorderStyle::bsNone) result = TFormBorderStyle::bsDialog;
  return result;
}

int CountSystemButtons(std::uint32_t styleBits, std::uint32_t exStyle, std::wstring_view className) noexcept {
  int count = 0;
  // A system menu, or one of the class names matched here, gives the single close button.
  if (Has(styleBits, style::kSysMenu) || EqualsNoCase(className, L"NUIDialog") ||
      ContainsNoCase(className, L"Chrome_WidgetWin_") || ContainsNoCase(className, L"YandexBrowser_WidgetWin_"))
    count = 1;
  // Tool windows never go beyond that one button.
  if (Has(exStyle, style::kExToolWindow) && !IsExcel7(className)) return count;
  // No system menu means 0 whatever else is set; otherwise a minimize or maximize box gives 3,
  // else a help button gives 2.
  if (count == 1 && (Has(styleBits, style::kMinimizeBox) || Has(styleBits, style::kMaximizeBox))) return 3;
  if (count == 1 && Has(exStyle, style::kExContextHelp)) return 2;
  return count;
}

CaptionButtonSize GetCaptionButtonSize(const CaptionSizeInputs& in, bool composited) noexcept {
  // Starts from the plain caption metrics; only an active style changes them.
  CaptionButtonSize size{in.captionWidth, in.captionHeight};
  if (!in.styleActive) return size;
  if (in.os.vistaOrLater) {
    // The Windows 8 range: win8OrLater set and win10OrLater not set.
    const bool win8Exactly = in.os.win8OrLater && !in.os.win10OrLater;
    if (win8Exactly && EqualsNoCase(in.styleName, L"AeroLite")) {
      // Width derived from height: captionHeight 22 gives RoundHalfEven(35.2) = 35.
      size.width = RoundHalfEven(in.captionHeight * 1.6);
    } else if (in.os.win10OrLater && composited) {
      // captionWidth 36 gives 46.8, rounded to 47, plus 4 is 51; captionHeight 22 gives 29.7,
      // rounded to 30, plus 4 is 34.
      size.width = RoundHalfEven(in.captionWidth * 1.3) + 4;
      size.height = RoundHalfEven(in.captionHeight * 1.35) + 4;
    }
  } else if (!(in.styleName.size() >= 10 && EqualsNoCase(in.styleName.substr(0, 10), L"Aero Style"))) {
    size.width = in.captionHeight;
  }
  return size;
}

int StdBtnWidth(const StdBtnWidthInputs& in) noexcept {
  // Tool styles use the small caption width with no style sizing.
  int width = IsToolStyle(in.border) ? in.smallCaptionWidth : GetCaptionButtonSize(in.caption, in.composited).width;
  const bool styleActive = in.caption.styleActive;
  // An image sets the width outright as its width plus margins, except on Windows 10+ without
  // composition.
  if (styleActive && in.image.valid && (!in.caption.os.win10OrLater || in.composited))
    width = in.image.width + in.image.margins;
  // Then scaled from 96 DPI: width 30 at 144 DPI gives 45.
  if (in.caption.os.vistaOrLater && in.image.valid && in.nonClientDpi != 96 && in.nonClientDpi > 0)
    width = MulDivRound(width, in.nonClientDpi, 96);
  // Without an image, an active style trims 2.
  if (styleActive && !in.image.valid) width -= 2;
  return width;
}

int GetSystemButtonsWidth(const SystemButtonsInputs& in, bool ignoreAccessibility) noexcept {
  // The measured width is used only when composited or for the listed window kinds, and only if
  // the caller does not ignore it.
  if (in.accessibilityValid && !ignoreAccessibility &&
      (in.composited || in.chromeFamily || in.officeRibbonWindow || in.mozillaChildrenEnumerated)) {
    int width = in.accessibilityWidth;
    if (in.os.win10OrLater) {
      // On Windows 10+ only the uncomposited case loses 4; earlier, composition loses 4, and a
      // window that is not maximized loses 4 more unless its one exempt flag is set.
      if (!in.composited) width -= 4;
    } else {
      if (in.composited) width -= 4;
      if (!in.mozilla && !in.maximized) width -= 4;
    }
    return width;
  }
  const int n = in.count;
  // Uncomposited or tool frames use plain multiples: 3 buttons of 30 give 90.
  if (!in.composited || IsToolStyle(in.border)) return n * in.stdBtnWidth;
  // Composited blocks use fixed ratios: a width of 30 gives 39 for one button, 65 for two and 91
  // for three; any other count returns one width.
  switch (n) {
    case 1: return in.stdBtnWidth * 133 / 100;
    case 2: return in.stdBtnWidth * 217 / 100;
    case 3: return in.stdBtnWidth * 3 + 1;
    default: return in.stdBtnWidth;
  }
}

Offset CalcOffset(const OffsetInputs& in, bool ignoreFloating) noexcept {
  const FrameMetrics& m = in.metrics;
  const int p = m.paddedBorder;
  Offset o;
  // The base is the frame thickness for the border style; bsSingle switches to the sizing frame
  // when a padded border exists, and bsNone stays at 0,0.
  switch (in.border) {
    case TFormBorderStyle::bsSingle:
      o = p == 0 ? Offset{m.dlgFrameX, m.dlgFrameY} : Offset{m.sizeFrameX, m.sizeFrameY};
      break;
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin:
      o = {m.sizeFrameX, m.sizeFrameY};
      break;
    case TFormBorderStyle::bsDialog:
    case TFormBorderStyle::bsToolWindow:
      o = {m.dlgFrameX, m.dlgFrameY};
      break;
    case TFormBorderStyle::bsNone:
      break;
  }
  const bool tool = IsToolStyle(in.border);
  // Maximized composited windows shift right 4 and up 2, and sizeable ones also add the padded
  // border.
  if (in.maximized && in.composited) {
    o.x += 4;
    o.y -= 2;
    if (in.border == TFormBorderStyle::bsSizeable) {
      o.x += p;
      o.y += p;
    }
    if (in.mozillaQuantumWin10) o.y += p - 3;
  } else if (o.x != 0 && o.y != 0) {
    o.x += p;
    o.y += p;
  }
  // Composited windows that are not maximized sit at y 0, except tool styles on Windows 10+.
  if (in.composited && !in.maximized && (!in.os.win10OrLater || !tool)) o.y = 0;
  if (in.liveMailBarHeight != 0) {
    o.x += 35;
    o.y += in.liveMailBarTopFromWindow - 2;
  }
  // With a floating window, x is measured from the block's start: a window from 100 to 900 with a
  // 120-wide block subtracts 680.
  if (in.floatingWindow && !ignoreFloating) o.x += in.windowLeft + in.buttonsBlockWidth - in.windowRight;
  // Without composition, per-kind corrections follow; after the first kind, at most one of the
  // three chained kinds applies.
  if (!in.composited) {
    if (in.visualStudioOwnedMain) {
      if (in.styleActive) {
        o.y -= in.maximized ? 1 : 5;
      } else if (in.maximized) {
        o.y += 1;
      }
    }
    if (in.chromeFamily) {
      if (in.maximized) {
        o.y -= 2;
      } else {
        o.y = -1;
      }
    } else if (in.mozilla && in.themeOpen && !in.maximized) {
      o.y -= 4;
    } else if (in.officeRibbonWindow && in.themeOpen && !in.maximized) {
      o.y -= 4;
    }
  }
  // On Windows 10+, non-tool frames are pulled left by two edge heights, and by 2 more without
  // composition.
  if (in.os.win10OrLater && !tool) {
    o.x -= 2 * m.edgeHeight;
    if (!in.composited) o.x -= 2;
  }
  return o;
}

// ---------------------------------------------------------------------------------------------

namespace {
int ScaleByDpi(int value, const ButtonSizeInputs& in) noexcept {
  // An unknown DPI (zero or negative), or matching values, leaves the value as is; otherwise it is
  // rounded, so 40 at 120 over 96 gives 50.
  if (in.nonClientDpi <= 0 || in.systemDpi <= 0 || in.nonClientDpi == in.systemDpi) return value;
  return MulDivRound(value, in.nonClientDpi, in.systemDpi);
}
}  // namespace

int ButtonWidth(const ButtonSizeInputs& in) noexcept {
  const bool tool = IsToolStyle(in.border);
  int width = 0;
  if (tool || in.toggle) {
    width = in.smallCaptionWidth;
    // Toggle buttons use the small caption width, halved from Windows 8 on: 22 gives 11.
    if (in.toggle && in.os.win8OrLater) width /= 2;
  } else {
    width = GetCaptionButtonSize(in.caption, in.composited).width;
  }
  // An open theme trims 2, and a valid image swaps that trim for minus its margins; composited
  // tool frames skip both.
  if (in.themeOpen && !(tool && in.composited)) {
    width -= 2;
    if (in.image.valid) width += 2 - in.image.margins;
  }
  if (in.composited && !tool) width -= 4;
  return ScaleByDpi(width, in);
}

int ButtonHeight(const ButtonSizeInputs& in) noexcept {
  const bool tool = IsToolStyle(in.border);
  const bool win8Exactly = in.os.win8OrLater && !in.os.win10OrLater;
  int height = 0;
  // Tool heights start from the small caption height, less 1 in the Windows 8 range and less 3
  // from Windows 10.
  if (tool) {
    height = in.smallCaptionHeight;
    if (win8Exactly) height -= 1;
    if (in.os.win10OrLater) height -= 3;
  } else if (in.composited && in.os.win10OrLater) {
    // Takes off the 4 that GetCaptionButtonSize added.
    height = GetCaptionButtonSize(in.caption, true).height - 4;
  } else {
    height = in.captionButtonHeight;
  }
  if (in.os.win10OrLater && !tool && in.composited) {
    // With edgeHeight 2, the maximized branch trims 7 and the other branch trims 5; a sizing frame
    // skips the second trim, except in one process.
    if (in.maximized && !in.applicationFrame && (!in.chromeFamily || in.skypeProcess) && !in.pickColorFromWindow) {
      height -= 2 * in.edgeHeight + 3;
    } else if (!in.sizingFrame || in.revuProcess) {
      height -= 2 * in.edgeHeight + 1;
    }
    // Two window kinds then get fixed increases.
    if (in.mozillaQuantumWin10) {
      height += 4;
    } else if (in.pickColorFromWindow && !in.revuProcess) {
      height += in.maximized ? 3 : 2;
    }
  }
  // Scaled the same way as the width, so both follow the non-client DPI.
  return ScaleByDpi(height, in);
}

}  // namespace dl::captionbuttons
