#pragma once
// The process's caption-button skins: one icon manager per skin named in the rule block's
// skins blob, and the subscribers (caption-button triggers) told when a skin changes or goes.
// Subscribers are called outside the pool's lock, so that they may ask the pool again.
#include <string>
#include <string_view>
#include <vector>

#include "library/captionbuttons/gdiplus_instance.h"
#include "library/captionbuttons/icon_manager.h"
#include "library/rules/icon_manager_pool_interface.h"
#include "platform/handles.h"

namespace dl::captionbuttons {

class TIconManagerPool final : public model::TInterfacedObject, public virtual rules::IIconManagerPool {
 public:
  TIconManagerPool() = default;

  void NotifySkinChange(const std::string& skinName) override;
  [[nodiscard]] model::RefPtr<TIconManager> GetIconManager(std::string_view skinName) override;
  void SetIconManagerParamsString(std::string_view paramsString) override;
  void Subscribe(rules::ISkinChangeSubscriber* subscriber) override;
  void Unsubscribe(rules::ISkinChangeSubscriber* subscriber) override;

  // The process's GDI+ for recoloured glyphs: started when a skin asks for desaturated icons,
  // shut down with the pool.
  bool StartupGdiPlus() noexcept { return gdiPlus_.Startup(); }
  void ShutdownGdiPlus() noexcept { gdiPlus_.Shutdown(); }
  [[nodiscard]] bool IsGdiplusAvailable() const noexcept { return gdiPlus_.IsAvailable(); }
  [[nodiscard]] bool AcquireGdiPlus() noexcept { return gdiPlus_.Acquire(); }
  void ReleaseGdiPlus() noexcept { gdiPlus_.Release(); }
  [[nodiscard]] GdiPlusInstance& GdiPlus() noexcept { return gdiPlus_; }

  // The skin names, in the order the managers were made (diagnostics and tests).
  [[nodiscard]] std::vector<std::string> SkinNames();

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  // Tells every subscriber OnDestroy.
  ~TIconManagerPool() override;
  [[nodiscard]] std::vector<model::RefPtr<rules::ISkinChangeSubscriber>> Subscribers();

  GdiPlusInstance gdiPlus_;  // shut down last: after the subscribers have let go
  platform::CriticalSection lock_;
  std::vector<model::RefPtr<TIconManager>> managers_;
  std::vector<model::RefPtr<rules::ISkinChangeSubscriber>> subscribers_;
};

// A new pool, for the rule dispatcher.
[[nodiscard]] model::RefPtr<rules::IIconManagerPool> CreateIconManagerPool();

}  // namespace dl::captionbuttons
