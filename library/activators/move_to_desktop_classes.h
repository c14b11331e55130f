#pragma once
// Registers "MOVETOVIRTUALDESKTOPACTION" and the need-to-extend check that keeps windows the
// main program hid on another desktop extended.
namespace dl::activators {

// Once per process, while the library initialises; a name taken already keeps its class.
void RegisterMoveToDesktopClasses() noexcept;

}  // namespace dl::activators
