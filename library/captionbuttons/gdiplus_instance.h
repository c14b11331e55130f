#pragma once
// The process's one GDI+ start-up, shared by every window that paints recoloured glyphs. Two
// counters guard it without a lock: the token lock (0/1) lets exactly one caller start GDI+,
// and the usage counter keeps shutdown waiting while a drawing is under way.
#include <windows.h>

#include <atomic>

namespace dl::captionbuttons {

class GdiPlusInstance {
 public:
  GdiPlusInstance() = default;
  ~GdiPlusInstance() { Shutdown(); }
  GdiPlusInstance(const GdiPlusInstance&) = delete;
  GdiPlusInstance& operator=(const GdiPlusInstance&) = delete;

  // Starts GDI+ unless it runs already (or the system lacks it); answers whether it runs.
  bool Startup() noexcept;
  // Waits until no drawing uses GDI+, then shuts it down.
  void Shutdown() noexcept;
  [[nodiscard]] bool IsAvailable() const noexcept { return tokenLock_.load() == 1 && token_.load() != 0; }
  // Brackets one drawing; Acquire answers false (and holds nothing) when GDI+ is not running.
  [[nodiscard]] bool Acquire() noexcept;
  void Release() noexcept;

  [[nodiscard]] int Usage() const noexcept { return usage_.load(); }

 private:
  std::atomic<int> tokenLock_{0};
  std::atomic<ULONG_PTR> token_{0};
  std::atomic<int> usage_{0};
};

// Holds one use of the instance for a scope.
class GdiPlusUse {
 public:
  explicit GdiPlusUse(GdiPlusInstance* instance) noexcept : instance_(instance && instance->Acquire() ? instance : nullptr) {}
  ~GdiPlusUse() {
    if (instance_) instance_->Release();
  }
  GdiPlusUse(const GdiPlusUse&) = delete;
  GdiPlusUse& operator=(const GdiPlusUse&) = delete;
  explicit operator bool() const noexcept { return instance_ != nullptr; }

 private:
  GdiPlusInstance* instance_;
};

}  // namespace dl::captionbuttons
