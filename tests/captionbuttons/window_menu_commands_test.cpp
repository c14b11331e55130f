// A command message is a menu choice only without a control and without the accelerator code;
// system commands of the window's own are never the library's.
#include <gtest/gtest.h>

#include "library/captionbuttons/window_menu_commands.h"

namespace dl::captionbuttons {
namespace {

TEST(MenuChoiceId, OnlyMenuOriginCommandsCarryAnId) {
  struct Case {
    const char* what;
    unsigned msg;
    std::uint64_t wParam;
    std::int64_t lParam;
    std::uint16_t id;
  };
  const Case cases[] = {
      {"menu command", kWmCommand, 1300, 0, 1300},
      {"button notification", kWmCommand, 1300, 0x10092, 0},
      {"accelerator", kWmCommand, (1u << 16) | 1300, 0, 0},
      {"control notification code", kWmCommand, (5u << 16) | 1300, 0x10092, 0},
      {"window menu choice by mouse", kWmSysCommand, 1301, 0x00640032, 1301},
      {"own system command", kWmSysCommand, 0xF060, 0, 0},
      {"own system command by mouse", kWmSysCommand, 0xF012, 0x00640032, 0},
      {"another message", 0x0100, 1300, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuChoiceId(c.msg, c.wParam, c.lParam), c.id) << c.what;
}

}  // namespace
}  // namespace dl::captionbuttons
