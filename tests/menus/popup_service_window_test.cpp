// A popup owned by a window extender's service window, as the caption buttons and actions show
// theirs: the service window hands the popup's messages to the popup list.
#include <gtest/gtest.h>

#include <memory>

#include "library/extender/window_extender.h"
#include "library/menus/menu.h"
#include "library/model/hex.h"
#include "tests/extender/window_parts_fixture.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/logged_window.h"
#include "tests/support/pump.h"

namespace dl::extender {
namespace {

TEST_F(ExtenderFixture, APopupOwnedByTheServiceWindowIsDrawnAndChosenThroughThePopupList) {
  test::WindowLog wlog;
  HWND wnd = test::CreateLoggedWindow(&wlog);
  auto ext = CreateAttached(L"\\window_rule_name=" + model::StringToHex(L"Menus") + L"\\trigger=TESTTRIGGER{name=Buttons}",
                            wnd);
  HWND service = ext->GetServiceWnd();
  ASSERT_NE(service, nullptr);

  menus::TPopupMenu menu;
  menu.SetWindowHandle(service);
  menus::TCustomImageList images;
  ASSERT_TRUE(images.ResInstLoad(::GetModuleHandleW(nullptr), menus::TResType::rtBitmap, menus::test::kStripResource,
                                 menus::test::kStripMask));
  menu.SetImages(&images);  // owner drawn: measuring goes through the service window too
  std::wstring chosen;
  for (const wchar_t* caption : {L"Left", L"Right", L"Both"}) {
    auto item = std::make_unique<menus::TMenuItem>();
    item->SetCaption(caption);
    item->SetName(caption);
    item->SetImageIndex(0);
    item->OnClick = [&chosen](menus::TMenuItem& clicked) { chosen = clicked.Name(); };
    menu.Items()->Add(std::move(item));
  }
  // A command sent to the service window reaches the item.
  ::SendMessageW(service, WM_COMMAND, menu.Items()->Items(2)->Command(), 0);
  EXPECT_EQ(chosen, L"Both");
  // Measuring through the service window answers with the item's size.
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = menu.Items()->Items(0)->Command();
  EXPECT_TRUE(::SendMessageW(service, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
  EXPECT_GE(measure.itemHeight, 18u);
  // Shown for real, with the message-only service window as its owner: R chooses "Right".
  chosen.clear();
  ::SetForegroundWindow(wnd);
  {
    menus::test::WhenMenuOpens watcher([](HWND, void*) { menus::test::PressKey('R'); }, nullptr);
    menu.Popup(80, 80);
    EXPECT_TRUE(dl::test::PumpUntil([&] { return !chosen.empty(); }));
  }
  EXPECT_EQ(chosen, L"Right");
  ::DestroyWindow(wnd);
}

}  // namespace
}  // namespace dl::extender
