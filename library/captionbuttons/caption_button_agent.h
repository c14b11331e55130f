#pragma once
// TEACaptionButtonAgent: one extra title-bar button. It keeps its place in the caption (left,
// top, rectangle, corner, whether it is squeezed behind the toggle button), measures its own
// width and height through its trigger, and answers whether a screen point is on it.
// TEACaptionButtonToggleAgent: the toggle button the trigger makes for itself.
#include <string>

#include "library/activators/agents.h"
#include "library/captionbuttons/caption_button_interfaces.h"
#include "library/captionbuttons/icon_manager.h"

namespace dl::captionbuttons {

inline constexpr wchar_t kCaptionButtonAgentClassName[] = L"CAPTIONBUTTONAGENT";
inline constexpr wchar_t kCaptionButtonToggleAgentClassName[] = L"CAPTIONBUTTONTOGGLEAGENT";
inline constexpr wchar_t kCaptionButtonSeparatorType[] = L"CAPTIONBUTTONSEPARATOR";

class TEACaptionButtonAgent
    : public model::ObjectClass<TEACaptionButtonAgent, activators::TAgent, L"TEACaptionButtonAgent">,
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

  // IMessageHandler: the trigger hands a button the non-client press it redirected from the
  // client area. A left press on the button is the button's: it is claimed and counted.
  bool BeforeMessage(subclassing::WindowMessage& message) override;
  void AfterMessage(subclassing::WindowMessage&, bool) override {}
  [[nodiscard]] int PressCount() const noexcept { return presses_; }

  // Looks the button's pictures up again in the skin, from the operation its action would run
  // next (the toggle button: its open or close picture); answers whether such an operation
  // exists.
  bool UpdateImages(activators::IAction* action);
  void UpdateTogglePicture();
  // The pressed look (the left button went down on the button and the cursor is on it).
  [[nodiscard]] bool IsPressed() const noexcept { return pressed_; }
  void SetPressed(bool pressed) noexcept { pressed_ = pressed; }
  // What the last look-up found (tests).
  [[nodiscard]] const TIcon* Image() const noexcept { return image_; }
  [[nodiscard]] const TIcon* DownImage() const noexcept { return downImage_; }
  [[nodiscard]] const TBackgroundIconSet& BackgroundIconSet() const noexcept { return backgroundSet_; }

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
  [[nodiscard]] model::RefPtr<IEACaptionButtonAgentOwner> ButtonOwner() const;
  bool isToggleAgent_ = false;

 private:
  void UpdateRect();
  // The operation whose pictures the button shows.
  [[nodiscard]] model::RefPtr<activators::IOperation> CurrentOperationForPicture(activators::IAction* action) const;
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
  int presses_ = 0;
  std::wstring hint_;
  bool pressed_ = false;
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

class TEACaptionButtonToggleAgent
    : public model::ObjectClass<TEACaptionButtonToggleAgent, TEACaptionButtonAgent, L"TEACaptionButtonToggleAgent"> {
 public:
  TEACaptionButtonToggleAgent() { isToggleAgent_ = true; }
  [[nodiscard]] std::wstring RegistryClassName() const override { return kCaptionButtonToggleAgentClassName; }
};

}  // namespace dl::captionbuttons
