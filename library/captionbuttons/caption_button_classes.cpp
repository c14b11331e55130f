#include "library/captionbuttons/caption_button_classes.h"

#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/model/class_registry.h"

namespace dl::captionbuttons {
namespace {

template <typename T>
void RegisterUnlessTaken(const wchar_t* name) noexcept {
  try {
    if (!model::FindObjectClass(name)) model::RegisterObjectClass<T>(name);
  } catch (...) {
    // Taken meanwhile: the class that holds the name is the one to use.
  }
}

}  // namespace

void RegisterCaptionButtonClasses() noexcept {
  // The agents first: the trigger makes its toggle button while it is built.
  RegisterUnlessTaken<TEACaptionButtonAgent>(kCaptionButtonAgentClassName);
  RegisterUnlessTaken<TEACaptionButtonToggleAgent>(kCaptionButtonToggleAgentClassName);
  RegisterUnlessTaken<TEACaptionButtonTrigger>(kCaptionButtonTriggerClassName);
}

}  // namespace dl::captionbuttons
