#pragma once
// Registers "WINDOWMENUTRIGGER" and "WINDOWMENUAGENT".
namespace dl::captionbuttons {

// Once per process, while the library initialises; a name taken already keeps its class.
void RegisterWindowMenuClasses() noexcept;

}  // namespace dl::captionbuttons
