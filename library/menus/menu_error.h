#pragma once
// The failures of the menu model, with the messages the model states.
#include "library/model/error.h"

namespace dl::menus {

class EMenuError : public model::Error {
 public:
  using Error::Error;
};

// The image list's failures ("Invalid image size", "Invalid ImageList").
class EInvalidOperation : public model::Error {
 public:
  using Error::Error;
};

inline constexpr const wchar_t* kMenuIndexError = L"Menu index out of range";
inline constexpr const wchar_t* kMenuReinsertedError = L"Menu inserted twice";
inline constexpr const wchar_t* kMenuNotFoundError = L"Sub-menu is not in menu";
inline constexpr const wchar_t* kGroupIndexTooLowError = L"GroupIndex cannot be less than a previous menu item's GroupIndex";
inline constexpr const wchar_t* kMenuHandleError = L"Menu handle cannot be created";
inline constexpr const wchar_t* kInvalidImageSizeError = L"Invalid image size";
inline constexpr const wchar_t* kInvalidImageListError = L"Invalid ImageList";

}  // namespace dl::menus
