// Opens a popup menu built from a description, with its sub-menu of images open, for a
// screenshot taken from outside. Argument: a folder (Windows form). Writes "ready" there once
// both menus are shown: lines of "key value" the checking script reads (the sub-menu window's
// screen rectangle, the owner-drawn row height the measuring formula gives, colours as
// r,g,b); then waits for "done" (at most 60 s), closes the menus and exits.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>

#include "library/activators/menu_description.h"
#include "library/activators/menu_description_builder.h"
#include "library/menus/menu.h"
#include "library/menus/owner_draw.h"
#include "library/runtime/process_local_storage.h"
#include "tests/menus/menus_test_support.h"

namespace {
using namespace dl::activators;
using namespace dl::menus;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

struct Shot {
  std::wstring folder;
  HMENU sub = nullptr;
  int rowHeight = 0;
};

// The sub-menu's window: of the shown menu windows, the one furthest right.
HWND SubMenuWindow() {
  HWND best = nullptr;
  LONG bestLeft = LONG_MIN;
  for (HWND w = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = ::FindWindowExW(nullptr, w, L"#32768", nullptr)) {
    RECT r{};
    if (!::IsWindowVisible(w) || !::GetWindowRect(w, &r)) continue;
    if (r.left > bestLeft) {
      best = w;
      bestLeft = r.left;
    }
  }
  return best;
}

void OpenSubMenuAndReport(HWND, void* raw) {
  auto* shot = static_cast<Shot*>(raw);
  dl::menus::test::PressKey('M');  // "More" opens its sub-menu, its first item highlighted
  ::Sleep(800);
  HWND subWindow = SubMenuWindow();
  RECT r{};
  ::GetWindowRect(subWindow, &r);
  {
    std::ofstream out(std::wstring(shot->folder + L"\\ready.tmp").c_str());
    out << "sub_rect " << r.left << " " << r.top << " " << r.right << " " << r.bottom << "\n";
    out << "row_height " << shot->rowHeight << "\n";
    out << "highlight " << Rgb(::GetSysColor(COLOR_HIGHLIGHT)) << "\n";
    out << "gray_text " << Rgb(::GetSysColor(COLOR_GRAYTEXT)) << "\n";
  }
  ::MoveFileW((shot->folder + L"\\ready.tmp").c_str(), (shot->folder + L"\\ready").c_str());
  const ULONGLONG deadline = ::GetTickCount64() + 60000;
  while (!Exists(shot->folder + L"\\done") && ::GetTickCount64() < deadline) ::Sleep(50);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (!dl::runtime::ProcessLocalStorage::Instance().Open()) return 3;
  Shot shot{argv[1]};
  dl::menus::test::OwnerWindow owner;
  TPopupMenu menu;
  menu.SetWindowHandle(owner.get());
  std::wstring sub = L"\\image_list={\\width=16\\height=16\\mask_color=16711935\\res_name=MENUTESTSTRIP}";
  const wchar_t* desks[] = {L"Red desk", L"Green desk", L"Blue desk"};
  for (int i = 0; i < 3; ++i)
    sub += L"\\item={\\name=D" + std::to_wstring(i) + L"\\Caption=" + desks[i] + L"\\image_index=" + std::to_wstring(i) + L"}";
  const std::wstring description =
      L"\\item={" + MenuItemText(L"open", L"Open", true, false, false) + L"}" +
      L"\\item={" + MenuItemText(L"options", L"Options", true, true, false) + L"}" +
      L"\\item={" + MenuItemText(L"print", L"&Print", false, false, false) + L"}" +
      L"\\item={" + MenuItemText(L"paste", L"Paste", true, false, false) + L"}" +
      L"\\item={" + SeparatorText(L"line") + L"}" +
      L"\\item={" + SubMenuText(L"more", L"More", sub) + L"}";
  BuildMenuItems(menu.Items(), description, [](TMenuItem&) {}, 2);
  shot.rowHeight = std::max(SystemMenuHeight(), 16) + 2;
  dl::menus::test::WhenMenuOpens watcher(&OpenSubMenuAndReport, &shot);
  menu.Popup(40, 40);
  return 0;
}
