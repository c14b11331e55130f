/*
 * Cloaks and uncloaks a window through the DWM window attribute, answering 1 on success and 0 when
 * the DWM function is missing or fails. windowWasCloaked_ records whether this object last cloaked
 * the window, so UncloakAtDetach uncloaks only a window that this object cloaked and that DWM
 * still reports as cloaked by the application.
 */
#include "library/extender/window_cloaking.h"

#include "platform/system_functions.h"

using namespace dl::platform;

namespace dl::extender {
namespace {

constexpr DWORD kCloakAttribute = 13;         // DWMWA_CLOAK
constexpr DWORD kCloakedAttribute = 14;       // DWMWA_CLOAKED
constexpr DWORD kCloakedByApplication = 1;    // DWM_CLOAKED_APP

bool SetCloak(HWND window, BOOL cloak) noexcept {
  const auto set = Dwm().setWindowAttribute;
  return set && SUCCEEDED(set(window, kCloakAttribute, &cloak, sizeof(cloak)));
}

}  // namespace

LRESULT WindowCloaking::Cloak(HWND window) noexcept {
  if (!SetCloak(window, TRUE)) return 0;
  windowWasCloaked_ = true;
  return 1;
}

LRESULT WindowCloaking::Uncloak(HWND window) noexcept {
  if (!SetCloak(window, FALSE)) return 0;
  windowWasCloaked_ = false;
  return 1;
}

void WindowCloaking::UncloakAtDetach(HWND window) noexcept {
  if (!windowWasCloaked_) return;
  const auto get = Dwm().getWindowAttribute;
  DWORD cloaked = 0;
  if (get && SUCCEEDED(get(window, kCloakedAttribute, &cloaked, sizeof(cloaked))) && cloaked == kCloakedByApplication)
    Uncloak(window);
}

}  // namespace dl::extender
