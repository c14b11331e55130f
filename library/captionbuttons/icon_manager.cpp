/*
 * Reads a skin's icon list into `TIcon` records keyed by upper-cased name, then resolves the
 * background, DWM background and glow tables from those records by name. `SetIconList` takes the
 * exclusive lock, and `Load` runs only when the list or DPI changed. `Load` first invalidates
 * every record in place, then refills the records from the blob's name/value pairs and bumps the
 * load count. The public lookups take the shared lock; the private `Find`, `Main` and `Dwm` expect
 * the caller to hold it already.
 */
#include "library/captionbuttons/icon_manager.h"

#include <cstdint>

#include "platform/handles.h"
#include "protocol/skin_blob.h"

namespace dl::captionbuttons {
namespace {

namespace sb = protocol::skin_blob;

// Only ASCII letters change case; every other byte passes through, so names that differ in
// non-ASCII case stay distinct keys.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Sizes are 32-bit in the blob; a size no button could have is read as none.
int SizeOf(std::uint32_t value) noexcept { return value <= 0x7FFF ? static_cast<int>(value) : 0; }

// Falls back to kCurrentDpi (96) when no screen DC can be had or it reports a non-positive value.
int ScreenDpi() noexcept {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return TIconManager::kCurrentDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : TIconManager::kCurrentDpi;
}

}  // namespace

// For example, with no inverted handle the inverted request answers the main handle, which may
// itself be null.
HICON TIcon::GetGlyph(TIconIndex index) const noexcept {
  HICON h = Handle(index);
  return h ? h : Handle(iiMain);
}

// Each field is atomic on its own with relaxed order, so a painting thread reading during a reload
// may see some fields old and some new.
void TIcon::Set(HICON main, HICON inverted, int width, int height, int margins) noexcept {
  handles_[iiMain].store(main, std::memory_order_relaxed);
  handles_[iiInverted].store(inverted, std::memory_order_relaxed);
  width_.store(width, std::memory_order_relaxed);
  height_.store(height, std::memory_order_relaxed);
  margins_.store(margins, std::memory_order_relaxed);
}

void TIcon::SetSize(int width, int height) noexcept {
  width_.store(width, std::memory_order_relaxed);
  height_.store(height, std::memory_order_relaxed);
}

HICON UsableIconHandle(std::uint32_t value) noexcept {
  if (value == 0) return nullptr;
  // A 32-bit process's handle widens the way the system widens it: sign-extended.
  HICON icon = reinterpret_cast<HICON>(static_cast<LONG_PTR>(static_cast<std::int32_t>(value)));
  platform::LastErrorGuard keepLastError;
  ICONINFO info{};
  // A failing query means the value names no icon usable in this process, so it is read as none.
  if (!::GetIconInfo(icon, &info)) return nullptr;
  // GetIconInfo hands out copies of the icon's bitmaps.
  platform::UniqueBitmap mask(info.hbmMask), color(info.hbmColor);
  return icon;
}

TIconManager::TIconManager(std::string name) : name_(std::move(name)) {}

bool TIconManager::SetIconList(std::string_view iconList) { return SetIconList(iconList, ScreenDpi()); }

bool TIconManager::SetIconList(std::string_view iconList, int systemDpi) {
  platform::ExclusiveSrwLock lock(lock_);
  // loadedSystemDpi_ is 0 only before the first load, so the first call always loads, even an
  // empty list; false means nothing changed.
  if (loadedSystemDpi_ != 0 && systemDpi == loadedSystemDpi_ && iconList == currentIconString_) return false;
  currentIconString_.assign(iconList);
  loadedSystemDpi_ = systemDpi;
  Load(currentIconString_, systemDpi);
  return true;
}

void TIconManager::Load(std::string_view iconList, int systemDpi) {
  // Everything is cleared before reading, so a name the new list drops leaves its record zeroed
  // rather than destroyed, and references held elsewhere stay valid.
  for (auto& row : backgrounds_)
    for (auto& cell : row) cell = nullptr;
  for (auto& state : dwmBackgrounds_)
    for (auto& size : state)
      for (auto& cell : size) cell = nullptr;
  for (auto& cell : glow_) cell = nullptr;
  for (auto& [name, icon] : icons_) icon->Invalidate();

  bool desaturated = false;
  // The skin-options pair carries only the desaturation flag; the last such pair wins, and with
  // none the flag is off.
  for (const auto& [name, value] : sb::ReadPairs(iconList)) {
    if (sb::IsSkinOptionsName(name)) {
      desaturated = sb::HasDesaturatedIcons(value);
      continue;
    }
    const auto record = sb::ReadIconRecord(value);
    // An unreadable record is skipped, which leaves an existing record of that name invalidated.
    if (!record) continue;
    std::unique_ptr<TIcon>& icon = icons_[Upper(name)];
    if (!icon) icon = std::make_unique<TIcon>();
    icon->Set(UsableIconHandle(record->mainHandle), UsableIconHandle(record->invertedHandle), SizeOf(record->width),
              SizeOf(record->height), SizeOf(record->margins));
  }
  desaturatedIcons_.store(desaturated, std::memory_order_relaxed);
  // The release increment publishes the records written above to a reader that acquires the new
  // count.
  loadCount_.fetch_add(1, std::memory_order_release);

  for (int state = 0; state < kBackgroundStates; ++state)
    for (int size = 0; size < kBackgroundSizes; ++size) {
      const auto s = static_cast<TBackgroundIconIndex>(state);
      const auto z = static_cast<TBackgroundIconSize>(size);
      backgrounds_[state][size] = Find(BackgroundImageName(s, z));
      for (int part = 0; part < kDwmIconParts; ++part) dwmBackgrounds_[state][size][part] = Find(DwmBackgroundImageName(s, z, part));
    }
  // Only glow sizes are rescaled. A width of 40 at systemDpi 144 becomes MulDiv(40, 144, 96) = 60;
  // the next load's Set rewrites the blob size before scaling again.
  for (int part = 0; part < kDwmIconParts; ++part) {
    TIcon* glow = Find(GlowImageName(part));
    glow_[part] = glow;
    if (glow && systemDpi != kCurrentDpi)
      glow->SetSize(::MulDiv(glow->Width(), systemDpi, kCurrentDpi), ::MulDiv(glow->Height(), systemDpi, kCurrentDpi));
  }
}

TIcon* TIconManager::Find(std::string_view name) const {
  const auto it = icons_.find(Upper(name));
  return it == icons_.end() ? nullptr : it->second.get();
}

const TIcon* TIconManager::GetIcon(std::string_view name) const {
  platform::SharedSrwLock lock(lock_);
  return Find(name);
}

// The chain is the requested cell, then hot in place of inactive-hot, then the same state at
// normal size. Inactive-hot small therefore tries hot small, inactive-hot normal, then hot normal;
// the result may still be invalid.
const TIcon* TIconManager::Main(TBackgroundIconIndex state, TBackgroundIconSize size) const {
  const TIcon* icon = backgrounds_[state][size];
  if (!TIcon::IsValid(icon) && state == bgiInactiveHot) icon = backgrounds_[bgiHot][size];
  if (!TIcon::IsValid(icon) && size != bgsNormal) return Main(state, bgsNormal);
  return icon;
}

const TIcon* TIconManager::Dwm(TBackgroundIconIndex state, TBackgroundIconSize size, TDWMIconPart part) const {
  const TIcon* icon = dwmBackgrounds_[state][size][part];
  if (!TIcon::IsValid(icon) && state == bgiInactiveHot) icon = dwmBackgrounds_[bgiHot][size][part];
  if (!TIcon::IsValid(icon) && size != bgsNormal) return Dwm(state, bgsNormal, part);
  return icon;
}

const TIcon* TIconManager::GetMainBackgroundIcon(TBackgroundIconSize size) const {
  platform::SharedSrwLock lock(lock_);
  return Main(bgiMain, size);
}

// An out-of-range part becomes 0, and composited small always uses part 0. Each state tries its
// DWM image before the main chain; the glow is only set when composited and is always part 0's.
TBackgroundIconSet TIconManager::GetBackgroundIconSetForAgent(bool composited, TBackgroundIconSize size,
                                                              TDWMIconPart part) const {
  platform::SharedSrwLock lock(lock_);
  if (part < 0 || part >= kDwmIconParts) part = 0;
  if (composited && size == bgsSmall) part = 0;
  TBackgroundIconSet set{};
  for (int state = 0; state < kBackgroundStates; ++state) {
    const auto s = static_cast<TBackgroundIconIndex>(state);
    const TIcon* icon = composited ? Dwm(s, size, part) : nullptr;
    if (!TIcon::IsValid(icon)) icon = Main(s, size);
    set[state] = icon;
  }
  set[bgiGlow] = composited ? glow_[0] : nullptr;
  return set;
}

}  // namespace dl::captionbuttons
