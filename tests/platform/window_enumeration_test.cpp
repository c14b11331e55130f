// Window enumeration with a callable: it stops when told, and an exception thrown inside comes
// out of the call after user32 has returned, with the enumeration stopped at that window.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/handles.h"
#include "platform/window_enumeration.h"

namespace {
using namespace dl::platform;

// A popup STATIC parent without WS_VISIBLE, held by UniqueWindow, with three child windows; the
// children are destroyed with their parent, so only the parent needs an owner.
struct ThreeChildren {
  UniqueWindow parent{::CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                        nullptr)};
  std::vector<HWND> children;
  ThreeChildren() {
    for (int i = 0; i < 3; ++i)
      children.push_back(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, parent.get(), nullptr, nullptr,
                                           nullptr));
  }
};

// The callable's bool result decides whether enumeration goes on: true visits all three children,
// and false stops after the first.
TEST(WindowEnumeration, VisitsEveryChildAndStopsWhenTheCallableSaysSo) {
  ThreeChildren f;
  ASSERT_TRUE(f.parent);
  std::vector<HWND> seen;
  ForEachChildWindow(f.parent.get(), [&](HWND wnd) {
    seen.push_back(wnd);
    return true;
  });
  EXPECT_EQ(seen.size(), 3u);
  seen.clear();
  ForEachChildWindow(f.parent.get(), [&](HWND wnd) {
    seen.push_back(wnd);
    return false;
  });
  EXPECT_EQ(seen.size(), 1u);
}

// Each callable throws on its first call, and a count of 1 shows that the remaining windows were
// never visited; the exception reaches the caller with its own type, even a plain int.
TEST(WindowEnumeration, AnExceptionStopsTheEnumerationAndIsThrownAfterIt) {
  ThreeChildren f;
  ASSERT_TRUE(f.parent);
  int visits = 0;
  EXPECT_THROW(ForEachChildWindow(f.parent.get(),
                                  [&](HWND) -> bool {
                                    ++visits;
                                    throw std::runtime_error("visitor failed");
                                  }),
               std::runtime_error);
  EXPECT_EQ(visits, 1);
  int topLevel = 0;
  EXPECT_THROW(ForEachTopLevelWindow([&](HWND) -> bool {
                 ++topLevel;
                 throw 7;
               }),
               int);
  EXPECT_EQ(topLevel, 1);
}

}  // namespace
