#pragma once
// What every Wine benchmark of the library does first and uses throughout: the process set up
// as the library sets up a process it enters, timing from the performance counter, and a
// window extended from a rule's parameters.
#include <windows.h>

#include <string>

#include "library/extender/window_extender.h"

namespace dl::test {

// Opens the process-local storage and registers the shared messages, the classification
// atoms and the window-extender class; false (with the reason printed) when the storage
// cannot be opened. Each benchmark registers the part classes it needs itself.
[[nodiscard]] bool OpenBenchProcess();

// Seconds between two performance-counter readings.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to);

// Dispatches every message queued for this thread.
void PumpPending();

// An extender built from `params` and attached to `wnd`, its parts initialised and bound as
// in a window a rule extends; empty when the parameters build no extender.
model::RefPtr<extender::TWindowExtender> Extend(HWND wnd, const std::wstring& params);

}  // namespace dl::test
