#pragma once
// Which of a skin's images a caption button shows: its background set by size class and
// corner, the picture and pressed picture of its action's operation, and the toggle button's
// open or close picture.
#include <string>

#include "library/activators/activator_interfaces.h"
#include "library/captionbuttons/icon_manager.h"

namespace dl::captionbuttons {

struct ButtonPictures {
  const TIcon* image = nullptr;
  const TIcon* downImage = nullptr;
};

// Tool-window styles take the small size, the toggle button the tight one.
[[nodiscard]] constexpr TBackgroundIconSize BackgroundSizeClass(bool toggle, bool toolStyle) noexcept {
  if (toolStyle) return bgsSmall;
  return toggle ? bgsTight : bgsNormal;
}

// The operation's pictures: for tool-window styles its small image and small down image
// first; where those are missing or not usable, the normal ones.
[[nodiscard]] ButtonPictures OperationPictures(const TIconManager& icons, const activators::IOperation& operation,
                                               bool toolStyle);

// "OPENTOGGLEBUTTON" while the toggle window is closed, "CLOSETOGGLEBUTTON" while it is open,
// the other way round for right-to-left windows.
[[nodiscard]] std::string ToggleImageName(bool toggleWindowOpen, bool rightToLeft);
// The toggle picture: the "_SMALL" variant for tool-window styles, the plain name as fall-back.
[[nodiscard]] const TIcon* TogglePicture(const TIconManager& icons, bool toggleWindowOpen, bool rightToLeft,
                                         bool toolStyle);

}  // namespace dl::captionbuttons
