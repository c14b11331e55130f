// The floating window: with desktop composition a foreign window's caption cannot be painted
// reliably, so the trigger draws its title-bar buttons into a layered, click-through,
// non-activating popup of its own that lies over the right end of the caption and follows the
// window (position, z-order, visibility, transparency). Everything runs on the window's thread.
#include "library/captionbuttons/caption_button_trigger.h"

#include <cstdlib>
#include <utility>

#include "library/captionbuttons/floating_window_logic.h"
#include "library/subclassing/utility_window.h"
#include "library/windows/dpi_queries.h"
#include "library/windows/process_flags.h"
#include "platform/callback_guard.h"
#include "platform/system_functions.h"
#include "protocol/window_class_names.h"

namespace dl::captionbuttons {

using extender::IWindowHandler;

namespace {

// True only when every bit of flag is set, so a multi-bit flag is tested as a whole.
bool Has(LONG_PTR bits, LONG_PTR flag) { return (bits & flag) == flag; }

// Reads DWMWA_CLOAKED through the optional DWM entry point. With no such function, a failing call
// or a zero answer, the window counts as not cloaked.
bool Cloaked(HWND wnd) {
  DWORD cloaked = 0;
  const auto getAttribute = platform::Dwm().getWindowAttribute;
  return getAttribute && SUCCEEDED(getAttribute(wnd, 14 /* DWMWA_CLOAKED */, &cloaked, sizeof(cloaked))) && cloaked;
}

// Visible and not cloaked: the floating window may show over it.
bool Showing(HWND wnd) { return ::IsWindowVisible(wnd) && !Cloaked(wnd); }

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Changes only the rectangle and leaves z-order, activation and the order of owned windows alone.
constexpr UINT kQuietMove = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Whether there is one.

void TEACaptionButtonTrigger::UpdateFloatingWindowPresence() {
  // Counts what would be drawn in the title bar: the toggle button, plus each visible button not
  // squeezed into the toggle window. A floating window exists only with composition and a non-zero
  // count. Creation goes through the timer, and an already pending timer is not restarted, so
  // repeated calls do not push creation further back. Removing the floating window lays the
  // buttons out again.
  if (!IsAttached()) return;
  if (!isComposition_) {
    if (floatingWindow_) {
      DestroyFloatingWindow();
      ArrangeButtons();
    }
    return;
  }
  // A handle the system has already destroyed is dropped first, so the count below decides afresh
  // whether a new one is needed.
  if (floatingWindow_ && !::IsWindow(floatingWindow_)) DestroyFloatingWindow();
  int count = IsToggleButtonVisible() ? 1 : 0;
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    auto* button = dynamic_cast<TEACaptionButtonAgent*>(&agent);
    if (button && button->IsVisible() && !button->GetIsSqueezed()) ++count;
  });
  if (!floatingWindow_ && count > 0) {
    if (!floatingWindowCreateTimer_ || !floatingWindowCreateTimer_->Enabled()) ScheduleFloatingWindow();
  } else if (floatingWindow_ && count == 0) {
    DestroyFloatingWindow();
    ArrangeButtons();
  }
}

// The timer is made once and reused. Its interval comes from FloatingCreationDelay for this
// executable and window class, and it is switched off before being switched on with the new
// interval.
void TEACaptionButtonTrigger::ScheduleFloatingWindow() {
  IWindowHandler* handler = GetWindowHandler();
  if (!handler) return;
  if (!floatingWindowCreateTimer_) {
    floatingWindowCreateTimer_ = handler->CreateNewTimer();
    if (!floatingWindowCreateTimer_) return;
    floatingWindowCreateTimer_->SetOnTimer([this](subclassing::Timer&) {
      (void)platform::GuardCallback("floating window creation", [&] { CreateFloatingWindow(); });
    });
  }
  floatingWindowCreateTimer_->SetEnabled(false);
  floatingWindowCreateTimer_->SetInterval(FloatingCreationDelay(windows::Executable().lowerName, handler->GetWndClassName()));
  floatingWindowCreateTimer_->SetEnabled(true);
}

// Grows an empty rectangle with AdjustWindowRectEx to get the height of frame and caption for the
// window's style, with the scroll-bar styles masked out. The result is rescaled from the system
// DPI to the non-client DPI: 31 at a system DPI of 96 becomes MulDiv(31, 144, 96) = 47 at 144.
int TEACaptionButtonTrigger::FullNonClientHeight() {
  const HWND wnd = Wnd();
  if (!wnd) return 0;
  RECT r{0, 0, 0, 0};
  ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_STYLE)) & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL),
                       FALSE, static_cast<DWORD>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
  const int height = r.bottom - r.top;
  const int dpi = NonClientDpi();
  const int systemDpi = static_cast<int>(windows::SystemDpi());
  return dpi != systemDpi && systemDpi > 0 ? ::MulDiv(height, dpi, systemDpi) : height;
}

// The window rectangle may be the current one, a predicted one during a drag, or the restored one.
// The trigger's current block width, height, shift, maximized state and direction are added to it.
RECT TEACaptionButtonTrigger::FloatingTargetRect(const RECT& window) {
  FloatingPlacementInputs in;
  in.window = ToScreenRect(window);
  in.buttonsBlockWidth = buttonsBlockWidth_;
  in.height = floatingWindowHeight_;
  in.shiftX = floatingWindowShift_.x;
  in.shiftY = floatingWindowShift_.y;
  in.maximized = IsMaximized();
  in.rightToLeft = isRTL_;
  return ToRect(FloatingWindowRect(in));
}

// Runs from the creation timer, which is stopped first and enabled again only while the foreign
// window is hidden, cloaked or minimized. Showing therefore retries until the window can be seen.
// A new popup is sized, clipped and stacked, made layered, and given its DC, bitmap and
// transparency. Then the buttons are laid out and pushed. floatingWindowReady_ is set last, so the
// popup's procedure and most of FloatingWindowAfterMessage leave the setup's own messages alone.
void TEACaptionButtonTrigger::CreateFloatingWindow() {
  if (floatingWindowCreateTimer_) floatingWindowCreateTimer_->SetEnabled(false);
  IWindowHandler* handler = GetWindowHandler();
  if (!GetOwner() || !handler || !IsAttached() || !isComposition_) return;
  const HWND wnd = handler->GetWnd();
  if (!::IsWindow(wnd)) return;
  // Destroyed behind the trigger's back: made anew.
  if (floatingWindow_ && !::IsWindow(floatingWindow_)) DestroyFloatingWindow();
  if (floatingWindow_) {
    if (Showing(wnd) && !::IsIconic(wnd)) {
      ShowFloatingWindow(true);
    } else if (floatingWindowCreateTimer_) {
      floatingWindowCreateTimer_->SetEnabled(true);
    }
    return;
  }
  isFloatingWindowHiding_ = false;
  floatingWindowShift_ = {0, 0};
  const auto& os = windows::OsFlags();
  const TFormBorderStyle border = GetBorderStyle();
  // Before Windows 10, bsSingle and bsSizeToolWin borders without a padded border get a vertical
  // shift of one border width: up for bsSingle, down for bsSizeToolWin. The shift feeds
  // FloatingTargetRect and GetFloatingWindowVerticalOffset.
  if (!os.win10OrLater && (border == TFormBorderStyle::bsSingle || border == TFormBorderStyle::bsSizeToolWin) &&
      metrics_.frame.paddedBorder == 0) {
    const int borderWidth = ::GetSystemMetrics(SM_CXBORDER);
    floatingWindowShift_.y = border == TFormBorderStyle::bsSingle ? -borderWidth : borderWidth;
  }
  // The settings, DPI and theme case in FloatingWindowAfterMessage recomputes this height the same
  // way.
  floatingWindowHeight_ = FullNonClientHeight() + kFloatingExtraHeight;

  RECT window{};
  ::GetWindowRect(wnd, &window);
  const RECT target = FloatingTargetRect(window);
  // WS_EX_NOACTIVATE keeps the popup from taking activation and WS_EX_TOOLWINDOW keeps it off the
  // taskbar. Right-to-left windows get a mirrored popup.
  const DWORD exStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | (isRTL_ ? WS_EX_LAYOUTRTL : 0);
  floatingWindow_ = subclassing::AllocateUtilityWindow(
      subclassing::MakeWndMethod<&TEACaptionButtonTrigger::FloatingWindowProc>(this), wnd,
      protocol::kFloatingWindowClass.narrow, WS_POPUP, exStyle);
  if (!floatingWindow_) return;
  ::SetWindowPos(floatingWindow_, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ClipFloatingWindow();
  RestackFloatingWindow();

  // The memory DC is mirrored like the popup for right-to-left windows, so the buttons drawn into
  // it line up with the window.
  floatingWindowDc_.reset(::CreateCompatibleDC(nullptr));
  if (floatingWindowDc_ && isRTL_) ::SetLayout(floatingWindowDc_.get(), LAYOUT_RTL);
  // Must come after the SetWindowPos above, because the bitmap's width is read from the popup's
  // current rectangle.
  ResizeFloatingWindowBitmap();
  // Clicks pass through to the window underneath: its own buttons and the hit tests that make
  // ours work stay the foreign window's.
  ::SetWindowLongPtrW(floatingWindow_, GWL_EXSTYLE,
                      ::GetWindowLongPtrW(floatingWindow_, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);

  // The property holds a percentage, or -1 when absent. Without it, the window's own layered alpha
  // is copied when it uses LWA_ALPHA; otherwise the popup is opaque at 255.
  const std::intptr_t percent = handler->GetProp(L"CurrentWindowTransparency", -1);
  if (percent == -1) {
    BYTE alpha = 255;
    DWORD flags = 0;
    if (Has(::GetWindowLongPtrW(wnd, GWL_EXSTYLE), WS_EX_LAYERED) &&
        ::GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA)) {
      floatingWindowTransparency_ = alpha;
    } else {
      floatingWindowTransparency_ = 255;
    }
  } else {
    floatingWindowTransparency_ = FloatingAlphaForPercent(percent);
  }

  if (Showing(wnd) && !::IsIconic(wnd)) {
    ShowFloatingWindow(true);
  } else if (floatingWindowCreateTimer_) {
    floatingWindowCreateTimer_->SetEnabled(true);
  }
  // The buttons now sit in the floating window: lay them out against it.
  ArrangeButtons();
  PushFloatingWindowBitmap();
  RedrawNow();
  if (DrawExpected()) {
    if (const HWND ribbon = hasNetUIHWnd_ ? handler->GetOffice2007MenuBarWnd() : nullptr)
      ::RedrawWindow(ribbon, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_UPDATENOW | RDW_FRAME);
  }
  floatingWindowReady_ = true;
}

// floatingWindowReady_ is cleared first, so the popup's procedure and the after-message handler
// leave the teardown's own messages alone. The original bitmap is selected back before the DIB is
// freed, because GDI does not delete a bitmap that is still selected into a DC.
void TEACaptionButtonTrigger::DestroyFloatingWindow() {
  floatingWindowReady_ = false;
  if (floatingWindowCreateTimer_) floatingWindowCreateTimer_->SetEnabled(false);
  if (floatingWindowDc_ && floatingWindowDcOriginalBitmap_) ::SelectObject(floatingWindowDc_.get(), floatingWindowDcOriginalBitmap_);
  floatingWindowDcOriginalBitmap_ = nullptr;
  floatingWindowBitmap_.reset();
  floatingWindowDc_.reset();
  if (floatingWindow_) {
    isFloatingWindowHiding_ = true;
    if (::IsWindow(floatingWindow_)) ::ShowWindow(floatingWindow_, SW_HIDE);
    isFloatingWindowHiding_ = false;
    subclassing::DeallocateUtilityWindow(floatingWindow_);
  }
  // The trampoline recorded at WM_NCDESTROY is freed here, once the window procedure call it ran
  // in has returned.
  subclassing::FreeWndProcTrampoline(std::exchange(deadFloatingWindowTrampoline_, nullptr));
  repositioningAfter_ = nullptr;
  floatingWindowClipped_ = false;
}

// Does nothing when the popup is already in the requested state. Showing restacks it at once.
// Hiding is bracketed by isFloatingWindowHiding_ so that FloatingWindowProc lets its
// SWP_HIDEWINDOW through.
void TEACaptionButtonTrigger::ShowFloatingWindow(bool show) {
  if (!floatingWindow_ || !::IsWindow(floatingWindow_)) return;
  if (show) {
    if (!::IsWindowVisible(floatingWindow_)) {
      ::ShowWindow(floatingWindow_, SW_SHOWNOACTIVATE);
      RestackFloatingWindow();
    }
    return;
  }
  if (!::IsWindowVisible(floatingWindow_)) return;
  isFloatingWindowHiding_ = true;
  ::ShowWindow(floatingWindow_, SW_HIDE);
  isFloatingWindowHiding_ = false;
}

// ---------------------------------------------------------------------------------------------
// Place, stacking, region, bitmap.

bool TEACaptionButtonTrigger::MoveFloatingWindow(const RECT* future) {
  // Uses the predicted window rectangle when given, else the current one, and returns whether the
  // popup was moved or resized. The size set is buttonsBlockWidth_ by floatingWindowHeight_, so a
  // layout that changed the block width resizes the popup even when its position stays.
  const HWND wnd = Wnd();
  if (!floatingWindow_ || !wnd || !::IsWindow(floatingWindow_)) return false;
  RECT window{};
  if (future) {
    window = *future;
  } else if (!::GetWindowRect(wnd, &window)) {
    return false;
  }
  const RECT target = FloatingTargetRect(window);
  RECT current{};
  ::GetWindowRect(floatingWindow_, &current);
  const bool sizeDiffers =
      current.right - current.left != buttonsBlockWidth_ || current.bottom - current.top != floatingWindowHeight_;
  if (!FloatingWindowMustMove(ToScreenRect(current), ToScreenRect(target), isRTL_) && !sizeDiffers) return false;
  ::SetWindowPos(floatingWindow_, nullptr, target.left, target.top, buttonsBlockWidth_, floatingWindowHeight_, kQuietMove);
  return true;
}

// Keeps the popup directly above the foreign window. While repositioningAfter_ is set, a restack
// is under way: further calls return at once, and the window's WM_WINDOWPOSCHANGING points its
// insert-after at the popup.
void TEACaptionButtonTrigger::RestackFloatingWindow() {
  const HWND wnd = Wnd();
  if (!floatingWindow_ || !wnd) return;
  const HWND above = ::GetWindow(wnd, GW_HWNDPREV);
  if (above == floatingWindow_ || (above && above == repositioningAfter_) || repositioningAfter_) return;
  constexpr UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // With the window at the top, the popup goes to the top of its band, topmost or not. When that
  // does not leave it directly above the window, the window is placed under the popup.
  if (!above) {
    // The window is the topmost of all: not every system raises owned windows with their owner.
    repositioningAfter_ = wnd;
    const bool topmost = Has(::GetWindowLongPtrW(wnd, GWL_EXSTYLE), WS_EX_TOPMOST);
    ::SetWindowPos(floatingWindow_, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, flags);
    repositioningAfter_ = nullptr;
    if (::GetWindow(wnd, GW_HWNDPREV) == floatingWindow_) return;
    repositioningAfter_ = wnd;
    ::SetWindowPos(wnd, floatingWindow_, 0, 0, 0, 0, flags | SWP_NOOWNERZORDER);
    repositioningAfter_ = nullptr;
    return;
  }
  // Otherwise the popup is put under whatever was above the window, and the window under the
  // popup, giving the order above, popup, window.
  repositioningAfter_ = above;
  ::SetWindowPos(floatingWindow_, above, 0, 0, 0, 0, flags);
  ::SetWindowPos(wnd, floatingWindow_, 0, 0, 0, 0, flags | SWP_NOOWNERZORDER);
  repositioningAfter_ = nullptr;
}

// The clip comes from FloatingClipRect. An unchanged clip is skipped, so repeated messages do not
// build a new region each time.
void TEACaptionButtonTrigger::ClipFloatingWindow() {
  const HWND wnd = Wnd();
  if (!floatingWindow_ || !wnd) return;
  RECT floating{}, window{};
  if (!::GetWindowRect(floatingWindow_, &floating) || !::GetWindowRect(wnd, &window)) return;
  const RECT clip = ToRect(FloatingClipRect(ToScreenRect(floating), ToScreenRect(window), floatingWindowHeight_, isRTL_));
  if (floatingWindowClipped_ && ::EqualRect(&clip, &floatingWindowClip_)) return;
  platform::UniqueRegion region(::CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom));
  if (!region) return;
  // The system owns a region it takes; one it refuses is deleted with the owner here.
  if (::SetWindowRgn(floatingWindow_, region.get(), FALSE)) {
    (void)region.release();
    floatingWindowClip_ = clip;
    floatingWindowClipped_ = true;
  }
}

// The width comes from the popup's actual rectangle and the height from floatingWindowHeight_. The
// first swap remembers the DC's original bitmap for DestroyFloatingWindow; later swaps only
// exchange DIBs. ValidateRect drops the pending paint, since the content is pushed by
// PushFloatingWindowBitmap.
void TEACaptionButtonTrigger::ResizeFloatingWindowBitmap() {
  if (!floatingWindow_ || !floatingWindowDc_ || floatingWindowHeight_ <= 0) return;
  RECT r{};
  if (!::GetWindowRect(floatingWindow_, &r) || r.right - r.left <= 0) return;
  // 32 bits a pixel whatever the screen's depth: the buttons go out with per-pixel alpha.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = r.right - r.left;
  info.bmiHeader.biHeight = -floatingWindowHeight_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::UniqueBitmap bitmap(::CreateDIBSection(floatingWindowDc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return;
  const HGDIOBJ previous = ::SelectObject(floatingWindowDc_.get(), bitmap.get());
  if (!floatingWindowDcOriginalBitmap_) floatingWindowDcOriginalBitmap_ = previous;
  floatingWindowBitmap_ = std::move(bitmap);  // frees the one selected before
  ::ValidateRect(floatingWindow_, nullptr);
}

// Hands the DC's bitmap to UpdateLayeredWindow with per-pixel alpha, scaled as a whole by
// floatingWindowTransparency_. The null destination point leaves the popup where SetWindowPos put
// it.
void TEACaptionButtonTrigger::PushFloatingWindowBitmap() {
  if (!floatingWindow_ || !floatingWindowDc_ || !floatingWindowBitmap_) return;
  RECT client{};
  if (!::GetClientRect(floatingWindow_, &client) || client.right <= 0 || client.bottom <= 0) return;
  SIZE size{client.right, client.bottom};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(floatingWindowTransparency_), AC_SRC_ALPHA};
  ::UpdateLayeredWindow(floatingWindow_, nullptr, nullptr, &size, floatingWindowDc_.get(), &source, 0, &blend, ULW_ALPHA);
}

void TEACaptionButtonTrigger::SetFloatingWindowTransparency(std::intptr_t percent) {
  floatingWindowTransparency_ = FloatingAlphaForPercent(percent);
  if (floatingWindow_) {
    RedrawNow();
    PushFloatingWindowBitmap();
  }
}

// ---------------------------------------------------------------------------------------------
// Its own procedure.

void TEACaptionButtonTrigger::FloatingWindowProc(HWND wnd, subclassing::WindowMessage& message) {
  // Always ends in DefWindowProcA: the guarded part only edits WINDOWPOS in place or restacks, and
  // its result is discarded.
  const bool handled = platform::GuardCallback("floating window procedure", false, [&] {
    // Slot 0 of the window's extra bytes holds the trampoline. It is cleared and remembered here,
    // so that DestroyFloatingWindow frees it outside this message.
    if (message.Msg == WM_NCDESTROY) {
      // Destroyed with its owner: the trampoline this message runs in is freed afterwards.
      if (void* trampoline = reinterpret_cast<void*>(::SetWindowLongPtrA(wnd, 0, 0)))
        deadFloatingWindowTrampoline_ = trampoline;
      return false;
    }
    // Until creation has finished, every message goes straight to the default procedure.
    if (!floatingWindowReady_) return false;
    if (message.Msg == WM_WINDOWPOSCHANGING) {
      auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
      IWindowHandler* handler = GetWindowHandler();
      // Someone else (the system hiding owned popups, an application walking its windows)
      // hides it: the trigger decides that itself.
      if (pos && (pos->flags & SWP_HIDEWINDOW) && !isFloatingWindowHiding_ && handler &&
          !IsWpfHostClass(handler->GetWndClassName())) {
        // WPF host windows are exempt, and for them a hide from elsewhere goes through.
        pos->flags = (pos->flags & ~SWP_HIDEWINDOW) | SWP_SHOWWINDOW;
      }
      // On Windows 10 and later, a change flagged SWP_STATECHANGED gets a size one pixel narrower
      // than the popup's current width, for example 119 for a 120-wide popup.
      if (pos && windows::OsFlags().win10OrLater && (pos->flags & 0x8000 /* SWP_STATECHANGED */)) {
        RECT r{};
        ::GetWindowRect(wnd, &r);
        pos->flags &= ~SWP_NOSIZE;
        pos->cx = r.right - r.left - 1;
        pos->cy = r.bottom - r.top;
      }
    } else if (message.Msg == WM_WINDOWPOSCHANGED && !windowRestacking_) {
      // Its own moves keep its place in the stack: only a change of place needs a look.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // A show also restacks, and nothing restacks while windowRestacking_ is set.
      if (!pos || !(pos->flags & SWP_NOZORDER) || (pos->flags & SWP_SHOWWINDOW)) RestackFloatingWindow();
    }
    return false;
  });
  (void)handled;
  message.Result = ::DefWindowProcA(wnd, static_cast<UINT>(message.Msg), message.WParam, message.LParam);
}

// ---------------------------------------------------------------------------------------------
// Following the foreign window.

void TEACaptionButtonTrigger::FloatingWindowAfterMessage(subclassing::WindowMessage& message) {
  // Mirrors the foreign window's messages on the popup. Only the settings, DPI and theme case runs
  // before floatingWindowReady_ is set.
  const HWND wnd = Wnd();
  IWindowHandler* handler = GetWindowHandler();
  if (!wnd || !handler) return;
  switch (static_cast<UINT>(message.Msg)) {
    case WM_SETREDRAW:
      if (!floatingWindowReady_) return;
      // Turning redraw on shows the popup only when the window is visible and not minimized;
      // turning it off hides the popup.
      ShowFloatingWindow(message.WParam != 0 && ::IsWindowVisible(wnd) && !::IsIconic(wnd));
      return;
    case WM_SHOWWINDOW:
      if (!floatingWindowReady_) return;
      ShowFloatingWindow(message.WParam != 0);
      return;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
      if (!pos || !floatingWindowReady_) return;
      // During a restack, a z-order change of the window is redirected under the popup. A move to
      // topmost first lifts the popup to topmost, or just under the size-move tooltip during a
      // drag, and then puts the window under it.
      if (!(pos->flags & SWP_NOZORDER)) {
        if (repositioningAfter_) {
          pos->hwndInsertAfter = floatingWindow_;
          return;
        }
        if (pos->hwndInsertAfter == HWND_TOPMOST) {
          const HWND tooltip = handler->InSizeMoveLoop() ? handler->GetSizeMoveTooltipWindow() : nullptr;
          ::SetWindowPos(floatingWindow_, tooltip ? tooltip : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          pos->hwndInsertAfter = floatingWindow_;
        }
      }
      // During a drag or resize the popup follows the predicted rectangle before the window moves.
      // For MDI children pos holds parent-client coordinates: x = 10 with the parent's client
      // origin at screen x 200 gives 210.
      if (handler->InSizeMoveLoop() && !(pos->flags & SWP_NOMOVE && pos->flags & SWP_NOSIZE)) {
        RECT current{};
        ::GetWindowRect(wnd, &current);
        RECT future = current;
        if (!(pos->flags & SWP_NOMOVE)) {
          POINT origin{pos->x, pos->y};
          if (handler->IsMDI())
            if (const HWND parent = ::GetParent(wnd)) ::ClientToScreen(parent, &origin);
          ::OffsetRect(&future, origin.x - current.left, origin.y - current.top);
        }
        if (!(pos->flags & SWP_NOSIZE)) {
          future.right = future.left + pos->cx;
          future.bottom = future.top + pos->cy;
        }
        MoveFloatingWindow(&future);
        ClipFloatingWindow();
      }
      return;
    }
    // Matches the popup to the window's final state. It moves when FloatingWindowMustMove says so,
    // shows along with the window, or hides and parks at the restored-position target while the
    // window is hidden or minimized.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      if (!pos || !floatingWindowReady_ || !::IsWindow(floatingWindow_)) return;
      RECT window{}, current{};
      ::GetWindowRect(wnd, &window);
      ::GetWindowRect(floatingWindow_, &current);
      const RECT target = FloatingTargetRect(window);
      const bool positionChanged = FloatingWindowMustMove(ToScreenRect(current), ToScreenRect(target), isRTL_);
      const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | (positionChanged ? 0 : SWP_NOMOVE);
      const bool shown = Showing(wnd) && !::IsIconic(wnd);
      const bool floatingVisible = ::IsWindowVisible(floatingWindow_) != FALSE;
      bool moved = false;
      if (shown == floatingVisible) {
        if ((pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) || positionChanged) {
          ::SetWindowPos(floatingWindow_, nullptr, target.left, target.top, 0, 0, flags);
          moved = positionChanged;
        }
      } else if (shown) {
        ::SetWindowPos(floatingWindow_, nullptr, target.left, target.top, 0, 0, flags | SWP_SHOWWINDOW);
        moved = positionChanged;
      } else {
        // Hidden or minimized: out of sight, parked where the window will come back.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        RECT restored = window;
        if (::GetWindowPlacement(wnd, &placement)) restored = placement.rcNormalPosition;
        const RECT parked = FloatingTargetRect(restored);
        isFloatingWindowHiding_ = true;
        ::SetWindowPos(floatingWindow_, nullptr, parked.left, parked.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_HIDEWINDOW);
        isFloatingWindowHiding_ = false;
        moved = true;
      }
      // A plain move or size leaves the window where it was in the stack, and the floating
      // window above it.
      if (!(pos->flags & SWP_NOZORDER) || (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) || shown != floatingVisible)
        RestackFloatingWindow();
      // The block's width changes only with a layout, which follows a change of the window's
      // size or frame: a move alone leaves the floating window's width as it was.
      RECT now{};
      const bool mayHaveResized = !(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED);
      if (mayHaveResized && ::GetWindowRect(floatingWindow_, &now) && buttonsBlockWidth_ != now.right - now.left) {
        MoveFloatingWindow();
        ResizeFloatingWindowBitmap();
        Changed();
        moved = true;
      }
      // The clip depends on both rectangles, so it is rebuilt only after a real move or resize.
      if (moved) ClipFloatingWindow();
      return;
    }
    case WM_SETTINGCHANGE:
    case WM_DPICHANGED:
    case WM_THEMECHANGED:
      if (floatingWindow_) {
        // The frame's height may have changed; the glow's room around the buttons stays.
        floatingWindowHeight_ = FullNonClientHeight() + kFloatingExtraHeight;
        // The bitmap and clip are rebuilt only when the popup's place or size actually changed.
        if (MoveFloatingWindow()) {
          ResizeFloatingWindowBitmap();
          ClipFloatingWindow();
        }
      }
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Transparency and composition, from the window's properties.

void TEACaptionButtonTrigger::OnPropChanged(std::wstring_view name, std::intptr_t value) {
  (void)platform::GuardCallback("caption buttons property change", [&] {
    // The toggle window gets the value clamped to 0..100, so 130 reaches it as 100. The popup gets
    // the raw value through FloatingAlphaForPercent.
    if (name == L"CurrentWindowTransparency") {
      SetToggleWindowTransparencyPercent(static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value));
      SetFloatingWindowTransparency(value);
    } else if (name == L"FirstTimeTransparencyApplied") {
      // A visible toggle window is set to 100, repainted, and set back to 0.
      initToggleWindowTransparency_ = true;
      if (toggleWindow_ && ::IsWindowVisible(toggleWindow_)) {
        SetToggleWindowTransparencyPercent(100);
        ::RedrawWindow(toggleWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_INTERNALPAINT | RDW_FRAME);
        SetToggleWindowTransparencyPercent(0);
      }
    } else if (name == L"ForceDisableComposition") {
      // Re-sends WM_DWMCOMPOSITIONCHANGED to the window so that its composition handling runs
      // again.
      if (const HWND wnd = Wnd()) ::SendMessageW(wnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
    }
  });
}

// Only the composited, non-maximized layout uses the vertical shift chosen in
// CreateFloatingWindow; otherwise the offset is 0.
int TEACaptionButtonTrigger::GetFloatingWindowVerticalOffset() {
  return isComposition_ && !IsMaximized() ? floatingWindowShift_.y : 0;
}

}  // namespace dl::captionbuttons
