/*
 * Supplies what the caption-button tests share: two window classes registered once, shown
 * foreground windows of either, rule strings, the caption trigger and its agents taken from an
 * extended window, and hit-test codes read by a helper process. ScanHits starts
 * caption_hit_scan.exe, pumps this thread's messages until the helper exits, then parses the temp
 * file it wrote into rows of codes. FindOwnButtons uses one such row across the caption's middle.
 * SelfDrawnProc and the tests share the counter from SelfDrawnPresses, which tests reset before
 * counting.
 */
#include "tests/captionbuttons/caption_button_test_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <algorithm>
#include "platform/handles.h"
#include "tests/activators/activators_fixture.h"
#include "tests/support/bin_dir.h"
#include "tests/support/pump.h"
#include "tests/support/window_class.h"

namespace dl::captionbuttons::test {
namespace {

LRESULT CALLBACK SelfDrawnProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCALCSIZE && wp) return 0;  // the client area covers the frame
  if (msg == WM_NCHITTEST) return HTCLIENT;
  if (msg == WM_LBUTTONDOWN) ++SelfDrawnPresses();
  return ::DefWindowProcW(wnd, msg, wp, lp);
}

const wchar_t* ClassFor(bool selfDrawn) {
  // The static lambda runs only on the first call, so both classes are registered once per
  // process; the second registration reuses the same WNDCLASSW with only the procedure and name
  // changed.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = dl::test::Instance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DlCaptionButtonsTestWindow";
    ::RegisterClassW(&wc);
    wc.lpfnWndProc = SelfDrawnProc;
    wc.lpszClassName = L"DlCaptionButtonsSelfDrawn";
    ::RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
  return selfDrawn ? L"DlCaptionButtonsSelfDrawn" : L"DlCaptionButtonsTestWindow";
}

bool IsOwnButton(int code) {
  return code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP;
}

}  // namespace

int& SelfDrawnPresses() {
  static int presses = 0;
  return presses;
}

HWND NewStyledWindow(DWORD style, DWORD exStyle, int width, int height, bool selfDrawn) {
  HWND wnd = ::CreateWindowExW(exStyle, ClassFor(selfDrawn), L"Caption buttons under test", style, 120, 100, width, height,
                               nullptr, nullptr, dl::test::Instance(), nullptr);
  if (!wnd) return nullptr;
  ::ShowWindow(wnd, SW_SHOW);
  ::SetForegroundWindow(wnd);
  ::UpdateWindow(wnd);
  return wnd;
}

std::wstring ButtonsRule(int count, const std::wstring& more) {
  std::wstring agents;
  // Example: count 2 yields two agents named B1 and B2, both naming action Act; count 0 leaves a
  // trigger holding only `more`.
  for (int i = 1; i <= count; ++i) agents += L"\\agent={\\name=B" + std::to_wstring(i) + L"\\action_name=Act}";
  return L"\\trigger=CAPTIONBUTTONTRIGGER{" + agents + more + L"}\\action=TESTCYCLEACTION{\\name=Act}";
}

model::RefPtr<TEACaptionButtonTrigger> CaptionTrigger(extender::TWindowExtender& ext) {
  auto part = ext.GetTriggers()->GetItemByName(kCaptionButtonsTriggerName);
  auto trigger = activators::TriggerOf(part.Get());
  return model::RefPtr<TEACaptionButtonTrigger>(dynamic_cast<TEACaptionButtonTrigger*>(trigger.Get()));
}

std::vector<model::RefPtr<TEACaptionButtonAgent>> Buttons(TEACaptionButtonTrigger& trigger) {
  std::vector<model::RefPtr<TEACaptionButtonAgent>> buttons;
  activators::ForEachAgent(trigger.GetAgents().Get(), false, [&](activators::IAgent& agent) {
    buttons.emplace_back(dynamic_cast<TEACaptionButtonAgent*>(&agent));
  });
  return buttons;
}

HitGrid ScanHits(HWND wnd, const RECT& area) {
  wchar_t temp[MAX_PATH], file[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  ::GetTempFileNameW(temp, L"hit", 0, file);
  wchar_t command[1024];
  // The handle goes to the helper as a decimal integer, followed by the output file and the area's
  // four edges in screen coordinates.
  std::swprintf(command, 1024, L"\"%ls\\caption_hit_scan.exe\" %lld \"%ls\" %ld %ld %ld %ld", dl::test::BinDir().c_str(),
                static_cast<long long>(reinterpret_cast<std::intptr_t>(wnd)), file, area.left, area.top, area.right,
                area.bottom);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // An empty grid here is how callers learn that the scan could not run.
  if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return {};
  platform::UniqueHandle process(pi.hProcess);
  platform::UniqueHandle thread(pi.hThread);
  // The scanner's questions reach this thread's window: answer them while waiting.
  const bool ended = dl::test::PumpUntil([&] { return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; },
                                         std::chrono::seconds(60));
  HitGrid grid;
  // If the 60-second wait runs out, the file is not read and the grid stays empty; the file is
  // deleted either way.
  if (ended) {
    std::ifstream in(file);
    std::string line;
    // Each text line becomes one grid row of whitespace-separated codes, so rows follow y and
    // entries follow x.
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::vector<int> codes;
      int code = 0;
      while (row >> code) codes.push_back(code);
      grid.push_back(std::move(codes));
    }
  }
  ::DeleteFileW(file);
  return grid;
}

OwnButtons FindOwnButtons(HWND wnd) {
  RECT window{};
  ::GetWindowRect(wnd, &window);
  const bool tool = (::GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  const bool sizing = (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
  const int frame = ::GetSystemMetrics(sizing ? SM_CYFRAME : SM_CYDLGFRAME);
  OwnButtons own;
  // The row runs through the caption's middle: the frame height for a sizing or dialog frame, plus
  // half the normal or tool-window caption height; with a frame of 4 and a caption of 23 that is
  // window.top + 15.
  own.y = window.top + frame + ::GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION) / 2;
  // A one-pixel-high strip spanning the full window width, so grid[0][i] is the answer at x =
  // window.left + i.
  const HitGrid grid = ScanHits(wnd, RECT{window.left, own.y, window.right, own.y + 1});
  if (grid.empty()) return own;
  for (std::size_t i = 0; i < grid[0].size(); ++i) {
    if (!IsOwnButton(grid[0][i])) continue;
    const int x = window.left + static_cast<int>(i);
    own.left = std::min(own.left, x);
    // right is exclusive, and taking the min and max keeps any gaps between the own buttons inside
    // the span.
    own.right = std::max(own.right, x + 1);
  }
  return own;
}

}  // namespace dl::captionbuttons::test
