#pragma once
// TEACaptionButtonAgent: one extra title-bar button. It keeps its place in the caption (left,
// top, rectangle, corner, whether it is squeezed behind the toggle button), measures its own
// width and height through its trigger, and answers whether a screen point is on it. Bound by
// name to one action of the rule, it is visible while the action is enabled, takes its hint from
// the action's operation, and turns the mouse on it into a pressed look, a click (the action
// runs), or the action's menu.
// TEACaptionButtonToggleAgent: the toggle button the trigger makes for itself.
#include <string>

#include "library/activators/agents.h"
#include "library/captionbuttons/caption_button_interfaces.h"
#include "library/captionbuttons/icon_manager.h"

namespace dl::captionbuttons {

inline constexpr wchar_t kCaptionButtonAgentClassName[] = L"CAPTIONBUTTONAGENT";
inline constexpr wchar_t kCaptionButtonToggleAgentClassName[] = L"CAPTIONBUTTONTOGGLEAGENT";
inline constexpr wchar_t kCaptionButtonSeparatorType[] = L"CAPTIONBUTTONSEPARATOR";

class TEACaptionButtonTrigger;

class TEACaptionButtonAgent
    : public model::ObjectClass<TEACaptionButtonAgent, activators::TAgent, L"TEACaptionButtonAgent">,
      public virtual IEAContextMenuOwner,
      public virtual IEACaptionButtonAgent,
      public virtual extender::IMessageHandler {
 public:
  TEACaptionButtonAgent() = default;
  [[nodiscard]] std::wstring RegistryClassName() const override { return kCaptionButtonAgentClassName; }

  // IEACaptionButtonAgent.
  [[nodiscard]] int GetLeft() const override { return left_; }
  void SetLeft(int left) override;
  [[nodiscard]] int GetTop() const override { return top_; }
  void SetTop(int top) override;
  [[nodiscard]] int GetWidth() override;
  [[nodiscard]] int GetHeight() override;
  [[nodiscard]] std::wstring GetHint() const override { return hint_; }
  void SetHint(std::wstring hint) { hint_ = std::move(hint); }
  [[nodiscard]] int GetCorner() const override { return corner_; }
  void SetCorner(int corner) override { corner_ = corner; }
  [[nodiscard]] RECT GetScreenRect() override;
  [[nodiscard]] int GetActiveState() const override { return activeState_; }
  void SetActiveState(int state) override { activeState_ = state; }
  [[nodiscard]] bool GetIsSqueezed() const override { return squeezed_; }
  void SetIsSqueezed(bool squeezed) override { squeezed_ = squeezed; }
  // Paints the button into `dc`, or into the DC its trigger hands out when `dc` is null.
  void Draw(HDC dc) override;
  [[nodiscard]] bool MouseOnButton(int x, int y) override;

  // Parameter "visible" (the toggle button's defaults to false, every other one's to true).
  [[nodiscard]] bool IsVisible() const;
  // Parameter "type" names the separator class.
  [[nodiscard]] bool IsSeparator() const;
  [[nodiscard]] bool IsToggleAgent() const noexcept { return isToggleAgent_; }
  [[nodiscard]] RECT LayoutRect() const noexcept { return rect_; }

  // IWindowPart: the button is a message handler of its window while attached.
  void AttachWindow() override;
  void DetachWindow() override;

  // IEAObserver: the action's state changed.
  void OnUpdate(activators::IPublisher* publisher) override;

  // IMessageHandler: the mouse on the button (before the window's procedure sees it; a handled
  // message never reaches it). The trigger also hands a button the press it redirected from a
  // self-drawn caption.
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  void AfterMessage(subclassing::WindowMessage&, bool) override {}

  // A click: the action's menu with "menu_on_left_click", else the action runs.
  virtual void Click();
  // The action exists and has a menu for caption buttons.
  [[nodiscard]] virtual bool HasPopupMenu();
  // The operation that gives the button its picture and hint, for `context` (nil: this agent).
  [[nodiscard]] virtual model::RefPtr<activators::IOperation> GetOperation(activators::IAction& action,
                                                                           activators::IAgent* context);
  // IEAContextMenuOwner: the action's menu for caption buttons, at the cursor.
  void PopupMenu() override;

  // The left button went down on the button and is still down; the button looks pressed.
  [[nodiscard]] bool IsLeftButtonDown() const noexcept { return mouseLButtonDown_; }
  [[nodiscard]] bool IsRightButtonDown() const noexcept { return mouseRButtonDown_; }
  [[nodiscard]] bool IsPressed() const noexcept { return pressed_; }
  [[nodiscard]] bool IsQuickbooksWindow() const noexcept { return isQuickbooksWindow_; }

  // Looks the button's pictures up again in the skin, from the operation its action would run
  // next (the toggle button: its open or close picture); answers whether such an operation
  // exists.
  virtual bool UpdateImages(activators::IAction* action);
  void UpdateTogglePicture();
  void SetPressed(bool pressed) noexcept { pressed_ = pressed; }
  // What the last look-up found (tests).
  [[nodiscard]] const TIcon* Image() const noexcept { return image_; }
  [[nodiscard]] const TIcon* DownImage() const noexcept { return downImage_; }
  [[nodiscard]] const TBackgroundIconSet& BackgroundIconSet() const noexcept { return backgroundSet_; }

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
  [[nodiscard]] model::RefPtr<IEACaptionButtonAgentOwner> ButtonOwner() const;
  // The trigger itself, for the tool tip, the hold timer and redraws.
  [[nodiscard]] TEACaptionButtonTrigger* Trigger() const;
  bool isToggleAgent_ = false;

 private:
  void UpdateRect();
  // Looks the action up again: hint, pictures, "visible".
  void RefreshFromAction();
  void UpdateHint(activators::IAction& action);
  void RefreshEnabledState(activators::IAction& action);
  void SetVisible(bool visible);
  void Redraw();
  // The message's screen point is on the button (client points are mapped to the screen).
  [[nodiscard]] bool PointOnButton(const subclassing::WindowMessage& message, bool client);
  [[nodiscard]] bool OnButton(const subclassing::WindowMessage& message);
  // Mouse capture, through the console's own process for a console window.
  void TakeCapture();
  void ReleaseOwnCapture();
  // Forgets a press whose capture went elsewhere: nothing stays pressed.
  void CancelPresses();
  bool OnLeftDown(subclassing::WindowMessage& message);
  bool OnLeftUp(subclassing::WindowMessage& message);
  bool OnRightDown(subclassing::WindowMessage& message);
  bool OnRightUp(subclassing::WindowMessage& message);
  bool OnMouseMove(subclassing::WindowMessage& message);
  // Looks the pictures and backgrounds up again when the skin, its load or the button's place
  // in the row changed since the last look-up.
  void RefreshPicturesIfStale(IEACaptionButtonAgentOwner& owner);
  void UpdateBackgroundSet(IEACaptionButtonAgentOwner& owner);
  void DrawButton(HDC dc);

  int left_ = 0;
  int top_ = 0;
  RECT rect_{};
  int corner_ = corner::kSingle;
  bool squeezed_ = false;
  int activeState_ = 0;
  std::wstring hint_;
  bool mouseLButtonDown_ = false;
  bool mouseRButtonDown_ = false;
  bool pressed_ = false;
  bool isQuickbooksWindow_ = false;
  bool messageHandlerAttached_ = false;
  bool isSeparator_ = false;  // read at attach: a separator takes no mouse
  mutable extender::IWindowPartOwner* triggerOwner_ = nullptr;
  mutable TEACaptionButtonTrigger* trigger_ = nullptr;
  // The skin the pictures come from is held, so that they stay valid while it is.
  model::RefPtr<TIconManager> picturesFrom_;
  unsigned picturesLoad_ = 0;
  int picturesCorner_ = -1;
  bool picturesComposited_ = false;
  bool picturesToolStyle_ = false;
  bool picturesToggleOpen_ = false;
  const TIcon* image_ = nullptr;
  const TIcon* downImage_ = nullptr;
  TBackgroundIconSet backgroundSet_{};
};

// A separator between two groups of buttons ("type" names this class): it keeps its place in
// the row whatever actions there are, and takes no mouse.
class TEACaptionButtonSeparatorAgent
    : public model::ObjectClass<TEACaptionButtonSeparatorAgent, TEACaptionButtonAgent, L"TEACaptionButtonSeparatorAgent"> {
 public:
  TEACaptionButtonSeparatorAgent() = default;
  [[nodiscard]] std::wstring RegistryClassName() const override { return kCaptionButtonSeparatorType; }
};

class TEACaptionButtonToggleAgent
    : public model::ObjectClass<TEACaptionButtonToggleAgent, TEACaptionButtonAgent, L"TEACaptionButtonToggleAgent"> {
 public:
  TEACaptionButtonToggleAgent() { isToggleAgent_ = true; }
  [[nodiscard]] std::wstring RegistryClassName() const override { return kCaptionButtonToggleAgentClassName; }
};

}  // namespace dl::captionbuttons
