// Wine's notepad, regedit and wordpad through the stand-in, the host and the shipped library,
// each with a rule of three move buttons (next desktop, previous desktop, a desktops menu on a
// left click), worked with the real mouse (xdotool): a click on the first button sends the
// stand-in exactly one request 29 [window, -2, 0] and the program neither drags nor maximizes; a
// press dragged off the button and released sends nothing and leaves the window where it was; a
// right click opens the desktops menu at the cursor (screenshot), choosing the first desktop
// sends [window, 1, 0] and Escape sends nothing; the program's own caption still maximizes on a
// double click and opens its window menu on a right click.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "library/model/hex.h"
#include "protocol/virtual_desktops.h"
#include "tests/captionbuttons/caption_click_support.h"
#include "tests/host/host_test_support.h"
#include "tests/host/stand_in_log.h"
#include "tests/menus/menus_test_support.h"
#include "tests/support/extender_ping.h"
#include "tools/devcenter/child_process.h"

namespace dl::captionbuttons::test {
namespace {

namespace t = host::test;
using nlohmann::json;

constexpr char kMoveButtons[] =
    R"(\\window_rule_name=4E6F7465706164\\trigger=CAPTIONBUTTONTRIGGER{)"
    R"(\\agent={\\name=Next\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETONEXTVIRTUALDESKTOP})"
    R"(\\agent={\\name=Prev\\action_name=MoveToVirtualDesktop\\action_kind=concrete\\operation_name=MOVETOPREVVIRTUALDESKTOP})"
    R"(\\agent={\\name=Desktops\\action_name=MoveToVirtualDesktop\\action_kind=show_ui\\menu_on_left_click=-1}})"
    R"(\\action=MOVETOVIRTUALDESKTOPACTION{\\name=MoveToVirtualDesktop})";

struct Program {
  const char* name;
  const wchar_t* launch;  // as the stand-in launches it
  const char* file;       // the rule's file criterion
  const wchar_t* windowClass;
};
const Program kPrograms[] = {
    {"notepad", L"notepad.exe", "\\\\NOTEPAD.EXE", L"Notepad"},
    {"regedit", L"regedit.exe", "\\\\REGEDIT.EXE", L"RegEdit_RegEdit"},
    {"wordpad", L"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", "\\\\WORDPAD.EXE", L"WORDPADTOP"},
};

std::string Rules(const Program& program) {
  return std::string(R"({"desktops": [{"id": 1, "name": "One"}, {"id": 2, "name": "Two"}, {"id": 3, "name": "Three"}],
  "current_desktop": 2,
  "records": [{"group": {"skin": "Default", "rules": [{"type": "specific", "name": "Program", "params": ")") +
         kMoveButtons + R"(", "criteria": [{"file": ")" + program.file + R"("}]}]}}]})";
}

std::vector<json> Events(const std::wstring& record, const std::string& event) { return t::StandInEvents(record, event); }
std::vector<protocol::MoveRequest> MoveRequests(const std::wstring& record) { return t::StandInMoveRequests(record); }

bool DesktopsReached(const std::wstring& record) {
  for (const json& entry : Events(record, "command_sent"))
    if (entry.value("receiver", "") == protocol::kVirtualDesktopsPluginReceiver && entry.value("ok", false)) return true;
  return false;
}

std::uint32_t Low32(HWND wnd) { return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(wnd)); }

// The left edge of the window's own buttons along its caption row, by its hit test.
int OwnButtonsLeft(HWND wnd, int y) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  for (int x = r.left; x < r.right; ++x) {
    DWORD_PTR code = 0;
    ::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &code);
    if (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE) return x;
  }
  return -1;
}

struct MenuSeen {
  RECT rect{};
  WORD key = VK_ESCAPE;
  bool shot = false;
};

std::string shotName;

void ChooseInMenu(HWND menuWindow, void* context) {
  auto& seen = *static_cast<MenuSeen*>(context);
  ::GetWindowRect(menuWindow, &seen.rect);
  if (seen.key == VK_RETURN) {
    seen.shot = Screenshot(shotName);
    menus::test::PressKey(VK_DOWN);
  }
  menus::test::PressKey(seen.key);
  for (int i = 0; i < 30 && ::IsWindowVisible(menuWindow); ++i) ::Sleep(100);
  if (::IsWindowVisible(menuWindow)) menus::test::PressKey(VK_ESCAPE);
}

class CaptionClickPrograms : public ::testing::TestWithParam<Program> {};

TEST_P(CaptionClickPrograms, MoveButtonsSendTheirRequestsToTheStandInAndTheProgramNeverSeesThePress) {
  const Program& program = GetParam();
  shotName = std::string("caption_click_") + program.name + "_menu";
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder{L"caption_click"};
  t::ClearForeignCopies(t::BinFolder() + L"dlmemb64.dll");
  t::WriteFileBytes(folder.Path() + L"rules.json", Rules(program));
  const std::wstring record = folder.Path() + L"record.jsonl";
  auto dc = devcenter::ChildProcess::Start(devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                           L" run --hold-ms 60000 --rules " +
                                           devcenter::QuoteArgument(folder.Path() + L"rules.json") + L" --log " +
                                           devcenter::QuoteArgument(record) + L" --launch " + devcenter::QuoteArgument(program.launch));
  HWND wnd = nullptr;
  ASSERT_TRUE(t::WaitUntil([&] {
    wnd = ::FindWindowW(program.windowClass, nullptr);
    return wnd && dl::test::AnswersAsExtended(wnd);
  }, 30000)) << program.name << " did not come extended";
  ASSERT_TRUE(t::WaitUntil([&] { return DesktopsReached(record); }, 15000)) << "no desktop list reached " << program.name;
  // Programs reopen as they were last closed: a maximized one is restored first.
  if (::IsZoomed(wnd)) ::ShowWindow(wnd, SW_RESTORE);
  ASSERT_TRUE(t::WaitUntil([&] { return !::IsZoomed(wnd); }, 5000));
  ::SetWindowPos(wnd, HWND_TOP, 60, 60, 640, 380, SWP_SHOWWINDOW);
  ::SetForegroundWindow(wnd);
  t::WaitUntil([&] { return ::GetForegroundWindow() == wnd; }, 3000);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  const int y = window.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  const int own = OwnButtonsLeft(wnd, y);
  ASSERT_GT(own, 0) << "no own buttons found";
  const POINT first{own - 6, y};  // inside the first extra button, right in front of the own ones

  // A click: one request, for notepad, to the next desktop; notepad stays where it was.
  ASSERT_TRUE(Mouse("mousemove " + At(first) + " sleep 0.3 click 1 sleep 0.2"));
  std::vector<protocol::MoveRequest> moves;
  ASSERT_TRUE(t::WaitUntil([&] { return !(moves = MoveRequests(record)).empty(); }, 10000))
      << "no move request reached the stand-in";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // room for a wrong second request
  moves = MoveRequests(record);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (protocol::MoveRequest{Low32(wnd), protocol::kTargetNextDesktop, 0}));
  // The stand-in hid it on the next desktop: back to the current one for the rest.
  ::SetPropW(wnd, protocol::kDesktopIdProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(2)));
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  t::WaitUntil([&] { return ::IsWindowVisible(wnd) && ::GetForegroundWindow() == wnd; }, 3000);
  RECT after{};
  ::GetWindowRect(wnd, &after);
  EXPECT_TRUE(::EqualRect(&window, &after)) << "the window moved or sized";
  EXPECT_FALSE(::IsZoomed(wnd));

  // Pressed, dragged down into the text and released: nothing sent, no caption drag.
  ASSERT_TRUE(Mouse("mousemove " + At(first) + " sleep 0.8 mousedown 1 sleep 0.2 mousemove " +
                    At(POINT{first.x - 40, first.y + 60}) + " sleep 0.2 mouseup 1 sleep 0.3"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(MoveRequests(record).size(), 1u) << "a release off the button moved the window";
  ::GetWindowRect(wnd, &after);
  EXPECT_TRUE(::EqualRect(&window, &after)) << "the press reached the program: its caption dragged it";

  // A right click: the desktops menu at the cursor; the first desktop chosen.
  MenuSeen choose;
  choose.key = VK_RETURN;
  {
    menus::test::WhenMenuOpens watcher(&ChooseInMenu, &choose);
    ASSERT_TRUE(Mouse("mousemove " + At(first) + " sleep 0.8 click 3 sleep 0.2"));
    EXPECT_TRUE(t::WaitUntil([&] { return MoveRequests(record).size() >= 2; }, 10000)) << "no request from the menu";
    EXPECT_TRUE(watcher.Opened()) << "no menu opened";
  }
  moves = MoveRequests(record);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1], (protocol::MoveRequest{Low32(wnd), 1, 0}));
  EXPECT_TRUE(choose.shot);
  EXPECT_LE(std::abs(choose.rect.left - first.x), 2);
  EXPECT_LE(std::abs(choose.rect.top - first.y), 2);

  // Escape: nothing.
  ::SetPropW(wnd, protocol::kDesktopIdProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(2)));
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  t::WaitUntil([&] { return ::IsWindowVisible(wnd) && ::GetForegroundWindow() == wnd; }, 3000);
  MenuSeen escape;
  {
    menus::test::WhenMenuOpens watcher(&ChooseInMenu, &escape);
    ASSERT_TRUE(Mouse("mousemove " + At(first) + " sleep 0.8 click 3 sleep 0.2"));
    t::WaitUntil([&] { return watcher.Opened() && !menus::test::MenuIsOpen(); }, 5000);
    EXPECT_TRUE(watcher.Opened()) << "no menu opened";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(MoveRequests(record).size(), 2u) << "Escape sent a request";

  // The program's own caption beside the buttons: its window menu on a right click, and a
  // double click maximizes.
  const POINT beside{window.left + 90, y};
  MenuSeen windowMenu;
  {
    menus::test::WhenMenuOpens watcher(&ChooseInMenu, &windowMenu);
    ASSERT_TRUE(Mouse("mousemove " + At(beside) + " sleep 0.8 click 3 sleep 0.2"));
    t::WaitUntil([&] { return watcher.Opened() && !menus::test::MenuIsOpen(); }, 5000);
    EXPECT_TRUE(watcher.Opened()) << "the caption's right click opened no window menu";
  }
  ASSERT_TRUE(Mouse("mousemove " + At(beside) + " sleep 0.8 click --repeat 2 --delay 60 1 sleep 0.2"));
  EXPECT_TRUE(t::WaitUntil([&] { return ::IsZoomed(wnd) != FALSE; }, 5000)) << "the caption's double click did not maximize";
  EXPECT_EQ(MoveRequests(record).size(), 2u);
  // Closed restored, so that the program does not remember itself maximized for the next run.
  ::ShowWindow(wnd, SW_RESTORE);
  t::WaitUntil([&] { return !::IsZoomed(wnd); }, 5000);
  ::PostMessageW(wnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(dc.WaitForExit(90000));
}

INSTANTIATE_TEST_SUITE_P(WinePrograms, CaptionClickPrograms, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl::captionbuttons::test
