// Whether a process switches its threads' DPI awareness, from the facts gathered about it.
#include <gtest/gtest.h>

#include "library/windows/dpi_awareness_logic.h"

namespace {
using namespace dl::windows;

TEST(ThreadDpiAwareness, OnlyForPerMonitorAwareOfficeProcessesAndNewOutlooks) {
  // The base facts describe Office 16 on build 14393 or later with the office library loaded and a
  // valid version; each case changes only a few fields of it.
  DpiAwarenessFacts office;
  office.win10Build14393OrLater = true;
  office.officeLibraryLoaded = true;
  office.versionValid = true;
  office.versionMajor = 16;
  struct Case {
    const char* what;
    DpiAwarenessFacts facts;
    bool asks, uses;
  };
  // Copies the base facts and applies the change, so each case differs from office only in what it
  // sets.
  auto with = [&](auto change) {
    DpiAwarenessFacts f = office;
    change(f);
    return f;
  };
  // Version 15 is never asked. Thread awareness otherwise needs a per-monitor aware process, build
  // 14393 and the library, except Outlook from 16.0.6500 on or major 17, which uses it without
  // those. Outlook without a valid version is not even asked.
  const Case cases[] = {
      {"office 16, not per-monitor aware", office, true, false},
      {"office 16, per-monitor aware", with([](auto& f) { f.processPerMonitorAware = true; }), true, true},
      {"office 15 never asks", with([](auto& f) { f.versionMajor = 15; f.processPerMonitorAware = true; }), false, false},
      {"before build 14393", with([](auto& f) { f.win10Build14393OrLater = false; f.processPerMonitorAware = true; }), true, false},
      {"no mso.dll", with([](auto& f) { f.officeLibraryLoaded = false; f.processPerMonitorAware = true; }), true, false},
      {"outlook 16.0.6499", with([](auto& f) { f.executableIsOutlook = true; f.versionRelease = 6499; }), true, false},
      {"outlook 16.0.6500", with([](auto& f) { f.executableIsOutlook = true; f.versionRelease = 6500; }), true, true},
      {"outlook 17.0.0", with([](auto& f) { f.executableIsOutlook = true; f.versionMajor = 17; }), true, true},
      {"outlook without a version", with([](auto& f) { f.executableIsOutlook = true; f.versionValid = false; f.versionMajor = 17; }), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AsksProcessDpiAwareness(c.facts), c.asks);
    EXPECT_EQ(UsesThreadDpiAwareness(c.facts), c.uses);
  }
}

}  // namespace
