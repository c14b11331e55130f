// Asks a window of another process for WM_NCHITTEST at every pixel of a screen rectangle, as the
// system does, and writes the answers row by row (space-separated) to a file.
//   hit_scan <hwnd> <file> <left> <top> <right> <bottom>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
  if (argc != 7) return 2;
  const HWND wnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::wcstoll(argv[1], nullptr, 10)));
  const int left = _wtoi(argv[3]), top = _wtoi(argv[4]), right = _wtoi(argv[5]), bottom = _wtoi(argv[6]);
  FILE* out = _wfopen(argv[2], L"w");
  if (!out) return 3;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      DWORD_PTR code = 0;
      if (!::SendMessageTimeoutW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 5000, &code)) code = 999;
      std::fprintf(out, "%d ", static_cast<int>(static_cast<LRESULT>(code)));
    }
    std::fprintf(out, "\n");
  }
  std::fclose(out);
  return 0;
}
