/*
 * Packs the function and argument into a heap block that a captureless lambda can carry through
 * CreateThread; the new thread takes ownership of the block and frees it.
 */
#include "tests/support/plain_thread.h"

#include <memory>

namespace dl::test {

bool StartPlainThread(DWORD (*fn)(void*) noexcept, void* argument) {
  struct Start {
    DWORD (*fn)(void*) noexcept;
    void* argument;
  };
  auto start = std::make_unique<Start>(Start{fn, argument});
  HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        std::unique_ptr<Start> s(static_cast<Start*>(p));
        return s->fn(s->argument);
      },
      start.get(), 0, nullptr);
  // If CreateThread fails, the unique_ptr still owns the block and frees it here.
  if (!thread) return false;
  start.release();  // the thread owns it now
  ::CloseHandle(thread);
  return true;
}

}  // namespace dl::test
