/*
 * Runs one tracking tool-tip control through a three-state machine driven by a single timer.
 * Activate records the hovered button, sets the state to activating and starts the timer with the
 * control's initial delay. When that delay runs out, OnTimer either calls Show or drops the
 * button. Show sets the hint, measures the control off screen, places it with
 * CaptionToolTipPosition and switches the timer to leave checks. A hide after the auto-pop delay
 * keeps the button, so the same hover does not bring the tip back until the cursor has left.
 */
#include "library/captionbuttons/caption_tooltip.h"

#include <commctrl.h>

#include <cstddef>

#include "library/captionbuttons/caption_tooltip_logic.h"
#include "platform/callback_guard.h"
#include "platform/current_module.h"
#include "platform/system_functions.h"

namespace dl::captionbuttons {
namespace {

// The tool-info layout up to lParam: what every comctl32 version since 5.81 takes.
constexpr UINT kToolInfoSize = 64;
// Compile-time check that kToolInfoSize ends exactly after lParam, so the size handed to the
// control covers every field up to lParam and none after it.
static_assert(offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM) == kToolInfoSize);
constexpr int kOffScreen = -32000;
// While a tip shows, how often it looks whether the cursor is still on its button.
constexpr UINT kLeaveCheckInterval = 100;

// Casting through SHORT and then WORD keeps negative coordinates such as -32000 in the 16-bit
// halves that TTM_TRACKPOSITION reads; values outside the 16-bit range wrap.
LPARAM PackPoint(int x, int y) noexcept {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

}  // namespace

// TTF_IDISHWND makes uId the extended window's handle, so the single tool is named by foreign_ in
// every message. TTF_TRACK with TTF_ABSOLUTE lets Show place the tip itself. The text is stored as
// a pointer, which is why Show and UpdateText pass the member text_ rather than a temporary.
TTTOOLINFOW CaptionToolTip::ToolInfo(const wchar_t* text) const noexcept {
  TTTOOLINFOW info{};
  info.cbSize = kToolInfoSize;
  info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(foreign_);
  info.hinst = platform::CurrentModule();
  info.lpszText = const_cast<wchar_t*>(text);
  return info;
}

// A second call returns true at once. owner_ and foreign_ are read again on every attempt that has
// no window yet, so a failed creation can be retried on the next hover.
bool CaptionToolTip::Create(extender::IWindowHandler& handler) {
  if (window_) return true;
  owner_ = handler.GetServiceWnd();
  foreign_ = handler.GetWnd();
  if (!owner_ || !foreign_ || !platform::EnsureTooltipClass()) return false;
  // Created without a parent window; owner_ appears only as the tool's hwnd in ToolInfo.
  window_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              platform::CurrentModule(), nullptr);
  if (!window_) return false;
  ::SendMessageW(window_, TTM_ACTIVATE, TRUE, 0);
  TTTOOLINFOW info = ToolInfo(L"");
  ::SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  // The delays come from the control itself. A zero or negative answer keeps the defaults of 5000
  // and 500 milliseconds.
  const auto autoPop = static_cast<int>(::SendMessageW(window_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  const auto initial = static_cast<int>(::SendMessageW(window_, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  if (autoPop > 0) autoPopTime_ = autoPop;
  if (initial > 0) initialTime_ = initial;
  state_ = TToolTipState::ttsHidden;
  // One timer serves both the initial delay and the leave checks. It is made once and kept across
  // hides, and StartTimer changes only its interval.
  if (!timer_) {
    timer_ = handler.CreateNewTimer();
    if (timer_) timer_->SetOnTimer([this](subclassing::Timer&) { OnTimer(); });
  }
  return true;
}

// Switches the timer off before changing the interval and on again afterwards. Without a timer
// nothing happens, and a tip set to activating is never shown.
void CaptionToolTip::StartTimer(UINT interval) {
  if (!timer_) return;
  timer_->SetEnabled(false);
  timer_->SetInterval(interval);
  timer_->SetEnabled(true);
}

// A hover on the button that is already tracked returns here. This is how a tip hidden by its
// auto-pop delay stays hidden while the cursor remains on that button. Any other button first
// hides the current tip fully, then waits initialTime_ milliseconds.
void CaptionToolTip::Activate(extender::IWindowHandler& handler, TEACaptionButtonAgent* agent) {
  if (!agent || agent == agent_.Get()) return;
  if (!Create(handler)) return;
  Hide(true);
  agent_ = model::RefPtr<TEACaptionButtonAgent>(agent);
  state_ = TToolTipState::ttsActivating;
  StartTimer(static_cast<UINT>(initialTime_));
}

// With fullHide false the button is kept. OnTimer's hidden branch relies on this to tell an
// auto-pop hide from a leave.
void CaptionToolTip::Hide(bool fullHide) noexcept {
  if (timer_) timer_->SetEnabled(false);
  if (window_) {
    TTTOOLINFOW info = ToolInfo(nullptr);
    ::SendMessageW(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
  }
  if (fullHide) agent_.Reset();
  state_ = TToolTipState::ttsHidden;
}

bool CaptionToolTip::CursorOnAgent() const {
  POINT cursor{};
  return agent_ && ::GetCursorPos(&cursor) && agent_->MouseOnButton(cursor.x, cursor.y);
}

// The order matters: the text is set and tracking is turned on at (-32000, -32000) while the
// window is hidden. GetWindowRect then reports the size the control chose for this text before
// CaptionToolTipPosition needs it.
void CaptionToolTip::Show() {
  if (!window_ || !agent_) return;
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) return;
  text_ = agent_->GetHint();
  TTTOOLINFOW info = ToolInfo(text_.c_str());
  ::SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  // Shown off the screen first, to learn its size for this text.
  ::SendMessageW(window_, TTM_TRACKPOSITION, 0, PackPoint(kOffScreen, kOffScreen));
  ::SetWindowPos(window_, nullptr, kOffScreen, kOffScreen, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  ::SendMessageW(window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  RECT size{};
  ::GetWindowRect(window_, &size);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // When no monitor information comes back, the primary screen's size serves as the area.
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (::GetMonitorInfoW(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcMonitor;
  const ToolTipPoint at = CaptionToolTipPosition({cursor.x, cursor.y}, size.right - size.left, size.bottom - size.top,
                                                 {area.left, area.top, area.right, area.bottom});
  ::SendMessageW(window_, TTM_TRACKPOSITION, 0, PackPoint(at.x, at.y));
  ::SetWindowPos(window_, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  state_ = TToolTipState::ttsVisible;
  // shownAt_ and GetTickCount are both DWORD, so the unsigned subtraction in OnTimer stays correct
  // across a tick-count wrap.
  shownAt_ = ::GetTickCount();
  StartTimer(kLeaveCheckInterval);
}

// Each tick is judged by state_. Worked example with autoPopTime_ 5000 and the tip shown at tick
// 1000: checks every 100 ms find the cursor on the button until tick 6000, then Hide(false) keeps
// agent_. The hidden branch later resets agent_ and stops the timer once the cursor leaves.
void CaptionToolTip::OnTimer() {
  platform::GuardCallback("CaptionToolTip: timer", [&] {
    switch (state_) {
      case TToolTipState::ttsActivating:
        if (CursorOnAgent()) {
          Show();
        } else {
          Hide(true);
        }
        return;
      case TToolTipState::ttsVisible:
        // The cursor left the button: the tip goes, and the next hover shows it again.
        if (!CursorOnAgent()) {
          Hide(true);
        } else if (::GetTickCount() - shownAt_ >= static_cast<DWORD>(autoPopTime_)) {
          Hide(false);
          // Hide disabled the timer; it is started again so that the hidden branch can notice the
          // cursor leaving.
          StartTimer(kLeaveCheckInterval);
        }
        return;
      case TToolTipState::ttsHidden:
        // Hidden by its auto-pop delay: leaving the button lets the next hover show it again.
        if (agent_ && CursorOnAgent()) return;
        agent_.Reset();
        if (timer_) timer_->SetEnabled(false);
        return;
    }
  });
}

// Ignored unless the tip is tracking this very button, and ignored while fullscreen. The text is
// replaced both while the tip shows and while it is still waiting to appear.
void CaptionToolTip::UpdateText(TEACaptionButtonAgent* agent, bool fullscreen) {
  if (!window_ || !agent || agent != agent_.Get() || fullscreen) return;
  text_ = agent->GetHint();
  TTTOOLINFOW info = ToolInfo(text_.c_str());
  ::SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CaptionToolTip::Destroy() noexcept {
  // Forgotten, not touched: the extender frees its timers before it detaches its parts.
  timer_ = nullptr;
  agent_.Reset();
  state_ = TToolTipState::ttsHidden;
  if (!window_) return;
  // Made on the window's thread: destroyed there; from elsewhere it is asked to close.
  if (!::DestroyWindow(window_)) ::PostMessageW(window_, WM_CLOSE, 0, 0);
  window_ = nullptr;
}

}  // namespace dl::captionbuttons
