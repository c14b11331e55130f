/*
 * Builds a skin's background image names by joining a base name with suffix tables indexed by the
 * state, size and part enumerators; for example bgiHot with bgsSmall gives
 * CAPTIONBUTTONBACKGROUND_HOT_SMALL, and its left DWM part appends _DWM_LEFT.
 */
#include "library/captionbuttons/skin_image_names.h"

namespace dl::captionbuttons {
namespace {

constexpr const char* kBase = "CAPTIONBUTTONBACKGROUND";
// Indexed by TBackgroundIconIndex up to bgiInactiveHot only; glow names come from GlowImageName
// alone.
constexpr const char* kStateSuffix[kBackgroundStates] = {"", "_DOWN", "_HOT", "_INACTIVE", "_INACTIVE_HOT"};
constexpr const char* kSizeSuffix[kBackgroundSizes] = {"", "_SMALL", "_TIGHT"};
constexpr const char* kPartSuffix[kDwmIconParts] = {"", "_LEFT", "_RIGHT", "_SINGLE"};

}  // namespace

std::string BackgroundImageName(TBackgroundIconIndex state, TBackgroundIconSize size) {
  return std::string(kBase) + kStateSuffix[state] + kSizeSuffix[size];
}

std::string DwmBackgroundImageName(TBackgroundIconIndex state, TBackgroundIconSize size, TDWMIconPart part) {
  return BackgroundImageName(state, size) + "_DWM" + kPartSuffix[part];
}

std::string GlowImageName(TDWMIconPart part) { return std::string(kBase) + "_GLOW_DWM" + kPartSuffix[part]; }

}  // namespace dl::captionbuttons
