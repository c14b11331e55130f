// TEACaptionButtonTrigger: the skin it paints from, its painting timers and the drawing of all
// its buttons.
#include "library/captionbuttons/caption_button_trigger.h"
#include "library/captionbuttons/icon_manager_pool.h"
#include "library/model/text_util.h"
#include "library/windows/process_flags.h"
#include "platform/handles.h"
#include "platform/registered_messages.h"
#include "platform/text.h"
#include "protocol/service_codes.h"

namespace dl::captionbuttons {

using extender::IWindowHandler;

namespace {
constexpr UINT kHotTimerMs = 50;
constexpr UINT kAsyncDrawMs = 10;
constexpr UINT kRedrawTimerMs = 100;
constexpr wchar_t kGhostModeProp[] = L"IsInGhostMode";
}  // namespace

// ---------------------------------------------------------------------------------------------
// The skin.

model::RefPtr<TIconManager> TEACaptionButtonTrigger::GetIconManager() {
  platform::SharedSrwLock lock(iconManagerLock_);
  return iconManager_;
}

void TEACaptionButtonTrigger::SetIconManager(model::RefPtr<TIconManager> manager) {
  model::RefPtr<TIconManager> old;  // released outside the lock
  platform::ExclusiveSrwLock lock(iconManagerLock_);
  old = std::move(iconManager_);
  iconManager_ = std::move(manager);
}

model::RefPtr<rules::IIconManagerPool> TEACaptionButtonTrigger::SubscribedPool() {
  platform::SharedSrwLock lock(iconManagerLock_);
  return subscribedPool_;
}

void TEACaptionButtonTrigger::SetSubscribedPool(model::RefPtr<rules::IIconManagerPool> pool) {
  model::RefPtr<rules::IIconManagerPool> old;  // released outside the lock
  platform::ExclusiveSrwLock lock(iconManagerLock_);
  old = std::move(subscribedPool_);
  subscribedPool_ = std::move(pool);
}

void TEACaptionButtonTrigger::OnSkinChanged(const std::string& skinName) {
  try {
    OnSkinChanged(platform::AnsiToWide(skinName));
  } catch (...) {
    // Called by the pool on its thread: a failure here must not stop its other subscribers.
  }
}

void TEACaptionButtonTrigger::OnSkinChanged(const std::wstring& skinName) {
  if (!model::SameText(skinName, skinName_)) return;
  model::RefPtr<rules::IIconManagerPool> pool = SubscribedPool();
  if (!pool) pool = rules::ProcessIconManagerPool();
  model::RefPtr<TIconManager> manager = pool && !skinName_.empty() ? pool->GetIconManager(platform::WideToAnsi(skinName_)) : nullptr;
  const bool desaturated = manager && manager->DesaturatedIcons();
  SetIconManager(std::move(manager));
  if (!IsAttached()) return;
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  if (!wnd) return;
  if (desaturated) {
    if (handler->IsApplicationFrameWindow()) {
      ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcAppFrameTitleBar, 0);
    } else {
      RecomputeColorScheme();
    }
  }
  // The pool may call from its own thread: the layout and the redraw happen on the window's.
  ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcCaptionButtonsRestyled, 1);
}

void TEACaptionButtonTrigger::OnDestroy() {
  SetSubscribedPool(nullptr);
  SetIconManager(nullptr);
}

GdiPlusInstance* TEACaptionButtonTrigger::GetGdiPlus() {
  // The trigger holds the pool until it unbinds: the instance outlives any painting.
  const model::RefPtr<rules::IIconManagerPool> subscribed = SubscribedPool();
  auto* pool = dynamic_cast<TIconManagerPool*>(subscribed.Get());
  return pool ? &pool->GdiPlus() : nullptr;
}

const TWin10ColorScheme* TEACaptionButtonTrigger::GetColorScheme() {
  const model::RefPtr<TIconManager> manager = GetIconManager();
  if (!manager || !manager->DesaturatedIcons() || !windows::OsFlags().win10OrLater) return nullptr;
  // Until the title-bar colours are computed from the window, the system's caption colours.
  colorScheme_ = SystemCaptionColorScheme();
  return &colorScheme_;
}

// ---------------------------------------------------------------------------------------------
// Timers.

subclassing::Timer* TEACaptionButtonTrigger::PaintTimer(subclassing::Timer*& slot, UINT interval,
                                                        void (TEACaptionButtonTrigger::*onTimer)()) {
  if (!slot) {
    IWindowHandler* handler = GetWindowHandler();
    if (!handler || !IsAttached()) return nullptr;
    slot = handler->CreateNewTimer();
    if (!slot) return nullptr;
    subclassing::Timer* const* const current = &slot;
    slot->SetOnTimer([this, onTimer, current](subclassing::Timer& timer) {
      // A timer this trigger has forgotten is no longer its own.
      if (*current != &timer) return;
      try {
        (this->*onTimer)();
      } catch (...) {
        // A timer runs inside the foreign window's message loop.
      }
    });
  }
  slot->SetInterval(interval);
  return slot;
}

void TEACaptionButtonTrigger::ForgetPaintTimers() {
  // Forgotten, not touched: the extender frees its timers before it detaches its parts.
  hotTimer_ = nullptr;
  asyncDrawTimer_ = nullptr;
  drawCaptionButtonsTimer_ = nullptr;
}

void TEACaptionButtonTrigger::PrepareHotTimer() {
  if (subclassing::Timer* timer = PaintTimer(hotTimer_, kHotTimerMs, &TEACaptionButtonTrigger::OnHotTimer)) {
    timer->SetEnabled(false);
    timer->SetEnabled(true);
  }
}

void TEACaptionButtonTrigger::OnHotTimer() {
  IWindowHandler* handler = GetWindowHandler();
  if (handler && handler->GetProp(kGhostModeProp, 0) == 1) return;
  if (hotTimer_) hotTimer_->SetEnabled(false);
  // Drawn again: a button the mouse has left loses its hover look; one it is still on
  // prepares the timer again.
  DrawButtonsNow();
}

void TEACaptionButtonTrigger::OnAsyncDrawTimer() {
  if (asyncDrawTimer_) asyncDrawTimer_->SetEnabled(false);
  DrawButtonsNow();
}

void TEACaptionButtonTrigger::StartRedrawTimerByRule() {
  const bool run = runDrawTimerAlways_ || (runDrawTimerNonComposited_ && !isComposition_);
  if (!run) {
    if (drawCaptionButtonsTimer_) drawCaptionButtonsTimer_->SetEnabled(false);
    return;
  }
  if (subclassing::Timer* timer = PaintTimer(drawCaptionButtonsTimer_, kRedrawTimerMs, &TEACaptionButtonTrigger::DrawButtonsNow))
    timer->SetEnabled(true);
}

bool TEACaptionButtonTrigger::RedrawTimerRunning() const noexcept {
  return drawCaptionButtonsTimer_ && drawCaptionButtonsTimer_->Enabled();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void TEACaptionButtonTrigger::Draw(bool async) {
  if (!async) {
    DrawButtonsNow();
    return;
  }
  // Frequent requests (text, icon and activation messages) come together in one drawing.
  if (subclassing::Timer* timer = PaintTimer(asyncDrawTimer_, kAsyncDrawMs, &TEACaptionButtonTrigger::OnAsyncDrawTimer)) {
    timer->SetEnabled(false);
    timer->SetEnabled(true);
  } else {
    DrawButtonsNow();
  }
}

HDC TEACaptionButtonTrigger::GetWindowDC(bool forToggleWindow) {
  if (forToggleWindow) {
    const HWND toggle = GetToggleWindow();
    return toggle ? ::GetDC(toggle) : nullptr;
  }
  if (isComposition_) return FloatingWindowMemoryDc();
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  if (!wnd) return nullptr;
  // These applications draw their caption in the ribbon caption child.
  const auto& exe = windows::Executable();
  const bool ribbonCaption = windows::CurrentProcessFlags().foxitReader ||
                             (exe.lowerPath.find(L"\\intellect\\intellect.exe") != std::wstring::npos &&
                              model::SameText(handler->GetWndClassName(), L"TfrmMain"));
  if (ribbonCaption)
    if (const HWND child = handler->GetOffice2007MenuBarWnd()) return ::GetWindowDC(child);
  return ::GetWindowDC(wnd);
}

void TEACaptionButtonTrigger::ReleaseWindowDC(HDC dc, bool forToggleWindow) {
  if (!dc) return;
  if (forToggleWindow) {
    if (const HWND toggle = GetToggleWindow()) ::ReleaseDC(toggle, dc);
    return;
  }
  if (dc == FloatingWindowMemoryDc()) return;  // the floating window's own, kept
  // ReleaseDC needs the window the DC came from; WindowFromDC names it.
  ::ReleaseDC(::WindowFromDC(dc), dc);
}

void TEACaptionButtonTrigger::DrawButtonsNow() {
  IWindowHandler* handler = GetWindowHandler();
  if (!handler || !GetIconManager() || !DrawExpected()) return;
  HDC floating = nullptr;
  if (isComposition_) {
    floating = FloatingWindowMemoryDc();
    if (!floating) return;
    // Black with alpha 0: fully transparent where no button paints.
    BITMAP bm{};
    if (HGDIOBJ bitmap = ::GetCurrentObject(floating, OBJ_BITMAP); bitmap && ::GetObjectW(bitmap, sizeof(bm), &bm))
      ::PatBlt(floating, 0, 0, bm.bmWidth, bm.bmHeight, BLACKNESS);
  }
  const HWND wnd = handler->GetWnd();
  const bool caption = (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  if (!IsFullscreenWindow() && (caption || IsSpecialCaptionlessWindow(EligibilityOf(wnd, false, false).in))) {
    windowStyleChecked_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{windowStyleChecked_};
    if (hotTimer_) hotTimer_->SetEnabled(false);
    if (toggleAgent_ && IsToggleButtonVisible()) toggleAgent_->Draw(nullptr);
    activators::ForEachAgent(GetAgents().Get(), false, [](activators::IAgent& agent) {
      auto* button = dynamic_cast<TEACaptionButtonAgent*>(&agent);
      if (button && button->IsVisible() && !button->GetIsSqueezed() && button->GetLeft() != kHiddenButtonLeft)
        button->Draw(nullptr);
    });
  }
  if (isComposition_) PushFloatingWindowBitmap();
}

}  // namespace dl::captionbuttons
