/*
 * Picks the skin images a caption button shows. For an operation these are its picture and pressed
 * picture, with the small variants preferred for tool-window styles; for the toggle button it is
 * the open or close picture. Every lookup goes through the icon manager by an ASCII name. A lookup
 * yields null in place of any image TIcon::IsValid rejects, so callers need only a null check.
 */
#include "library/captionbuttons/caption_button_images.h"

namespace dl::captionbuttons {
namespace {

// Image names are ASCII in practice; anything else cannot name a skin image.
std::string Narrow(const std::wstring& name) {
  std::string out;
  out.reserve(name.size());
  for (wchar_t c : name) {
    // Any NUL or non-ASCII character empties the whole result, which Usable then treats like a
    // missing name.
    if (c == 0 || c > 0x7F) return {};
    out.push_back(static_cast<char>(c));
  }
  return out;
}

const TIcon* Usable(const TIconManager& icons, const std::wstring& name) {
  if (name.empty()) return nullptr;
  const std::string narrow = Narrow(name);
  if (narrow.empty()) return nullptr;
  const TIcon* icon = icons.GetIcon(narrow);
  return TIcon::IsValid(icon) ? icon : nullptr;
}

}  // namespace

ButtonPictures OperationPictures(const TIconManager& icons, const activators::IOperation& operation, bool toolStyle) {
  ButtonPictures pictures;
  if (toolStyle) {
    pictures.image = Usable(icons, operation.GetImageSmall());
    pictures.downImage = Usable(icons, operation.GetDownImageSmall());
  }
  // Runs for non-tool styles and whenever the small lookup gave null, so each picture falls back
  // on its own: a small image may pair with a normal down image.
  if (!pictures.image) pictures.image = Usable(icons, operation.GetImage());
  if (!pictures.downImage) pictures.downImage = Usable(icons, operation.GetDownImage());
  return pictures;
}

std::string ToggleImageName(bool toggleWindowOpen, bool rightToLeft) {
  // Open, left-to-right: true != false picks the close picture; open, right-to-left: true != true
  // picks the open one.
  return toggleWindowOpen != rightToLeft ? "CLOSETOGGLEBUTTON" : "OPENTOGGLEBUTTON";
}

const TIcon* TogglePicture(const TIconManager& icons, bool toggleWindowOpen, bool rightToLeft, bool toolStyle) {
  const std::string name = ToggleImageName(toggleWindowOpen, rightToLeft);
  if (toolStyle)
    if (const TIcon* small = icons.GetIcon(name + "_SMALL"); TIcon::IsValid(small)) return small;
  const TIcon* icon = icons.GetIcon(name);
  return TIcon::IsValid(icon) ? icon : nullptr;
}

}  // namespace dl::captionbuttons
