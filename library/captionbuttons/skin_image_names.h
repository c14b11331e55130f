#pragma once
// The names under which a skin carries its button backgrounds: "CAPTIONBUTTONBACKGROUND",
// then a state suffix, a size suffix, and for composited windows "_DWM" and a part suffix;
// the glow images are "CAPTIONBUTTONBACKGROUND_GLOW_DWM" and a part suffix.
#include <string>

namespace dl::captionbuttons {

enum TBackgroundIconIndex : int { bgiMain, bgiPressed, bgiHot, bgiInactive, bgiInactiveHot, bgiGlow };
enum TBackgroundIconSize : int { bgsNormal, bgsSmall, bgsTight };
// The button's corner: 0 middle, 1 left end, 2 right end, 3 single.
using TDWMIconPart = int;

inline constexpr int kBackgroundStates = 5;  // bgiMain .. bgiInactiveHot
inline constexpr int kBackgroundSizes = 3;
inline constexpr int kDwmIconParts = 4;

[[nodiscard]] std::string BackgroundImageName(TBackgroundIconIndex state, TBackgroundIconSize size);
[[nodiscard]] std::string DwmBackgroundImageName(TBackgroundIconIndex state, TBackgroundIconSize size,
                                                 TDWMIconPart part);
[[nodiscard]] std::string GlowImageName(TDWMIconPart part);

}  // namespace dl::captionbuttons
