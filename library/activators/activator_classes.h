#pragma once
// Registers the class names under which rule strings create this folder's triggers, agents and
// operations: "OPERATION", "MESSAGEAGENT", "WMCREATEMESSAGETRIGGER", "HOTKEYSAGENT" and
// "HOTKEYSTRIGGER".
namespace dl::activators {

// Once per process, while the library initialises; a name taken already keeps its class.
void RegisterActivatorClasses() noexcept;

}  // namespace dl::activators
