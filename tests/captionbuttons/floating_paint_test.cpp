// The buttons as the screen shows them inside the floating window (composition forced on, under
// a compositing manager): a skin of half-transparent backgrounds and opaque pictures made in this
// process; at each button's screen rectangle its background blended over the window's own
// caption and its picture in the middle; the floating window's empty parts showing the caption
// underneath unchanged; the squeezed buttons painted in the open toggle window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "library/captionbuttons/caption_button_classes.h"
#include "library/captionbuttons/floating_window_logic.h"
#include "library/captionbuttons/frame_measurements.h"
#include "library/captionbuttons/icon_manager_pool.h"
#include "library/windows/process_flags.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/captionbuttons/floating_test_support.h"
#include "tests/captionbuttons/test_icons.h"
#include "tests/support/pump.h"
#include "tests/support/screen_grab.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

namespace sb = protocol::skin_blob;
using dl::test::GrabScreen;
using dl::test::PumpUntil;
using dl::test::ScreenGrab;

// The backgrounds are half transparent (alpha 0x80) so that the blend over the caption shows;
// the picture is opaque.
constexpr std::uint32_t kBackground = 0xC02020, kGlyph = 0x20E0E0, kGlyphInverted = 0x000000;
constexpr std::uint32_t kAlpha = 0x80;
// The hover glow, drawn under a hot button stretched over its rectangle grown by the glow's
// excess over the button (kGlowSize − the button's width or height, the larger).
constexpr std::uint32_t kGlow = 0x20C020;
constexpr int kGlowSize = 20;
constexpr int kPictureSize = 8;

std::string Hex(std::uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", c);
  return text;
}

std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

// `top` with `alpha` over `under`, channel by channel (the compositor's rounding aside).
std::uint32_t Blend(std::uint32_t top, std::uint32_t alpha, std::uint32_t under) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    out |= ((t * alpha + u * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

RECT Centred(const RECT& r, int size) {
  const int w = std::min<int>(size, r.right - r.left), h = std::min<int>(size, r.bottom - r.top);
  const int x = r.left + (r.right - r.left - w) / 2, y = r.top + (r.bottom - r.top - h) / 2;
  return {x, y, x + w, y + h};
}

class FloatingPaintTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
    ForceDesktopCompositionForTests(1);
    pool = model::RefPtr<TIconManagerPool>(new TIconManagerPool());
    rules::SetProcessIconManagerPool(model::RefPtr<rules::IIconManagerPool>(pool.Get()));
    std::vector<sb::ImageSpec> images;
    for (const char* name : {"CAPTIONBUTTONBACKGROUND", "CAPTIONBUTTONBACKGROUND_HOT", "CAPTIONBUTTONBACKGROUND_DOWN",
                             "CAPTIONBUTTONBACKGROUND_INACTIVE"})
      images.push_back(Image(name, background.get(), 16, 16, 2));
    images.push_back(Image("IMG_A", glyph.get(), kPictureSize, kPictureSize, 0, glyphInverted.get()));
    images.push_back(Image("CAPTIONBUTTONBACKGROUND_GLOW_DWM", glow.get(), kGlowSize, kGlowSize, 0));
    sb::SkinSpec skin;
    skin.name = "Glass";
    skin.images = std::move(images);
    pool->SetIconManagerParamsString(sb::WriteSkins({skin}));
    // Parked where no test window goes, so that no button is hot.
    (void)RunMouse({{MouseStep::Move, 5, 1000}});
  }
  void TearDown() override {
    ActivatorsFixture::TearDown();
    rules::SetProcessIconManagerPool(nullptr);
    ForceDesktopCompositionForTests(-1);
    PumpUntil([] { return false; }, 50ms);
  }

  model::RefPtr<TIconManagerPool> pool;
  platform::UniqueIcon background = SolidIcon(16, (kAlpha << 24) | kBackground), glyph = SolidIcon(16, kGlyph),
                       glyphInverted = SolidIcon(16, kGlyphInverted), glow = SolidIcon(16, (kAlpha << 24) | kGlow);
};

// Where a composited button's background lands on the screen, from its screen rectangle: that
// rectangle gives up its right column (neighbours overlap by one pixel there), which the painting
// keeps; on Windows 8 and later the background reaches two pixels lower, before it one higher.
RECT PaintedRect(const RECT& screen, bool win8OrLater) {
  return {screen.left, screen.top - (win8OrLater ? 0 : 1), screen.right + 1, screen.bottom + (win8OrLater ? 2 : 0)};
}

// Every pixel of `area` as it must be: inside each button's painted rectangle its background
// over what was there (twice where two overlap), its picture in the middle; elsewhere `under`
// itself. The first difference, or "".
std::string CompareComposited(const RECT& area, const std::vector<RECT>& painted, const ScreenGrab& under) {
  const ScreenGrab now = GrabScreen(area);
  if (now.pixels.empty()) return "no grab";
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const POINT pt{x, y};
      std::uint32_t expected = under.At(x, y);
      for (const RECT& p : painted) {
        if (!::PtInRect(&p, pt)) continue;
        const RECT picture = Centred(p, kPictureSize);
        expected = ::PtInRect(&picture, pt) ? kGlyph : Blend(kBackground, kAlpha, expected);
      }
      if (!Near(now.At(x, y), expected))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Hex(now.At(x, y)) + ", expected " + Hex(expected) +
               " (under it " + Hex(under.At(x, y)) + ")";
    }
  return {};
}

std::string WaitForComposited(const RECT& area, const std::vector<RECT>& painted, const ScreenGrab& under) {
  std::string difference;
  PumpUntil([&] { return (difference = CompareComposited(area, painted, under)).empty(); }, 3s);
  return difference;
}

// A row and a column of the screen through `at`, within `area`, for a failure's message.
std::string Cross(const RECT& area, POINT at) {
  const ScreenGrab row = GrabScreen({area.left, at.y, area.right, at.y + 1});
  const ScreenGrab column = GrabScreen({at.x, area.top, at.x + 1, area.bottom});
  if (row.pixels.empty() || column.pixels.empty()) return "no grab";
  std::string text = "row " + std::to_string(at.y) + " from x " + std::to_string(area.left) + ":";
  for (int x = area.left; x < area.right; ++x) text += " " + Hex(row.At(x, at.y));
  text += "\ncolumn " + std::to_string(at.x) + " from y " + std::to_string(area.top) + ":";
  for (int y = area.top; y < area.bottom; ++y) text += " " + Hex(column.At(at.x, y));
  return text;
}

TEST_F(FloatingPaintTest, ButtonsShowBlendedOverTheCaptionAtTheirRectanglesAndTheRestShowsTheCaption) {
  HWND wnd = NewRecordingWindow(WS_OVERLAPPEDWINDOW, 0, 150, 120, 640, 320);
  windows.push_back(wnd);
  ::SetWindowTextW(wnd, L"F");
  PumpUntil([] { return false; }, 200ms);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  // The right half of the window's top, before the rule: what the floating window must let
  // through around the buttons and blend them over.
  const RECT strip{(window.left + window.right) / 2, window.top, window.right, window.top + 60};
  const ScreenGrab caption = GrabScreen(strip);
  ASSERT_FALSE(caption.pixels.empty());

  auto ext = ExtendWindow(ButtonsRule(3, L"\\skin=Glass"), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(trigger);
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady() && ::IsWindowVisible(trigger->FloatingWindow()); }, 3s));
  const bool win8 = windows::OsFlags().win8OrLater;
  std::vector<RECT> painted;
  for (auto& b : Buttons(*trigger)) painted.push_back(PaintedRect(b->GetScreenRect(), win8));
  ASSERT_EQ(painted.size(), 3u);
  RECT floating{};
  ::GetWindowRect(trigger->FloatingWindow(), &floating);
  // All of the floating window that lies over the window: the buttons and what lies around them.
  RECT area{};
  ASSERT_TRUE(::IntersectRect(&area, &floating, &strip));
  const std::string difference = WaitForComposited(area, painted, caption);
  EXPECT_EQ(difference, "");
  if (!difference.empty())
    ADD_FAILURE() << Cross(area, {(painted[1].left + painted[1].right) / 2, (painted[1].top + painted[1].bottom) / 2});

  // Half transparent through the window's own transparency property: the buttons fade with it,
  // the caption around them still shows unchanged.
  ::SetPropW(wnd, L"CurrentWindowTransparency", reinterpret_cast<HANDLE>(50));
  trigger->OnPropChanged(L"CurrentWindowTransparency", 50);
  const int alpha = trigger->FloatingWindowTransparency();
  ASSERT_LT(alpha, 255);
  const POINT mid{(painted[0].left + painted[0].right) / 2, (painted[0].top + painted[0].bottom) / 2};
  const std::uint32_t expectedGlyph = Blend(kGlyph, static_cast<std::uint32_t>(alpha), caption.At(mid.x, mid.y));
  std::uint32_t shown = 0;
  EXPECT_TRUE(PumpUntil([&] {
    const ScreenGrab g = GrabScreen({mid.x, mid.y, mid.x + 1, mid.y + 1});
    return !g.pixels.empty() && Near(shown = g.At(mid.x, mid.y), expectedGlyph);
  }, 3s)) << Hex(shown) << " instead of " << Hex(expectedGlyph);
}

TEST_F(FloatingPaintTest, AHoveredButtonGlowsAroundItselfAndTheGlowGoesWithTheMouse) {
  HWND wnd = NewRecordingWindow(WS_OVERLAPPEDWINDOW, 0, 150, 120, 640, 320);
  windows.push_back(wnd);
  ::SetWindowTextW(wnd, L"F");
  PumpUntil([] { return false; }, 200ms);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  // From above the window (the floating window reaches the glow's room beyond it) down.
  const RECT strip{(window.left + window.right) / 2, window.top - 2 * kFloatingDrawShift, window.right, window.top + 60};
  const ScreenGrab before = GrabScreen(strip);
  ASSERT_FALSE(before.pixels.empty());
  auto ext = ExtendWindow(ButtonsRule(3, L"\\skin=Glass"), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(trigger);
  ASSERT_TRUE(PumpUntil([&] { return trigger->FloatingWindowReady() && ::IsWindowVisible(trigger->FloatingWindow()); }, 3s));
  auto buttons = Buttons(*trigger);
  ASSERT_EQ(buttons.size(), 3u);
  const RECT painted = PaintedRect(buttons[1]->GetScreenRect(), windows::OsFlags().win8OrLater);
  // Three pixels above the button, inside the glow's reach and clear of every button.
  const POINT above{(painted.left + painted.right) / 2, painted.top - 3};
  RECT floating{};
  ::GetWindowRect(trigger->FloatingWindow(), &floating);
  ASSERT_TRUE(::PtInRect(&floating, above)) << "no room above the buttons";
  const std::uint32_t under = before.At(above.x, above.y);
  const auto shown = [&] {
    const ScreenGrab g = GrabScreen({above.x, above.y, above.x + 1, above.y + 1});
    return g.pixels.empty() ? 0xFFFFFFFFu : g.At(above.x, above.y);
  };
  EXPECT_TRUE(PumpUntil([&] { return Near(shown(), under); }, 3s)) << "glowing before the mouse came: " << Hex(shown());

  ASSERT_TRUE(RunMouse({{MouseStep::Move, (painted.left + painted.right) / 2, (painted.top + painted.bottom) / 2}}));
  trigger->Draw(true);
  const std::uint32_t glowing = Blend(kGlow, kAlpha, under);
  EXPECT_TRUE(PumpUntil([&] { return Near(shown(), glowing); }, 3s)) << Hex(shown()) << " instead of " << Hex(glowing);
  // The hovered button shows its inverted picture over the glow.
  const POINT centre{(painted.left + painted.right) / 2, (painted.top + painted.bottom) / 2};
  const ScreenGrab c = GrabScreen({centre.x, centre.y, centre.x + 1, centre.y + 1});
  ASSERT_FALSE(c.pixels.empty());
  EXPECT_EQ(c.At(centre.x, centre.y), kGlyphInverted);

  // The mouse leaves: the glow goes by itself.
  ASSERT_TRUE(RunMouse({{MouseStep::Move, 5, 1000}}));
  EXPECT_TRUE(PumpUntil([&] { return Near(shown(), under); }, 3s)) << "the glow outlived the mouse: " << Hex(shown());
}

TEST_F(FloatingPaintTest, TheOpenToggleWindowShowsEachSqueezedButtonsPictureInsideItsRectangle) {
  HWND wnd = NewRecordingWindow(WS_OVERLAPPEDWINDOW, 0, 200, 150, 230, 300);
  windows.push_back(wnd);
  auto ext = ExtendWindow(ButtonsRule(16, L"\\skin=Glass"), wnd);
  ASSERT_TRUE(ext);
  auto trigger = CaptionTrigger(*ext);
  ASSERT_TRUE(trigger);
  ASSERT_TRUE(PumpUntil([&] { return trigger->GetToggleWindow() && trigger->FloatingWindowReady(); }, 3s));
  trigger->OnToggleButtonClick();
  ASSERT_TRUE(PumpUntil([&] { return !trigger->IsToggleWindowAnimating(); }, 3s));
  const HWND toggle = trigger->GetToggleWindow();
  ASSERT_TRUE(::IsWindowVisible(toggle));
  RECT client{};
  ::GetClientRect(toggle, &client);
  ::MapWindowPoints(toggle, nullptr, reinterpret_cast<POINT*>(&client), 2);
  std::vector<RECT> squeezed;
  for (auto& b : Buttons(*trigger))
    if (b->GetIsSqueezed()) squeezed.push_back(b->GetScreenRect());
  ASSERT_GE(squeezed.size(), 2u);

  // Each squeezed button shows its whole picture inside its rectangle, with its background
  // around it; no picture shows anywhere else in the toggle window.
  std::string problem;
  EXPECT_TRUE(PumpUntil([&] {
    problem.clear();
    const ScreenGrab g = GrabScreen(client);
    if (g.pixels.empty()) return (problem = "no grab"), false;
    std::vector<int> pictures(squeezed.size(), 0);
    for (int y = client.top; y < client.bottom; ++y)
      for (int x = client.left; x < client.right; ++x) {
        if (g.At(x, y) != kGlyph) continue;
        const POINT pt{x, y};
        bool inside = false;
        for (std::size_t i = 0; i < squeezed.size(); ++i)
          if (::PtInRect(&squeezed[i], pt)) {
            ++pictures[i];
            inside = true;
          }
        if (!inside) {
          problem = "picture pixel outside every button at " + std::to_string(x) + "," + std::to_string(y);
          return false;
        }
      }
    // The toggle window's own colour, where no button lies (one pixel clear of each).
    std::optional<std::uint32_t> empty;
    for (int x = client.right - 1; x >= client.left && !empty; --x) {
      const POINT pt{x, (client.top + client.bottom) / 2};
      bool free = true;
      for (RECT r : squeezed) {
        ::InflateRect(&r, 1, 1);
        free = free && !::PtInRect(&r, pt);
      }
      if (free) empty = g.At(pt.x, pt.y);
    }
    if (!empty) return (problem = "no empty part in the toggle window"), false;
    int checked = 0;
    for (std::size_t i = 0; i < squeezed.size(); ++i) {
      const RECT& r = squeezed[i];
      RECT visible{};
      // Those the toggle window cuts off at a side are left out (its top row may lie on the
      // window's edge: squeezed buttons start one pixel above the client area).
      if (!::IntersectRect(&visible, &r, &client) || visible.left != r.left || visible.right != r.right) continue;
      if (pictures[i] != kPictureSize * kPictureSize) {
        problem = "button " + std::to_string(i) + " " + Show(r) + " shows " + std::to_string(pictures[i]) + " picture pixels";
        return false;
      }
      // Its background above the picture: the skin's red blended over the toggle window's colour.
      const std::uint32_t c = g.At((r.left + r.right) / 2, visible.top + 1);
      if (!Near(c, Blend(kBackground, kAlpha, *empty))) {
        problem = "button " + std::to_string(i) + " has no background above its picture: " + Hex(c) + " over " + Hex(*empty);
        return false;
      }
      ++checked;
    }
    if (checked < 2) {
      problem = "only " + std::to_string(checked) + " squeezed buttons lie across the toggle window:";
      for (const RECT& r : squeezed) problem += " " + Show(r);
    }
    return checked >= 2;
  }, 3s)) << problem << "\ntoggle window client " << Show(client) << "\n" << Cross(client, {(client.left + client.right) / 2, (squeezed[0].top + squeezed[0].bottom) / 2});
  trigger->OnToggleButtonClick();
  PumpUntil([&] { return !trigger->IsToggleWindowAnimating(); }, 3s);
}

}  // namespace
}  // namespace dl::captionbuttons::test
