#pragma once
// Registers the class names under which rule strings create caption buttons:
// "CAPTIONBUTTONTRIGGER", "CAPTIONBUTTONAGENT" and "CAPTIONBUTTONTOGGLEAGENT".
namespace dl::captionbuttons {

// Once per process, while the library initialises; a name taken already keeps its class.
void RegisterCaptionButtonClasses() noexcept;

}  // namespace dl::captionbuttons
