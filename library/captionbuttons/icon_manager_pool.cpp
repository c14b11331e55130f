/*
 * Keeps one `TIconManager` per skin name, compared without regard to ASCII case, along with the
 * skin-change subscribers and the shared GDI+ instance. `SetIconManagerParamsString` updates the
 * managers under the lock and collects the names it changed or removed. It then notifies outside
 * the lock, starting GDI+ first when any listed skin has desaturated icons. Notifications run over
 * a copy of the subscriber list, so the lock is not held while subscribers run.
 */
#include "library/captionbuttons/icon_manager_pool.h"

#include <algorithm>
#include <mutex>

#include "protocol/skin_blob.h"

namespace dl::captionbuttons {
namespace {

bool SameSkinName(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Answers this pool for the pool interface and defers every other id to the base.
void* TIconManagerPool::FindInterface(const model::Guid& iid) noexcept {
  if (iid == rules::IIconManagerPool::kIid) return static_cast<rules::IIconManagerPool*>(this);
  return TInterfacedObject::FindInterface(iid);
}

TIconManagerPool::~TIconManagerPool() {
  // The list is swapped out under the lock so OnDestroy runs without it.
  std::vector<model::RefPtr<rules::ISkinChangeSubscriber>> subscribers;
  {
    std::lock_guard lock(lock_);
    subscribers.swap(subscribers_);
  }
  for (auto& subscriber : subscribers) {
    try {
      subscriber->OnDestroy();
    } catch (...) {
      // A subscriber's failure must not stop the others from letting go.
    }
  }
  gdiPlus_.Shutdown();
}

std::vector<model::RefPtr<rules::ISkinChangeSubscriber>> TIconManagerPool::Subscribers() {
  std::lock_guard lock(lock_);
  return subscribers_;
}

void TIconManagerPool::NotifySkinChange(const std::string& skinName) {
  for (auto& subscriber : Subscribers()) subscriber->OnSkinChanged(skinName);
}

// A linear search that answers null when no manager has that name.
model::RefPtr<TIconManager> TIconManagerPool::GetIconManager(std::string_view skinName) {
  std::lock_guard lock(lock_);
  for (auto& manager : managers_)
    if (SameSkinName(manager->Name(), skinName)) return manager;
  return nullptr;
}

void TIconManagerPool::SetIconManagerParamsString(std::string_view paramsString) {
  std::vector<std::string> changed, removed;
  bool desaturated = false;
  {
    std::lock_guard lock(lock_);
    // Mark-and-sweep: every manager still named in the params is marked below, and the unmarked
    // ones are erased afterwards.
    for (auto& manager : managers_) manager->Processed = false;
    for (const auto& [name, iconList] : protocol::skin_blob::ReadPairs(paramsString)) {
      auto it = std::find_if(managers_.begin(), managers_.end(),
                             [&](const model::RefPtr<TIconManager>& m) { return SameSkinName(m->Name(), name); });
      if (it == managers_.end()) {
        // A manager that is new has nothing loaded yet, so its first SetIconList always loads and
        // reports a change.
        managers_.emplace_back(new TIconManager(std::string(name)));
        it = managers_.end() - 1;
      }
      TIconManager& manager = **it;
      if (manager.SetIconList(iconList)) changed.push_back(manager.Name());
      manager.Processed = true;
      // The flag counts every listed skin, including unchanged ones.
      desaturated = desaturated || manager.DesaturatedIcons();
    }
    for (auto it = managers_.rbegin(); it != managers_.rend();) {
      if ((*it)->Processed) {
        ++it;
        continue;
      }
      removed.push_back((*it)->Name());
      // std::next(it).base() is the forward iterator to this element, and the reverse iterator
      // built from erase's result continues at the next element toward the front.
      it = decltype(it)(managers_.erase(std::next(it).base()));
    }
  }
  // Before the subscribers hear of it, so that their first flat painting finds GDI+ running.
  if (desaturated) gdiPlus_.Startup();
  for (const std::string& name : changed) NotifySkinChange(name);
  // Removed skins are notified too; GetIconManager answers null for them from now on.
  for (const std::string& name : removed) NotifySkinChange(name);
}

void TIconManagerPool::Subscribe(rules::ISkinChangeSubscriber* subscriber) {
  if (!subscriber) return;
  std::vector<std::string> names;
  {
    std::lock_guard lock(lock_);
    subscribers_.emplace_back(subscriber);
    for (auto& manager : managers_) names.push_back(manager->Name());
  }
  // A new subscriber hears of every current skin, outside the lock.
  for (const std::string& name : names) subscriber->OnSkinChanged(name);
}

void TIconManagerPool::Unsubscribe(rules::ISkinChangeSubscriber* subscriber) {
  // Declared before the lock guard, so it is destroyed after the lock is released.
  model::RefPtr<rules::ISkinChangeSubscriber> leaving;  // released outside the lock
  std::lock_guard lock(lock_);
  // Only the last matching entry is removed.
  for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it)
    if (it->Get() == subscriber) {
      leaving = std::move(*it);
      subscribers_.erase(std::next(it).base());
      return;
    }
}

std::vector<std::string> TIconManagerPool::SkinNames() {
  std::lock_guard lock(lock_);
  std::vector<std::string> names;
  for (auto& manager : managers_) names.push_back(manager->Name());
  return names;
}

model::RefPtr<rules::IIconManagerPool> CreateIconManagerPool() {
  return model::RefPtr<rules::IIconManagerPool>(new TIconManagerPool());
}

}  // namespace dl::captionbuttons
