/*
 * Holds the process-wide menu opener in an atomic function pointer, so setting and reading it need
 * no lock; it starts null.
 */
#include "library/activators/extended_ui_menu.h"

#include <atomic>

namespace dl::activators {
namespace {
constinit std::atomic<ExtendedUIMenuOpener> g_opener{nullptr};
}  // namespace

void SetExtendedUIMenuOpener(ExtendedUIMenuOpener opener) noexcept { g_opener.store(opener); }
ExtendedUIMenuOpener GetExtendedUIMenuOpener() noexcept { return g_opener.load(); }

}  // namespace dl::activators
