// The toggle window: the buttons that did not fit into the title bar slide out of the toggle
// button in a popup of the trigger's own, 50 pixels every 10 ms, and slide back in on the next
// click, a click elsewhere, deactivation or the start of a move. Everything runs on the
// foreign window's thread.
#include "library/captionbuttons/caption_button_trigger.h"

#include <utility>

#include "library/captionbuttons/floating_window_logic.h"
#include "library/subclassing/utility_window.h"
#include "library/windows/process_flags.h"
#include "platform/callback_guard.h"
#include "protocol/window_class_names.h"

namespace dl::captionbuttons {

using extender::IWindowHandler;

namespace {

bool Has(LONG_PTR bits, LONG_PTR flag) { return (bits & flag) == flag; }

model::RefPtr<TEACaptionButtonAgent> ButtonOf(activators::IAgent& agent) {
  return model::RefPtr<TEACaptionButtonAgent>(dynamic_cast<TEACaptionButtonAgent*>(&agent));
}

constexpr UINT kQuietPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

}  // namespace

// Answers null before the popup is made and after it was destroyed with its owner, so callers need
// not track the handle's life.
HWND TEACaptionButtonTrigger::GetToggleWindow() { return toggleWindow_ && ::IsWindow(toggleWindow_) ? toggleWindow_ : nullptr; }

// The timer runs only while a slide is in progress; every step that finishes or finds no window
// disables it.
bool TEACaptionButtonTrigger::IsToggleWindowAnimating() { return toggleWindowTimer_ && toggleWindowTimer_->Enabled(); }

// The foreign window's width less the squeezed-buttons block; 0 when there is no window or its
// rectangle cannot be read.
int TEACaptionButtonTrigger::GetToggleWindowOffset() {
  RECT window{};
  const HWND wnd = Wnd();
  if (!wnd || !::GetWindowRect(wnd, &window)) return 0;
  return window.right - window.left - squeezedButtonsBlockWidth_;
}

// Creates the hidden popup and the animation timer lazily, each once; it does not start a slide,
// which OnToggleButtonClick does. Clearing toggleWindowUpdating_ lets the next animation step run.
void TEACaptionButtonTrigger::ShowToggleWindow() {
  IWindowHandler* handler = GetWindowHandler();
  if (!toggleAgent_ || !handler || !IsAttached()) return;
  const HWND wnd = handler->GetWnd();
  toggleWindowUpdating_ = false;
  if (!GetToggleWindow()) {
    // A freshly made popup always starts closed.
    toggleWindowOpened_ = false;
    const auto& os = windows::OsFlags();
    DWORD style = WS_POPUP;
    // The frame depends on composition and the system: a border on Windows 10 and later, a sizing
    // frame on Vista and 7, and nothing on 8 and 8.1 or without composition.
    if (isComposition_) {
      if (os.win10OrLater) {
        style |= WS_BORDER;
      } else if (os.vistaOrLater && !os.win8OrLater) {
        style |= WS_THICKFRAME;
      }
    }
    // Never activated, so clicks on it leave the foreign window active; its layout is mirrored
    // when the trigger is right-to-left.
    const DWORD exStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | (isRTL_ ? WS_EX_LAYOUTRTL : 0);
    // Its procedure is this trigger's ToggleWindowProc and its owner is the foreign window, so it
    // is destroyed together with that window.
    toggleWindow_ = subclassing::AllocateUtilityWindow(
        subclassing::MakeWndMethod<&TEACaptionButtonTrigger::ToggleWindowProc>(this), wnd,
        protocol::kToggleWindowClass.narrow, style, exStyle);
    if (!toggleWindow_) return;
    ::SetWindowPos(toggleWindow_, nullptr, 0, 0, 0, 0, kQuietPlace | SWP_HIDEWINDOW);
    // The popup is first set opaque and painted once, and only then takes over the foreign
    // window's transparency.
    if (initToggleWindowTransparency_) {
      SetToggleWindowTransparencyPercent(0);
      ::RedrawWindow(toggleWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
      ApplyToggleTransparency();
    }
  }
  // The timer comes from the window handler, ticks every kToggleAnimationInterval (10 ms) and
  // starts disabled until a click enables it.
  if (!toggleWindowTimer_) {
    toggleWindowTimer_ = handler->CreateNewTimer();
    if (toggleWindowTimer_) {
      toggleWindowTimer_->SetEnabled(false);
      toggleWindowTimer_->SetInterval(kToggleAnimationInterval);
      toggleWindowTimer_->SetOnTimer([this](subclassing::Timer&) {
        (void)platform::GuardCallback("toggle window animation", [&] { ToggleAnimationStep(); });
      });
    }
  }
  // The toggle button is redrawn asynchronously only when its agent is attached.
  if (toggleAgent_->IsAttached()) RedrawAsync();
}

// Tears down in order: closed flag, timer stopped, width reset, popup destroyed, and only then the
// trampoline that WM_NCDESTROY saved is freed, because that message ran inside it.
void TEACaptionButtonTrigger::CloseToggleWindow() {
  toggleWindowOpened_ = false;
  // Nothing may step a window that is gone.
  if (toggleWindowTimer_) toggleWindowTimer_->SetEnabled(false);
  // Width 0, so any later opening starts from nothing.
  toggle_.currentWidth = 0;
  if (toggleWindow_) subclassing::DeallocateUtilityWindow(toggleWindow_);
  // std::exchange clears the member, so the same trampoline is never freed twice.
  subclassing::FreeWndProcTrampoline(std::exchange(deadToggleWindowTrampoline_, nullptr));
  // Redrawn at once, so the toggle button shows the closed state without waiting.
  if (toggleAgent_ && toggleAgent_->IsAttached() && DrawExpected()) RedrawNow();
}

// Closes only an open popup, by the same path as a click on the toggle button, which flips the
// direction and slides it back in; the popup is invalidated first, and composited frames are
// redrawn at once.
void TEACaptionButtonTrigger::CloseOpenToggleWindow() {
  if (!toggleWindowOpened_) return;
  if (const HWND toggle = GetToggleWindow()) ::InvalidateRect(toggle, nullptr, TRUE);
  OnToggleButtonClick();
  if (isComposition_) RedrawNow();
}

void TEACaptionButtonTrigger::OnToggleButtonClick() {
  // Counted before any early return, so ignored clicks count too.
  ++toggleButtonClicks_;
  const HWND wnd = Wnd();
  if (!wnd || !toggleAgent_ || !IsAttached()) return;
  // The machinery may not be in place yet (its service message still queued).
  if (!GetToggleWindow() || !toggleWindowTimer_) ShowToggleWindow();
  if (!GetToggleWindow() || !toggleWindowTimer_) return;
  // Geometry is recomputed only when opening from a closed, still popup; a click during a slide
  // only flips the direction, so the slide reverses from its current width.
  if (!toggleWindowOpened_ && !IsToggleWindowAnimating()) {
    RECT window{};
    ::GetWindowRect(wnd, &window);
    const Offset offset = CalcOffset(true);
    ToggleOpeningInputs in;
    in.offsetX = offset.x;
    in.offsetY = offset.y;
    in.systemButtonsWidth = SystemButtonsWidth();
    in.squeezedBlockWidth = squeezedButtonsBlockWidth_;
    in.toggleLeft = toggleAgent_->GetLeft();
    in.toggleHeight = toggleAgent_->GetHeight();
    in.windowWidth = window.right - window.left;
    in.composited = isComposition_;
    in.win8OrLater = windows::OsFlags().win8OrLater;
    in.maximized = IsMaximized();
    const TFormBorderStyle border = GetBorderStyle();
    in.singleBorder = border == TFormBorderStyle::bsSingle;
    in.toolStyle = IsToolStyle(border);
    in.floatingShiftY = floatingWindowShift_.y;
    in.verticalShiftEnabled = verticalShiftEnabled_;
    in.verticalShiftMode = verticalShiftMode_;
    in.verticalButtonsShift = verticalButtonsShift_;
    in.floatingVerticalOffset = GetFloatingWindowVerticalOffset();
    // toggle_ is replaced whole, with currentWidth back at 0.
    toggle_ = ToggleOpeningGeometry(in);
  }
  toggleWindowOpened_ = !toggleWindowOpened_;
  RedrawAsync();
  // The tick time is stamped here and again by every step.
  toggleWindowTime_ = ::GetTickCount();
  toggleWindowTimer_->SetEnabled(true);
}

void TEACaptionButtonTrigger::ToggleAnimationStep() {
  // Stamped even when the step below is skipped.
  toggleWindowTime_ = ::GetTickCount();
  // A tick that arrives while a step is still running is dropped rather than nested.
  if (toggleWindowUpdating_) return;
  // The popup or the foreign window is gone: the timer stops, so nothing steps a missing window.
  if (!GetToggleWindow() || !Wnd()) {
    if (toggleWindowTimer_) toggleWindowTimer_->SetEnabled(false);
    return;
  }
  toggleWindowUpdating_ = true;
  // Reset clears the busy flag on every exit from here on, exceptions included.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{toggleWindowUpdating_};
  // The pure step moves width and anchor by 50 pixels; either finished result stops the timer.
  const ToggleStepResult step = captionbuttons::ToggleAnimationStep(toggle_, toggleWindowOpened_);
  if (step != ToggleStepResult::Show && toggleWindowTimer_) toggleWindowTimer_->SetEnabled(false);
  // Only the last closing step hides the popup; every other step keeps it shown.
  PlaceToggleWindow(step == ToggleStepResult::HideFinished ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
  // At full width the popup is repainted at once, so all squeezed buttons appear.
  if (toggleWindowOpened_ && step == ToggleStepResult::ShowFinished)
    ::RedrawWindow(toggleWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Turns toggle_'s anchor, width and height into a screen rectangle beside the foreign window
// through ToggleWindowRect, and moves the popup there without activation or a Z-order change.
void TEACaptionButtonTrigger::PlaceToggleWindow(UINT extraFlags) {
  const HWND wnd = Wnd();
  const HWND toggle = GetToggleWindow();
  RECT window{};
  if (!wnd || !toggle || !::GetWindowRect(wnd, &window)) return;
  ToggleRectInputs in;
  in.window = {window.left, window.top, window.right, window.bottom};
  in.posX = toggle_.posX;
  in.posY = toggle_.posY;
  in.width = toggle_.currentWidth;
  in.height = toggle_.height;
  // The frame offset's Y is added only for a row placed about the window top on a maximized
  // window.
  if (verticalShiftEnabled_ && verticalShiftMode_ == TVerticalShiftMode::vsmAboutWindowTop && IsMaximized())
    in.extraY = CalcOffset(false).y;
  in.rightToLeft = isRTL_;
  const LONG_PTR style = ::GetWindowLongPtrW(toggle, GWL_STYLE);
  // For a bordered or sizing-frame popup, AdjustWindowRectEx on an empty rectangle gives how far
  // the frame reaches out; negating left and top makes all four insets non-negative, e.g.
  // {-3,-3,3,3} gives {3,3,3,3}.
  if (Has(style, WS_THICKFRAME) || Has(style, WS_BORDER)) {
    RECT adjust{0, 0, 0, 0};
    ::AdjustWindowRectEx(&adjust, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(::GetWindowLongPtrW(toggle, GWL_EXSTYLE)));
    in.framed = true;
    in.frameInsets = {-adjust.left, -adjust.top, adjust.right, adjust.bottom};
    in.sizeFrameWidth = ::GetSystemMetrics(SM_CXSIZEFRAME);
  }
  const ScreenRect r = ToggleWindowRect(in);
  // Before Vista, and only left to right, a region the size of the rectangle clips the popup; once
  // SetWindowRgn succeeds the system owns the region, so the holder lets it go, otherwise the
  // holder deletes it.
  if (!windows::OsFlags().vistaOrLater && !isRTL_) {
    platform::UniqueRegion region(::CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top));
    if (region && ::SetWindowRgn(toggle, region.get(), FALSE)) (void)region.release();
  }
  ::SetWindowPos(toggle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kQuietPlace | extraFlags);
}

// ---------------------------------------------------------------------------------------------
// Transparency.

void TEACaptionButtonTrigger::SetToggleWindowTransparencyPercent(int percent) {
  // Makes the popup layered if it is not yet, then sets its alpha from the percent while keeping
  // any colour key already set: key and LWA_COLORKEY are read back and passed on with LWA_ALPHA.
  const HWND toggle = GetToggleWindow();
  if (!toggle) return;
  const LONG_PTR exStyle = ::GetWindowLongPtrW(toggle, GWL_EXSTYLE);
  if (!Has(exStyle, WS_EX_LAYERED)) ::SetWindowLongPtrW(toggle, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  // When the attributes cannot be read, no colour-key flag is kept.
  if (!::GetLayeredWindowAttributes(toggle, &key, &alpha, &flags)) flags = 0;
  ::SetLayeredWindowAttributes(toggle, key, static_cast<BYTE>(AlphaForTransparencyPercent(percent)), (flags & LWA_COLORKEY) | LWA_ALPHA);
}

void TEACaptionButtonTrigger::ApplyToggleTransparency() {
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = Wnd();
  if (!handler || !wnd) return;
  // A percent published in the foreign window's CurrentWindowTransparency property wins, clamped
  // to 0..100; -1, the default passed to GetProp, means none is published.
  const std::intptr_t percent = handler->GetProp(L"CurrentWindowTransparency", -1);
  if (percent != -1) {
    SetToggleWindowTransparencyPercent(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    return;
  }
  // Otherwise the foreign window's own alpha is turned back into a percent, but only when it is
  // layered, its attributes can be read and they include a colour key.
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  if (Has(::GetWindowLongPtrW(wnd, GWL_EXSTYLE), WS_EX_LAYERED) && ::GetLayeredWindowAttributes(wnd, &key, &alpha, &flags) &&
      (flags & LWA_COLORKEY))
    SetToggleWindowTransparencyPercent(TransparencyPercentForAlpha(alpha));
}

// ---------------------------------------------------------------------------------------------
// Its own procedure.

void TEACaptionButtonTrigger::ToggleWindowProc(HWND wnd, subclassing::WindowMessage& message) {
  // Messages the lambda does not claim by answering false go to DefWindowProcA afterwards.
  const bool handled = platform::GuardCallback("toggle window procedure", true, [&] {
    switch (static_cast<UINT>(message.Msg)) {
      case WM_PAINT: {
        // Paints the caption colour, then only the visible, squeezed buttons among the trigger's
        // agents.
        platform::PaintScope paint(wnd);
        // Without a paint DC the message is still claimed and nothing is drawn.
        if (!paint.dc()) return true;
        RECT client{};
        ::GetClientRect(wnd, &client);
        ::FillRect(paint.dc(), &client, ::GetSysColorBrush(COLOR_ACTIVECAPTION));
        activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
          auto button = ButtonOf(agent);
          if (button && button->IsVisible() && button->GetIsSqueezed()) button->Draw(paint.dc());
        });
        message.Result = 0;
        return true;
      }
      case WM_NCDESTROY:
        // Destroyed with its owner: the trampoline this message runs in is freed afterwards.
        if (void* trampoline = reinterpret_cast<void*>(::SetWindowLongPtrA(wnd, 0, 0)))
          deadToggleWindowTrampoline_ = trampoline;
        // Answering false lets DefWindowProcA finish the destruction as usual.
        return false;
      // The background is filled by WM_PAINT, so erasing is claimed and skipped.
      case WM_ERASEBKGND:
        message.Result = 0;
        return true;
      case WM_SETCURSOR:
        message.Result = 3;
        return true;
      // The whole popup reports itself as caption, so presses on it arrive as non-client messages.
      case WM_NCHITTEST:
        message.Result = HTCAPTION;
        return true;
      case WM_NCMOUSEMOVE:
      case WM_NCLBUTTONDOWN:
      case WM_NCLBUTTONUP:
      case WM_NCLBUTTONDBLCLK:
      case WM_NCRBUTTONDOWN:
      case WM_NCRBUTTONUP:
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_NCMOUSELEAVE:
        ToggleWindowMouse(wnd, message);
        // A press on the caption the window claims to be would drag it away: nothing of the
        // default handling.
        return message.Msg != WM_NCMOUSELEAVE;
      default:
        return false;
    }
  });
  if (!handled) message.Result = ::DefWindowProcA(wnd, static_cast<UINT>(message.Msg), message.WParam, message.LParam);
}

// Hit-tests every visible caption button against the cursor and sets its hover state, invalidating
// only the buttons whose state changed, and on a composited non-client press every visible button.
void TEACaptionButtonTrigger::ToggleWindowMouse(HWND wnd, subclassing::WindowMessage& message) {
  const UINT msg = static_cast<UINT>(message.Msg);
  // The words are cast to short so negative coordinates survive; client-area messages carry client
  // coordinates and are mapped to screen, the non-client ones are already screen coordinates.
  POINT pt{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) ::ClientToScreen(wnd, &pt);
  const bool composited = isComposition_;
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    auto button = ButtonOf(agent);
    if (!button || !button->IsVisible()) return;
    // Each button gets its own copy, so BeforeMessage cannot alter what the others see.
    subclassing::WindowMessage copy = message;
    button->BeforeMessage(copy);
    // A mouse-leave clears the hover state of every button.
    const int hover = msg != WM_NCMOUSELEAVE && button->MouseOnButton(pt.x, pt.y) ? 1 : 0;
    const bool changed = button->GetActiveState() != hover;
    button->SetActiveState(hover);
    if (changed || (msg == WM_NCLBUTTONDOWN && composited)) {
      // The button's screen rectangle in the popup's client coordinates, widened one pixel to the
      // left.
      RECT r = button->GetScreenRect();
      ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&r), 2);
      r.left -= 1;
      ::InvalidateRect(wnd, &r, FALSE);
    }
  });
  // Leave tracking is armed again on each non-client move, so the popup gets WM_NCMOUSELEAVE once
  // the cursor leaves it.
  if (msg == WM_NCMOUSEMOVE) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, wnd, 0};
    ::TrackMouseEvent(&track);
  }
  message.Result = 0;
}

// Stops the slide only; the popup and its geometry stay as they are.
void TEACaptionButtonTrigger::StopToggleTimers() {
  if (toggleWindowTimer_) toggleWindowTimer_->SetEnabled(false);
}

}  // namespace dl::captionbuttons
