#pragma once
// The caption buttons' tool tip: one tracking tool-tip control per trigger, made on first use,
// owned by the extender's service window with the extended window as its tool. Hovering a
// button starts the control's initial delay; when it expires with the cursor still on the
// button the tip shows the button's hint below the cursor, kept inside the monitor. It hides
// after the control's auto-pop delay, when the cursor leaves the button, and on a press or
// deactivation (the trigger says so).
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "library/captionbuttons/caption_button_agent.h"
#include "library/subclassing/timer.h"

namespace dl::captionbuttons {

enum class TToolTipState { ttsHidden, ttsVisible, ttsActivating };

class CaptionToolTip {
 public:
  CaptionToolTip() = default;
  ~CaptionToolTip() { Destroy(); }
  CaptionToolTip(const CaptionToolTip&) = delete;
  CaptionToolTip& operator=(const CaptionToolTip&) = delete;

  // Hover on a button: ignored for none or the button the tip is for already.
  void Activate(extender::IWindowHandler& handler, TEACaptionButtonAgent* agent);
  // Stops tracking; a full hide also forgets the button.
  void Hide(bool fullHide) noexcept;
  // The button's hint changed: a tip showing it follows.
  void UpdateText(TEACaptionButtonAgent* agent, bool fullscreen);
  // At detach: the control goes, the timer (the extender's, freed with its timers) is forgotten.
  void Destroy() noexcept;

  [[nodiscard]] TToolTipState State() const noexcept { return state_; }
  [[nodiscard]] HWND Window() const noexcept { return window_; }
  [[nodiscard]] TEACaptionButtonAgent* CurrentAgent() const noexcept { return agent_.Get(); }
  [[nodiscard]] int AutoPopTime() const noexcept { return autoPopTime_; }
  [[nodiscard]] int InitialTime() const noexcept { return initialTime_; }

 private:
  bool Create(extender::IWindowHandler& handler);
  [[nodiscard]] TTTOOLINFOW ToolInfo(const wchar_t* text) const noexcept;
  void Show();
  void OnTimer();
  void StartTimer(UINT interval);
  [[nodiscard]] bool CursorOnAgent() const;

  HWND window_ = nullptr;
  HWND owner_ = nullptr;    // the extender's service window
  HWND foreign_ = nullptr;  // the extended window: the tool's id
  TToolTipState state_ = TToolTipState::ttsHidden;
  int autoPopTime_ = 5000;
  int initialTime_ = 500;
  model::RefPtr<TEACaptionButtonAgent> agent_;
  subclassing::Timer* timer_ = nullptr;  // the extender's
  DWORD shownAt_ = 0;
  std::wstring text_;
};

}  // namespace dl::captionbuttons
