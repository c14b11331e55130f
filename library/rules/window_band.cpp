/*
 * Filters windows by z-order band: the user32 export GetWindowBand is found by name at run time,
 * and its result is checked against bands allowed by OS version, core-window class and whether
 * this process is the frame host.
 */
#include "library/rules/window_band.h"

#include "library/windows/classification_atoms.h"
#include "library/windows/process_flags.h"

using namespace dl::windows;

namespace dl::rules {
namespace {

using GetWindowBandFn = BOOL(WINAPI*)(HWND, DWORD*);

GetWindowBandFn LookUpGetWindowBand() noexcept {
  // Looked up once per process through a function-local static; nullptr where user32 lacks the
  // export, which WindowPassesBandStep treats as passing.
  static const GetWindowBandFn fn = [] {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<GetWindowBandFn>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetWindowBand")))
                  : nullptr;
  }();
  return fn;
}

}  // namespace

bool BandPasses(int band, bool coreWindow, const BandInputs& in) noexcept {
  if (!in.win8OrLater) return true;
  switch (band) {
    case 1:
    case 2:
    case 16:
      return !(in.win10OrLater && coreWindow);
    case 4:
      return true;
    case 8:
      return in.win10OrLater && in.frameHostProcess;
    default:
      return false;
  }
}

bool WindowPassesBandStep(HWND wnd) noexcept {
  const auto& os = windows::OsFlags();
  if (!os.win8OrLater) return true;
  GetWindowBandFn getBand = LookUpGetWindowBand();
  if (!getBand) return true;
  DWORD value = 0;
  // A failed query gives band -1, which BandPasses rejects through its default case on Windows 8
  // and later.
  const int band = getBand(wnd, &value) ? static_cast<int>(value) : -1;
  const BandInputs in{os.win8OrLater, os.win10OrLater, windows::CurrentProcessFlags().frameHost};
  const bool core = windows::WindowHasClass(wnd, windows::KnownClass::kCoreWindow);
  return BandPasses(band, core, in);
}

}  // namespace dl::rules
