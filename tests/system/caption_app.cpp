// A test application with one ordinary top-level window ("DlCaptionWindow") whose caption is
// the command line. It changes its own caption to the text of a WM_COPYDATA it is sent, and
// answers WM_APP with 1 once the hook library has arrived in its process. Closing the window
// ends the process.
#include <windows.h>

#include <string>

namespace {

constexpr ULONG_PTR kSetOwnCaption = 1;

LRESULT CALLBACK CaptionProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data || data->dwData != kSetOwnCaption || !data->lpData) return FALSE;
      const std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
      return ::SetWindowTextW(wnd, text.c_str());
    }
    case WM_APP:
      return ::GetModuleHandleW(L"dlmemb64.dll") != nullptr ? 1 : 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(wnd, msg, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CaptionProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"DlCaptionWindow";
  if (!::RegisterClassW(&wc)) return 2;
  if (!::CreateWindowExW(0, L"DlCaptionWindow", commandLine, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 320, 120,
                         nullptr, nullptr, instance, nullptr))
    return 3;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
