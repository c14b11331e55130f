// The measurements of a foreign window's frame from its styles, class, process and the system
// metrics: eligibility, border style, own buttons, standard button size, frame offset.
#include "library/captionbuttons/frame_measurements_logic.h"

#include <gtest/gtest.h>

namespace dl::captionbuttons {
namespace {

using B = TFormBorderStyle;
constexpr std::uint32_t kOverlapped = 0x00CF0000;  // WS_OVERLAPPEDWINDOW
// Between them the two constants cover both sides of each rule below: in these tables kOverlapped
// gives a sizeable border and three own buttons, while kDialog gives a single border and only the
// close button.
constexpr std::uint32_t kDialog = 0x00C80000;      // WS_CAPTION | WS_SYSMENU (no sizing frame)

// Each helper sets every cumulative "or later" flag up to its version, and Win8 builds on Win7. A
// default OsVersionFlags has none set, so it stands for a system before Vista.
windows::OsVersionFlags Win10() {
  windows::OsVersionFlags os;
  os.vistaOrLater = os.win7OrLater = os.win8OrLater = os.win81OrLater = os.win10OrLater = true;
  return os;
}
windows::OsVersionFlags Win7() {
  windows::OsVersionFlags os;
  os.vistaOrLater = os.win7OrLater = true;
  return os;
}
windows::OsVersionFlags Win8() {
  windows::OsVersionFlags os = Win7();
  os.win8OrLater = true;
  return os;
}

TEST(FrameMeasurements, RoundingTakesHalvesToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(45.5), 46);
  EXPECT_EQ(RoundHalfEven(46.5), 46);
  EXPECT_EQ(RoundHalfEven(29.7), 30);
  EXPECT_EQ(RoundHalfEven(35.2), 35);
  EXPECT_EQ(MulDivRound(26, 144, 96), 39);
  EXPECT_EQ(MulDivRound(25, 3, 2), 38);  // 37.5 away from zero, as the system's MulDiv
  // A zero divisor yields -1 instead of dividing.
  EXPECT_EQ(MulDivRound(1, 1, 0), -1);
}

// The sizing frame picks sizeable or single, and the tool-window extended style turns either into
// its tool variant. An EXCEL7 class, matched as upper or lower case, keeps the plain border. A
// modal frame without these styles gives bsDialog, and with neither the border is bsNone.
TEST(FrameMeasurements, BorderStyleFollowsFrameToolWindowAndModalFrame) {
  struct Case {
    std::uint32_t style, exStyle;
    const wchar_t* cls;
    B expected;
  } cases[] = {
      {kOverlapped, 0, L"Notepad", B::bsSizeable},
      {kDialog, 0, L"#32770", B::bsSingle},
      {kOverlapped, style::kExToolWindow, L"Tool", B::bsSizeToolWin},
      {kDialog, style::kExToolWindow, L"Tool", B::bsToolWindow},
      {kOverlapped, style::kExToolWindow, L"EXCEL7", B::bsSizeable},  // keeps its style
      {kDialog, style::kExToolWindow, L"excel7", B::bsSingle},
      {0x80000000, style::kExDlgModalFrame, L"Popup", B::bsDialog},
      {0x80000000, 0, L"Popup", B::bsNone},
  };
  // Each failed expectation streams the class and style, so the failing row of the table can be
  // told apart.
  for (const Case& c : cases) EXPECT_EQ(BorderStyleOf(c.style, c.exStyle, c.cls), c.expected) << c.cls << " " << c.style;
}

// The system menu alone yields the close button. A single minimize or maximize box yields three,
// so one box brings both, and context help adds one. A tool window keeps only the close button
// unless its class is EXCEL7. Without a system menu the count is 0, except that the
// Chrome_WidgetWin_1 and NUIDialog classes still get buttons.
TEST(FrameMeasurements, OwnButtonsAreCountedFromSystemMenuBoxesAndContextHelp) {
  struct Case {
    std::uint32_t style, exStyle;
    const wchar_t* cls;
    int expected;
  } cases[] = {
      {kOverlapped, 0, L"Notepad", 3},
      {kDialog, 0, L"Dlg", 1},  // system menu only: the close button
      {kDialog | style::kMaximizeBox, 0, L"Dlg", 3},
      {kDialog, style::kExContextHelp, L"Dlg", 2},
      {kOverlapped, style::kExToolWindow, L"Tool", 1},
      {kOverlapped, style::kExToolWindow, L"EXCEL7", 3},
      {style::kCaption, 0, L"NoMenu", 0},
      {style::kCaption, 0, L"Chrome_WidgetWin_1", 1},
      {style::kCaption | style::kMinimizeBox, 0, L"NUIDialog", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(CountSystemButtons(c.style, c.exStyle, c.cls), c.expected) << c.cls << " " << c.style;
}

TEST(FrameMeasurements, CaptionButtonSizeFollowsStyleVersionAndComposition) {
  // The first result is the raw caption metrics: when the bool is false, 35 x 22 comes back
  // unchanged.
  CaptionSizeInputs in{35, 22, true, L"aero", Win10()};
  EXPECT_EQ(GetCaptionButtonSize(in, false), (CaptionButtonSize{35, 22}));
  // 35 x 1.3 = 45.5 rounds to 46, 22 x 1.35 = 29.7 to 30; each plus 4.
  EXPECT_EQ(GetCaptionButtonSize(in, true), (CaptionButtonSize{50, 34}));
  in.os = Win8();
  in.styleName = L"AEROLITE";
  // On Windows 8 with this style, the width comes from the height: 22 x 1.6 = 35.2 rounds to 35,
  // and the height stays 22.
  EXPECT_EQ(GetCaptionButtonSize(in, true), (CaptionButtonSize{35, 22}));  // 22 x 1.6 = 35.2
  in.captionHeight = 25;
  // The width still tracks the height: 25 x 1.6 = 40.
  EXPECT_EQ(GetCaptionButtonSize(in, false).width, 40);
  in.os = {};  // before Vista: a style other than "Aero Style..." has square buttons
  in.styleName = L"Luna";
  // Both sides take the caption height of 25, so the buttons are square.
  EXPECT_EQ(GetCaptionButtonSize(in, false), (CaptionButtonSize{25, 25}));
  in.styleName = L"Aero Style Blue";
  EXPECT_EQ(GetCaptionButtonSize(in, false), (CaptionButtonSize{35, 25}));
  in.styleActive = false;
  in.os = Win10();
  // An inactive style disables the composited scaling even on Windows 10, so the raw 35 x 25 comes
  // back.
  EXPECT_EQ(GetCaptionButtonSize(in, true), (CaptionButtonSize{35, 25}));
}

TEST(FrameMeasurements, StandardWidthLosesTwoUnderAStyleWithoutSkinImageAndScalesAnImage) {
  StdBtnWidthInputs in;
  in.caption = {26, 18, false, L"", Win7()};
  in.smallCaptionWidth = 15;
  // With the style inactive, the width is the caption width of 26.
  EXPECT_EQ(StdBtnWidth(in), 26);
  in.caption.styleActive = true;
  // An active style with no skin image takes 2 off: 26 - 2 = 24.
  EXPECT_EQ(StdBtnWidth(in), 24);
  in.border = B::bsToolWindow;
  // A tool window uses the small caption width instead: 15 - 2 = 13.
  EXPECT_EQ(StdBtnWidth(in), 13);
  in.border = B::bsSizeable;
  in.image = {true, 30, 2};
  in.nonClientDpi = 144;
  // The image width and its extra value are scaled by the non-client DPI over 96: 32 x 144 / 96 =
  // 48.
  EXPECT_EQ(StdBtnWidth(in), 48);  // (30 + 2) x 1.5
}

TEST(FrameMeasurements, OwnButtonsWidthOfACompositedWindowFollowsTheSystemsProportions) {
  SystemButtonsInputs in;
  in.stdBtnWidth = 46;
  in.composited = true;
  in.count = 3;
  // The composited widths are not plain multiples of 46. Three buttons give 139 against 3 x 46 =
  // 138, then 99 for two, 61 for one, and 46 even for none.
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 139);
  in.count = 2;
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 99);
  in.count = 1;
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 61);
  in.count = 0;
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 46);
  in.composited = false;
  in.count = 3;
  // Without composition, three buttons are 3 x 46 = 138.
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 138);
  // Accessibility measurements win where they apply, unless ignored.
  in.accessibilityValid = true;
  in.accessibilityWidth = 150;
  in.chromeFamily = true;
  in.os = Win10();
  // With valid accessibility data on a Chrome-family window under Windows 10, the result is 146.
  // This differs from both the computed 138 and the reported 150. Passing true for the second
  // argument ignores that data and gives 138 again.
  EXPECT_EQ(GetSystemButtonsWidth(in, false), 146);
  EXPECT_EQ(GetSystemButtonsWidth(in, true), 138);
}

TEST(FrameMeasurements, OffsetUsesDialogMetricsForASingleBorderOnlyWithoutPaddedBorder) {
  OffsetInputs in;
  in.metrics = {0, 3, 3, 4, 4, 2};
  in.border = B::bsSingle;
  // A single border with no padded border takes the {3, 3} offset. Once the padded border is 4, it
  // moves to {8, 8}. A dialog border gives {7, 7} and no border gives {0, 0}.
  EXPECT_EQ(CalcOffset(in, true), (Offset{3, 3}));
  in.metrics.paddedBorder = 4;
  EXPECT_EQ(CalcOffset(in, true), (Offset{8, 8}));
  in.border = B::bsDialog;
  EXPECT_EQ(CalcOffset(in, true), (Offset{7, 7}));
  in.border = B::bsNone;
  EXPECT_EQ(CalcOffset(in, true), (Offset{0, 0}));
}

TEST(FrameMeasurements, OffsetOfMaximizedCompositedAndWindows10Frames) {
  OffsetInputs in;
  in.metrics = {4, 3, 3, 4, 4, 2};
  in.border = B::bsSizeable;
  in.maximized = true;
  in.composited = true;
  // A maximized composited sizeable frame is offset {12, 6}. Each following step changes one input
  // and keeps the rest, so every expectation depends on the ones above it.
  EXPECT_EQ(CalcOffset(in, true), (Offset{12, 6}));
  in.maximized = false;
  EXPECT_EQ(CalcOffset(in, true), (Offset{8, 0}));  // composited: the row starts at the top
  in.os = Win10();
  EXPECT_EQ(CalcOffset(in, true), (Offset{4, 0}));  // minus twice the edge
  in.composited = false;
  EXPECT_EQ(CalcOffset(in, true), (Offset{2, 8}));  // and two more without composition
  in.border = B::bsSizeToolWin;
  // A sizeable tool window does not get the Windows 10 adjustment that gave {2, 8} on the plain
  // sizeable frame; it is offset {8, 8}.
  EXPECT_EQ(CalcOffset(in, true), (Offset{8, 8}));
  in.chromeFamily = true;
  // Chrome-family windows pull the row one pixel above the frame.
  EXPECT_EQ(CalcOffset(in, true).y, -1);
}

TEST(FrameMeasurements, OffsetFollowsTheFloatingWindowUnlessIgnored) {
  OffsetInputs in;
  in.metrics = {0, 3, 3, 4, 4, 2};
  in.floatingWindow = true;
  in.windowLeft = 100;
  in.windowRight = 900;
  in.buttonsBlockWidth = 200;
  // With true, the floating window is ignored and only the frame offset of 4 remains.
  EXPECT_EQ(CalcOffset(in, true).x, 4);
  // With false, the row follows the floating window's right edge: 4 + 100 + 200 - 900 = -496.
  EXPECT_EQ(CalcOffset(in, false).x, 4 + 100 + 200 - 900);
}

TEST(FrameMeasurements, ButtonSizeOfToolWindowsToggleButtonsAndScaledWindows) {
  ButtonSizeInputs in;
  in.caption = {26, 18, false, L"", Win7()};
  in.smallCaptionWidth = 16;
  in.smallCaptionHeight = 15;
  in.captionButtonHeight = 18;
  // On Windows 7 with the style inactive, the width is the caption width of 26 and the height is
  // 18.
  EXPECT_EQ(ButtonWidth(in), 26);
  EXPECT_EQ(ButtonHeight(in), 18);
  in.toggle = true;
  EXPECT_EQ(ButtonWidth(in), 16);
  in.os = Win8();
  // This row sets the outer os to Windows 8 while caption.os stays Windows 7, and the halving
  // follows the outer field: 16 / 2 = 8.
  EXPECT_EQ(ButtonWidth(in), 8);  // the toggle button is half a small button from Windows 8 on
  in.toggle = false;
  in.border = B::bsToolWindow;
  // The tool-window height is one less than the small caption height of 15.
  EXPECT_EQ(ButtonHeight(in), 14);  // exactly Windows 8: one less
  in.border = B::bsSizeable;
  in.themeOpen = true;
  // An open theme takes 2 off the width: 26 - 2 = 24.
  EXPECT_EQ(ButtonWidth(in), 24);
  in.nonClientDpi = 144;
  EXPECT_EQ(ButtonWidth(in), 36);
  // Both sides scale by 144 / 96: 24 becomes 36 and 18 becomes 27.
  EXPECT_EQ(ButtonHeight(in), 27);
}

// A window is proper when it has a caption, or when forceCaptionButtons is set; forcing does not
// clear the fullscreen flag. Some processes have their own rules: revu.exe needs a sizeable frame
// even with a caption, and steam.exe needs a system menu. Media Center is accepted as "media
// center 12" but not as "media center x". ApplicationFrameWindow counts only inside explorer.exe.
// mstsc and ehshell are both proper and fullscreen.
TEST(FrameMeasurements, EligibilityTakesCaptionsForcedWindowsAndTheSpecialCaptionlessOnes) {
  struct Case {
    std::uint32_t style;
    const wchar_t* name;
    const wchar_t* path;
    const wchar_t* cls;
    bool force, shellFolder, appFrame;
    bool proper, fullscreen;
  } cases[] = {
      {kOverlapped, L"notepad.exe", L"c:\\windows\\notepad.exe", L"Notepad", false, false, false, true, false},
      {0x80000000, L"notepad.exe", L"c:\\windows\\notepad.exe", L"Popup", false, false, false, false, true},
      {0x80000000, L"notepad.exe", L"c:\\windows\\notepad.exe", L"Popup", true, false, false, true, true},
      {0x80000000, L"spotify.exe", L"c:\\spotify\\spotify.exe", L"Chrome_WidgetWin_0", false, false, false, true, false},
      {kOverlapped, L"revu.exe", L"c:\\revu\\revu.exe", L"Revu", false, false, false, true, false},
      {kDialog, L"revu.exe", L"c:\\revu\\revu.exe", L"Revu", false, false, false, false, false},
      {0x80000000 | style::kThickFrame, L"revu.exe", L"c:\\revu\\revu.exe", L"Revu", false, false, false, true, false},
      {0x80000000, L"revu.exe", L"c:\\revu\\revu.exe", L"Revu", false, false, false, false, true},
      {0x80000000, L"steam.exe", L"c:\\steam\\steam.exe", L"Steam", false, false, false, false, true},
      {0x80000000 | style::kSysMenu, L"steam.exe", L"c:\\steam\\steam.exe", L"Steam", false, false, false, true, false},
      {0x80000000, L"media center 12.exe", L"c:\\mc\\media center 12.exe", L"MC", false, false, false, true, false},
      {0x80000000, L"media center x.exe", L"c:\\mc\\media center x.exe", L"MC", false, false, false, false, true},
      {0x80000000, L"explorer.exe", L"c:\\windows\\explorer.exe", L"CabinetWClass", false, true, false, true, false},
      {0x80000000, L"explorer.exe", L"c:\\windows\\explorer.exe", L"ApplicationFrameWindow", false, false, true, true, false},
      {0x80000000, L"app.exe", L"c:\\app.exe", L"ApplicationFrameWindow", false, false, true, false, true},
      {0x80000000 | style::kSysMenu, L"mstsc.exe", L"c:\\windows\\mstsc.exe", L"TscShellContainerClass", false, false, false, true, true},
      {0x80000000, L"ehshell.exe", L"c:\\windows\\ehshell.exe", L"eHome", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    EligibilityInputs in;
    in.style = c.style;
    in.lowerName = c.name;
    in.lowerPath = c.path;
    in.className = c.cls;
    in.forceCaptionButtons = c.force;
    in.shellFolderClass = c.shellFolder;
    in.applicationFrameClass = c.appFrame;
    // Every row is judged under Windows 10, so version-dependent branches below Windows 10 are not
    // exercised here.
    in.os = Win10();
    EXPECT_EQ(IsProperWindow(in), c.proper) << c.name << " " << c.cls << " " << c.style;
    EXPECT_EQ(IsFullscreenWindow(in), c.fullscreen) << c.name << " " << c.cls << " " << c.style;
  }
}

}  // namespace
}  // namespace dl::captionbuttons
