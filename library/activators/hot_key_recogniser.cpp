/*
 * Turns raw keyboard input into hot-key notifications. RecogniseHotKey reads the raw-input record
 * and passes its key and flags to RecogniseRawKey, which updates the process-wide modifier state
 * and, for a press, looks up the global atom named after the combination. The atom is answered
 * only when it exists and a foreground window accepted the notification.
 */
#include "library/activators/hot_key_recogniser.h"

#include "library/activators/key_info.h"
#include "platform/callback_guard.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::activators {
namespace {

constinit HotKeyModifierState g_modifiers;

}  // namespace

HotKeyModifierState& ProcessHotKeyModifiers() noexcept { return g_modifiers; }

ATOM RecogniseRawKey(std::uint16_t vk, std::uint16_t flags) noexcept {
  return platform::GuardCallback("RecogniseRawKey", ATOM{0}, [&]() -> ATOM {
    const std::optional<TKeyInfo> key = g_modifiers.OnRawKey(vk, flags);
    if (!key) return 0;
    const ATOM atom = ::GlobalFindAtomW(HotKeyAtomName(*key).c_str());
    // No atom means no window on the desktop advertises this combination, so nothing is sent.
    if (!atom) return 0;
    HWND foreground = ::GetForegroundWindow();
    if (!foreground) return 0;
    // Posted to another thread without waiting: the window runs its agents on its own thread.
    if (!::SendNotifyMessageW(foreground, platform::ServiceMessage(), protocol::kSvcHotKey, atom)) return 0;
    return atom;
  });
}

bool RecogniseHotKey(HRAWINPUT handle) noexcept {
  RAWINPUT input{};
  UINT size = sizeof(input);
  const UINT read = ::GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER));
  // A failed read gives -1, and a shorter read would leave the keyboard fields unfilled.
  if (read == static_cast<UINT>(-1) || read < sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD)) return false;
  if (input.header.dwType != RIM_TYPEKEYBOARD) return false;
  (void)RecogniseRawKey(input.data.keyboard.VKey, input.data.keyboard.Flags);
  return false;
}

bool RecogniseHotKeyInput(HWND, HRAWINPUT handle) noexcept { return RecogniseHotKey(handle); }

}  // namespace dl::activators
