// Popup menus shown for real: owner-drawn sizes as measured and as Windows lays the open menu
// out, choosing by access key and by mouse, sub-menus opening through the popup list, and the
// popup list answering only for its own menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "library/menus/menu.h"
#include "library/menus/owner_draw.h"
#include "library/menus/popup_list.h"
#include "library/runtime/library_services.h"
#include "library/runtime/process_local_storage.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/pump.h"

namespace {
using namespace dl::menus;
using namespace dl::menus::test;

TMenuItem* AddItem(TMenuItem* parent, const std::wstring& caption, const std::wstring& name = L"") {
  // The parent takes ownership through the unique_ptr. The returned raw pointer stays valid only
  // while the parent keeps the item.
  auto item = std::make_unique<TMenuItem>();
  item->SetCaption(caption);
  item->SetName(name);
  TMenuItem* raw = item.get();
  parent->Add(std::move(item));
  return raw;
}

struct Measured {
  int width = 0, height = 0;
};

// WM_MEASUREITEM as Windows sends it to the popup's window.
Measured MeasureThroughWindow(HWND owner, const TMenuItem& item, int systemHeight = 0) {
  // itemID carries the item's command id, which is how the popup list finds the item. A nonzero
  // itemHeight presets the height the way Windows proposes one. The send must return nonzero,
  // meaning someone handled it.
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = item.Command();
  measure.itemHeight = static_cast<UINT>(systemHeight);
  EXPECT_TRUE(::SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
  return {static_cast<int>(measure.itemWidth), static_cast<int>(measure.itemHeight)};
}

int TextWidth(HWND owner, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(owner);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOCLIP);
  ::SelectObject(dc, old);
  ::ReleaseDC(owner, dc);
  return r.right - r.left;
}

// std::lround rounds halves away from zero, e.g. a menu height of 19 at font scale 1.5 gives 28.5,
// which rounds to 29.
int Round(double x) { return static_cast<int>(std::lround(x)); }

class PopupMenuTest : public ::testing::Test {
 protected:
  // Opened once for the whole suite, before any test builds a menu.
  static void SetUpTestSuite() { ASSERT_TRUE(dl::runtime::ProcessLocalStorage::Instance().Open()); }
  void SetUp() override {
    // Each test reloads the image strip from this executable's resources, with the magenta mask
    // colour as transparent.
    images_ = std::make_unique<TCustomImageList>();
    ASSERT_TRUE(images_->ResInstLoad(::GetModuleHandleW(nullptr), TResType::rtBitmap, kStripResource, kStripMask));
  }
  // Each test gets a fresh owner window, destroyed with the fixture.
  OwnerWindow owner_;
  std::unique_ptr<TCustomImageList> images_;
};

TEST_F(PopupMenuTest, TheScreenHasTheDpiThePrefixWasGiven) {
  // The check runs only when DL_EXPECTED_DPI is set. The metrics are always printed so that logs
  // show what the other expectations were computed from.
  const char* expected = std::getenv("DL_EXPECTED_DPI");
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  if (expected) {
    EXPECT_EQ(dpi, std::atoi(expected));
  }
  std::printf("screen DPI %d, system menu height %d, check width %d\n", dpi, SystemMenuHeight(), SystemMenuCheckWidth());
}

TEST_F(PopupMenuTest, OwnerDrawnSizesFollowTheMetricsAndTheScales) {
  struct Case {
    double font, spacing;
  };
  for (const Case& c : {Case{1, 1}, Case{1.5, 2}}) {
    SCOPED_TRACE(testing::Message() << "font scale " << c.font << ", spacing scale " << c.spacing);
    TPopupMenu menu(c.font, c.spacing);
    menu.SetWindowHandle(owner_.get());
    menu.SetImages(images_.get());
    TMenuItem* open = AddItem(menu.Items(), L"&Open");
    open->SetImageIndex(0);
    TMenuItem* line = AddItem(menu.Items(), L"-");
    TMenuItem* save = AddItem(menu.Items(), L"&Save");
    // 0x4000 with 'S' is the shortcut that the width expectation below measures as "\tCtrl+S"
    // after the caption.
    save->SetShortCut(0x4000 | 'S');
    const double s = c.spacing;
    // At spacing 1 this is the larger of the scaled system menu height and the image height, plus
    // 2; at spacing 2 it is the same plus 4.
    const int rowHeight = std::max(Round(SystemMenuHeight() * c.font), images_->Height()) + Round(2 * s);

    const Measured o = MeasureThroughWindow(owner_.get(), *open);
    EXPECT_EQ(o.height, rowHeight);
    EXPECT_EQ(o.width, 16 + Round(15 * s) + TextWidth(owner_.get(), menu.GetMenuFont(), L"&Open") + Round(7 * s));

    const Measured sv = MeasureThroughWindow(owner_.get(), *save);
    EXPECT_EQ(sv.width, 16 + Round(15 * s) + TextWidth(owner_.get(), menu.GetMenuFont(), L"&Save\tCtrl+S") + Round(7 * s));

    const Measured l = MeasureThroughWindow(owner_.get(), *line);
    // At spacing 2 this gives Round(10) + Round(4) = 14, which the next check pins down.
    EXPECT_EQ(l.height, Round(5 * s) + Round(2 * s));
    if (c.spacing == 2) {
      EXPECT_EQ(l.height, 14);
    }
  }
}

TEST_F(PopupMenuTest, ItemsWithoutImagesKeepTheSystemHeightAndAnEmptyCaptionShowsTheImageOnly) {
  TPopupMenu menu;
  menu.SetWindowHandle(owner_.get());
  menu.SetOwnerDraw(true);
  TMenuItem* text = AddItem(menu.Items(), L"Text");
  const Measured t = MeasureThroughWindow(owner_.get(), *text, 19);
  // When Windows proposes 19 for an item without an image, the measured height is 21; the -7 and
  // +7 in the width cancel, leaving the text width alone.
  EXPECT_EQ(t.height, 19 + 2);
  EXPECT_EQ(t.width, -7 + TextWidth(owner_.get(), menu.GetMenuFont(), L"Text") + 7);
  menu.SetImages(images_.get());
  TMenuItem* bare = AddItem(menu.Items(), L"");
  bare->SetImageIndex(1);
  const Measured b = MeasureThroughWindow(owner_.get(), *bare);
  // An image-only item measures 22 high, and its width is reduced by the system check-mark width.
  EXPECT_EQ(b.height, 4 + 16 + 2);
  EXPECT_EQ(b.width, 16 + 5 - SystemMenuCheckWidth());
}

TEST_F(PopupMenuTest, TheOpenMenuIsLaidOutWithTheMeasuredHeights) {
  TPopupMenu menu(1.0, 2.0);
  menu.SetWindowHandle(owner_.get());
  menu.SetImages(images_.get());
  for (int i = 0; i < 3; ++i) AddItem(menu.Items(), L"Item " + std::to_wstring(i))->SetImageIndex(i);
  AddItem(menu.Items(), L"-");
  AddItem(menu.Items(), L"Last")->SetImageIndex(3);
  struct Seen {
    HWND owner;
    HMENU menu;
    std::vector<RECT> rects;
  } seen{owner_.get(), nullptr, {}};
  (void)menu.Items()->Handle();  // Popup rebuilds, but keeps the handle
  seen.menu = menu.Items()->HandleIfMade();
  {
    WhenMenuOpens watcher(
        [](HWND, void* raw) {
          // Runs on the watcher thread while the menu loop is running on the test thread. It
          // collects every entry's rectangle and then closes the menu with Escape.
          auto* seen = static_cast<Seen*>(raw);
          for (int i = 0; i < ::GetMenuItemCount(seen->menu); ++i) {
            RECT r{};
            ::GetMenuItemRect(seen->owner, seen->menu, static_cast<UINT>(i), &r);
            seen->rects.push_back(r);
          }
          PressKey(VK_ESCAPE);
        },
        &seen);
    // Popup blocks in the menu loop on this thread, which is why the watcher is created first.
    menu.Popup(100, 100);
    // After the pump, the block's end destroys the watcher, which joins its thread before
    // seen.rects is read.
    ASSERT_TRUE(dl::test::PumpUntil([&] { return !MenuIsOpen(); }));
  }
  ASSERT_EQ(seen.rects.size(), 5u);
  // At spacing 2, with a system menu height of 19, each image row is expected to be 23 pixels.
  const int row = std::max(SystemMenuHeight(), 16) + 4;
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(seen.rects[i].bottom - seen.rects[i].top, row) << "item " << i;
  EXPECT_EQ(seen.rects[3].bottom - seen.rects[3].top, 14);  // the separator at spacing 2
}

// The screen centre of an entry of the open menu. Wine reports entry rectangles relative to the
// owner window's client area, Windows in screen coordinates: both are taken back to the menu
// window's own client area.
POINT ItemCentre(HWND owner, HWND menuWindow, HMENU menu, int position) {
  RECT r{};
  ::GetMenuItemRect(owner, menu, static_cast<UINT>(position), &r);
  RECT first{};
  ::GetMenuItemRect(owner, menu, 0, &first);
  POINT origin{0, 0};
  ::ClientToScreen(menuWindow, &origin);
  // Entry 0 starts at the top left of the menu's client area (plus its own left margin).
  const LONG dx = origin.x - first.left, dy = origin.y - first.top;
  return POINT{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy};
}

struct Chosen {
  std::wstring name;
  // A tag of -1 and zero clicks mean nothing has been chosen yet.
  std::intptr_t tag = -1;
  int clicks = 0;
};

TPopupMenu* MakeChoiceMenu(std::unique_ptr<TPopupMenu>& holder, HWND owner, TCustomImageList* images, Chosen& chosen) {
  holder = std::make_unique<TPopupMenu>();
  TPopupMenu& menu = *holder;
  menu.SetWindowHandle(owner);
  // Captures `chosen` by reference, so `chosen` must outlive every click on this menu.
  auto onClick = [&chosen](TMenuItem& item) {
    chosen.name = item.Name();
    chosen.tag = item.Tag();
    ++chosen.clicks;
  };
  // These are the captions of the access-key test, so the keys are known: Open E, Options O, Print
  // P, Paste A, with Desktops, served first, taking D.
  for (const wchar_t* caption : {L"Open", L"Options", L"&Print", L"Paste"}) {
    TMenuItem* item = AddItem(menu.Items(), caption, std::wstring(L"cmd_") + caption);
    item->OnClick = onClick;
    // The top-level items carry tag 7 and the desk items tag 2, so a result shows which level ran.
    item->SetTag(7);
  }
  TMenuItem* sub = AddItem(menu.Items(), L"Desktops", L"desktops");
  sub->SetSubMenuImages(images);
  for (int i = 0; i < 3; ++i) {
    TMenuItem* desk = AddItem(sub, L"Desk " + std::to_wstring(i + 1), L"desk" + std::to_wstring(i + 1));
    desk->SetImageIndex(i);
    desk->OnClick = onClick;
    desk->SetTag(2);
  }
  return &menu;
}

TEST_F(PopupMenuTest, ChoosingByAccessKeyRunsTheHandlerWithNameAndKind) {
  Chosen chosen;
  std::unique_ptr<TPopupMenu> holder;
  TPopupMenu* menu = MakeChoiceMenu(holder, owner_.get(), images_.get(), chosen);
  {
    WhenMenuOpens watcher([](HWND, void*) { PressKey('A'); }, nullptr);  // P&aste
    menu->Popup(120, 120);
    EXPECT_TRUE(dl::test::PumpUntil([&] { return chosen.clicks > 0; }));
  }
  EXPECT_EQ(chosen.name, L"cmd_Paste");
  EXPECT_EQ(chosen.tag, 7);
  // The key that was given is written back into the item's caption.
  EXPECT_EQ(menu->Items()->Items(3)->Caption(), L"P&aste");
}

TEST_F(PopupMenuTest, ChoosingInAnOwnerDrawnSubMenuByKeysGoesThroughTheMenuCharacter) {
  Chosen chosen;
  std::unique_ptr<TPopupMenu> holder;
  TPopupMenu* menu = MakeChoiceMenu(holder, owner_.get(), images_.get(), chosen);
  {
    // "Desktops" gets D; in the sub-menu the keys are given when it opens, served from the last
    // item up: Desk 3 takes D, Desk 2 E, Desk 1 S.
    WhenMenuOpens watcher(
        [](HWND, void*) {
          PressKey('D');
          ::Sleep(300);
          PressKey('E');
        },
        nullptr);
    menu->Popup(120, 120);
    EXPECT_TRUE(dl::test::PumpUntil([&] { return chosen.clicks > 0; }));
  }
  EXPECT_EQ(chosen.name, L"desk2");
  EXPECT_EQ(chosen.tag, 2);
}

TEST_F(PopupMenuTest, ChoosingByMouseRunsTheHandler) {
  Chosen chosen;
  std::unique_ptr<TPopupMenu> holder;
  TPopupMenu* menu = MakeChoiceMenu(holder, owner_.get(), images_.get(), chosen);
  (void)menu->Items()->Handle();
  struct Target {
    HWND owner;
    HMENU menu;
  } target{owner_.get(), menu->Items()->HandleIfMade()};
  {
    WhenMenuOpens watcher(
        [](HWND menuWindow, void* raw) {
          auto* t = static_cast<Target*>(raw);
          // Entry 1 is "Options". The click goes through the system input queue, so the menu loop
          // handles it as a real click.
          ClickAt(ItemCentre(t->owner, menuWindow, t->menu, 1));
        },
        &target);
    menu->Popup(150, 140);
    EXPECT_TRUE(dl::test::PumpUntil([&] { return chosen.clicks > 0; }));
    // Ends a menu that is still open after the pump, before the watcher's destructor waits on its
    // thread.
    if (MenuIsOpen()) ::EndMenu();
  }
  EXPECT_EQ(chosen.name, L"cmd_Options");
  EXPECT_EQ(chosen.tag, 7);
}

TEST_F(PopupMenuTest, ASubMenuFillsItselfWhenItOpens) {
  TPopupMenu menu;
  menu.SetWindowHandle(owner_.get());
  TMenuItem* desktops = AddItem(menu.Items(), L"Desktops");
  AddItem(desktops, L"(none yet)");
  std::wstring chosen;
  int fills = 0;
  // The handler clears the placeholder and adds three desks. `fills` counts how often it ran, and
  // the inner handler writes into `chosen` by reference.
  desktops->OnClick = [&](TMenuItem& self) {
    ++fills;
    self.Clear();
    for (int i = 1; i <= 3; ++i) {
      TMenuItem* desk = AddItem(&self, L"Desk " + std::to_wstring(i), L"desk" + std::to_wstring(i));
      desk->OnClick = [&chosen](TMenuItem& item) { chosen = item.Name(); };
    }
  };
  {
    // D opens the sub-menu, which is filled on opening; its items get D, E, S from the last up.
    WhenMenuOpens watcher(
        [](HWND, void*) {
          PressKey('D');
          ::Sleep(300);
          PressKey('S');
        },
        nullptr);
    menu.Popup(100, 100);
    EXPECT_TRUE(dl::test::PumpUntil([&] { return !chosen.empty(); }));
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(desktops->Count(), 3);
  EXPECT_EQ(chosen, L"desk1");
}

TEST_F(PopupMenuTest, TheItemMarkedSelectedIsHighlightedWhenTheMenuOpens) {
  TPopupMenu menu;
  menu.SetWindowHandle(owner_.get());
  for (const wchar_t* caption : {L"One", L"Two", L"Three"}) AddItem(menu.Items(), caption);
  menu.Items()->Items(2)->SetSelected(true);
  struct Seen {
    HMENU menu;
    UINT state = 0;
  } seen{nullptr};
  (void)menu.Items()->Handle();
  seen.menu = menu.Items()->HandleIfMade();
  {
    WhenMenuOpens watcher(
        [](HWND, void* raw) {
          auto* seen = static_cast<Seen*>(raw);
          ::Sleep(300);
          seen->state = ::GetMenuState(seen->menu, 2, MF_BYPOSITION);
          PressKey(VK_ESCAPE);
        },
        &seen);
    menu.Popup(100, 100);
    ASSERT_TRUE(dl::test::PumpUntil([&] { return !MenuIsOpen(); }));
  }
  EXPECT_TRUE(seen.state & MF_HILITE);
}

TEST_F(PopupMenuTest, ThePopupListAnswersOnlyForItsOwnMenus) {
  TPopupMenu menu;
  menu.SetWindowHandle(owner_.get());
  TMenuItem* item = AddItem(menu.Items(), L"Mine");
  int clicks = 0;
  item->OnClick = [&](TMenuItem&) { ++clicks; };
  auto serve = dl::runtime::Services().popupListMessage.load();
  ASSERT_NE(serve, nullptr);
  // Preset to 1 so that any value written by TryProcessMessage is not mistaken for the start
  // value.
  LRESULT result = 1;
  EXPECT_TRUE(TPopupList::Instance().TryProcessMessage(owner_.get(), WM_COMMAND, item->Command(), 0, result));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(TPopupList::Instance().TryProcessMessage(owner_.get(), WM_COMMAND, 999, 0, result));
  // A control's notification is not a menu command, even with a matching id.
  EXPECT_FALSE(TPopupList::Instance().TryProcessMessage(owner_.get(), WM_COMMAND, MAKEWPARAM(item->Command(), 1), 1, result));
  EXPECT_EQ(clicks, 1);
  // Unclaimed messages get the default answer.
  EXPECT_EQ(serve(owner_.get(), WM_GETTEXTLENGTH, 0, 0), ::DefWindowProcA(owner_.get(), WM_GETTEXTLENGTH, 0, 0));
  // A handler that throws is contained.
  item->OnClick = [](TMenuItem&) { throw std::runtime_error("handler failed"); };
  // The exception raised in the handler does not escape serve, and the message gets the same
  // answer DefWindowProcA gives.
  EXPECT_EQ(serve(owner_.get(), WM_COMMAND, item->Command(), 0), ::DefWindowProcA(owner_.get(), WM_COMMAND, item->Command(), 0));
}

}  // namespace
