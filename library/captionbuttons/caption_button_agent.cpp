/*
 * Places and hit-tests one caption button. SetLeft and SetTop set its position and rebuild rect_
 * from sizes the owner reports; GetScreenRect maps that rectangle onto the screen, in the title
 * bar through TitleBarButtonScreenRect or, when squeezed, inside the toggle window; MouseOnButton
 * tests a screen point against the result. The owner is queried for its caption-button interface
 * on each call.
 */
#include "library/captionbuttons/caption_button_agent.h"

#include "library/captionbuttons/caption_button_trigger.h"
#include "library/model/text_util.h"

namespace dl::captionbuttons {

void* TEACaptionButtonAgent::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IEAContextMenuOwner::kIid) return static_cast<IEAContextMenuOwner*>(this);
  if (iid == IEACaptionButtonAgent::kIid) return static_cast<IEACaptionButtonAgent*>(this);
  if (iid == extender::IMessageHandler::kIid) return static_cast<extender::IMessageHandler*>(this);
  return TAgent::FindInterface(iid);
}

model::RefPtr<IEACaptionButtonAgentOwner> TEACaptionButtonAgent::ButtonOwner() const {
  return model::QueryAs<IEACaptionButtonAgentOwner>(static_cast<model::IInterface*>(Owner()));
}

TEACaptionButtonTrigger* TEACaptionButtonAgent::Trigger() const {
  // Found once per owner: every mouse message over the window asks for it.
  extender::IWindowPartOwner* owner = Owner();
  // Cached with the owner it came from: a new owner redoes the cast, and an owner that is not a
  // caption-button trigger caches nullptr.
  if (owner != triggerOwner_) {
    triggerOwner_ = owner;
    trigger_ = dynamic_cast<TEACaptionButtonTrigger*>(owner);
  }
  return trigger_;
}

bool TEACaptionButtonAgent::IsVisible() const {
  // Toggle agents are hidden by default, others visible; a missing parameter gives that default
  // too.
  const model::Variant value = GetParamValue(L"visible", model::Variant(!isToggleAgent_));
  try {
    return value.AsBoolean();
  } catch (...) {
    // Not a boolean: the default.
    return !isToggleAgent_;
  }
}

bool TEACaptionButtonAgent::IsSeparator() const {
  try {
    // Matched case-insensitively by SameText; any failure reading the type counts as not a
    // separator.
    return model::SameText(GetParamValue(L"type", model::Variant(L"")).AsString(), kCaptionButtonSeparatorType);
  } catch (...) {
    return false;
  }
}

void TEACaptionButtonAgent::SetLeft(int left) {
  left_ = left;
  UpdateRect();
}

void TEACaptionButtonAgent::SetTop(int top) {
  top_ = top;
  UpdateRect();
}

// Width and height are asked of the owner each time; with no owner the rectangle shrinks to its
// top-left point.
void TEACaptionButtonAgent::UpdateRect() { rect_ = {left_, top_, left_ + GetWidth(), top_ + GetHeight()}; }

int TEACaptionButtonAgent::GetWidth() {
  const auto owner = ButtonOwner();
  // The toggle flag lets the owner report toggle buttons' sizes apart from the others.
  return owner ? ButtonWidth(owner->GetButtonSizeInputs(isToggleAgent_)) : 0;
}

int TEACaptionButtonAgent::GetHeight() {
  const auto owner = ButtonOwner();
  return owner ? ButtonHeight(owner->GetButtonSizeInputs(isToggleAgent_)) : 0;
}

RECT TEACaptionButtonAgent::GetScreenRect() {
  const auto owner = ButtonOwner();
  if (!owner) return {};
  if (squeezed_) {
    // A squeezed button lives in the toggle window; while none shows it has no place on the screen.
    const HWND toggle = owner->GetToggleWindow();
    extender::IWindowHandler* handler = Handler();
    if (!toggle || !handler || !::IsWindowVisible(toggle)) return {};
    RECT window{}, client{};
    if (!::GetWindowRect(handler->GetWnd(), &window) || !::GetClientRect(toggle, &client)) return {};
    ::MapWindowPoints(toggle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const Offset offset = owner->CalcOffset(false);
    int dy = offset.y + owner->GetFloatingWindowVerticalOffset();
    const bool rtl = (::GetWindowLongPtrW(handler->GetWnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const int block = owner->GetSqueezedButtonsBlockWidth();
    // Example, left to right: window.right 800, toggle client left 600 on screen, block 150 gives
    // dx = 600 + 150 - 800 = -50, so rect_ moves by window.left - 50 across.
    const int dx = rtl ? window.left + block - client.right : client.left + block - window.right;
    RECT r = rect_;
    // With composition the left edge moves in by one pixel.
    if (owner->CheckComposition()) r.left += 1;
    ::OffsetRect(&r, window.left + dx, window.top + dy);
    return r;
  }
  // Unsqueezed buttons are placed against the owner's reference window, not the handler's window.
  const HWND reference = owner->GetWindow();
  RECT window{};
  if (!reference || !::GetWindowRect(reference, &window)) return {};
  ScreenRectInputs in;
  in.rect = {rect_.left, rect_.top, rect_.right, rect_.bottom};
  const Offset offset = owner->CalcOffset(false);
  in.offsetX = offset.x;
  in.offsetY = offset.y;
  in.verticalShiftEnabled = owner->IsVerticalShiftEnabled();
  in.verticalShiftMode = owner->GetVerticalShiftMode();
  in.verticalButtonsShift = owner->GetVerticalShift();
  in.composited = owner->CheckComposition();
  in.referenceWindow = {window.left, window.top, window.right, window.bottom};
  in.referenceRightToLeft = (::GetWindowLongPtrW(reference, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  // The offsets and shift settings are gathered fresh on each call.
  const ScreenRect r = TitleBarButtonScreenRect(in);
  return {r.left, r.top, r.right, r.bottom};
}

bool TEACaptionButtonAgent::MouseOnButton(int x, int y) {
  // A left of kHiddenButtonLeft takes the button out of hit-testing, as does an invisible button.
  if (!IsVisible() || left_ == kHiddenButtonLeft) return false;
  const auto owner = ButtonOwner();
  extender::IWindowHandler* handler = Handler();
  if (!owner || !handler) return false;
  // A squeezed non-toggle button is not hit while the toggle window animates.
  if (!isToggleAgent_ && squeezed_ && owner->IsToggleWindowAnimating()) return false;
  if (handler->GetProp(L"IsInGhostMode", 0) == 1) return false;
  RECT window{};
  // A point on the window's top row is never on a button.
  if (!::GetWindowRect(handler->GetWnd(), &window) || y == window.top) return false;
  const RECT r = GetScreenRect();
  // Half-open: the right and bottom edges lie outside the button.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace dl::captionbuttons
