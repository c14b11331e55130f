#include "library/activators/move_to_desktop_classes.h"

#include "library/activators/move_to_desktop_action.h"
#include "library/activators/window_desktop.h"
#include "library/model/class_registry.h"
#include "library/rules/rule_dispatcher.h"

namespace dl::activators {
namespace {

bool NeedToExtendForDesktop(HWND wnd) { return NeedsExtendingForDesktop(wnd); }

}  // namespace

void RegisterMoveToDesktopClasses() noexcept {
  try {
    if (!model::FindObjectClass(kMoveToDesktopActionClassName))
      model::RegisterObjectClass<TMoveToVirtualDesktopAction>(kMoveToDesktopActionClassName);
  } catch (...) {
    // Taken meanwhile: the class that holds the name is the one to use.
  }
  try {
    rules::RegisterNeedToExtendWindowCheck(&NeedToExtendForDesktop);
  } catch (...) {
    // Without the check, hidden windows are extended once they are shown again.
  }
}

}  // namespace dl::activators
