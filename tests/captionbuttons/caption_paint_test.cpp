// Caption buttons painted on real windows under Wine, checked on the screen's pixels: a skin of
// solid icons made in this process, three buttons, every state (normal, hot with the real
// mouse, pressed, inactive, inactive hot) compared with what the skin's images give at the
// layout's rectangles; the buttons in the first frame, through resizes and caption changes, and
// gone without a trace when the rule goes. Runs as it finds the prefix (visual style on or off,
// 96 or 144 DPI); ctest runs it in each.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/colorized_glyph.h"
#include "library/captionbuttons/icon_manager_pool.h"
#include "library/windows/process_flags.h"
#include "platform/system_functions.h"
#include "tests/support/screen_grab.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/test_icons.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

namespace sb = protocol::skin_blob;
using dl::test::PumpUntil;

// Background colours by state, and the picture's two glyphs (0xRRGGBB).
constexpr std::uint32_t kMain = 0xC02020, kHot = 0x20C020, kDown = 0x2020C0, kInactive = 0x808080,
                        kInactiveHot = 0xC0C020, kSmall = 0xC020C0, kGlyph = 0xFFFFFF, kGlyphInverted = 0x000000;
constexpr int kPictureSize = 8;  // the picture's size in the skin, at 96 DPI

bool StyleActive() {
  const auto isThemeActive = platform::Theme().isThemeActive;
  return isThemeActive && isThemeActive();
}

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

// What the screen shows in `r`, as 0xRRGGBB rows.
using Grab = dl::test::ScreenGrab;
using dl::test::GrabScreen;

// Runs xdotool with these arguments (Wine starts the Unix program) and waits for it.
void Xdotool(const std::string& args) {
  std::string command = "Z:\\usr\\bin\\xdotool " + args;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "xdotool did not start";
    return;
  }
  ::WaitForSingleObject(pi.hProcess, 10000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

void MouseTo(int x, int y) {
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  PumpUntil([&] {
    POINT pt{};
    return ::GetCursorPos(&pt) && pt.x == x && pt.y == y;
  }, 3s);
}

// Where a state's look is on the screen: the background inside the painted rectangle, the
// picture centred in it.
struct Look {
  std::uint32_t background;
  std::uint32_t glyph;
};

// The painted rectangle of a title-bar button without composition, on the screen: the layout
// rectangle less one pixel at each side, and the buffer's inset of one and two; the skin's
// margins of 2 leave it as it is.
RECT PaintedRect(const RECT& screen) { return {screen.left + 2, screen.top + 2, screen.right - 2, screen.bottom - 2}; }

// Centred; in a right-to-left window centred from the right (the DC is mirrored).
RECT PictureRect(const RECT& painted, int dpi, bool rtl) {
  const int w = std::min<int>(::MulDiv(kPictureSize, dpi, 96), painted.right - painted.left);
  const int h = std::min<int>(::MulDiv(kPictureSize, dpi, 96), painted.bottom - painted.top);
  const int x = rtl ? painted.right - (painted.right - painted.left - w) / 2 - w : painted.left + (painted.right - painted.left - w) / 2;
  const int y = painted.top + (painted.bottom - painted.top - h) / 2;
  return {x, y, x + w, y + h};
}

// Every pixel of the painted rectangle as the skin's images give it; the first difference.
std::string CompareLook(const RECT& screenRect, const Look& look, int dpi, bool rtl = false) {
  const RECT painted = PaintedRect(screenRect);
  const RECT picture = PictureRect(painted, dpi, rtl);
  const Grab g = GrabScreen(painted);
  for (int y = painted.top; y < painted.bottom; ++y)
    for (int x = painted.left; x < painted.right; ++x) {
      const POINT pt{x, y};
      const std::uint32_t expected = ::PtInRect(&picture, pt) ? look.glyph : look.background;
      if (g.At(x, y) != expected) {
        char text[160];
        std::snprintf(text, sizeof(text), "at %d,%d: %06X, expected %06X (painted %ld,%ld..%ld,%ld)", x, y, g.At(x, y), expected,
                      painted.left, painted.top, painted.right, painted.bottom);
        return text;
      }
    }
  return {};
}

// Polls until every button shows the look; the last difference otherwise.
std::string WaitForLook(const std::vector<RECT>& rects, const Look& look, int dpi, bool rtl = false,
                        std::chrono::milliseconds limit = 3s) {
  std::string difference;
  PumpUntil([&] {
    difference.clear();
    for (const RECT& r : rects) {
      difference = CompareLook(r, look, dpi, rtl);
      if (!difference.empty()) return false;
    }
    return true;
  }, limit);
  return difference;
}

sb::SkinSpec Skin(const std::string& name, std::vector<sb::ImageSpec> images, std::optional<std::string> options = {}) {
  sb::SkinSpec skin;
  skin.name = name;
  skin.images = std::move(images);
  skin.options = std::move(options);
  return skin;
}

class CaptionPaintTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    pool = model::RefPtr<TIconManagerPool>(new TIconManagerPool());
    rules::SetProcessIconManagerPool(model::RefPtr<rules::IIconManagerPool>(pool.Get()));
    dpi = ScreenDpi();
    // Parked where no test window goes, so that no button starts hot.
    MouseTo(5, 1000);
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    rules::SetProcessIconManagerPool(nullptr);
  }

  // The full skin: every state's background, the small one, and the picture of the test
  // action's operation "A" with its inverted glyph.
  std::vector<sb::ImageSpec> FullImages(bool withInactiveHot = true, bool withSmall = true) {
    std::vector<sb::ImageSpec> images = {
        Image("CAPTIONBUTTONBACKGROUND", main.get(), 16, 16, 2),
        Image("CAPTIONBUTTONBACKGROUND_HOT", hot.get(), 16, 16, 2),
        Image("CAPTIONBUTTONBACKGROUND_DOWN", down.get(), 16, 16, 2),
        Image("CAPTIONBUTTONBACKGROUND_INACTIVE", inactive.get(), 16, 16, 2),
        Image("IMG_A", glyph.get(), kPictureSize, kPictureSize, 0, glyphInverted.get()),
    };
    if (withInactiveHot) images.push_back(Image("CAPTIONBUTTONBACKGROUND_INACTIVE_HOT", inactiveHot.get(), 16, 16, 2));
    if (withSmall) images.push_back(Image("CAPTIONBUTTONBACKGROUND_SMALL", small.get(), 16, 16, 2));
    return images;
  }
  void Publish(const std::vector<sb::SkinSpec>& skins) { pool->SetIconManagerParamsString(sb::WriteSkins(skins)); }

  model::RefPtr<TEACaptionButtonTrigger> ExtendStyled(HWND wnd, const std::wstring& rule) {
    windows.push_back(wnd);
    auto ext = ExtendWindow(rule, wnd);
    if (!ext) return {};
    PumpUntil([] { return false; }, 50ms);
    return CaptionTrigger(*ext);
  }
  static std::vector<RECT> Rects(TEACaptionButtonTrigger& trigger) {
    std::vector<RECT> rects;
    for (auto& b : Buttons(trigger)) rects.push_back(b->GetScreenRect());
    return rects;
  }
  // The window's caption strip on the screen, from the top edge to the client area.
  static RECT CaptionStrip(HWND wnd) {
    RECT window{}, client{};
    ::GetWindowRect(wnd, &window);
    ::GetClientRect(wnd, &client);
    ::MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return {window.left, window.top, window.right, client.top};
  }
  // Detaches the extenders made so far, as the dispatcher does when the rule goes.
  void RemoveRules() {
    for (auto& e : owner->extenders) {
      e->DetachWindow();
      e->Unbind();
      e->Done();
    }
    owner->extenders.clear();
  }

  model::RefPtr<TIconManagerPool> pool;
  int dpi = 96;
  platform::UniqueIcon main = SolidIcon(16, kMain), hot = SolidIcon(16, kHot), down = SolidIcon(16, kDown),
                       inactive = SolidIcon(16, kInactive), inactiveHot = SolidIcon(16, kInactiveHot),
                       small = SolidIcon(16, kSmall), glyph = SolidIcon(16, kGlyph),
                       glyphInverted = SolidIcon(16, kGlyphInverted);
};

const std::wstring kSkinRule = L"\\skin=Glass";

TEST_F(CaptionPaintTest, EveryStateShowsTheSkinsImagesAtTheLayoutRectangles) {
  Publish({Skin("Glass", FullImages())});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger && trigger->IsAttached());
  std::printf("visual style %s, %d DPI\n", StyleActive() ? "on" : "off", dpi);
  const std::vector<RECT> rects = Rects(*trigger);
  ASSERT_EQ(rects.size(), 3u);

  // Normal: the main background and the picture.
  EXPECT_EQ(WaitForLook(rects, {kMain, kGlyph}, dpi), "");

  // Hot, with the real mouse on the middle button: the hot background and the inverted glyph;
  // the others stay normal. Leaving, the hot timer takes the hover look away by itself.
  const RECT& middle = rects[1];
  MouseTo((middle.left + middle.right) / 2, (middle.top + middle.bottom) / 2);
  trigger->Draw(true);
  EXPECT_EQ(WaitForLook({middle}, {kHot, kGlyphInverted}, dpi), "");
  EXPECT_EQ(WaitForLook({rects[0], rects[2]}, {kMain, kGlyph}, dpi), "");
  MouseTo(5, 1000);
  EXPECT_EQ(WaitForLook({middle}, {kMain, kGlyph}, dpi), "") << "the hover look outlived the mouse";

  // Pressed (the left button went down on it): the pressed background and the inverted glyph.
  auto buttons = Buttons(*trigger);
  buttons[2]->SetPressed(true);
  trigger->DrawButtonsNow();
  EXPECT_EQ(WaitForLook({rects[2]}, {kDown, kGlyphInverted}, dpi), "");
  buttons[2]->SetPressed(false);
  trigger->DrawButtonsNow();
  EXPECT_EQ(WaitForLook({rects[2]}, {kMain, kGlyph}, dpi), "");

  // Inactive: another window takes the foreground (below this one's caption).
  HWND other = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 300, 200);
  windows.push_back(other);
  ::SetWindowPos(other, nullptr, 700, 600, 300, 200, SWP_NOZORDER);
  ::SetForegroundWindow(other);
  EXPECT_EQ(WaitForLook(rects, {kInactive, kGlyph}, dpi), "");
  // Inactive and hot.
  MouseTo((rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2);
  trigger->Draw(true);
  EXPECT_EQ(WaitForLook({rects[0]}, {kInactiveHot, kGlyphInverted}, dpi), "");
  MouseTo(5, 1000);
  EXPECT_EQ(WaitForLook({rects[0]}, {kInactive, kGlyph}, dpi), "");

  // Active again.
  ::SetForegroundWindow(wnd);
  EXPECT_EQ(WaitForLook(rects, {kMain, kGlyph}, dpi), "");
}

TEST_F(CaptionPaintTest, ButtonsAreInTheFirstFrameAndComeBackAfterCaptionChangesAndResizes) {
  Publish({Skin("Glass", FullImages())});
  HWND wnd = ::CreateWindowExW(0, L"DlCaptionButtonsTestWindow", L"First frame", WS_OVERLAPPEDWINDOW, 120, 100, 640, 300,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!wnd) {
    // The class is registered by the first styled window.
    ::DestroyWindow(NewStyledWindow(WS_OVERLAPPEDWINDOW, 0));
    wnd = ::CreateWindowExW(0, L"DlCaptionButtonsTestWindow", L"First frame", WS_OVERLAPPEDWINDOW, 120, 100, 640, 300,
                            nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ASSERT_TRUE(wnd);
  windows.push_back(wnd);
  auto ext = ExtendWindow(ButtonsRule(3, kSkinRule), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(trigger);
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  ::UpdateWindow(wnd);
  // Painted with the frame itself: no timer had its turn yet.
  std::vector<RECT> rects = Rects(*trigger);
  for (const RECT& r : rects) EXPECT_EQ(CompareLook(r, {kMain, kGlyph}, dpi), "") << "not in the first frame";

  // The window's new caption text repaints the caption: the buttons come back.
  ::SetWindowTextW(wnd, L"Another caption, rather longer than the first one was");
  EXPECT_EQ(WaitForLook(rects, {kMain, kGlyph}, dpi), "");

  // 200 resizes: after each group the buttons stand where the layout puts them.
  const DWORD gdiBefore = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 200; ++i) {
    ::SetWindowPos(wnd, nullptr, 0, 0, 500 + (i * 7) % 300, 260 + (i * 3) % 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (i % 40 == 39) {
      EXPECT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "") << "after resize " << i + 1;
    }
  }
  EXPECT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
  // Wine counts no GDI objects (GetGuiResources answers 0): there, a leak shows as the process's
  // handle table running out, after which nothing can be painted. 30 000 repaints of three
  // buttons exhaust it with one object lost in every repaint.
  for (int i = 0; i < 30000; ++i) trigger->DrawButtonsNow();
  const DWORD gdiAfter = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  EXPECT_LE(gdiAfter, gdiBefore + 2) << "GDI objects grew over the repaints";
  HDC probe = ::CreateCompatibleDC(nullptr);
  EXPECT_TRUE(probe) << "GDI handles ran out";
  if (probe) ::DeleteDC(probe);
  // Painted over, the buttons come back: there were handles left to paint them with.
  ::RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
}

TEST_F(CaptionPaintTest, RemovingTheRuleLeavesTheUnextendedFramePixelForPixel) {
  Publish({Skin("Glass", FullImages())});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  windows.push_back(wnd);
  PumpUntil([] { return false; }, 200ms);
  const RECT strip = CaptionStrip(wnd);
  const Grab before = GrabScreen(strip);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  ASSERT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
  EXPECT_FALSE(GrabScreen(strip) == before);
  trigger = nullptr;
  RemoveRules();
  Grab after;
  EXPECT_TRUE(PumpUntil([&] { return (after = GrabScreen(strip)) == before; }, 3s)) << "the frame kept something of the buttons";
}

TEST_F(CaptionPaintTest, RightToLeftWindowsShowTheButtonsAtTheirMirroredPlaces) {
  Publish({Skin("Glass", FullImages())});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, WS_EX_LAYOUTRTL, 640, 300);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  const std::vector<RECT> rects = Rects(*trigger);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  // Mirrored: the row starts at the window's left side.
  EXPECT_LT(rects[0].left - window.left, window.right - rects[0].right);
  const std::string difference = WaitForLook(rects, {kMain, kGlyph}, dpi, true);
  EXPECT_EQ(difference, "");
  if (!difference.empty()) {
    // Where the main background is instead, along the middle row of the caption.
    const RECT strip = CaptionStrip(wnd);
    const int y = (rects[0].top + rects[0].bottom) / 2;
    const Grab g = GrabScreen({strip.left, y, strip.right, y + 1});
    std::string runs;
    for (int x = strip.left; x < strip.right; ++x)
      if (g.At(x, y) == kMain && (x == strip.left || g.At(x - 1, y) != kMain)) runs += " " + std::to_string(x);
    ADD_FAILURE() << "main background starts at" << runs << "; buttons at " << rects[0].left << ", " << rects[1].left << ", "
                  << rects[2].left;
  }
}

TEST_F(CaptionPaintTest, SkinEdgeCasesFallBackAsTheSkinAllows) {
  // No inactive-hot background: inactive hover shows the hot one. No small background: a tool
  // window shows the normal one.
  Publish({Skin("Glass", FullImages(false, false))});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  HWND tool = NewStyledWindow(WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 400, 200);
  ::SetWindowPos(tool, nullptr, 120, 500, 400, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  auto toolTrigger = ExtendStyled(tool, ButtonsRule(1, kSkinRule));
  ASSERT_TRUE(trigger && toolTrigger);
  // The tool window is in the foreground: the first window is inactive.
  ::SetForegroundWindow(tool);
  const std::vector<RECT> rects = Rects(*trigger);
  EXPECT_EQ(WaitForLook(rects, {kInactive, kGlyph}, dpi), "");
  MouseTo((rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2);
  trigger->Draw(true);
  EXPECT_EQ(WaitForLook({rects[1]}, {kHot, kGlyphInverted}, dpi), "") << "inactive hover without its own image";
  MouseTo(5, 1000);
  EXPECT_EQ(WaitForLook(Rects(*toolTrigger), {kMain, kGlyph}, dpi), "") << "a tool window without the small image";

  // With a small background the tool window takes it.
  Publish({Skin("Glass", FullImages(false, true))});
  EXPECT_EQ(WaitForLook(Rects(*toolTrigger), {kSmall, kGlyph}, dpi), "");
}

TEST_F(CaptionPaintTest, TwoSkinsThenOneTakesTheRemovedSkinsButtonsOffTheFrame) {
  Publish({Skin("Glass", FullImages()), Skin("Second", FullImages())});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  windows.push_back(wnd);
  PumpUntil([] { return false; }, 200ms);
  const RECT strip = CaptionStrip(wnd);
  const Grab unextended = GrabScreen(strip);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, L"\\skin=second"));
  ASSERT_TRUE(trigger);
  ASSERT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
  Publish({Skin("Glass", FullImages())});
  EXPECT_FALSE(trigger->GetIconManager());
  Grab now;
  EXPECT_TRUE(PumpUntil([&] { return (now = GrabScreen(strip)) == unextended; }, 3s))
      << "a skin that is gone still shows";
  // And back.
  Publish({Skin("Glass", FullImages()), Skin("Second", FullImages())});
  EXPECT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
}

TEST_F(CaptionPaintTest, WithoutABackgroundImageAStylePaintsNothingAndTheClassicLookAFrame) {
  Publish({Skin("Glass", {Image("IMG_A", glyph.get(), kPictureSize, kPictureSize, 0, glyphInverted.get())})});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  windows.push_back(wnd);
  PumpUntil([] { return false; }, 200ms);
  const RECT strip = CaptionStrip(wnd);
  const Grab unextended = GrabScreen(strip);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  const std::vector<RECT> rects = Rects(*trigger);
  if (StyleActive()) {
    trigger->DrawButtonsNow();
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(GrabScreen(strip) == unextended) << "a visual style without background images painted something";
    return;
  }
  // A push-button frame (inside the button less its pixel at each side and the buffer's inset),
  // the picture in its middle.
  const std::uint32_t face = ::GetSysColor(COLOR_BTNFACE);
  const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  std::uint32_t centre = 0, side = 0;
  EXPECT_TRUE(PumpUntil([&] {
    for (const RECT& r : rects) {
      const Grab g = GrabScreen(r);
      const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      centre = g.At(cx, cy);
      side = g.At(cx, r.top + 4);  // inside the frame's two edge rows, above the picture
      if (centre != kGlyph || side != faceRgb) return false;
    }
    return true;
  }, 3s)) << "no classic frame with the picture: centre " << std::hex << centre << ", side " << side << ", face " << faceRgb;
}

TEST_F(CaptionPaintTest, DesaturatedSkinsPaintFlatGlyphsInTheCaptionTextColour) {
  if (!windows::OsFlags().win10OrLater) GTEST_SKIP() << "flat buttons are a Windows 10 look";
  Publish({Skin("Glass", FullImages(), "desaturated_icons")});
  EXPECT_TRUE(pool->IsGdiplusAvailable()) << "a desaturated skin starts GDI+";
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  if (trigger->CheckComposition()) {
    // Composited buttons live in the floating window; this window paints its own frame.
    owner->extenders.back()->SetProp(L"ForceDisableComposition", 1);
    ::SendMessageW(wnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
    ASSERT_FALSE(trigger->CheckComposition());
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  }
  ASSERT_TRUE(trigger->GetColorScheme());
  const COLORREF text = ::GetSysColor(COLOR_CAPTIONTEXT);
  const std::uint32_t textRgb = (GetRValue(text) << 16) | (GetGValue(text) << 8) | GetBValue(text);
  for (const RECT& r : Rects(*trigger)) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    std::uint32_t seen = 0;
    EXPECT_TRUE(PumpUntil([&] { return (seen = GrabScreen(r).At(cx, cy)) == textRgb; }, 3s))
        << "glyph " << std::hex << seen << ", caption text " << textRgb;
    // The white glyph was recoloured, never drawn as it is, and no skin background shows.
    EXPECT_NE(GrabScreen(r).At(r.left + 3, cy), kMain);
  }
}

// Flat backgrounds keep their alpha within 1..254: on white, a transparent black leaves a trace
// and an opaque black lets some white through.
TEST_F(CaptionPaintTest, FlatBackgroundAlphaStaysWithinOneAnd254) {
  EXPECT_EQ(LimitBackgroundAlpha(0x00123456u), 0x01123456u);
  EXPECT_EQ(LimitBackgroundAlpha(0xFF123456u), 0xFE123456u);
  EXPECT_EQ(LimitBackgroundAlpha(0x80123456u), 0x80123456u);
  GdiPlusInstance gdiPlus;
  if (!gdiPlus.Startup()) GTEST_SKIP() << "no GDI+ here";
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 20);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const RECT all{0, 0, 40, 20};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  const RECT left{0, 0, 20, 20}, right{20, 0, 40, 20};
  EXPECT_TRUE(DrawColorizedGlyph(dc, left, glyph.get(), {16, 16}, {4, 4}, 0x00000000u, 0xFF000000u, &gdiPlus));
  EXPECT_TRUE(DrawColorizedGlyph(dc, right, glyph.get(), {16, 16}, {4, 4}, 0xFF000000u, 0xFFFFFFFFu, &gdiPlus));
  const COLORREF transparent = ::GetPixel(dc, 1, 1), opaque = ::GetPixel(dc, 21, 1);
  const COLORREF glyphOnWhite = ::GetPixel(dc, 10, 10), glyphOnBlack = ::GetPixel(dc, 30, 10);
  std::printf("alpha 0 on white: %06lX, alpha 255 on white: %06lX\n", transparent, opaque);
  EXPECT_LT(GetRValue(transparent), 255) << "alpha 0 painted nothing";
  EXPECT_GE(GetRValue(transparent), 250);
  EXPECT_GT(GetRValue(opaque), 0) << "alpha 255 hid the title bar";
  EXPECT_LE(GetRValue(opaque), 5);
  // The glyph takes the foreground colour.
  EXPECT_EQ(glyphOnWhite & 0xFFFFFF, 0u);
  EXPECT_EQ(glyphOnBlack & 0xFFFFFF, 0xFFFFFFu);
  // Without GDI+ nothing is drawn.
  gdiPlus.Shutdown();
  EXPECT_FALSE(DrawColorizedGlyph(dc, left, glyph.get(), {16, 16}, {4, 4}, 0, 0xFF000000u, &gdiPlus));
  EXPECT_FALSE(DrawColorizedGlyph(dc, left, glyph.get(), {16, 16}, {4, 4}, 0, 0xFF000000u, nullptr));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// One start-up per instance; drawing holds it; shutdown waits for a drawing in progress and
// leaves the instance startable again.
TEST(GdiPlusInstanceTest, ShutdownWaitsForTheDrawingThatHoldsIt) {
  GdiPlusInstance gdiPlus;
  EXPECT_FALSE(gdiPlus.IsAvailable());
  EXPECT_FALSE(gdiPlus.Acquire()) << "nothing to hold before the start-up";
  EXPECT_EQ(gdiPlus.Usage(), 0);
  if (!gdiPlus.Startup()) GTEST_SKIP() << "no GDI+ here";
  EXPECT_TRUE(gdiPlus.Startup()) << "a second start-up finds it running";
  ASSERT_TRUE(gdiPlus.Acquire());
  EXPECT_EQ(gdiPlus.Usage(), 1);
  struct Shared {
    GdiPlusInstance* instance;
    ULONGLONG doneAt = 0;
  } shared{&gdiPlus};
  HANDLE thread = ::CreateThread(nullptr, 0, [](void* p) -> DWORD {
    auto* s = static_cast<Shared*>(p);
    s->instance->Shutdown();
    s->doneAt = ::GetTickCount64();
    return 0;
  }, &shared, 0, nullptr);
  ASSERT_TRUE(thread);
  ::Sleep(150);
  EXPECT_EQ(shared.doneAt, 0u) << "shutdown went on while a drawing held GDI+";
  EXPECT_FALSE(gdiPlus.Acquire()) << "a shutdown under way admits no new drawing";
  const ULONGLONG releasedAt = ::GetTickCount64();
  gdiPlus.Release();
  EXPECT_EQ(::WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  ::CloseHandle(thread);
  EXPECT_GE(shared.doneAt, releasedAt);
  EXPECT_FALSE(gdiPlus.IsAvailable());
  EXPECT_TRUE(gdiPlus.Startup()) << "started again after the shutdown";
  gdiPlus.Shutdown();
}

TEST_F(CaptionPaintTest, ThemeChangesAndDestroyedIconsNeitherCrashNorLeak) {
  auto doomed = SolidIcon(16, kHot);
  std::vector<sb::ImageSpec> images = FullImages();
  images.push_back(Image("CAPTIONBUTTONBACKGROUND_DOWN", doomed.get(), 16, 16, 2));
  Publish({Skin("Glass", images)});
  HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  const HANDLE themeBefore = trigger->GetThemeHandle();
  EXPECT_EQ(themeBefore != nullptr, StyleActive());
  // The main program destroys an icon after publishing it.
  doomed.reset();
  auto buttons = Buttons(*trigger);
  buttons[0]->SetPressed(true);
  const DWORD gdiBefore = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 50; ++i) {
    ::SendMessageW(wnd, WM_THEMECHANGED, 0, 0);
    trigger->DrawButtonsNow();
  }
  buttons[0]->SetPressed(false);
  EXPECT_EQ(trigger->GetThemeHandle() != nullptr, StyleActive());
  EXPECT_LE(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore + 2);
  EXPECT_EQ(WaitForLook(Rects(*trigger), {kMain, kGlyph}, dpi), "");
}

// The toggle button (shown when buttons are squeezed behind it) shows "OPENTOGGLEBUTTON" while
// its window is closed; a right-to-left window swaps it for "CLOSETOGGLEBUTTON".
TEST_F(CaptionPaintTest, TheToggleButtonShowsItsOpenPictureAndRightToLeftTheCloseOne) {
  constexpr std::uint32_t kOpen = 0x00FFFF, kClose = 0xFF8000;
  auto open = SolidIcon(16, kOpen), close = SolidIcon(16, kClose);
  std::vector<sb::ImageSpec> images = FullImages();
  images.push_back(Image("OPENTOGGLEBUTTON", open.get(), kPictureSize, kPictureSize));
  images.push_back(Image("CLOSETOGGLEBUTTON", close.get(), kPictureSize, kPictureSize));
  Publish({Skin("Glass", images)});
  for (const bool rtl : {false, true}) {
    HWND wnd = NewStyledWindow(WS_OVERLAPPEDWINDOW, rtl ? WS_EX_LAYOUTRTL : 0, 640, 300);
    auto trigger = ExtendStyled(wnd, ButtonsRule(3, kSkinRule + L"\\toggle_button=-1"));
    ASSERT_TRUE(trigger);
    auto toggle = trigger->ToggleAgent();
    ASSERT_TRUE(toggle && toggle->IsVisible()) << "every button squeezed: the toggle button shows";
    const RECT r = toggle->GetScreenRect();
    // The tight background falls back to the normal one.
    EXPECT_EQ(WaitForLook({r}, {kMain, rtl ? kClose : kOpen}, dpi, rtl), "") << (rtl ? "right to left" : "left to right");
    ::DestroyWindow(wnd);
  }
}

// Windows that repaint their caption behind the library's back (class "EXCEL7", for one) get
// their buttons redrawn every 100 ms; others do not run that timer.
TEST_F(CaptionPaintTest, ARedrawTimerRestoresTheButtonsOfWindowsThatPaintOverThem) {
  Publish({Skin("Glass", FullImages())});
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"EXCEL7";
  ::RegisterClassW(&wc);
  HWND sheet = ::CreateWindowExW(0, L"EXCEL7", L"Sheet", WS_OVERLAPPEDWINDOW, 120, 100, 640, 300, nullptr, nullptr,
                                 wc.hInstance, nullptr);
  ASSERT_TRUE(sheet);
  ::ShowWindow(sheet, SW_SHOW);
  ::SetForegroundWindow(sheet);
  ::UpdateWindow(sheet);
  auto trigger = ExtendStyled(sheet, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  EXPECT_TRUE(trigger->RedrawTimerRunning());
  const std::vector<RECT> rects = Rects(*trigger);
  ASSERT_EQ(WaitForLook(rects, {kMain, kGlyph}, dpi), "");
  // The application paints over its caption, with no message the library would see.
  HDC dc = ::GetWindowDC(sheet);
  RECT window{};
  ::GetWindowRect(sheet, &window);
  RECT over = rects[0];
  ::OffsetRect(&over, -window.left, -window.top);
  ::FillRect(dc, &over, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(sheet, dc);
  EXPECT_EQ(WaitForLook({rects[0]}, {kMain, kGlyph}, dpi, false, 1s), "") << "the redraw timer did not restore the button";

  HWND plain = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  auto plainTrigger = ExtendStyled(plain, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(plainTrigger);
  EXPECT_FALSE(plainTrigger->RedrawTimerRunning());
}

// What painting costs a frame paint: the extended window's against the same window without the
// rule, in one run.
TEST_F(CaptionPaintTest, FramePaintCostsLittleMoreThanTheUnextendedWindows) {
  Publish({Skin("Glass", FullImages())});
  HWND plain = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  windows.push_back(plain);
  HWND extended = NewStyledWindow(WS_OVERLAPPEDWINDOW, 0, 640, 300);
  ::SetWindowPos(extended, nullptr, 120, 450, 640, 300, SWP_NOZORDER);
  auto trigger = ExtendStyled(extended, ButtonsRule(3, kSkinRule));
  ASSERT_TRUE(trigger);
  const auto time = [](HWND w) {
    LARGE_INTEGER a, b, f;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    for (int i = 0; i < 200; ++i) ::RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ::QueryPerformanceCounter(&b);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
  };
  time(plain);
  time(extended);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) best = std::min(best, time(extended) / time(plain));
  std::printf("frame paint with three painted buttons / without the rule: %.2f\n", best);
  EXPECT_LT(best, 4.0);
}

}  // namespace
}  // namespace dl::captionbuttons::test
