// Cloaking requests on a real window: the answer follows what the system did, and detach
// uncloaks only what this extender cloaked and the system still reports cloaked by the app.
#include <gtest/gtest.h>

#include "platform/system_functions.h"
#include "library/extender/window_cloaking.h"
#include "platform/handles.h"
#include "tests/support/window_class.h"

using namespace dl::platform;

namespace {
using namespace dl::extender;

constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED

DWORD CloakedState(HWND window) {
  DWORD cloaked = 0xFFFF;
  if (!Dwm().getWindowAttribute || FAILED(Dwm().getWindowAttribute(window, kCloaked, &cloaked, sizeof(cloaked))))
    return 0xFFFF;
  return cloaked;
}

TEST(WindowCloakingTest, AnswersFollowTheSystemAndDetachUncloaksOnlyOwnCloaking) {
  dl::test::ScopedClass cls(L"DlCloakingWindow");
  dl::platform::UniqueWindow window(::CreateWindowExW(0, cls.name(), L"cloak", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                                      200, 100, nullptr, nullptr, dl::test::Instance(), nullptr));
  ASSERT_TRUE(window);
  WindowCloaking cloaking;
  cloaking.UncloakAtDetach(window.get());  // never cloaked: nothing to do, and no uncloak request
  EXPECT_FALSE(cloaking.WindowWasCloaked());

  const LRESULT cloaked = cloaking.Cloak(window.get());
  ASSERT_TRUE(cloaked == 0 || cloaked == 1);
  EXPECT_EQ(cloaking.WindowWasCloaked(), cloaked == 1);
  if (cloaked == 0) GTEST_SKIP() << "this system cloaks nothing";
  const DWORD state = CloakedState(window.get());
  cloaking.UncloakAtDetach(window.get());
  if (state == 1) {
    // Cloaked by the application, as the system confirms: detach uncloaks.
    EXPECT_FALSE(cloaking.WindowWasCloaked());
    EXPECT_EQ(CloakedState(window.get()), 0u);
  } else {
    // Wine accepts the request but cannot say whether the window is cloaked: without that
    // confirmation detach leaves it alone, and an explicit uncloak still works.
    EXPECT_TRUE(cloaking.WindowWasCloaked());
    EXPECT_EQ(cloaking.Uncloak(window.get()), 1);
    EXPECT_FALSE(cloaking.WindowWasCloaked());
  }
}

}  // namespace
