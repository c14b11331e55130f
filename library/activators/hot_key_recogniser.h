#pragma once
// The hot-key recogniser: runs for each raw keyboard event that the raw-input window of the
// process receives, keeps the modifiers held, and for a key press whose combination some window
// advertises (its global atom exists) notifies the foreground window with that atom. The
// keyboard input itself is never taken from the application.
#include <windows.h>

#include <cstdint>

#include "library/activators/hot_key_modifiers.h"

namespace dl::activators {

// Reads the raw input and recognises it; false in every case (the input is passed on). Input
// that cannot be read, or that is not from a keyboard, is ignored.
bool RecogniseHotKey(HRAWINPUT handle) noexcept;

// The same, in the form the get-message hook calls it.
bool RecogniseHotKeyInput(HWND rawInputWindow, HRAWINPUT handle) noexcept;

// One raw keyboard event (virtual key, raw flags): updates the modifiers, and for a press
// looks the combination up and notifies the foreground window. Answers the atom the
// foreground window was notified with, or 0.
ATOM RecogniseRawKey(std::uint16_t vk, std::uint16_t flags) noexcept;

// The modifiers held in this process, for the life of the process.
[[nodiscard]] HotKeyModifierState& ProcessHotKeyModifiers() noexcept;

}  // namespace dl::activators
