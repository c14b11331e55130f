#include "library/captionbuttons/gdiplus_instance.h"

#include "platform/system_functions.h"

namespace dl::captionbuttons {

bool GdiPlusInstance::Startup() noexcept {
  int expected = 0;
  if (!tokenLock_.compare_exchange_strong(expected, 1)) return IsAvailable();
  const auto& gdiplus = platform::Gdiplus();
  ULONG_PTR token = 0;
  // Without GDI+'s own background thread: shutting down never waits for a thread, which matters
  // when the library unloads from inside a foreign process. (It only serves image codecs.)
  platform::GdiplusFunctions::StartupInput input;
  input.suppressBackgroundThread = TRUE;
  struct {
    void* hook = nullptr;
    void* unhook = nullptr;
  } output;
  if (!gdiplus.Complete() || gdiplus.startup(&token, &input, &output) != 0 || token == 0) {
    // A failed start-up leaves the lock free for a later attempt.
    tokenLock_.store(0);
    return false;
  }
  token_.store(token);
  return true;
}

void GdiPlusInstance::Shutdown() noexcept {
  if (tokenLock_.load() != 1 || token_.load() == 0) return;
  // Drawings in progress finish first; new ones see no token once it is taken away.
  const ULONG_PTR token = token_.exchange(0);
  while (usage_.load() != 0) ::Sleep(1);
  int expected = 1;
  if (!tokenLock_.compare_exchange_strong(expected, 0)) return;
  if (token) platform::Gdiplus().shutdown(token);
}

bool GdiPlusInstance::Acquire() noexcept {
  usage_.fetch_add(1);
  if (IsAvailable()) return true;
  usage_.fetch_sub(1);
  return false;
}

void GdiPlusInstance::Release() noexcept { usage_.fetch_sub(1); }

}  // namespace dl::captionbuttons
