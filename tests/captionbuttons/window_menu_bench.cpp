// What the window-menu trigger adds to opening and closing a window's system menu: the
// WM_INITMENUPOPUP and WM_UNINITMENUPOPUP of the system menu of a window extended with the move
// action's 20 desktops, against the same messages on the same kind of window unextended, and
// the time added against one window-server round trip (a property read), all in one run, with the
// share of building the description and the menu model.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "library/activators/activator_classes.h"
#include "library/activators/move_to_desktop_classes.h"
#include "library/captionbuttons/window_menu_classes.h"
#include "library/activators/move_to_desktop_action.h"
#include "library/activators/menu_description_builder.h"
#include "library/menus/menu.h"
#include "library/model/hex.h"
#include "tests/support/bench_support.h"
#include "tests/support/logged_window.h"

namespace {

using namespace dl;
using test::Seconds;

// One opening and closing, and the messages it leaves queued (the extended window's closing
// marker), per cycle.
double TimeCycles(HWND wnd, int count) {
  const HMENU menu = ::GetSystemMenu(wnd, FALSE);
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i) {
    ::SendMessageW(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    ::SendMessageW(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    MSG msg;
    while (::PeekMessageW(&msg, wnd, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  ::QueryPerformanceCounter(&b);
  return Seconds(a, b) / count;
}

double TimeRoundTrips(HWND wnd, int count) {
  volatile HANDLE sink = nullptr;
  LARGE_INTEGER a, b;
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < count; ++i) sink = ::GetPropW(wnd, L"DlBenchProperty");
  ::QueryPerformanceCounter(&b);
  (void)sink;
  return Seconds(a, b) / count;
}

}  // namespace

int main() {
  if (!test::OpenBenchProcess()) return 1;
  activators::RegisterActivatorClasses();
  activators::RegisterMoveToDesktopClasses();
  captionbuttons::RegisterWindowMenuClasses();

  std::wstring desktops;
  for (int i = 1; i <= 20; ++i) desktops += std::to_wstring(i) + L"=Desktop " + std::to_wstring(i) + L";";
  const std::wstring rule = L"\\trigger=WINDOWMENUTRIGGER{\\name=WindowMenu\\agent={\\name=MoveTo"
                            L"\\action_name=MoveToVirtualDesktop}}\\action=MOVETOVIRTUALDESKTOPACTION{"
                            L"\\name=MoveToVirtualDesktop\\desktop_list=" + model::StringToHex(desktops) + L"}";
  const HWND plain = test::CreateLoggedWindow(nullptr);
  const HWND extended = test::CreateLoggedWindow(nullptr);
  auto ext = test::Extend(extended, rule);
  if (!ext) {
    std::puts("bench: the window could not be extended");
    return 1;
  }
  const HMENU menu = ::GetSystemMenu(extended, FALSE);
  const int items = ::GetMenuItemCount(menu);
  ::SendMessageW(extended, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  const int open = ::GetMenuItemCount(menu);
  ::SendMessageW(extended, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  if (open != items + 2 || ::GetMenuItemCount(menu) != items) {
    std::printf("bench: the items were not built (%d, %d, %d)\n", items, open, ::GetMenuItemCount(menu));
    return 1;
  }

  // Interleaved rounds; the best of each, so that the other load of the machine counts least.
  double bestPlain = 1e9, bestExtended = 1e9, bestTrip = 1e9;
  for (int round = 0; round < 7; ++round) {
    bestPlain = std::min(bestPlain, TimeCycles(plain, 300));
    bestExtended = std::min(bestExtended, TimeCycles(extended, 300));
    bestTrip = std::min(bestTrip, TimeRoundTrips(plain, 3000));
  }
  const double added = bestExtended - bestPlain;
  std::printf("system menu opened and closed, 20 desktops: extended %.1f us / plain %.1f us = ratio %.2f\n",
              1e6 * bestExtended, 1e6 * bestPlain, bestExtended / bestPlain);
  std::printf("added %.1f us per opening = %.1f window-server round trips (one round trip %.2f us)\n", 1e6 * added,
              added / bestTrip, 1e6 * bestTrip);
  {
    // Where the time goes: the action's description, and the model built from it.
    auto action = activators::ActionOf(ext->GetActions()->GetItemByIndex(0).Get());
    LARGE_INTEGER a, b, c;
    ::QueryPerformanceCounter(&a);
    std::wstring text;
    for (int i = 0; i < 300; ++i) text = action->GetMenuStructure(activators::TMenuKind::mkNormal, nullptr);
    ::QueryPerformanceCounter(&b);
    for (int i = 0; i < 300; ++i) {
      menus::TPopupMenu m;
      activators::BuildMenuItems(m.Items(), text, [](menus::TMenuItem&) {}, 0);
    }
    ::QueryPerformanceCounter(&c);
    std::printf("of which: the desktop menu's description %.1f us, its menu model %.1f us\n",
                1e6 * Seconds(a, b) / 300, 1e6 * Seconds(b, c) / 300);
  }
  ext->DetachWindow();
  ext->Unbind();
  ext->Done();
  ::DestroyWindow(extended);
  ::DestroyWindow(plain);
  // An opening that shows 20 desktops must stay well below what a person can notice (~50 ms).
  return added < 0.05 ? 0 : 1;
}
