/*
 * Reads the desktop properties the main program puts on a window's root owner. DesktopRootOwner
 * walks up from the window; both queries then read the properties by global atom, so a property
 * never set on any window reads as 0.
 */
#include "library/activators/window_desktop.h"

#include <cstdint>

#include "library/activators/move_to_desktop_text.h"
#include "library/windows/classification_windows.h"
#include "platform/handles.h"
#include "protocol/virtual_desktops.h"

namespace dl::activators {
namespace {

// The walk stops after at most 64 steps, at whatever window it has reached.
constexpr int kMaxOwnerDepth = 64;

std::uintptr_t PropertyOf(HWND wnd, const wchar_t* name) noexcept {
  // A name that no program has put on any window has no atom: nothing to read.
  const ATOM atom = ::GlobalFindAtomW(name);
  // A zero result reads as no desktop (-1) in DesktopIdFromProperty and fails the check in
  // NeedsExtendingForDesktop.
  if (!atom) return 0;
  return reinterpret_cast<std::uintptr_t>(::GetPropW(wnd, MAKEINTATOM(atom)));
}

}  // namespace

HWND DesktopRootOwner(HWND wnd) noexcept {
  if (!wnd) return nullptr;
  const HWND desktop = ::GetDesktopWindow();
  HWND root = wnd;
  // Each step tries the owner, then the parent, then the stored parent handle; the walk stops when
  // none is found, at the desktop window, or when a window names itself.
  for (int depth = 0; depth < kMaxOwnerDepth; ++depth) {
    HWND next = ::GetWindow(root, GW_OWNER);
    if (!next) next = ::GetAncestor(root, GA_PARENT);
    if (!next) next = reinterpret_cast<HWND>(::GetWindowLongPtrW(root, GWLP_HWNDPARENT));
    if (!next || next == desktop || next == root) break;
    root = next;
  }
  return root;
}

int WindowCurrentDesktop(HWND wnd) noexcept {
  if (!wnd) return protocol::kTargetNone;
  platform::LastErrorGuard keepError;
  HWND root = DesktopRootOwner(wnd);
  // Only this read goes through the observer; NeedsExtendingForDesktop reads the root itself.
  if (HWND observer = windows::ConsoleObserverOf(root)) root = observer;
  return DesktopIdFromProperty(PropertyOf(root, protocol::kDesktopIdProperty));
}

bool NeedsExtendingForDesktop(HWND wnd) noexcept {
  if (!wnd) return false;
  platform::LastErrorGuard keepError;
  const HWND root = DesktopRootOwner(wnd);
  // Both must hold: a nonzero desktop value and the keep-extended bit in the flags.
  return PropertyOf(root, protocol::kDesktopIdProperty) != 0 &&
         (PropertyOf(root, protocol::kDesktopFlagsProperty) & protocol::kDesktopFlagKeepExtended) != 0;
}

}  // namespace dl::activators
