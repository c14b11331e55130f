// What a popup menu of the model costs against the plain Win32 calls, in the same run: 20 items
// built (captions without access keys, so the automatic keys run), shown and closed, against
// CreatePopupMenu and 20 AppendMenuW of the same captions, shown and closed the same way. The
// menu is closed at once: a WM_CANCELMODE posted before TrackPopupMenu ends its loop on the
// first message. Prints the times and the ratio; fails only on an absurd ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "library/menus/menu.h"
#include "library/runtime/process_local_storage.h"
#include "tests/menus/menus_test_support.h"

namespace {
using namespace dl::menus;

std::vector<std::wstring> Captions() {
  std::vector<std::wstring> captions;
  const wchar_t* words[] = {L"Open", L"Save", L"Close", L"Print", L"Paste", L"Copy", L"Cut", L"Delete", L"Rename",
                            L"Move", L"Desktop", L"Window", L"Next", L"Previous", L"All", L"Pin", L"Unpin", L"Hide",
                            L"Show", L"Options"};
  for (const wchar_t* word : words) captions.emplace_back(word);
  return captions;
}

template <typename F>
double Seconds(F&& f, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  if (!dl::runtime::ProcessLocalStorage::Instance().Open()) return 1;
  dl::menus::test::OwnerWindow owner;
  const std::vector<std::wstring> captions = Captions();
  auto plain = [&] {
    HMENU menu = ::CreatePopupMenu();
    UINT id = 1300;
    for (const auto& caption : captions) ::AppendMenuW(menu, MF_STRING, id++, caption.c_str());
    ::PostMessageW(owner.get(), WM_CANCELMODE, 0, 0);
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 50, 50, 0, owner.get(), nullptr);
    ::DestroyMenu(menu);
  };
  auto model = [&] {
    TPopupMenu menu;
    menu.SetWindowHandle(owner.get());
    for (const auto& caption : captions) {
      auto item = std::make_unique<TMenuItem>();
      item->SetCaption(caption);
      menu.Items()->Add(std::move(item));
    }
    ::PostMessageW(owner.get(), WM_CANCELMODE, 0, 0);
    menu.Popup(50, 50);
  };
  // The same without showing: what building the handles alone costs.
  auto plainBuild = [&] {
    HMENU menu = ::CreatePopupMenu();
    UINT id = 1300;
    for (const auto& caption : captions) ::AppendMenuW(menu, MF_STRING, id++, caption.c_str());
    ::DestroyMenu(menu);
  };
  auto modelBuild = [&] {
    TPopupMenu menu;
    for (const auto& caption : captions) {
      auto item = std::make_unique<TMenuItem>();
      item->SetCaption(caption);
      menu.Items()->Add(std::move(item));
    }
    menu.Items()->RethinkHotkeys();
    (void)menu.Handle();
  };
  plain();
  model();
  const int rounds = 200;
  double tPlain = 1e9, tModel = 1e9;
  for (int pass = 0; pass < 5; ++pass) {  // the best of five, interleaved
    tPlain = std::min(tPlain, Seconds(plain, rounds));
    tModel = std::min(tModel, Seconds(model, rounds));
  }
  double tPlainBuild = 1e9, tModelBuild = 1e9;
  for (int pass = 0; pass < 5; ++pass) {
    tPlainBuild = std::min(tPlainBuild, Seconds(plainBuild, rounds * 10));
    tModelBuild = std::min(tModelBuild, Seconds(modelBuild, rounds * 10));
  }
  const double ratio = tModel / tPlain;
  std::printf("20 items, shown and closed: CreatePopupMenu + AppendMenuW %.1f us, model with access keys %.1f us\n",
              1e6 * tPlain / rounds, 1e6 * tModel / rounds);
  std::printf("ratio model / plain %.2f (goal <= 2)\n", ratio);
  std::printf("built only: plain %.1f us, model %.1f us, ratio %.2f\n", 1e6 * tPlainBuild / (rounds * 10),
              1e6 * tModelBuild / (rounds * 10), tModelBuild / tPlainBuild);
  return ratio < 20.0 ? 0 : 1;
}
