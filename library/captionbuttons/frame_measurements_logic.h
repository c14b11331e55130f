#pragma once
// What a foreign window's frame looks like to its caption buttons, as plain arithmetic over the
// window's styles, class and the system metrics: eligibility, border style, how many buttons of
// its own the window shows, the size of one standard caption button, the width of the window's
// own buttons, the frame offset of the button row and the size of one extra button. The Win32
// half (frame_measurements.h) gathers the inputs. No <windows.h>.
#include <cstdint>
#include <string_view>

#include "library/windows/process_flags_logic.h"

namespace dl::captionbuttons {

enum class TFormBorderStyle { bsNone = 0, bsSingle = 1, bsSizeable = 2, bsDialog = 3, bsToolWindow = 4, bsSizeToolWin = 5 };

[[nodiscard]] constexpr bool IsToolStyle(TFormBorderStyle s) noexcept {
  return s == TFormBorderStyle::bsToolWindow || s == TFormBorderStyle::bsSizeToolWin;
}

// The style bits the measurements read (the system's values).
namespace style {
inline constexpr std::uint32_t kCaption = 0x00C00000;
inline constexpr std::uint32_t kBorder = 0x00800000;
inline constexpr std::uint32_t kSysMenu = 0x00080000;
inline constexpr std::uint32_t kThickFrame = 0x00040000;
inline constexpr std::uint32_t kMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kExDlgModalFrame = 0x00000001;
inline constexpr std::uint32_t kExToolWindow = 0x00000080;
inline constexpr std::uint32_t kExContextHelp = 0x00000400;
inline constexpr std::uint32_t kExLayoutRtl = 0x00400000;
}  // namespace style

// Round to the nearest integer, halves to the even neighbour.
[[nodiscard]] int RoundHalfEven(double value) noexcept;
// value * numerator / denominator rounded half away from zero, as the system's MulDiv; -1 for a
// zero denominator.
[[nodiscard]] int MulDivRound(int value, int numerator, int denominator) noexcept;

// --- Eligibility -----------------------------------------------------------------------------

struct EligibilityInputs {
  std::uint32_t style = 0;
  std::wstring_view lowerName;  // executable file name, lower case
  std::wstring_view lowerPath;  // full path, lower case
  std::wstring_view className;
  bool forceCaptionButtons = false;  // property "ForceCaptionButtons"
  bool forceSystemMenu = false;      // property "ForceSystemMenu"
  bool hasOwner = false;
  bool shellFolderClass = false;       // class atom of "CabinetWClass" or "ExploreWClass"
  bool applicationFrameClass = false;  // class atom of "ApplicationFrameWindow"
  windows::OsVersionFlags os;
};

[[nodiscard]] bool IsSpecialCaptionlessWindow(const EligibilityInputs& in) noexcept;
[[nodiscard]] bool IsProperWindow(const EligibilityInputs& in) noexcept;
// The window has no caption of its own and is not one of the special captionless windows.
// (The video child test of one player is the Win32 half's.)
[[nodiscard]] bool IsFullscreenWindow(const EligibilityInputs& in) noexcept;

// --- The window's own buttons ----------------------------------------------------------------

[[nodiscard]] TFormBorderStyle BorderStyleOf(std::uint32_t style, std::uint32_t exStyle, std::wstring_view className) noexcept;
[[nodiscard]] int CountSystemButtons(std::uint32_t style, std::uint32_t exStyle, std::wstring_view className) noexcept;

struct CaptionButtonSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const CaptionButtonSize&, const CaptionButtonSize&) = default;
};

struct CaptionSizeInputs {
  int captionWidth = 0;   // non-client metrics' caption width and height
  int captionHeight = 0;
  bool styleActive = false;        // theme library present and a visual style active
  std::wstring_view styleName;     // the style file's base name, without path or ".msstyles"
  windows::OsVersionFlags os;
};
[[nodiscard]] CaptionButtonSize GetCaptionButtonSize(const CaptionSizeInputs& in, bool composited) noexcept;

// A button's main background image from the skin, when there is one.
struct BackgroundImage {
  bool valid = false;
  int width = 0;
  int margins = 0;
};

struct StdBtnWidthInputs {
  TFormBorderStyle border = TFormBorderStyle::bsSizeable;
  int smallCaptionWidth = 0;
  CaptionSizeInputs caption;
  bool composited = false;
  BackgroundImage image;
  int nonClientDpi = 96;
};
[[nodiscard]] int StdBtnWidth(const StdBtnWidthInputs& in) noexcept;

struct SystemButtonsInputs {
  int count = 0;  // CountSystemButtons
  int stdBtnWidth = 0;
  TFormBorderStyle border = TFormBorderStyle::bsSizeable;
  bool composited = false;
  bool maximized = false;
  // Measured from the title bar's accessibility tree.
  bool accessibilityValid = false;
  int accessibilityWidth = 0;
  bool chromeFamily = false;
  bool officeRibbonWindow = false;  // Office process, ribbon caption, file major version above 14
  bool mozilla = false;
  bool mozillaChildrenEnumerated = false;
  windows::OsVersionFlags os;
};
[[nodiscard]] int GetSystemButtonsWidth(const SystemButtonsInputs& in, bool ignoreAccessibility) noexcept;

// --- The frame offset of the button row ------------------------------------------------------

struct FrameMetrics {
  int paddedBorder = 0;
  int dlgFrameX = 0, dlgFrameY = 0;
  int sizeFrameX = 0, sizeFrameY = 0;
  int edgeHeight = 0;
};

struct OffsetInputs {
  TFormBorderStyle border = TFormBorderStyle::bsSizeable;
  FrameMetrics metrics;
  bool maximized = false;
  bool composited = false;
  bool mozilla = false;
  bool mozillaQuantumWin10 = false;
  bool chromeFamily = false;
  bool officeRibbonWindow = false;
  bool themeOpen = false;    // the trigger holds a theme handle
  bool styleActive = false;  // a visual style is active
  bool visualStudioOwnedMain = false;
  int liveMailBarHeight = 0;       // 0: no such child
  int liveMailBarTopFromWindow = 0;
  bool floatingWindow = false;
  int windowLeft = 0, windowRight = 0, buttonsBlockWidth = 0;
  windows::OsVersionFlags os;
};

struct Offset {
  int x = 0;
  int y = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};
[[nodiscard]] Offset CalcOffset(const OffsetInputs& in, bool ignoreFloating) noexcept;

// --- One extra button ------------------------------------------------------------------------

struct ButtonSizeInputs {
  TFormBorderStyle border = TFormBorderStyle::bsSizeable;
  bool toggle = false;
  bool composited = false;
  bool themeOpen = false;
  BackgroundImage image;
  CaptionSizeInputs caption;
  int smallCaptionWidth = 0, smallCaptionHeight = 0;  // small caption button metrics
  int captionButtonHeight = 0;                         // caption button height metric
  int edgeHeight = 0;
  bool maximized = false;
  bool applicationFrame = false;
  bool chromeFamily = false;
  bool skypeProcess = false;
  bool revuProcess = false;
  bool sizingFrame = false;
  bool mozillaQuantumWin10 = false;
  bool pickColorFromWindow = false;
  int nonClientDpi = 96;
  int systemDpi = 96;
  windows::OsVersionFlags os;
};
[[nodiscard]] int ButtonWidth(const ButtonSizeInputs& in) noexcept;
[[nodiscard]] int ButtonHeight(const ButtonSizeInputs& in) noexcept;

// --- The window's own buttons by its own hit test --------------------------------------------

// Walks in from the window's outer edge (its right edge, or its left edge when mirrored) along
// one caption row while hitTest(distance from that edge) answers one of the own-button codes,
// after first skipping at most `frameLimit` pixels of frame; answers the distance at which the
// own buttons end, or 0 when none answered or they reach further than `maxExtent` (a window
// whose own answers cannot be the standard buttons').
template <typename HitTest>
[[nodiscard]] int OwnButtonsExtent(HitTest&& hitTest, int frameLimit, int maxExtent) {
  const auto isOwnButton = [](int code) { return code == 8 || code == 9 || code == 20 || code == 21; };
  int d = 1;
  while (d <= frameLimit && !isOwnButton(hitTest(d))) ++d;
  if (d > frameLimit) return 0;
  while (d <= maxExtent && isOwnButton(hitTest(d))) ++d;
  return d > maxExtent ? 0 : d - 1;
}

}  // namespace dl::captionbuttons
