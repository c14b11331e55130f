// The replacement of an executable's SetWindowTextW import (the test program's own import
// stands in for notepad's): an unchanged text is not set again, a new one is, and the
// system's function is back in the import table after the restore.
#include <gtest/gtest.h>

#include <windows.h>

#include "library/captionbuttons/unchanged_title_text.h"
#include "platform/import_table_patch.h"

namespace dl::captionbuttons::test {
namespace {

int g_setTexts = 0;
WNDPROC g_previous = nullptr;

LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) ++g_setTexts;
  return ::CallWindowProcW(g_previous, wnd, msg, wp, lp);
}

// Calls through the import table entry, as the patched program's own code does.
void** g_entry = nullptr;
BOOL SetText(HWND wnd, const wchar_t* text) {
  void* const volatile* entry = g_entry;
  return reinterpret_cast<BOOL(WINAPI*)(HWND, LPCWSTR)>(*entry)(wnd, text);
}

void* SystemSetWindowText() {
  return reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetWindowTextW"));
}

TEST(UnchangedTitleText, APatchedImportSkipsAnUnchangedTextAndTheRestorePutsTheSystemsBack) {
  HWND wnd = ::CreateWindowExW(0, L"STATIC", L"Same title", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(wnd);
  g_previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));

  void** entry = platform::FindImportEntry(::GetModuleHandleW(nullptr), "USER32.dll", "SetWindowTextW");
  ASSERT_TRUE(entry) << "the test program imports SetWindowTextW";
  g_entry = entry;
  EXPECT_EQ(*entry, SystemSetWindowText());
  // Not notepad: the process's own start-up leaves the import alone.
  EXPECT_FALSE(InstallUnchangedTitleTextPatch());
  EXPECT_EQ(*entry, SystemSetWindowText());

  ASSERT_TRUE(InstallUnchangedTitleTextPatchIn(::GetModuleHandleW(nullptr)));
  EXPECT_EQ(*entry, reinterpret_cast<void*>(&SetWindowTextUnlessUnchanged));
  g_setTexts = 0;
  ::SetLastError(0);
  EXPECT_TRUE(SetText(wnd, L"Same title"));
  EXPECT_EQ(g_setTexts, 0) << "an unchanged text was set again";
  EXPECT_EQ(::GetLastError(), 0u);
  EXPECT_TRUE(SetText(wnd, L"New title"));
  EXPECT_EQ(g_setTexts, 1);
  wchar_t text[64] = {};
  ::GetWindowTextW(wnd, text, 64);
  EXPECT_STREQ(text, L"New title");
  // A text longer than what is compared is always set.
  std::wstring longText(1500, L'x');
  EXPECT_TRUE(SetText(wnd, longText.c_str()));
  EXPECT_TRUE(SetText(wnd, longText.c_str()));
  EXPECT_EQ(g_setTexts, 3);
  // An empty text equal to an empty title is skipped; null counts as empty.
  EXPECT_TRUE(SetText(wnd, L""));
  EXPECT_EQ(g_setTexts, 4);
  EXPECT_TRUE(SetText(wnd, nullptr));
  EXPECT_EQ(g_setTexts, 4);
  // A window that is gone: the system's answer.
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ::DestroyWindow(gone);
  EXPECT_FALSE(SetText(gone, L"x"));

  RemoveUnchangedTitleTextPatch();
  EXPECT_FALSE(UnchangedTitleTextPatchInstalled());
  EXPECT_EQ(*entry, SystemSetWindowText());
  EXPECT_TRUE(SetText(wnd, L""));
  EXPECT_EQ(g_setTexts, 5) << "after the restore every text is set";
  ::DestroyWindow(wnd);
}

TEST(UnchangedTitleText, ModulesWithoutTheImportAreLeftAlone) {
  // kernel32 imports nothing from user32.
  EXPECT_EQ(platform::FindImportEntry(::GetModuleHandleW(L"kernel32.dll"), "user32.dll", "SetWindowTextW"), nullptr);
  EXPECT_EQ(platform::FindImportEntry(::GetModuleHandleW(nullptr), "user32.dll", "NoSuchFunction"), nullptr);
  EXPECT_EQ(platform::FindImportEntry(nullptr, "user32.dll", "SetWindowTextW"), nullptr);
  platform::ImportTablePatch patch;
  EXPECT_FALSE(patch.Install(::GetModuleHandleW(L"kernel32.dll"), "user32.dll", "SetWindowTextW",
                             reinterpret_cast<void*>(&SetWindowTextUnlessUnchanged)));
  EXPECT_FALSE(patch.Installed());
  patch.Restore();  // nothing to restore: nothing happens
}

}  // namespace
}  // namespace dl::captionbuttons::test
