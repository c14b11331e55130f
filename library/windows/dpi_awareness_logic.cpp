/*
 * Decides whether thread DPI awareness is switched: via per-monitor process awareness, or via the
 * executableIsOutlook release check.
 */
#include "library/windows/dpi_awareness_logic.h"

namespace dl::windows {

bool AsksProcessDpiAwareness(const DpiAwarenessFacts& facts) noexcept {
  return facts.versionValid && facts.versionMajor >= 16;
}

bool UsesThreadDpiAwareness(const DpiAwarenessFacts& facts) noexcept {
  if (!facts.win10Build14393OrLater || !facts.officeLibraryLoaded) return false;
  if (AsksProcessDpiAwareness(facts) && facts.processPerMonitorAware) return true;
  if (!facts.executableIsOutlook || !facts.versionValid) return false;
  // Example: 16.x.6500 qualifies and 16.x.6499 does not; any major above 16 qualifies.
  return facts.versionMajor > 16 || (facts.versionMajor == 16 && facts.versionRelease > 6499);
}

}  // namespace dl::windows
