// The child of the realistic start rounds: a plain GUI program (GUI subsystem, importing only
// kernel32, user32, gdi32 and the C runtime) that does what a user's program does when it is
// started: it creates and shows a window, pumps its queue until the window is painted, closes
// it, and returns from its main function. The global hooks reach it as they reach any program.
//   paint_probe [quick | talking <event name>] <mapping name>
//     quick    return as soon as the first message is retrieved, without waiting for the paint:
//              the library's threads are then just starting
//     talking  the same, but first wait (at most 2 s) until the named event says the main program
//              is being asked something by this process, and return while it has not answered
// The mapping (made by the driver) receives the moments of the program's life, read from the
// performance counter, which is the same in every process; the driver compares them with the
// moments it started the program and saw it end. Exit code 0 when the window was painted.
#include <windows.h>

#include <cwchar>

#include "bench/hooks/paint_probe_block.h"

namespace {

constexpr wchar_t kClassName[] = L"dl_paint_probe";

double Now() {
  LARGE_INTEGER f, t;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t);
  return 1e6 * double(t.QuadPart) / double(f.QuadPart);
}

dl::bench::PaintProbeBlock* g_block = nullptr;

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = ::BeginPaint(wnd, &ps)) {
        RECT rc;
        ::GetClientRect(wnd, &rc);
        ::DrawTextW(dc, L"painted", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      ::EndPaint(wnd, &ps);
      if (g_block && g_block->paintedAt == 0) {
        g_block->paintedAt = Now();
        // Painted: the user closes it, as soon as can be.
        ::PostMessageW(wnd, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(wnd, msg, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  const double mainAt = Now();
  bool quick = std::wcsncmp(commandLine, L"quick ", 6) == 0;
  if (quick) commandLine += 6;
  HANDLE talking = nullptr;
  if (std::wcsncmp(commandLine, L"talking ", 8) == 0) {
    quick = true;
    commandLine += 8;
    wchar_t* space = std::wcschr(commandLine, L' ');
    if (!space) return 7;
    *space = 0;
    talking = ::OpenEventW(SYNCHRONIZE, FALSE, commandLine);
    if (!talking) return 8;
    commandLine = space + 1;
  }
  HANDLE mapping = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, commandLine);
  if (!mapping) return 2;
  g_block = static_cast<dl::bench::PaintProbeBlock*>(
      ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(dl::bench::PaintProbeBlock)));
  if (!g_block) return 3;
  g_block->mainAt = mainAt;

  WNDCLASSW wc{};
  wc.lpfnWndProc = &Proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  if (!::RegisterClassW(&wc)) return 4;
  HWND wnd = ::CreateWindowExW(0, kClassName, L"paint probe", WS_OVERLAPPEDWINDOW, 40, 40, 240, 160, nullptr, nullptr,
                               instance, nullptr);
  if (!wnd) return 5;
  ::ShowWindow(wnd, SW_SHOWNORMAL);
  g_block->shownAt = Now();
  MSG msg;
  int got;
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (quick) break;
  }
  if (talking) {
    ::WaitForSingleObject(talking, 2000);
    ::CloseHandle(talking);
  }
  g_block->returnAt = Now();
  const bool painted = quick || g_block->paintedAt != 0;
  ::UnmapViewOfFile(g_block);
  ::CloseHandle(mapping);
  return (got == 0 || quick) && painted ? 0 : 6;
}
