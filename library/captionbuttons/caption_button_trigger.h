#pragma once
// TEACaptionButtonTrigger ("CAPTIONBUTTONTRIGGER"): owns the extra title-bar buttons of one
// window. It measures the window's frame, places its buttons right to left in front of the
// window's own ones (squeezing behind the toggle button those that do not fit), makes the
// window answer WM_NCHITTEST over a button as caption, turns presses on a button inside a
// self-drawn caption into the non-client press, follows the window's activity, and paints its
// buttons from the rule's skin (caption_button_trigger_paint.cpp). For its buttons' mouse
// handling it keeps the tool tip and the menu-on-hold timer (caption_button_trigger_clicks.cpp).
// With desktop composition the buttons live in a floating window over the caption
// (floating_window.cpp); squeezed buttons slide out in the toggle window (toggle_window.cpp).
// Title-bar probing and colours are not built yet: the trigger calls them at the named seams below.
#include <string>
#include <vector>

#include "library/activators/triggers.h"
#include "library/captionbuttons/caption_button_agent.h"
#include "library/captionbuttons/caption_button_interfaces.h"
#include "library/captionbuttons/caption_tooltip.h"
#include "library/captionbuttons/frame_measurements.h"
#include "library/captionbuttons/icon_manager.h"
#include "library/rules/icon_manager_pool_interface.h"
#include "library/captionbuttons/toggle_window_logic.h"
#include "platform/handles.h"
#include "library/subclassing/timer.h"

namespace dl::captionbuttons {

inline constexpr wchar_t kCaptionButtonTriggerClassName[] = L"CAPTIONBUTTONTRIGGER";
// The name the rule dispatcher finds the trigger under among the extender's triggers.
inline constexpr wchar_t kCaptionButtonsTriggerName[] = L"CaptionButtons";

class TEACaptionButtonTrigger
    : public model::ObjectClass<TEACaptionButtonTrigger, activators::TTrigger, L"TEACaptionButtonTrigger">,
      public virtual extender::IOffice2007MenuBarMessageHandler,
      public virtual extender::IPropChangeSubscriber,
      public virtual rules::ISkinChangeSubscriber,
      public virtual IEACaptionButtonAgentOwner {
 public:
  TEACaptionButtonTrigger();

  // ISlave, IWindowPart.
  void Init(model::IItem* owner) override;
  void Done() override;
  void Bind() override;
  void Unbind() override;
  [[nodiscard]] bool IsProperWindow(HWND wnd) override;
  void AttachWindow() override;
  void DetachWindow() override;

  // IMessageHandler.
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  void AfterMessage(subclassing::WindowMessage& message, bool beforeHandled) override;

  // IChildMessageHandler, IOffice2007MenuBarMessageHandler: the ribbon caption child.
  bool BeforeChildMessage(HWND wnd, subclassing::WindowMessage& message) override;
  void AfterChildMessage(HWND wnd, subclassing::WindowMessage& message, bool beforeHandled) override;
  void WindowSubclassed() override;

  // IPropChangeSubscriber: the floating and toggle windows follow the window's transparency.
  void OnPropChanged(std::wstring_view name, std::intptr_t value) override;

  // IEACaptionButtonAgentOwner.
  [[nodiscard]] TFormBorderStyle GetBorderStyle() override;
  [[nodiscard]] bool GetWindowActive() override;
  [[nodiscard]] Offset CalcOffset(bool ignoreFloating) override;
  [[nodiscard]] bool DrawExpected() override;
  void UpdateMainWindowFrame(UINT rdwFlags) override;
  [[nodiscard]] HWND GetWindow() override;
  void Changed() override;
  [[nodiscard]] bool IsFullscreenWindow() override;
  [[nodiscard]] bool CheckComposition() override { return isComposition_; }
  [[nodiscard]] HWND GetToggleWindow() override;
  [[nodiscard]] bool IsToggleButtonVisible() override;
  [[nodiscard]] bool IsToggleWindowOpened() override { return toggleWindowOpened_; }
  [[nodiscard]] bool IsToggleWindowAnimating() override;
  [[nodiscard]] bool IsVerticalShiftEnabled() override { return verticalShiftEnabled_; }
  [[nodiscard]] int GetVerticalShift() override { return verticalButtonsShift_; }
  [[nodiscard]] TVerticalShiftMode GetVerticalShiftMode() override { return verticalShiftMode_; }
  [[nodiscard]] int GetSqueezedButtonsBlockWidth() override { return squeezedButtonsBlockWidth_; }
  [[nodiscard]] int GetFloatingWindowVerticalOffset() override;
  [[nodiscard]] bool IsMozillaQuantumInWin10() override { return isMozillaQuantumInWin10_; }
  [[nodiscard]] bool HasNetUIHWnd() override { return hasNetUIHWnd_; }
  [[nodiscard]] bool WindowStyleChecked() override { return windowStyleChecked_; }
  [[nodiscard]] POINT LeftmostVisibleButtonPoint() override;
  [[nodiscard]] ButtonSizeInputs GetButtonSizeInputs(bool toggle) override;
  void PrepareHotTimer() override;
  void Draw(bool async) override;
  [[nodiscard]] HANDLE GetThemeHandle() override { return theme_.Get(); }
  [[nodiscard]] HDC GetWindowDC(bool forToggleWindow) override;
  void ReleaseWindowDC(HDC dc, bool forToggleWindow) override;
  [[nodiscard]] model::RefPtr<TIconManager> GetIconManager() override;
  [[nodiscard]] const TWin10ColorScheme* GetColorScheme() override;
  [[nodiscard]] GdiPlusInstance* GetGdiPlus() override;

  // ISkinChangeSubscriber: the pool loaded, changed or removed a skin; the pool goes away.
  void OnSkinChanged(const std::string& skinName) override;
  void OnDestroy() override;

  // Paints the toggle button and every title-bar button now.
  void DrawButtonsNow();
  // Whether the 100 ms redraw timer runs for this window now (tests).
  [[nodiscard]] bool RedrawTimerRunning() const noexcept;

  // The layout: runs before each non-client paint, on size changes and whenever the set of
  // buttons changes. Nothing for a minimized window.
  void ArrangeButtons();
  // Hit testing: the first visible button under a screen point (the toggle button last).
  [[nodiscard]] model::RefPtr<TEACaptionButtonAgent> ButtonAt(int x, int y);

  // The buttons' tool tip (caption_button_trigger_clicks.cpp). Hover on a button starts it;
  // a full hide also forgets the button.
  void ActivateToolTip(TEACaptionButtonAgent* agent);
  void HideToolTipWindow(bool fullHide);
  void UpdateHintText(TEACaptionButtonAgent* agent);
  // The menu after a long press on a button whose action has one ("menu_on_left_click_enabled").
  void StartTimer_MenuOnLeftButtonHold(TEACaptionButtonAgent* clickedAgent);
  void StopTimer_MenuOnLeftButtonHold();

  // The mouse over the caption row, found once per WM_NCMOUSEMOVE for all the buttons: the
  // title-bar button under the point by the rectangles of the last layout, and whether the
  // window is full-screen (remembered until the window moves, sizes or changes its styles).
  [[nodiscard]] bool HoverKnownFor(LPARAM point) const noexcept { return hoverValid_ && hoverPoint_ == point; }
  [[nodiscard]] TEACaptionButtonAgent* HoverButton() const noexcept { return hoverButton_; }
  [[nodiscard]] bool HoverOnFullscreenWindow() const noexcept { return hoverFullscreen_; }

  // The toggle button's click: opens the toggle window, or starts closing it.
  void OnToggleButtonClick();
  // The toggle window's distance from the window's right edge: window width − squeezed block.
  [[nodiscard]] int GetToggleWindowOffset() override;
  [[nodiscard]] bool IsToggleWindowSizing() { return IsToggleWindowAnimating(); }
  // The floating window while it exists (also before it is ready), else null.
  [[nodiscard]] HWND FloatingWindow() const noexcept { return floatingWindow_; }
  [[nodiscard]] bool FloatingWindowReady() const noexcept { return floatingWindowReady_; }
  [[nodiscard]] int FloatingWindowHeight() const noexcept { return floatingWindowHeight_; }
  [[nodiscard]] int FloatingWindowTransparency() const noexcept { return floatingWindowTransparency_; }
  [[nodiscard]] const ToggleGeometry& ToggleWindowGeometry() const noexcept { return toggle_; }
  // The painter draws into this DC (the floating window's bitmap is selected into it) and
  // pushes it to the screen with per-pixel alpha.
  [[nodiscard]] HDC FloatingWindowMemoryDc() const noexcept { return floatingWindowDc_.get(); }
  void PushFloatingWindowBitmap();

  // Seen from tests.
  [[nodiscard]] const CaptionToolTip& ToolTip() const noexcept { return toolTip_; }
  [[nodiscard]] int ToggleButtonClicks() const noexcept { return toggleButtonClicks_; }
  [[nodiscard]] model::RefPtr<TEACaptionButtonAgent> ToggleAgent() const { return toggleAgent_; }
  [[nodiscard]] int ButtonsShift() const noexcept { return buttonsShift_; }
  [[nodiscard]] bool ToggleButtonEnabled() const noexcept { return toggleButtonEnabled_; }
  [[nodiscard]] int StdBtnWidthValue() const noexcept { return stdBtnWidth_; }
  [[nodiscard]] int ButtonsBlockWidth() const noexcept { return buttonsBlockWidth_; }
  [[nodiscard]] int LayoutCount() const noexcept { return layoutCount_; }
  [[nodiscard]] int MeasuredOwnButtonsExtent() const noexcept { return ownExtent_; }
  [[nodiscard]] int OwnButtonsMeasurements() const noexcept { return ownExtentMeasurements_; }
  [[nodiscard]] int SystemButtonsWidth();

 protected:
  void InitObject() override;
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  // The buttons reach the seams below (redraws, the toggle window).
  friend class TEACaptionButtonAgent;
  void CreateMenuOnLeftButtonHoldTimer();
  void FindHoverButton(const subclassing::WindowMessage& message);
  void OnMenuOnLeftButtonHoldTimer();
  [[nodiscard]] HWND Wnd();
  [[nodiscard]] int NonClientDpi();
  [[nodiscard]] bool IsMaximized();
  [[nodiscard]] OffsetInputs OffsetInputsNow();
  void ComputeStdBtnWidth();
  // Where the window's own buttons end by its own hit test; cached per style, state and DPI.
  [[nodiscard]] int OwnButtonsExtentNow(const RECT& window, const Offset& offset, int formulaExtent);
  void ReplaceHitTest(subclassing::WindowMessage& message);
  bool RedirectClientPress(subclassing::WindowMessage& message);
  [[nodiscard]] bool InCaptionStrip(HWND wnd, POINT pt);
  [[nodiscard]] bool IsRelatedTo(HWND other);
  void SetInactive();
  void OnStyleChanged(WPARAM which, const STYLESTRUCT* change);
  void OnSize();
  void RestartColorTimer();
  // A press elsewhere than on the toggle button or a squeezed button closes the toggle window.
  void CloseToggleUnlessOnIt();

  // The seams the probing and colour code fill in; redraws go to the painting.
  void RedrawAsync() { Draw(true); }
  void RedrawNow() { Draw(false); }
  void StartAccessibilityProbe() {}
  void RecomputeColorScheme() {}
  [[nodiscard]] bool HasFloatingWindow() const noexcept { return floatingWindow_ != nullptr; }
  // Takes the pool's manager of the rule's skin (when the name is the rule's skin).
  void OnSkinChanged(const std::wstring& skinName);

  // Painting's timers, made on first use; the extender owns (and frees) them, the trigger
  // forgets them on detach.
  [[nodiscard]] subclassing::Timer* PaintTimer(subclassing::Timer*& slot, UINT interval, void (TEACaptionButtonTrigger::*onTimer)());
  void OnHotTimer();
  void OnAsyncDrawTimer();
  void StartRedrawTimerByRule();
  void ForgetPaintTimers();
  void SetIconManager(model::RefPtr<TIconManager> manager);
  [[nodiscard]] model::RefPtr<rules::IIconManagerPool> SubscribedPool();
  void SetSubscribedPool(model::RefPtr<rules::IIconManagerPool> pool);

  // The floating window (floating_window.cpp).
  void UpdateFloatingWindowPresence();
  void ScheduleFloatingWindow();
  void CreateFloatingWindow();
  void DestroyFloatingWindow();
  // Future window rectangle (screen) or the current one; true when the floating window moved.
  bool MoveFloatingWindow(const RECT* future = nullptr);
  void RestackFloatingWindow();
  void ClipFloatingWindow();
  void ResizeFloatingWindowBitmap();
  void FloatingWindowProc(HWND wnd, subclassing::WindowMessage& message);
  // What the floating window does on the foreign window's messages, after its procedure.
  void FloatingWindowAfterMessage(subclassing::WindowMessage& message);
  void ShowFloatingWindow(bool show);
  [[nodiscard]] RECT FloatingTargetRect(const RECT& window);
  [[nodiscard]] int FullNonClientHeight();
  void SetFloatingWindowTransparency(std::intptr_t percent);

  // The toggle window (toggle_window.cpp).
  void ShowToggleWindow();
  void CloseToggleWindow();
  // Starts closing the toggle window when it is open.
  void CloseOpenToggleWindow();
  void ToggleAnimationStep();
  void PlaceToggleWindow(UINT extraFlags);
  void ToggleWindowProc(HWND wnd, subclassing::WindowMessage& message);
  void ToggleWindowMouse(HWND wnd, subclassing::WindowMessage& message);
  void ApplyToggleTransparency();
  void SetToggleWindowTransparencyPercent(int percent);
  void StopToggleTimers();

  model::RefPtr<TEACaptionButtonAgent> toggleAgent_;
  TWindowActive windowActive_ = TWindowActive::wa_Undefined;
  int buttonsShift_ = 0;
  int prevWindowWidth_ = -1;
  bool isComposition_ = false;
  int buttonsBlockWidth_ = 0;
  int squeezedButtonsBlockWidth_ = 0;
  int stdBtnWidth_ = 0;
  bool isRTL_ = false;
  HWND liveMailCaptionWindow_ = nullptr;
  bool toggleButtonEnabled_ = false;
  bool verticalShiftEnabled_ = false;
  int verticalButtonsShift_ = 0;
  TVerticalShiftMode verticalShiftMode_ = TVerticalShiftMode::vsmAboutWindowTop;
  bool isMozillaWindow_ = false;
  bool isMozillaQuantumInWin10_ = false;
  bool hasNetUIHWnd_ = false;
  bool systemMenuShown_ = false;
  HMENU systemMenu_ = nullptr;
  subclassing::Timer* colorTimer_ = nullptr;  // the extender's; forgotten, not freed, on detach
  bool accessibilityDataValid_ = false;
  int systemButtonsWidthFromAccessibility_ = 0;
  int titleBarControlsWidthFromAccessibility_ = 0;
  std::wstring skinName_;
  bool menuOnLeftClickEnabled_ = false;
  int menuOnLeftClickDelay_ = 200;
  model::RefPtr<TEACaptionButtonAgent> clickedAgent_;
  subclassing::Timer* menuOnLeftButtonHoldTimer_ = nullptr;  // the extender's; forgotten on detach
  CaptionToolTip toolTip_;
  bool hoverValid_ = false;
  LPARAM hoverPoint_ = 0;
  TEACaptionButtonAgent* hoverButton_ = nullptr;  // one of hitRects_, valid for hoverPoint_ only
  bool hoverFullscreen_ = false;
  bool fullscreen_ = false;
  bool fullscreenKnown_ = false;
  int toggleButtonClicks_ = 0;
  bool toggleWindowOpened_ = false;
  // Floating window.
  bool floatingWindowReady_ = false;
  HWND floatingWindow_ = nullptr;  // a utility window: deallocated by DestroyFloatingWindow
  platform::UniqueMemoryDc floatingWindowDc_;
  platform::UniqueBitmap floatingWindowBitmap_;  // selected into the DC
  HGDIOBJ floatingWindowDcOriginalBitmap_ = nullptr;
  POINT floatingWindowShift_{};
  subclassing::Timer* floatingWindowCreateTimer_ = nullptr;  // the extender's
  int floatingWindowHeight_ = 0;
  int floatingWindowTransparency_ = 255;
  bool isFloatingWindowHiding_ = false;
  HWND repositioningAfter_ = nullptr;
  // The region last given to the floating window (its own coordinates): a move that keeps it
  // spares the window system a new shape.
  RECT floatingWindowClip_{};
  bool floatingWindowClipped_ = false;
  // The window itself is being restacked: the system moves its owned windows along, and the
  // floating window follows once the window is in place.
  bool windowRestacking_ = false;
  // The trampoline of a floating or toggle window that its owner's destruction took along: it
  // cannot be freed while that window's last message runs in it, so it is freed afterwards.
  void* deadFloatingWindowTrampoline_ = nullptr;
  void* deadToggleWindowTrampoline_ = nullptr;
  // Toggle window.
  HWND toggleWindow_ = nullptr;  // a utility window: deallocated by CloseToggleWindow
  subclassing::Timer* toggleWindowTimer_ = nullptr;  // the extender's
  ToggleGeometry toggle_;
  DWORD toggleWindowTime_ = 0;
  bool toggleWindowUpdating_ = false;
  bool initToggleWindowTransparency_ = false;
  bool shouldPickColorFromWindow_ = false;
  bool windowStyleChecked_ = false;
  bool inLayout_ = false;
  // During one layout the measurements hold still: taken once, read by every button.
  ButtonSizeInputs layoutSizeInputs_[2];
  std::wstring layoutStyleName_;
  int layoutCount_ = 0;
  struct OwnExtentKey {
    LONG_PTR style = 0, exStyle = 0;
    int state = -1, dpi = 0;
    bool operator==(const OwnExtentKey&) const = default;
  } ownExtentKey_;
  int ownExtent_ = 0;
  int ownExtentMeasurements_ = 0;
  // Where the placed buttons are, relative to the window's top-left corner, as of the last
  // layout: a hit test elsewhere is the window's own at once.
  RECT hitBlock_{};
  struct HitRect {
    model::RefPtr<TEACaptionButtonAgent> button;
    RECT rect;  // relative to the window's top-left corner
  };
  std::vector<HitRect> hitRects_;  // title-bar buttons in rule order, the toggle button last
  bool sizedWithoutRedraw_ = false;  // the size change in progress repaints nothing itself
  WindowTheme theme_;
  // Painting.
  // The pool calls from its own thread: the manager and the pool are swapped under this lock.
  mutable SRWLOCK iconManagerLock_ = SRWLOCK_INIT;
  model::RefPtr<TIconManager> iconManager_;
  model::RefPtr<rules::IIconManagerPool> subscribedPool_;
  subclassing::Timer* hotTimer_ = nullptr;
  subclassing::Timer* asyncDrawTimer_ = nullptr;
  subclassing::Timer* drawCaptionButtonsTimer_ = nullptr;
  bool runDrawTimerAlways_ = false;
  bool runDrawTimerNonComposited_ = false;
  TWin10ColorScheme colorScheme_;
  // Read once per attach and on the messages that change them.
  SystemCaptionMetrics metrics_;
  VisualStyle visualStyle_;
};

}  // namespace dl::captionbuttons
