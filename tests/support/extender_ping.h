#pragma once
// Asks a window, in whatever process it lives, whether an extender of the library runs its
// window procedure: the query the main program and the tests use to see a window extended.
#include <windows.h>

#include <optional>

namespace dl::test {

// The window's answer to the "hook in place" query, or nothing when it did not answer within
// the time-out (hung, gone, or its thread is busy).
[[nodiscard]] std::optional<LRESULT> PingExtender(HWND wnd, UINT timeoutMs = 1000, UINT flags = SMTO_BLOCK | SMTO_ABORTIFHUNG);

// True when an extender answered.
[[nodiscard]] bool AnswersAsExtended(HWND wnd, UINT timeoutMs = 1000, UINT flags = SMTO_BLOCK | SMTO_ABORTIFHUNG);

}  // namespace dl::test
