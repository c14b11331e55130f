#pragma once
// A thread of the test program itself, standing in for the library's holding thread where a
// test builds the messenger client without a library copy to keep loaded.
#include <windows.h>

namespace dl::test {

// Starts fn(argument) on a new thread whose handle is closed at once; false when none started.
bool StartPlainThread(DWORD (*fn)(void*) noexcept, void* argument);

}  // namespace dl::test
