#pragma once
// TEACaptionButtonAgent: one extra title-bar button. It keeps its place in the caption (left,
// top, rectangle, corner, whether it is squeezed behind the toggle button), measures its own
// width and height through its trigger, and answers whether a screen point is on it.
// TEACaptionButtonToggleAgent: the toggle button the trigger makes for itself.
#include <string>

#include "library/activators/agents.h"
#include "library/captionbuttons/caption_button_interfaces.h"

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
  // Painting is not built yet: the button draws nothing.
  void Draw(HDC) override {}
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

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
  [[nodiscard]] model::RefPtr<IEACaptionButtonAgentOwner> ButtonOwner() const;
  bool isToggleAgent_ = false;

 private:
  void UpdateRect();

  int left_ = 0;
  int top_ = 0;
  RECT rect_{};
  int corner_ = corner::kSingle;
  bool squeezed_ = false;
  int activeState_ = 0;
  int presses_ = 0;
  std::wstring hint_;
};

class TEACaptionButtonToggleAgent
    : public model::ObjectClass<TEACaptionButtonToggleAgent, TEACaptionButtonAgent, L"TEACaptionButtonToggleAgent"> {
 public:
  TEACaptionButtonToggleAgent() { isToggleAgent_ = true; }
  [[nodiscard]] std::wstring RegistryClassName() const override { return kCaptionButtonToggleAgentClassName; }
};

}  // namespace dl::captionbuttons
