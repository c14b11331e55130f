/*
 * Hands out menu command ids from one process-wide bit vector under an exclusive lock: allocation
 * takes the lowest clear bit at or above kFirstCommandId, or else grows the vector by one,
 * starting at 1300.
 */
#include "library/menus/command_ids.h"

#include <windows.h>

#include <vector>

#include "library/menus/menu_error.h"
#include "platform/handles.h"
#include "platform/no_destructor.h"

namespace dl::menus {
namespace {

// One bit per id; the ids below the pool's start are marked used from the beginning.
struct Pool {
  std::vector<bool> used = std::vector<bool>(kFirstCommandId, true);
  std::size_t inUse = 0;
};

constinit SRWLOCK g_lock = SRWLOCK_INIT;

Pool& ThePool() {
  static platform::NoDestructor<Pool> pool;
  return *pool;
}

}  // namespace

std::uint16_t AllocateCommandId() {
  platform::ExclusiveSrwLock hold(g_lock);
  Pool& pool = ThePool();
  for (std::size_t id = kFirstCommandId; id < pool.used.size(); ++id)
    if (!pool.used[id]) {
      pool.used[id] = true;
      ++pool.inUse;
      return static_cast<std::uint16_t>(id);
    }
  // Size 65536 means ids 0..65535 all exist and none is free, so one more would not fit in
  // uint16_t.
  if (pool.used.size() > 0xFFFF) throw EMenuError(L"Out of menu command ids");
  pool.used.push_back(true);
  ++pool.inUse;
  return static_cast<std::uint16_t>(pool.used.size() - 1);
}

void FreeCommandId(std::uint16_t id) noexcept {
  platform::ExclusiveSrwLock hold(g_lock);
  Pool& pool = ThePool();
  // Ids below the pool, past its end or already free are ignored, so a double free never lowers
  // inUse.
  if (id < kFirstCommandId || id >= pool.used.size() || !pool.used[id]) return;
  pool.used[id] = false;
  --pool.inUse;
}

std::size_t CommandIdsInUse() noexcept {
  platform::ExclusiveSrwLock hold(g_lock);
  return ThePool().inUse;
}

}  // namespace dl::menus
