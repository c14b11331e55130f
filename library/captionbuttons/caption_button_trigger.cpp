/*
 * Coordinates all caption buttons of one window. It reads rule parameters, measures the frame and
 * the system buttons, and lays out every caption-button agent plus its own toggle agent. It keeps
 * the hit rectangles that the non-client hit test reads and answers window messages with relayout
 * or redraw. The toggle agent goes through the same Init, Bind, AttachWindow steps and back,
 * driven by this trigger. Hit testing reflects only the last ArrangeButtons, which rebuilds those
 * rectangles each time.
 */
#include "library/captionbuttons/caption_button_trigger.h"

#include <vector>

#include "library/captionbuttons/floating_window_logic.h"

#include "library/model/class_registry.h"
#include "library/model/hex.h"
#include "library/model/text_util.h"
#include "library/windows/dpi_queries.h"
#include "library/windows/hit_test.h"
#include "library/windows/process_flags.h"
#include "platform/handles.h"
#include "platform/registered_messages.h"
#include "platform/system_functions.h"
#include "protocol/service_codes.h"

namespace dl::captionbuttons {

using extender::IWindowHandler;
namespace {

// Rule string of the toggle agent that InitObject creates under the toggle agent class name.
constexpr wchar_t kToggleAgentParams[] = L"\\name=ToggleButton\\action_kind=next\\type=CAPTIONBUTTONTOGGLE\\Enabled=-1";
constexpr wchar_t kLiveMailBarClass[] = L"Browser Native Window Bar Class";

// A stored integer is used as it is; otherwise the text is parsed, and unparsable text gives def,
// so "abc" with def 200 gives 200.
int IntegerOr(const model::Variant& value, int def) {
  std::int32_t out = 0;
  if (const std::int64_t* i = value.IntegerIf()) return static_cast<int>(*i);
  return model::TryStrToInt(value.AsString(), out) ? out : def;
}

// Any exception from the conversion gives the default, so a malformed flag reads as the value the
// caller passes.
bool BooleanOr(const model::Variant& value, bool def) {
  try {
    return value.AsBoolean();
  } catch (...) {
    return def;
  }
}

// True only when every bit of flag is set, so a multi-bit mask needs all of them.
bool Has(LONG_PTR bits, LONG_PTR flag) { return (bits & flag) == flag; }

// Case-insensitive substring search: each window of part's length is compared with SameText.
bool ContainsNoCase(std::wstring_view text, std::wstring_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (model::SameText(text.substr(i, part.size()), part)) return true;
  return false;
}

// Null for agents of any other class, which lets the loops below skip them.
model::RefPtr<TEACaptionButtonAgent> ButtonOf(activators::IAgent& agent) {
  return model::RefPtr<TEACaptionButtonAgent>(dynamic_cast<TEACaptionButtonAgent*>(&agent));
}

}  // namespace

TEACaptionButtonTrigger::TEACaptionButtonTrigger() = default;

void TEACaptionButtonTrigger::InitObject() {
  TTrigger::InitObject();
  SetAgentClassName(kCaptionButtonAgentClassName);
  SetName(kCaptionButtonsTriggerName);
  // -1 never equals a real width, so the first OnSize always lays out.
  prevWindowWidth_ = -1;
  try {
    model::RefPtr<model::TAbstractObject> object =
        model::CreateObjectByClassName(kToggleAgentParams, kCaptionButtonToggleAgentClassName);
    // An object of another class leaves toggleAgent_ null, and every use of it below checks for
    // that.
    toggleAgent_ = model::RefPtr<TEACaptionButtonAgent>(dynamic_cast<TEACaptionButtonAgent*>(object.Get()));
  } catch (...) {
    // Without a toggle button the trigger still places what fits.
  }
}

void TEACaptionButtonTrigger::SetParam(const std::wstring& name, const model::Variant& value) {
  if (name == L"skin") {
    skinName_ = value.AsString();
  } else if (name == L"buttons_shift") {
    buttonsShift_ = IntegerOr(value, 0);
  } else if (name == L"vertical_shift_enabled") {
    verticalShiftEnabled_ = BooleanOr(value, false);
  } else if (name == L"vertical_shift_mode") {
    // Only 0 selects the mode about the system buttons; any other number, and unparsable text
    // (default 1), selects the mode about the window top.
    verticalShiftMode_ = IntegerOr(value, 1) == 0 ? TVerticalShiftMode::vsmAboutSystemButtons
                                                  : TVerticalShiftMode::vsmAboutWindowTop;
  } else if (name == L"vertical_buttons_shift") {
    verticalButtonsShift_ = IntegerOr(value, 0);
  } else if (name == L"toggle_button") {
    toggleButtonEnabled_ = BooleanOr(value, false);
  } else if (name == L"toggle_button_hint") {
    // The hint arrives hex-encoded, and is dropped when no toggle agent could be created.
    if (toggleAgent_) toggleAgent_->SetHint(model::HexToString(value.AsString()));
  } else if (name == L"menu_on_left_click_enabled") {
    menuOnLeftClickEnabled_ = BooleanOr(value, false);
  } else if (name == L"menu_on_left_click_delay") {
    menuOnLeftClickDelay_ = IntegerOr(value, 200);
  } else {
    TTrigger::SetParam(name, value);
  }
}

// Five interfaces are answered by the trigger itself; any other id goes to TTrigger.
void* TEACaptionButtonTrigger::FindInterface(const model::Guid& iid) noexcept {
  if (iid == extender::IOffice2007MenuBarMessageHandler::kIid)
    return static_cast<extender::IOffice2007MenuBarMessageHandler*>(this);
  if (iid == extender::IChildMessageHandler::kIid) return static_cast<extender::IChildMessageHandler*>(this);
  if (iid == extender::IPropChangeSubscriber::kIid) return static_cast<extender::IPropChangeSubscriber*>(this);
  if (iid == IEACaptionButtonAgentOwner::kIid) return static_cast<IEACaptionButtonAgentOwner*>(this);
  if (iid == rules::ISkinChangeSubscriber::kIid) return static_cast<rules::ISkinChangeSubscriber*>(this);
  return TTrigger::FindInterface(iid);
}

// ---------------------------------------------------------------------------------------------
// Life cycle.

void TEACaptionButtonTrigger::Init(model::IItem* owner) {
  TTrigger::Init(owner);
  // Each Init starts with the toggle window closed.
  toggleWindowOpened_ = false;
  // The toggle button measures itself through this trigger, as the other buttons do.
  if (toggleAgent_) toggleAgent_->Init(static_cast<activators::TTrigger*>(this));
}

void TEACaptionButtonTrigger::Done() {
  // The toggle agent is ended before the trigger, the reverse of Init.
  if (toggleAgent_) toggleAgent_->Done();
  TTrigger::Done();
}

void TEACaptionButtonTrigger::Bind() {
  TTrigger::Bind();
  // The pool calls OnSkinChanged at once for every skin it has.
  if (model::RefPtr<rules::IIconManagerPool> pool = rules::ProcessIconManagerPool()) {
    // Stored before subscribing, so Unbind unsubscribes from the same pool.
    SetSubscribedPool(pool);
    pool->Subscribe(this);
  }
  if (IWindowHandler* handler = GetWindowHandler()) handler->PropChangeSubscribe(this);
  if (toggleAgent_) toggleAgent_->Bind();
}

void TEACaptionButtonTrigger::Unbind() {
  // Undoes Bind in reverse order, then drops the icon manager.
  if (toggleAgent_) toggleAgent_->Unbind();
  if (IWindowHandler* handler = GetWindowHandler()) handler->PropChangeUnsubscribe(this);
  if (model::RefPtr<rules::IIconManagerPool> pool = SubscribedPool()) {
    SetSubscribedPool(nullptr);
    pool->Unsubscribe(this);
  }
  SetIconManager(nullptr);
  TTrigger::Unbind();
}

bool TEACaptionButtonTrigger::IsProperWindow(HWND wnd) {
  IWindowHandler* handler = GetWindowHandler();
  // Both window properties go into the eligibility test as overrides.
  const bool forceCaption = handler && handler->GetProp(L"ForceCaptionButtons", 0) != 0;
  const bool forceSysMenu = handler && handler->GetProp(L"ForceSystemMenu", 0) != 0;
  return captionbuttons::IsProperWindow(EligibilityOf(wnd, forceCaption, forceSysMenu).in);
}

void TEACaptionButtonTrigger::AttachWindow() {
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  const auto& os = windows::OsFlags();
  const auto& exe = windows::Executable();
  // These per-window flags are worked out once per attach and read later by the measurements and
  // message handlers.
  isMozillaWindow_ = wnd && model::SameText(ClassNameOf(wnd), L"MozillaWindowClass");
  // Needs Windows 10 or later, the window class just checked, and a readable executable version
  // with a major number above 56.
  isMozillaQuantumInWin10_ = os.win10OrLater && isMozillaWindow_ && windows::ExecutableVersion().valid &&
                             windows::ExecutableVersion().major > 56;
  shouldPickColorFromWindow_ = isMozillaQuantumInWin10_ || (handler && handler->IsGoogleChromeWindow()) ||
                               exe.lowerName == L"revu.exe";
  if (wnd) theme_.Open(wnd);
  metrics_ = ReadSystemCaptionMetrics();
  visualStyle_ = CurrentVisualStyle();
  isComposition_ = handler && !handler->IsMDI() && handler->GetProp(L"ForceDisableComposition", 0) == 0 &&
                   DesktopCompositionEnabled();
  // Read once per attach; a later change of the extended style does not update it here.
  isRTL_ = wnd && Has(::GetWindowLongPtrW(wnd, GWL_EXSTYLE), WS_EX_LAYOUTRTL);
  // Windows that repaint their caption behind the library's back get their buttons redrawn.
  const std::wstring cls = wnd ? ClassNameOf(wnd) : std::wstring();
  runDrawTimerAlways_ = model::SameText(cls, L"EXCEL7") || cls.find(L"HwndWrapper[X1.exe;;") != std::wstring::npos;
  runDrawTimerNonComposited_ = (exe.lowerName == L"outlook.exe" && model::SameText(cls, L"rctrl_renwnd32")) ||
                               (handler && handler->IsGoogleChromeWindow());
  // Null when the window has no child of that class; OffsetInputsNow then leaves the bar fields at
  // their defaults.
  liveMailCaptionWindow_ = wnd ? ::FindWindowExW(wnd, nullptr, kLiveMailBarClass, nullptr) : nullptr;
  TTrigger::AttachWindow();
  StartRedrawTimerByRule();  // attached now: the extender makes timers for attached parts
  if (toggleAgent_) toggleAgent_->AttachWindow();
  if (handler) handler->Office2007SubclassingSubscribe(this);
  CreateMenuOnLeftButtonHoldTimer();
  Changed();
  // On Windows 10 or later, in the flagged process with a major version above 14, a skin name
  // containing that text is dropped, so OnSkinChanged gets an empty name.
  if (os.win10OrLater && windows::CurrentProcessFlags().office && windows::ExecutableVersion().major > 14 &&
      ContainsNoCase(skinName_, L"office2007"))
    skinName_.clear();
  OnSkinChanged(skinName_);
}

void TEACaptionButtonTrigger::DetachWindow() {
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  // Accessibility measurements belong to the old window and are dropped first.
  accessibilityDataValid_ = false;
  colorTimer_ = nullptr;  // the extender's, freed with its timers
  menuOnLeftButtonHoldTimer_ = nullptr;
  clickedAgent_.Reset();
  toolTip_.Destroy();
  ForgetPaintTimers();
  if (toggleAgent_ && toggleAgent_->IsAttached()) toggleAgent_->DetachWindow();
  // The timers are the extender's, freed before its parts are detached: forgotten, never
  // touched again.
  toggleWindowTimer_ = nullptr;
  floatingWindowCreateTimer_ = nullptr;
  CloseToggleWindow();
  DestroyFloatingWindow();
  theme_.Close();
  // An empty hit block makes ButtonAt answer nothing until the next layout.
  hitBlock_ = {};
  hitRects_.clear();
  hoverValid_ = false;
  hoverButton_ = nullptr;
  fullscreenKnown_ = false;
  // A cleared key makes OwnButtonsExtentNow measure again after the next attach.
  ownExtentKey_ = {};
  if (handler) handler->Office2007SubclassingUnsubscribe(this);
  TTrigger::DetachWindow();
  // Nothing of the buttons may stay painted on the frame.
  if (wnd && !isComposition_ && ::IsWindowVisible(wnd) && !::IsIconic(wnd))
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOINTERNALPAINT);
  // -1 makes the first OnSize after a new attach lay out again.
  prevWindowWidth_ = -1;
  // Undefined makes GetWindowActive ask the foreground window again.
  windowActive_ = TWindowActive::wa_Undefined;
}

// ---------------------------------------------------------------------------------------------
// Measurements.

HWND TEACaptionButtonTrigger::Wnd() {
  IWindowHandler* handler = GetWindowHandler();
  return handler ? handler->GetWnd() : nullptr;
}

int TEACaptionButtonTrigger::NonClientDpi() {
  IWindowHandler* handler = GetWindowHandler();
  const int dpi = handler ? handler->GetWindowNonClientDPI() : 0;
  // Falls back to the system DPI when there is no handler or it reports no DPI.
  return dpi > 0 ? dpi : static_cast<int>(windows::SystemDpi());
}

bool TEACaptionButtonTrigger::IsMaximized() {
  const HWND wnd = Wnd();
  // State 2 is what this trigger takes as maximized; ArrangeButtons skips state 1 together with
  // minimized windows.
  return wnd && WindowStateOf(wnd) == 2;
}

TFormBorderStyle TEACaptionButtonTrigger::GetBorderStyle() {
  const HWND wnd = Wnd();
  // No window: reported as having no border.
  if (!wnd) return TFormBorderStyle::bsNone;
  IWindowHandler* handler = GetWindowHandler();
  return BorderStyleOf(static_cast<std::uint32_t>(::GetWindowLongPtrW(wnd, GWL_STYLE)),
                       static_cast<std::uint32_t>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE)), handler->GetWndClassName());
}

bool TEACaptionButtonTrigger::IsFullscreenWindow() {
  const HWND wnd = Wnd();
  if (!wnd) return false;
  const auto& exe = windows::Executable();
  // For the one player executable matched by path, fullscreen means its video child covers exactly
  // the window's rectangle; other windows use the shared eligibility test.
  if (exe.lowerPath.find(L"\\gomplayer\\gom.exe") != std::wstring::npos) {
    const HWND video = ::FindWindowExW(wnd, nullptr, L"GomVideo", nullptr);
    RECT a{}, b{};
    return video && ::GetWindowRect(video, &a) && ::GetWindowRect(wnd, &b) && ::EqualRect(&a, &b);
  }
  IWindowHandler* handler = GetWindowHandler();
  return captionbuttons::IsFullscreenWindow(
      EligibilityOf(wnd, handler->GetProp(L"ForceCaptionButtons", 0) != 0, handler->GetProp(L"ForceSystemMenu", 0) != 0).in);
}

ButtonSizeInputs TEACaptionButtonTrigger::GetButtonSizeInputs(bool toggle) {
  // Inside a layout every caller gets the snapshot taken at its start, so width queries made
  // during the layout see the same inputs and measure nothing anew.
  if (inLayout_) return layoutSizeInputs_[toggle ? 1 : 0];
  ButtonSizeInputs in;
  const HWND wnd = Wnd();
  IWindowHandler* handler = GetWindowHandler();
  const auto& exe = windows::Executable();
  in.border = GetBorderStyle();
  in.toggle = toggle;
  in.composited = isComposition_;
  in.themeOpen = theme_.Get() != nullptr;
  in.caption = {metrics_.captionWidth, metrics_.captionHeight, visualStyle_.active, visualStyle_.name, windows::OsFlags()};
  in.smallCaptionWidth = metrics_.smallCaptionWidth;
  in.smallCaptionHeight = metrics_.smallCaptionHeight;
  in.captionButtonHeight = metrics_.captionButtonHeight;
  in.edgeHeight = metrics_.frame.edgeHeight;
  in.maximized = IsMaximized();
  in.applicationFrame = handler && handler->IsApplicationFrameWindow();
  in.chromeFamily = handler && handler->IsGoogleChromeWindow();
  in.skypeProcess = exe.lowerName == L"skype.exe";
  in.revuProcess = exe.lowerName == L"revu.exe";
  in.sizingFrame = wnd && Has(::GetWindowLongPtrW(wnd, GWL_STYLE), WS_THICKFRAME);
  in.mozillaQuantumWin10 = isMozillaQuantumInWin10_;
  in.pickColorFromWindow = shouldPickColorFromWindow_;
  in.nonClientDpi = NonClientDpi();
  in.systemDpi = static_cast<int>(windows::SystemDpi());
  in.os = windows::OsFlags();
  return in;
}

void TEACaptionButtonTrigger::ComputeStdBtnWidth() {
  StdBtnWidthInputs in;
  in.border = GetBorderStyle();
  in.smallCaptionWidth = metrics_.smallCaptionWidth;
  in.caption = {metrics_.captionWidth, metrics_.captionHeight, visualStyle_.active, visualStyle_.name, windows::OsFlags()};
  in.composited = isComposition_;
  in.nonClientDpi = NonClientDpi();
  // Recomputed at the start of each layout, before SystemButtonsWidth and the layout read it.
  stdBtnWidth_ = StdBtnWidth(in);
}

int TEACaptionButtonTrigger::SystemButtonsWidth() {
  const HWND wnd = Wnd();
  if (!wnd) return 0;
  IWindowHandler* handler = GetWindowHandler();
  SystemButtonsInputs in;
  in.count = CountSystemButtons(static_cast<std::uint32_t>(::GetWindowLongPtrW(wnd, GWL_STYLE)),
                                static_cast<std::uint32_t>(::GetWindowLongPtrW(wnd, GWL_EXSTYLE)),
                                handler->GetWndClassName());
  in.stdBtnWidth = stdBtnWidth_;
  in.border = GetBorderStyle();
  in.composited = isComposition_;
  in.maximized = IsMaximized();
  in.accessibilityValid = accessibilityDataValid_;
  in.accessibilityWidth = systemButtonsWidthFromAccessibility_;
  in.chromeFamily = handler->IsGoogleChromeWindow();
  // The ribbon case needs the ribbon child found by WindowSubclassed and a major version above 14.
  in.officeRibbonWindow = hasNetUIHWnd_ && windows::CurrentProcessFlags().office && windows::ExecutableVersion().major > 14;
  in.mozilla = isMozillaWindow_;
  in.os = windows::OsFlags();
  return GetSystemButtonsWidth(in, false);
}

OffsetInputs TEACaptionButtonTrigger::OffsetInputsNow() {
  OffsetInputs in;
  const HWND wnd = Wnd();
  IWindowHandler* handler = GetWindowHandler();
  in.border = GetBorderStyle();
  in.metrics = metrics_.frame;
  in.maximized = IsMaximized();
  in.composited = isComposition_;
  in.mozilla = isMozillaWindow_;
  in.mozillaQuantumWin10 = isMozillaQuantumInWin10_;
  in.chromeFamily = handler && handler->IsGoogleChromeWindow();
  in.officeRibbonWindow = hasNetUIHWnd_ && windows::CurrentProcessFlags().office && windows::ExecutableVersion().major > 14;
  in.themeOpen = theme_.Get() != nullptr;
  in.styleActive = visualStyle_.active;
  // Owned windows of the executable named here whose class is a long bracketed wrapper name (over
  // 50 characters) are flagged for their own offset.
  if (wnd && handler && windows::Executable().lowerName == L"devenv.exe" && ::GetWindow(wnd, GW_OWNER)) {
    const std::wstring cls = handler->GetWndClassName();
    in.visualStudioOwnedMain = cls.size() > 50 && cls.starts_with(L"HwndWrapper[") && cls.ends_with(L"]");
  }
  RECT window{};
  // Without a window the rectangle stays zero, and the bar's top is then measured from 0.
  if (wnd) ::GetWindowRect(wnd, &window);
  if (liveMailCaptionWindow_ && ::IsWindow(liveMailCaptionWindow_)) {
    RECT bar{};
    if (::GetWindowRect(liveMailCaptionWindow_, &bar)) {
      in.liveMailBarHeight = bar.bottom - bar.top;
      // Height of the bar and its top relative to the window's top, both in screen pixels.
      in.liveMailBarTopFromWindow = bar.top - window.top;
    }
  }
  in.floatingWindow = floatingWindow_ != nullptr;
  in.windowLeft = window.left;
  in.windowRight = window.right;
  in.buttonsBlockWidth = buttonsBlockWidth_;
  in.os = windows::OsFlags();
  return in;
}

Offset TEACaptionButtonTrigger::CalcOffset(bool ignoreFloating) {
  // ignoreFloating lets the layout measure as if there were no floating window.
  return captionbuttons::CalcOffset(OffsetInputsNow(), ignoreFloating);
}

// ---------------------------------------------------------------------------------------------
// Layout.

void TEACaptionButtonTrigger::ArrangeButtons() {
  const HWND wnd = Wnd();
  // No layout for a missing or minimized window, in state 1, or while a layout is running; the
  // last guard stops re-entry through messages that width queries send.
  if (!wnd || inLayout_ || ::IsIconic(wnd) || WindowStateOf(wnd) == 1) return;
  // The measurements every button reads, taken once for this layout.
  layoutSizeInputs_[0] = GetButtonSizeInputs(false);
  // Taken before inLayout_ is set, because GetButtonSizeInputs returns the cached snapshot once it
  // is.
  layoutSizeInputs_[1] = GetButtonSizeInputs(true);
  // A button's width query may send messages of its own; one layout at a time.
  inLayout_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inLayout_};
  ++layoutCount_;

  ComputeStdBtnWidth();
  const int dpi = NonClientDpi();
  const int systemDpi = static_cast<int>(windows::SystemDpi());
  // Scales system-DPI values to the window's DPI: an offset of 8 at system 96 and window 144
  // becomes 12.
  const auto scale = [&](int v) { return dpi != systemDpi && systemDpi > 0 ? ::MulDiv(v, dpi, systemDpi) : v; };
  const Offset offset = CalcOffset(true);
  RECT window{};
  ::GetWindowRect(wnd, &window);
  IWindowHandler* handler = GetWindowHandler();

  LayoutInputs in;
  in.windowWidth = window.right - window.left;
  in.offsetX = scale(offset.x);
  in.offsetY = scale(offset.y);
  in.styleActive = visualStyle_.active;
  in.systemButtonsWidth = SystemButtonsWidth();
  // Fallback extent: the offset, plus 1 pixel with an active visual style or 2 without, plus the
  // system buttons' width.
  in.ownButtonsExtent = OwnButtonsExtentNow(window, Offset{in.offsetX, in.offsetY},
                                            in.offsetX + (in.styleActive ? 1 : 2) + in.systemButtonsWidth);
  in.stdBtnWidth = stdBtnWidth_;
  in.buttonsShift = buttonsShift_;
  const bool maximized = IsMaximized();
  // Valid accessibility data wins over measuring the tabbed container's child button.
  if (accessibilityDataValid_) {
    in.titleBarControlsWidth = titleBarControlsWidthFromAccessibility_;
  } else if (handler->IsTabbedContainerWindow() && isComposition_ && maximized) {
    if (const HWND button = ::FindWindowExW(wnd, nullptr, L"TButton", nullptr)) {
      RECT r{};
      // Width from the window's left edge to the right edge of that child.
      if (::GetWindowRect(button, &r)) in.titleBarControlsWidth = r.right - window.left;
    }
  }
  // The caption's free room starts inside the left frame.
  const TFormBorderStyle border = GetBorderStyle();
  const bool sizing = border == TFormBorderStyle::bsSizeable || border == TFormBorderStyle::bsSizeToolWin;
  const int frameX = border == TFormBorderStyle::bsNone ? 0 : scale(sizing ? metrics_.frame.sizeFrameX : metrics_.frame.dlgFrameX);
  // Frame 8 with an offset of 8, for instance, gives a captionLeft of 0.
  in.captionLeft = frameX - in.offsetX;
  in.toggleButtonEnabled = toggleButtonEnabled_;
  in.toggleWidth = toggleAgent_ ? toggleAgent_->GetWidth() : 0;
  in.composited = isComposition_;
  in.toolStyle = IsToolStyle(border);
  in.shiftRowDown = verticalShiftEnabled_ && verticalShiftMode_ == TVerticalShiftMode::vsmAboutWindowTop && maximized;
  in.toggleWindowExists = GetToggleWindow() != nullptr;
  // Inside the floating window the buttons leave room for their glow.
  in.floatingDrawShift = isComposition_ && floatingWindow_ ? kFloatingDrawShift : 0;
  in.floatingDrawShiftY = in.floatingDrawShift;

  std::vector<model::RefPtr<TEACaptionButtonAgent>> buttons;
  std::vector<LayoutAgent> layout;
  // Buttons and layout entries are collected together in agent order, so the same index refers to
  // the same button in both and in result.agents.
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    auto button = ButtonOf(agent);
    if (!button) return;
    layout.push_back({button->GetWidth(), button->IsVisible(), button->IsSeparator()});
    buttons.push_back(std::move(button));
  });
  // Without a toggle button nothing can be squeezed and reached: such a trigger only places.
  if (!toggleAgent_) in.toggleWidth = 0;

  const LayoutResult result = captionbuttons::ArrangeButtons(in, layout);
  // Reads result.agents by the buttons' index, one entry per collected button.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const PlacedAgent& p = result.agents[i];
    buttons[i]->SetIsSqueezed(p.squeezed);
    buttons[i]->SetLeft(p.left);
    buttons[i]->SetTop(p.top);
    buttons[i]->SetCorner(p.corner);
  }
  if (toggleAgent_) {
    toggleAgent_->SetLeft(result.toggleLeft);
    toggleAgent_->SetTop(result.toggleTop);
    toggleAgent_->SetCorner(result.toggleCorner);
    // The visible parameter is written only when it differs, in the rule form "-1" or "0".
    if (toggleAgent_->IsVisible() != result.toggleVisible)
      toggleAgent_->SetParamValue(L"visible", model::Variant(std::wstring(result.toggleVisible ? L"-1" : L"0")));
  }
  // Opening or closing is posted, so it runs after this layout, outside inLayout_.
  if (result.request == ToggleRequest::Open) {
    ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcOpenToggleWindow, 0);
  } else if (result.request == ToggleRequest::Close) {
    ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcCloseToggleWindow, 0);
  }
  // Hit data is rebuilt from scratch; hidden, squeezed, parked (kHiddenButtonLeft) and empty
  // buttons get no rectangle.
  hitBlock_ = {};
  hitRects_.clear();
  hoverValid_ = false;
  hoverButton_ = nullptr;
  const auto addToBlock = [&](const model::RefPtr<TEACaptionButtonAgent>& b) {
    if (!b->IsVisible() || b->GetIsSqueezed() || b->GetLeft() == kHiddenButtonLeft) return;
    RECT r = b->GetScreenRect();
    if (::IsRectEmpty(&r)) return;
    ::OffsetRect(&r, -window.left, -window.top);
    ::UnionRect(&hitBlock_, &hitBlock_, &r);
    // Stored relative to the window so a move keeps them right; ButtonAt converts its point the
    // same way.
    hitRects_.push_back({b, r});
  };
  for (auto& b : buttons) addToBlock(b);
  // The toggle button comes last, so ButtonAt's first-match loop tries every ordinary button
  // before it.
  if (toggleAgent_) addToBlock(toggleAgent_);
  const bool blockChanged = buttonsBlockWidth_ != result.buttonsBlockWidth;
  buttonsBlockWidth_ = result.buttonsBlockWidth;
  squeezedButtonsBlockWidth_ = result.squeezedButtonsBlockWidth;
  // The floating window is moved, clipped and resized only when composited and the row's width
  // changed.
  if (blockChanged && isComposition_ && floatingWindow_) {
    MoveFloatingWindow();
    ClipFloatingWindow();
    ResizeFloatingWindowBitmap();
  }
}

// Cached on style, extended style, window state and DPI; the same key returns the stored extent
// without any hit test.
int TEACaptionButtonTrigger::OwnButtonsExtentNow(const RECT& window, const Offset& offset, int formulaExtent) {
  const HWND wnd = Wnd();
  IWindowHandler* handler = GetWindowHandler();
  const OwnExtentKey key{::GetWindowLongPtrW(wnd, GWL_STYLE), ::GetWindowLongPtrW(wnd, GWL_EXSTYLE), WindowStateOf(wnd),
                         NonClientDpi()};
  if (key == ownExtentKey_) return ownExtent_;
  ++ownExtentMeasurements_;
  ownExtentKey_ = key;
  ownExtent_ = 0;
  const int count = CountSystemButtons(static_cast<std::uint32_t>(key.style), static_cast<std::uint32_t>(key.exStyle),
                                       handler->GetWndClassName());
  // No system buttons, or valid accessibility data, keep the extent at 0, still cached under the
  // new key.
  if (count == 0 || accessibilityDataValid_) return ownExtent_;
  // The metrics say where the system draws its buttons; the window's own hit test says where
  // it takes presses for them, which on some systems reaches a few pixels further. Asked of
  // the window's own procedure, so that the buttons' answers play no part.
  const bool rtl = Has(key.exStyle, WS_EX_LAYOUTRTL);
  // Probes along the horizontal middle of a standard-height button.
  const int y = window.top + offset.y + ButtonHeight(GetButtonSizeInputs(false)) / 2;
  const auto hitTest = [&](int d) {
    // d counts from the right edge (from the left in mirrored layout): d = 1 tests the outermost
    // pixel column.
    const int x = rtl ? window.left + d - 1 : window.right - d;
    subclassing::WindowMessage m{WM_NCHITTEST, 0, MAKELPARAM(x, y), 0};
    handler->CallOriginalWndProc(m);
    return static_cast<int>(m.Result);
  };
  // Nothing answers while the window procedure is not in place yet (during the attach): the
  // edge of the window always answers something. Measured again at the next layout then.
  if (hitTest(1) == HTNOWHERE) {
    // A cleared key makes the next call measure again; kSvcAttachComplete relays out while the key
    // is still cleared.
    ownExtentKey_ = {};
    return ownExtent_;
  }
  // frameLimit is twice the positive horizontal offset plus 4; the search bound is the formula
  // extent plus 4 per system button plus 8, so 100 with three buttons gives 120.
  const int frameLimit = 2 * (offset.x > 0 ? offset.x : 0) + 4;
  ownExtent_ = OwnButtonsExtent(hitTest, frameLimit, formulaExtent + 4 * count + 8);
  return ownExtent_;
}

void TEACaptionButtonTrigger::Changed() {
  ArrangeButtons();
  UpdateFloatingWindowPresence();
}

bool TEACaptionButtonTrigger::IsToggleButtonVisible() { return toggleAgent_ && toggleAgent_->IsVisible(); }

POINT TEACaptionButtonTrigger::LeftmostVisibleButtonPoint() {
  if (!toggleAgent_) return {};
  const RECT r = toggleAgent_->GetScreenRect();
  // One pixel left of the toggle button's top-left corner in screen coordinates; without a toggle
  // agent the origin.
  return {r.left - 1, r.top};
}

HWND TEACaptionButtonTrigger::GetWindow() { return floatingWindow_ ? floatingWindow_ : Wnd(); }

bool TEACaptionButtonTrigger::DrawExpected() {
  const HWND wnd = Wnd();
  IWindowHandler* handler = GetWindowHandler();
  // Drawing is expected only for an attached, visible window the compositor has not cloaked; MDI
  // windows are skipped when zoomed, others when minimized.
  if (!IsAttached() || !wnd || !handler || !::IsWindowVisible(wnd)) return false;
  DWORD cloaked = 0;
  const auto getAttribute = platform::Dwm().getWindowAttribute;
  if (getAttribute && SUCCEEDED(getAttribute(wnd, 14 /* DWMWA_CLOAKED */, &cloaked, sizeof(cloaked))) && cloaked) return false;
  if (handler->IsMDI()) return !::IsZoomed(wnd);
  return !::IsIconic(wnd);
}

void TEACaptionButtonTrigger::UpdateMainWindowFrame(UINT rdwFlags) {
  // Composited windows are never invalidated here.
  if (isComposition_ || !DrawExpected()) return;
  const UINT flags = rdwFlags | RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOINTERNALPAINT;
  ::RedrawWindow(Wnd(), nullptr, nullptr, flags);
  IWindowHandler* handler = GetWindowHandler();
  // The ribbon child is repainted at once, with RDW_UPDATENOW added to the same flags.
  if (const HWND ribbon = (hasNetUIHWnd_ && handler) ? handler->GetOffice2007MenuBarWnd() : nullptr)
    ::RedrawWindow(ribbon, nullptr, nullptr, flags | RDW_UPDATENOW);
}

bool TEACaptionButtonTrigger::GetWindowActive() {
  // The cached state spares asking the foreground window each time; activation messages set it,
  // and DetachWindow returns it to undefined.
  if (windowActive_ != TWindowActive::wa_Undefined) return windowActive_ == TWindowActive::wa_Active;
  const HWND wnd = Wnd();
  const bool active = wnd && IsRelatedTo(::GetForegroundWindow());
  windowActive_ = active ? TWindowActive::wa_Active : TWindowActive::wa_Inactive;
  return active;
}

// Related means either window lies on the other's owner chain; a null window on either side is
// never related.
bool TEACaptionButtonTrigger::IsRelatedTo(HWND other) {
  const HWND wnd = Wnd();
  if (!wnd || !other) return false;
  // Owner chains are short; the bound keeps a broken (cyclic) chain from holding the thread.
  int steps = 0;
  for (HWND w = wnd; w && steps < 64; w = ::GetWindow(w, GW_OWNER), ++steps)
    if (w == other) return true;
  steps = 0;
  for (HWND w = other; w && steps < 64; w = ::GetWindow(w, GW_OWNER), ++steps)
    if (w == wnd) return true;
  return false;
}

void TEACaptionButtonTrigger::SetInactive() {
  // Losing activation also hides the tool tip and closes an open toggle window.
  windowActive_ = TWindowActive::wa_Inactive;
  HideToolTipWindow(true);
  CloseOpenToggleWindow();
}

// ---------------------------------------------------------------------------------------------
// Hit testing.

model::RefPtr<TEACaptionButtonAgent> TEACaptionButtonTrigger::ButtonAt(int x, int y) {
  // The union of all hit rectangles rejects most points before any per-button test.
  if (!IsAttached() || ::IsRectEmpty(&hitBlock_)) return {};
  const HWND wnd = Wnd();
  RECT window{};
  if (!::GetWindowRect(wnd, &window)) return {};
  const POINT relative{x - window.left, y - window.top};
  if (!::PtInRect(&hitBlock_, relative)) return {};
  // A window without a caption shows no buttons, whatever was placed before its style changed.
  if (!Has(::GetWindowLongPtrW(wnd, GWL_STYLE), WS_CAPTION) && IsFullscreenWindow()) return {};
  // The rectangles of the last layout pick the candidate; the button itself has the last word.
  for (const HitRect& h : hitRects_)
    if (::PtInRect(&h.rect, relative) && h.button->MouseOnButton(x, y)) return h.button;
  return {};
}

void TEACaptionButtonTrigger::ReplaceHitTest(subclassing::WindowMessage& message) {
  // Windows with the ribbon child keep the system's hit test.
  if (hasNetUIHWnd_) return;
  // Screen coordinates go through short so points on monitors left of or above the primary one
  // come out negative.
  const int x = static_cast<short>(LOWORD(message.LParam));
  const int y = static_cast<short>(HIWORD(message.LParam));
  if (!ButtonAt(x, y)) return;
  const HWND wnd = Wnd();
  // Sizing edges over a button stay edges, for windows that can be sized now.
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  // Sizing edges win only for a sizable window that is not maximized.
  if (Has(style, WS_THICKFRAME) && !IsMaximized()) {
    const int frame = windows::FrameHitTest(wnd, POINT{x, y});
    if (frame >= HTLEFT && frame <= HTBOTTOMRIGHT) {
      message.Result = frame;
      return;
    }
  }
  message.Result = HTCAPTION;
}

bool TEACaptionButtonTrigger::InCaptionStrip(HWND wnd, POINT pt) {
  RECT window{};
  if (!::GetWindowRect(wnd, &window)) return false;
  const int dpi = static_cast<int>(windows::WindowDpi(wnd));
  const int systemDpi = static_cast<int>(windows::SystemDpi());
  const auto scale = [&](int v) { return dpi != systemDpi && systemDpi > 0 ? ::MulDiv(v, dpi, systemDpi) : v; };
  // System metrics are at the system DPI and are scaled to the window's: a 23-pixel caption at 96
  // becomes 46 at 192.
  const int frameX = scale(::GetSystemMetrics(SM_CXFRAME));
  const int frameY = scale(::GetSystemMetrics(SM_CYFRAME));
  const int caption = scale(::GetSystemMetrics(SM_CYCAPTION));
  const RECT strip{window.left + frameX, window.top + frameY, window.right - frameX, window.top + frameY + caption};
  if (!::PtInRect(&strip, pt)) return false;
  const int frame = windows::FrameHitTest(wnd, pt);
  // A point on a sizing edge is outside the strip even inside its rectangle.
  return !(frame >= HTLEFT && frame <= HTBOTTOMRIGHT);
}

bool TEACaptionButtonTrigger::RedirectClientPress(subclassing::WindowMessage& message) {
  const HWND wnd = Wnd();
  if (!wnd) return false;
  // The point of the press itself: the cursor may have moved on since it was queued.
  POINT pt{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
  ::ClientToScreen(wnd, &pt);
  // Sent through the window's full hit test, ReplaceHitTest included, so a press over a button
  // already reads HTCAPTION.
  const LRESULT hit = ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  // Client areas drawn under the caption, HTCLIENT inside the strip, qualify too.
  if (hit != HTCAPTION && !(hit == HTCLIENT && InCaptionStrip(wnd, pt))) return false;
  const auto button = ButtonAt(pt.x, pt.y);
  if (!button) return false;
  // The client button-down codes lie 0x160 above their non-client ones, so WM_LBUTTONDOWN becomes
  // WM_NCLBUTTONDOWN with HTCAPTION.
  subclassing::WindowMessage press{message.Msg - 0x160, HTCAPTION, MAKELPARAM(pt.x, pt.y), 0};
  // The press is swallowed only if the button handles the non-client form; otherwise the window
  // gets its client press.
  if (!button->BeforeMessage(press)) return false;
  message.Result = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Messages.

bool TEACaptionButtonTrigger::BeforeMessage(subclassing::WindowMessage& message) {
  const UINT msg = static_cast<UINT>(message.Msg);
  // The slide keeps going while the window is busy with messages of its own.
  if (msg != WM_ACTIVATE && !toggleWindowUpdating_ && IsToggleWindowAnimating() &&
      ::GetTickCount() - toggleWindowTime_ > kToggleAnimationInterval)
    ToggleAnimationStep();
  switch (msg) {
    case WM_CLOSE:
      // Only marks the floating window as hiding; the close itself goes on.
      isFloatingWindowHiding_ = true;
      return false;
    case WM_NCPAINT:
      ArrangeButtons();
      return false;
    case WM_INITMENUPOPUP:
      // Only a popup flagged as the system menu in the high word is tracked, and only that handle
      // clears the flag again.
      if (HIWORD(message.LParam)) {
        systemMenuShown_ = true;
        systemMenu_ = reinterpret_cast<HMENU>(message.WParam);
      }
      return false;
    case WM_UNINITMENUPOPUP:
      if (systemMenuShown_ && reinterpret_cast<HMENU>(message.WParam) == systemMenu_) {
        systemMenuShown_ = false;
        systemMenu_ = nullptr;
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return RedirectClientPress(message);
    case WM_NCMOUSEMOVE:
      FindHoverButton(message);
      return false;
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // True only while a position change touches the Z order; WM_WINDOWPOSCHANGED clears it.
      windowRestacking_ = pos && !(pos->flags & SWP_NOZORDER);
      return false;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // Read by OnSize for the WM_SIZE this change brings, then cleared in AfterMessage.
      sizedWithoutRedraw_ = pos && (pos->flags & SWP_NOREDRAW);
      windowRestacking_ = false;
      // The fullscreen state is worked out anew after any position change.
      fullscreenKnown_ = false;
      return false;
    }
    case WM_STYLECHANGED:
    case WM_DISPLAYCHANGE:
      fullscreenKnown_ = false;
      return false;
    case WM_THEMECHANGED:
      if (const HWND wnd = Wnd()) theme_.Open(wnd);
      visualStyle_ = CurrentVisualStyle();
      return false;
    case WM_DWMCOMPOSITIONCHANGED: {
      IWindowHandler* handler = GetWindowHandler();
      isComposition_ = handler && !handler->IsMDI() && handler->GetProp(L"ForceDisableComposition", 0) == 0 &&
                       DesktopCompositionEnabled();
      // The redraw timer is stopped and then started again by rule for the new composition state,
      // before the window's procedure runs.
      if (drawCaptionButtonsTimer_) drawCaptionButtonsTimer_->SetEnabled(false);
      StartRedrawTimerByRule();
      return false;
    }
    default:
      break;
  }
  // The colour service codes return true, keeping them from the window's procedure.
  if (msg != platform::ServiceMessage()) return false;
  switch (message.WParam) {
    case protocol::kSvcAppFrameTitleBar:
      RecomputeColorScheme();
      return true;
    case protocol::kSvcAppFrameColors:
      // LParam 0 defers the recompute by 100 ms through the colour timer, which posts this code
      // with LParam 1; a burst of requests keeps restarting the timer and recomputes once.
      if (message.LParam != 0) {
        RecomputeColorScheme();
      } else {
        RestartColorTimer();
      }
      return true;
    case protocol::kSvcColorScheme:
      RecomputeColorScheme();
      return true;
    default:
      return false;
  }
}

void TEACaptionButtonTrigger::RestartColorTimer() {
  IWindowHandler* handler = GetWindowHandler();
  // Created once, lazily; the callback holds only the window handle and disables its timer, so it
  // fires once per restart.
  if (!colorTimer_ && handler) {
    colorTimer_ = handler->CreateNewTimer();
    if (!colorTimer_) return;
    const HWND wnd = handler->GetWnd();
    colorTimer_->SetOnTimer([wnd](subclassing::Timer& timer) {
      timer.SetEnabled(false);
      ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcAppFrameColors, 1);
    });
  }
  if (!colorTimer_) return;
  // Disabling before setting restarts the countdown from the full 100 ms.
  colorTimer_->SetEnabled(false);
  colorTimer_->SetInterval(100);
  colorTimer_->SetEnabled(true);
}

void TEACaptionButtonTrigger::OnSize() {
  const HWND wnd = Wnd();
  RECT window{};
  if (!wnd || !::GetWindowRect(wnd, &window)) return;
  const int width = window.right - window.left;
  // An unchanged width skips the layout, except for the window class flagged at attach, which
  // always lays out.
  if (width == prevWindowWidth_ && !isMozillaWindow_) return;
  prevWindowWidth_ = width;
  ArrangeButtons();
  if (DrawExpected()) {
    if (MoveFloatingWindow()) {
      ResizeFloatingWindowBitmap();
      ClipFloatingWindow();
      // A maximized window whose floating window moved gets a full Changed.
      if (IsMaximized()) Changed();
    }
    // A size change repaints the whole frame anyway unless it was made without redrawing.
    if (sizedWithoutRedraw_) UpdateMainWindowFrame(0);
  }
}

void TEACaptionButtonTrigger::OnStyleChanged(WPARAM which, const STYLESTRUCT* change) {
  if (!change) return;
  const auto changed = static_cast<DWORD>(change->styleOld ^ change->styleNew);
  // Flipping the tool-window bit changes the buttons' size class; it is handled by a posted
  // restyle message with LParam 1.
  if (which == static_cast<WPARAM>(GWL_EXSTYLE) && (changed & WS_EX_TOOLWINDOW)) {
    ::PostMessageW(Wnd(), platform::ServiceMessage(), protocol::kSvcCaptionButtonsRestyled, 1);
    return;
  }
  // Besides the window's own buttons, a caption or frame that comes or goes moves the row.
  const DWORD relayout = which == static_cast<WPARAM>(GWL_EXSTYLE)
                             ? static_cast<DWORD>(WS_EX_CONTEXTHELP | WS_EX_DLGMODALFRAME)
                             : static_cast<DWORD>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION | WS_THICKFRAME);
  // Other style bits only repaint asynchronously.
  if (changed & relayout) {
    Changed();
    UpdateMainWindowFrame(0);
  } else {
    RedrawAsync();
  }
}

void TEACaptionButtonTrigger::AfterMessage(subclassing::WindowMessage& message, bool beforeHandled) {
  (void)beforeHandled;
  const UINT msg = static_cast<UINT>(message.Msg);
  IWindowHandler* handler = GetWindowHandler();
  if (!handler) return;
  const HWND wnd = handler->GetWnd();
  switch (msg) {
    case WM_NCHITTEST:
      // Replaces the answer after the window's own hit test has run.
      ReplaceHitTest(message);
      return;
    case WM_MOVE:
      if (MoveFloatingWindow()) ClipFloatingWindow();
      return;
    case WM_SETREDRAW:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
      FloatingWindowAfterMessage(message);
      return;
    case WM_SIZE:
      OnSize();
      // Cleared after OnSize, so a later WM_SIZE without a preceding no-redraw position change
      // reads false.
      sizedWithoutRedraw_ = false;
      return;
    case WM_ACTIVATE: {
      if (LOWORD(message.WParam) != WA_INACTIVE) {
        windowActive_ = TWindowActive::wa_Active;
      } else {
        const HWND other = reinterpret_cast<HWND>(message.LParam);
        // LParam names the window taking activation; when it is null the foreground window is
        // asked.
        if (IsRelatedTo(other ? other : ::GetForegroundWindow())) {
          windowActive_ = TWindowActive::wa_Active;
        } else {
          SetInactive();
        }
      }
      StartAccessibilityProbe();
      RedrawAsync();
      return;
    }
    case WM_WINDOWPOSCHANGED: {
      RECT window{};
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // A new frame (after a style change) is measured anew, once it is in place.
      const bool frameChanged = pos && (pos->flags & SWP_FRAMECHANGED);
      if (frameChanged) ownExtentKey_ = {};
      // A move alone keeps the width: no need to ask for it.
      const bool mayHaveResized = !pos || !(pos->flags & SWP_NOSIZE) || frameChanged;
      // Lays out when the width differs from the last one or the frame changed, never for a
      // minimized window.
      if (mayHaveResized && !::IsIconic(wnd) && ::GetWindowRect(wnd, &window) &&
          (frameChanged || window.right - window.left != prevWindowWidth_)) {
        prevWindowWidth_ = window.right - window.left;
        ArrangeButtons();
      }
      FloatingWindowAfterMessage(message);
      if (toggleWindowOpened_ || IsToggleWindowAnimating()) {
        PlaceToggleWindow(SWP_SHOWWINDOW);
        if (const HWND toggle = GetToggleWindow()) ::InvalidateRect(toggle, nullptr, FALSE);
      }
      return;
    }
    case WM_SETTEXT:
      // Text changes repaint only without composition, and only when the set succeeded or for
      // console windows.
      if ((message.Result != 0 || handler->IsConsole()) && !isComposition_) RedrawAsync();
      return;
    case WM_GETTEXT:
    case WM_GETICON:
    case WM_SETICON:
      if (!isComposition_) RedrawAsync();
      return;
    case WM_PAINT:
      if ((isMozillaWindow_ || handler->IsGoogleChromeWindow()) && !isComposition_) RedrawNow();
      return;
    case WM_SETTINGCHANGE:
    case WM_DPICHANGED:
    case WM_THEMECHANGED:
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      metrics_ = ReadSystemCaptionMetrics();
      visualStyle_ = CurrentVisualStyle();
      ownExtentKey_ = {};
      // A colorization change leaves the floating window alone.
      if (msg != WM_DWMCOLORIZATIONCOLORCHANGED) FloatingWindowAfterMessage(message);
      Changed();
      return;
    case WM_DWMCOMPOSITIONCHANGED:
      // The state itself was recomputed before the window's procedure.
      if (!isComposition_) DestroyFloatingWindow();
      Changed();
      // Before Windows 8 the toggle window's style follows composition: a thick frame only while
      // composited.
      if (const HWND toggle = GetToggleWindow(); toggle && !windows::OsFlags().win8OrLater)
        ::SetWindowLongPtrW(toggle, GWL_STYLE, WS_POPUP | (isComposition_ ? WS_THICKFRAME : 0));
      return;
    case WM_ACTIVATEAPP:
      // Losing the application's activation marks the window inactive without SetInactive's tool
      // tip and toggle steps.
      if (message.WParam == 0) windowActive_ = TWindowActive::wa_Inactive;
      return;
    case WM_SETCURSOR: {
      const UINT mouse = HIWORD(message.LParam);
      // A press anywhere but the toggle button or a squeezed button closes the toggle window.
      if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) CloseToggleUnlessOnIt();
      return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      CloseToggleUnlessOnIt();
      return;
    case WM_STYLECHANGED:
      OnStyleChanged(message.WParam, reinterpret_cast<const STYLESTRUCT*>(message.LParam));
      return;
    case WM_NCPAINT:
    // The unnamed message code here takes the same path as WM_NCPAINT.
    case 0x00AE:
      if (!isComposition_) RedrawNow();
      return;
    case WM_NCACTIVATE:
      if (message.WParam != 0) {
        windowActive_ = TWindowActive::wa_Active;
      } else if (message.Result != 0) {
        SetInactive();
      } else {
        windowActive_ = TWindowActive::wa_Active;
      }
      StartAccessibilityProbe();
      if (shouldPickColorFromWindow_) ::PostMessageW(wnd, platform::ServiceMessage(), protocol::kSvcColorScheme, 0);
      RedrawAsync();
      return;
    case WM_SYSCOMMAND:
      // For the window class flagged at attach, a maximize command is followed by a posted WM_SIZE
      // with the client size.
      if ((message.WParam & 0xFFF0) == SC_MAXIMIZE && isMozillaWindow_) {
        RECT client{};
        ::GetClientRect(wnd, &client);
        ::PostMessageW(wnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom));
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_ENTERSIZEMOVE:
      CloseOpenToggleWindow();
      return;
    case 0x889A:
      if (isComposition_ && IsMaximized() && handler->IsTabbedContainerWindow()) Changed();
      return;
    case 0x8BAE:
      RedrawAsync();
      return;
    default:
      break;
  }
  if (msg != platform::ServiceMessage()) return;
  switch (message.WParam) {
    case protocol::kSvcAttachComplete:
      // The window procedure is in place now: what could not be measured during the attach is.
      if (ownExtentKey_ == OwnExtentKey{}) Changed();
      RedrawAsync();
      return;
    case protocol::kSvcCaptionButtonsRestyled:
      // Only LParam 1, as OnStyleChanged posts it, restyles.
      if (message.LParam != 1) return;
      Changed();
      if (isComposition_) {
        RedrawAsync();
      } else {
        UpdateMainWindowFrame(0);
      }
      return;
    case protocol::kSvcOpenToggleWindow:
      ShowToggleWindow();
      return;
    case protocol::kSvcCloseToggleWindow:
      CloseToggleWindow();
      return;
    case protocol::kSvcMonitorsAllInfo:
      if (floatingWindow_ && IsMaximized()) {
        // The system places a maximized window anew on the changed monitors; the floating window follows.
        RECT r{};
        ::GetWindowRect(wnd, &r);
        // With that window property set, the rectangle is mapped into the parent's client
        // coordinates before it is applied again.
        if (handler->GetProp(L"{F5C8B9D3-736F-4773-890A-789C4FB52FD0}", 0) != 0)
          if (const HWND parent = ::GetParent(wnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(wnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      } else {
        Changed();
      }
      CloseOpenToggleWindow();
      return;
    case protocol::kSvcRefreshFrameIcons:
      RecomputeColorScheme();
      return;
    default:
      return;
  }
}

// Only a press on the toggle button or on a squeezed button keeps the toggle window open.
void TEACaptionButtonTrigger::CloseToggleUnlessOnIt() {
  if (!IsToggleButtonVisible()) return;
  POINT pt{};
  if (!::GetCursorPos(&pt)) return;
  if (toggleAgent_->MouseOnButton(pt.x, pt.y)) return;
  bool onSqueezed = false;
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    auto button = ButtonOf(agent);
    if (button && button->GetIsSqueezed() && button->MouseOnButton(pt.x, pt.y)) onSqueezed = true;
  });
  if (!onSqueezed) CloseOpenToggleWindow();
}

// ---------------------------------------------------------------------------------------------
// The ribbon caption child.

bool TEACaptionButtonTrigger::BeforeChildMessage(HWND, subclassing::WindowMessage& message) {
  // The child's own position changes are not the main window's and are ignored.
  if (message.Msg == WM_WINDOWPOSCHANGING) return false;
  // Each agent is called before the ||, so every one sees the message; the result is true if any
  // handled it.
  bool handled = BeforeMessage(message);
  if (toggleAgent_) handled = toggleAgent_->BeforeMessage(message) || handled;
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    if (auto button = ButtonOf(agent)) handled = button->BeforeMessage(message) || handled;
  });
  return handled;
}

void TEACaptionButtonTrigger::AfterChildMessage(HWND, subclassing::WindowMessage& message, bool beforeHandled) {
  if (message.Msg == WM_WINDOWPOSCHANGING) return;
  AfterMessage(message, beforeHandled);
  if (toggleAgent_) toggleAgent_->AfterMessage(message, beforeHandled);
  activators::ForEachAgent(GetAgents().Get(), false, [&](activators::IAgent& agent) {
    if (auto button = ButtonOf(agent)) button->AfterMessage(message, beforeHandled);
  });
  // The child's paint covers the buttons, so they are drawn again right after it.
  if (message.Msg == WM_PAINT) RedrawNow();
}

void TEACaptionButtonTrigger::WindowSubclassed() {
  IWindowHandler* handler = GetWindowHandler();
  if (!handler) return;
  const HWND menuBar = handler->GetOffice2007MenuBarWnd();
  // The ribbon case needs a window of the dialog class whose menu bar window has the second class.
  hasNetUIHWnd_ = model::SameText(handler->GetWndClassName(), L"NUIDialog") && menuBar &&
                  model::SameText(ClassNameOf(menuBar), L"NetUIHWND");
  if (windows::OsFlags().win10OrLater && windows::CurrentProcessFlags().office && windows::ExecutableVersion().major > 14)
    shouldPickColorFromWindow_ = true;
  if (hasNetUIHWnd_) StartAccessibilityProbe();
  // A floating window prepared earlier is shown now, passing whether drawing is expected.
  if (floatingWindowReady_) ShowFloatingWindow(DrawExpected());
  RedrawAsync();
}

}  // namespace dl::captionbuttons
