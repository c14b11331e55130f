#include "library/captionbuttons/caption_button_classes.h"

#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/model/class_registry.h"

namespace dl::captionbuttons {

void RegisterCaptionButtonClasses() noexcept {
  // The agents first: the trigger makes its toggle button while it is built.
  model::RegisterObjectClassUnlessTaken<TEACaptionButtonAgent>(kCaptionButtonAgentClassName);
  model::RegisterObjectClassUnlessTaken<TEACaptionButtonToggleAgent>(kCaptionButtonToggleAgentClassName);
  model::RegisterObjectClassUnlessTaken<TEACaptionButtonSeparatorAgent>(kCaptionButtonSeparatorType);
  model::RegisterObjectClassUnlessTaken<TEACaptionButtonTrigger>(kCaptionButtonTriggerClassName);
}

}  // namespace dl::captionbuttons
