#pragma once
// One skin's images: `TIcon` (two icon handles and the sizes the skin gives for them) and
// `TIconManager`, which reads the skin's icon list, keeps a `TIcon` per image name and
// answers the background lookups with their fall-backs. The handles belong to the main
// program; nothing here destroys them. A handle that names no usable icon in this process
// (zero, destroyed, or another process's where icons are process-local) counts as zero, so
// that the fall-backs and the classic look take over instead of drawing nothing.
//
// Threads: the rule dispatcher loads skins on the messenger thread while windows paint on
// their own; the lists are guarded by the manager's lock and a `TIcon`'s fields are atomic.
// `TIcon` objects live as long as their manager: a reload invalidates them in place, so a
// reference a button holds stays safe.
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "library/captionbuttons/skin_image_names.h"
#include "library/model/interfaces.h"

namespace dl::captionbuttons {

enum TIconIndex : int { iiMain, iiInverted };

class TIcon {
 public:
  [[nodiscard]] HICON Handle(TIconIndex index) const noexcept { return handles_[index].load(std::memory_order_relaxed); }
  [[nodiscard]] int Width() const noexcept { return width_.load(std::memory_order_relaxed); }
  [[nodiscard]] int Height() const noexcept { return height_.load(std::memory_order_relaxed); }
  [[nodiscard]] int Margins() const noexcept { return margins_.load(std::memory_order_relaxed); }
  // The handle at the index, or the main handle when that one is zero.
  [[nodiscard]] HICON GetGlyph(TIconIndex index) const noexcept;
  // The object exists and has a main handle.
  [[nodiscard]] static bool IsValid(const TIcon* icon) noexcept { return icon && icon->Handle(iiMain); }

  void Set(HICON main, HICON inverted, int width, int height, int margins) noexcept;
  void SetSize(int width, int height) noexcept;
  void Invalidate() noexcept { Set(nullptr, nullptr, 0, 0, 0); }

 private:
  std::atomic<HICON> handles_[2] = {nullptr, nullptr};
  std::atomic<int> width_{0}, height_{0}, margins_{0};
};

// Six references indexed by TBackgroundIconIndex; null where the skin has nothing.
using TBackgroundIconSet = std::array<const TIcon*, 6>;

// A 32-bit handle value from the skin blob as this process's handle, or null when it names
// no icon usable here.
[[nodiscard]] HICON UsableIconHandle(std::uint32_t value) noexcept;

class TIconManager final : public model::TInterfacedObject {
 public:
  static constexpr int kCurrentDpi = 96;  // the DPI the skin's sizes refer to

  explicit TIconManager(std::string name);

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }

  // Loads the icon list unless it (and the system DPI) equals the last one; answers whether
  // it loaded. The first form scales the glow images to `systemDpi`, the second to the
  // screen's.
  bool SetIconList(std::string_view iconList, int systemDpi);
  bool SetIconList(std::string_view iconList);

  // The image of that name (compared without regard to case), null when the skin lacks it.
  [[nodiscard]] const TIcon* GetIcon(std::string_view name) const;
  [[nodiscard]] const TIcon* GetMainBackgroundIcon(TBackgroundIconSize size) const;
  [[nodiscard]] TBackgroundIconSet GetBackgroundIconSetForAgent(bool composited, TBackgroundIconSize size,
                                                                TDWMIconPart part) const;
  [[nodiscard]] bool DesaturatedIcons() const noexcept { return desaturatedIcons_.load(std::memory_order_relaxed); }
  // Counts the loads: a button whose pictures were looked up at another count looks again
  // (a reload may bring names the skin lacked before).
  [[nodiscard]] unsigned LoadCount() const noexcept { return loadCount_.load(std::memory_order_acquire); }

  // Used by the pool while it updates.
  bool Processed = false;

 private:
  ~TIconManager() override = default;
  void Load(std::string_view iconList, int systemDpi);
  [[nodiscard]] TIcon* Find(std::string_view name) const;
  [[nodiscard]] const TIcon* Main(TBackgroundIconIndex state, TBackgroundIconSize size) const;
  [[nodiscard]] const TIcon* Dwm(TBackgroundIconIndex state, TBackgroundIconSize size, TDWMIconPart part) const;

  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  const std::string name_;
  std::string currentIconString_;
  int loadedSystemDpi_ = 0;
  std::map<std::string, std::unique_ptr<TIcon>> icons_;  // keyed by the upper-cased name
  const TIcon* backgrounds_[kBackgroundStates][kBackgroundSizes] = {};
  const TIcon* dwmBackgrounds_[kBackgroundStates][kBackgroundSizes][kDwmIconParts] = {};
  const TIcon* glow_[kDwmIconParts] = {};
  std::atomic<bool> desaturatedIcons_{false};
  std::atomic<unsigned> loadCount_{0};
};

}  // namespace dl::captionbuttons
