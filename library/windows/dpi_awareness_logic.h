#pragma once
// Whether a process switches its threads' DPI awareness, decided from facts gathered about it,
// free of the system. No <windows.h>.
#include <cstdint>

namespace dl::windows {

// What decides the thread DPI awareness switch of a process.
struct DpiAwarenessFacts {
  bool win10Build14393OrLater = false;
  bool officeLibraryLoaded = false;  // "mso.dll"
  bool executableIsOutlook = false;  // "outlook.exe"
  bool versionValid = false;
  std::uint16_t versionMajor = 0, versionRelease = 0;  // first and third part of the file version
  // GetProcessDpiAwareness succeeded and reported per-monitor awareness (2); only asked for
  // when the major file version is at least 16 (see AsksProcessDpiAwareness).
  bool processPerMonitorAware = false;
};
[[nodiscard]] bool AsksProcessDpiAwareness(const DpiAwarenessFacts& facts) noexcept;
[[nodiscard]] bool UsesThreadDpiAwareness(const DpiAwarenessFacts& facts) noexcept;

}  // namespace dl::windows
