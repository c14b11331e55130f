/*
 * Keeps one process-wide copy of the last pushed desktop list, guarded by one mutex; each call
 * copies the data in or out under the lock.
 */
#include "library/activators/server_desktop_list.h"

#include <mutex>

namespace dl::activators {
namespace {

// Written on the messenger thread, read on windows' threads.
std::mutex& Lock() {
  // Function-local statics are built on first use, so the lock exists before any thread takes it.
  static std::mutex lock;
  return lock;
}
std::optional<std::string>& Last() {
  static std::optional<std::string> last;
  return last;
}

}  // namespace

void RememberServerDesktopList(const std::string& commandData) {
  std::lock_guard lock(Lock());
  Last() = commandData;
}

std::optional<std::string> LastServerDesktopList() {
  std::lock_guard lock(Lock());
  return Last();
}

void ForgetServerDesktopList() {
  std::lock_guard lock(Lock());
  Last().reset();
}

}  // namespace dl::activators
