// The caption-button trigger on real windows under Wine's own frames: its buttons sit side by
// side directly in front of the window's own buttons (found by hit test from another process),
// answer hit tests as caption without taking the sizing edge, are squeezed behind the toggle
// button as the window narrows, and survive bad parameters and style changes.
#include <cstdio>

#include "library/captionbuttons/caption_button_classes.h"
#include "tests/activators/activators_fixture.h"
#include "tests/captionbuttons/caption_button_test_support.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

namespace dl::captionbuttons::test {
namespace {

using dl::test::PumpUntil;

class CaptionButtonTriggerTest : public activators::test::ActivatorsFixture {
 protected:
  void SetUp() override {
    ActivatorsFixture::SetUp();
    RegisterCaptionButtonClasses();
  }
  // A window of that style, extended with the rule, with its trigger.
  model::RefPtr<TEACaptionButtonTrigger> ExtendStyled(HWND wnd, const std::wstring& rule) {
    windows.push_back(wnd);
    auto ext = ExtendWindow(rule, wnd);
    if (!ext) return {};
    PumpUntil([] { return false; }, 50ms);
    return CaptionTrigger(*ext);
  }
};

struct StyleCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  bool maximize;
};

const StyleCase kStyles[] = {
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, false},
    {"no maximize box", WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, 0, false},
    {"context help only", WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, false},
    {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false},
    {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, false},
    {"maximized", WS_OVERLAPPEDWINDOW, 0, true},
    {"right to left", WS_OVERLAPPEDWINDOW, WS_EX_LAYOUTRTL, false},
};

TEST_F(CaptionButtonTriggerTest, StylesProbe) {
  for (const StyleCase& c : kStyles) {
    HWND wnd = NewStyledWindow(c.style, c.exStyle);
    ASSERT_TRUE(wnd) << c.name;
    if (c.maximize) ::ShowWindow(wnd, SW_MAXIMIZE);
    auto trigger = ExtendStyled(wnd, ButtonsRule(3));
    ASSERT_TRUE(trigger) << c.name;
    const OwnButtons own = FindOwnButtons(wnd);
    RECT window{};
    ::GetWindowRect(wnd, &window);
    std::printf("%s: window %ld..%ld, own %d..%d (y %d), std %d, block %d\n", c.name, window.left, window.right, own.left,
                own.right, own.y, trigger->StdBtnWidthValue(), trigger->ButtonsBlockWidth());
    for (auto& b : Buttons(*trigger)) {
      const RECT r = b->GetScreenRect();
      std::printf("   button %ld,%ld..%ld,%ld corner %d squeezed %d\n", r.left, r.top, r.right, r.bottom, b->GetCorner(),
                  b->GetIsSqueezed());
    }
  }
}

}  // namespace
}  // namespace dl::captionbuttons::test
