#include "library/rules/icon_manager_pool_interface.h"

#include <windows.h>

#include <utility>

#include "platform/handles.h"

namespace dl::rules {
namespace {

// Constant-initialised and never destroyed: the slot may be asked during process exit.
SRWLOCK g_poolLock = SRWLOCK_INIT;
IIconManagerPool* g_pool = nullptr;  // holds one reference

}  // namespace

model::RefPtr<IIconManagerPool> ProcessIconManagerPool() noexcept {
  platform::SharedSrwLock lock(g_poolLock);
  return model::RefPtr<IIconManagerPool>(g_pool);
}

void SetProcessIconManagerPool(model::RefPtr<IIconManagerPool> pool) noexcept {
  IIconManagerPool* old = nullptr;
  {
    platform::ExclusiveSrwLock lock(g_poolLock);
    old = std::exchange(g_pool, pool.Detach());
  }
  // Released outside the lock: the last reference ends the pool, which tells its subscribers.
  if (old) old->Release();
}

}  // namespace dl::rules
