// A test application with one ordinary top-level window ("DlKeyRecorder") that counts the key
// presses it receives: WM_APP answers how many presses of the virtual key in wParam reached the
// window (WM_KEYDOWN and WM_SYSKEYDOWN), WM_APP + 1 how many messages of the number in wParam
// with the wParam in lParam did. Closing the window ends the process.
#include <windows.h>

#include <map>
#include <utility>

namespace {

std::map<WPARAM, LRESULT> g_presses;
std::map<std::pair<UINT, WPARAM>, LRESULT> g_messages;

LRESULT CALLBACK RecorderProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++g_messages[{msg, wParam}];
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ++g_presses[wParam];
      break;
    case WM_APP:
      return g_presses[wParam];
    case WM_APP + 1:
      return g_messages[{static_cast<UINT>(wParam), static_cast<WPARAM>(lParam)}];
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"DlKeyRecorder";
  if (!::RegisterClassW(&wc)) return 2;
  if (!::CreateWindowExW(0, L"DlKeyRecorder", L"Key recorder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 60, 320, 160,
                         nullptr, nullptr, instance, nullptr))
    return 3;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
