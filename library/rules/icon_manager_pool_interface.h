#pragma once
// The process's pool of caption-button skins as the rule dispatcher sees it: the dispatcher
// makes the pool (through its environment, as the pool's class lives with the caption
// buttons above this layer), pushes the rule block's skin blob into it and publishes it as
// the process's pool, where the caption-button triggers find it.
#include <string>
#include <string_view>

#include "library/model/interfaces.h"

namespace dl::captionbuttons {
class TIconManager;
}

namespace dl::rules {

struct ISkinChangeSubscriber : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{5E0B8D27-31A4-4C9F-B6E2-7A19D3C0F845}");
  // A skin of that name was loaded, changed or removed; ask the pool for its manager again.
  virtual void OnSkinChanged(const std::string& skinName) = 0;
  // The pool is going away: drop every manager taken from it.
  virtual void OnDestroy() = 0;
};

struct IIconManagerPool : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{A3C7F412-6D58-4E0B-9B71-C2E45F8A10D6}");
  // Tells every subscriber that the skin changed.
  virtual void NotifySkinChange(const std::string& skinName) = 0;
  // The manager of that skin (names compared without regard to case), or null.
  [[nodiscard]] virtual model::RefPtr<captionbuttons::TIconManager> GetIconManager(std::string_view skinName) = 0;
  // The skins blob of the rule block: loads, updates and removes managers.
  virtual void SetIconManagerParamsString(std::string_view paramsString) = 0;
  // Adds the subscriber and calls its OnSkinChanged once for every existing skin.
  virtual void Subscribe(ISkinChangeSubscriber* subscriber) = 0;
  // Removes the most recently added entry of that subscriber.
  virtual void Unsubscribe(ISkinChangeSubscriber* subscriber) = 0;
};

// The process's pool, or null while there is none.
[[nodiscard]] model::RefPtr<IIconManagerPool> ProcessIconManagerPool() noexcept;
void SetProcessIconManagerPool(model::RefPtr<IIconManagerPool> pool) noexcept;

}  // namespace dl::rules
