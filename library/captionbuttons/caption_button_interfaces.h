#pragma once
// What caption buttons and their trigger say to each other. A button (IEACaptionButtonAgent)
// keeps its place in the caption; the trigger (IEACaptionButtonAgentOwner) measures the frame
// for it. Both are reached from any part with model::QueryAs.
#include <windows.h>

#include "library/activators/activator_interfaces.h"
#include "library/captionbuttons/caption_color_scheme.h"
#include "library/captionbuttons/caption_layout_logic.h"
#include "library/captionbuttons/frame_measurements_logic.h"

namespace dl::captionbuttons {

class TIconManager;
class GdiPlusInstance;

enum class TWindowActive { wa_Undefined, wa_Active, wa_Inactive };

struct IEACaptionButtonAgent : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{6D3A9F12-5B84-4E07-A1C6-93F2E8B04D57}");
  [[nodiscard]] virtual int GetLeft() const = 0;
  virtual void SetLeft(int left) = 0;
  [[nodiscard]] virtual int GetTop() const = 0;
  virtual void SetTop(int top) = 0;
  [[nodiscard]] virtual int GetWidth() = 0;
  [[nodiscard]] virtual int GetHeight() = 0;
  [[nodiscard]] virtual std::wstring GetHint() const = 0;
  [[nodiscard]] virtual int GetCorner() const = 0;
  virtual void SetCorner(int corner) = 0;
  [[nodiscard]] virtual RECT GetScreenRect() = 0;
  [[nodiscard]] virtual int GetActiveState() const = 0;
  virtual void SetActiveState(int state) = 0;
  [[nodiscard]] virtual bool GetIsSqueezed() const = 0;
  virtual void SetIsSqueezed(bool squeezed) = 0;
  virtual void Draw(HDC dc) = 0;
  // x, y: screen coordinates.
  [[nodiscard]] virtual bool MouseOnButton(int x, int y) = 0;
};

// A part that opens a context menu of its own (a caption button's menu of its action).
struct IEAContextMenuOwner : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{2F6B8D41-93C7-4A05-B1E8-7D4C06A9E352}");
  virtual void PopupMenu() = 0;
};

struct IEACaptionButtonAgentOwner : virtual model::IInterface {
  static constexpr model::Guid kIid = model::MakeGuid("{A84C27E5-0F93-4B6D-8E21-5C7D1B39F60A}");
  [[nodiscard]] virtual TFormBorderStyle GetBorderStyle() = 0;
  [[nodiscard]] virtual bool GetWindowActive() = 0;
  [[nodiscard]] virtual Offset CalcOffset(bool ignoreFloating) = 0;
  [[nodiscard]] virtual bool DrawExpected() = 0;
  virtual void UpdateMainWindowFrame(UINT rdwFlags) = 0;
  // The window the title-bar buttons sit in: the floating window when there is one.
  [[nodiscard]] virtual HWND GetWindow() = 0;
  virtual void Changed() = 0;
  [[nodiscard]] virtual bool IsFullscreenWindow() = 0;
  [[nodiscard]] virtual bool CheckComposition() = 0;
  [[nodiscard]] virtual HWND GetToggleWindow() = 0;
  [[nodiscard]] virtual bool IsToggleButtonVisible() = 0;
  [[nodiscard]] virtual bool IsToggleWindowOpened() = 0;
  [[nodiscard]] virtual bool IsToggleWindowAnimating() = 0;
  [[nodiscard]] virtual bool IsVerticalShiftEnabled() = 0;
  [[nodiscard]] virtual int GetVerticalShift() = 0;
  [[nodiscard]] virtual TVerticalShiftMode GetVerticalShiftMode() = 0;
  [[nodiscard]] virtual int GetSqueezedButtonsBlockWidth() = 0;
  [[nodiscard]] virtual int GetFloatingWindowVerticalOffset() = 0;
  [[nodiscard]] virtual bool IsMozillaQuantumInWin10() = 0;
  [[nodiscard]] virtual bool HasNetUIHWnd() = 0;
  [[nodiscard]] virtual bool WindowStyleChecked() = 0;
  [[nodiscard]] virtual POINT LeftmostVisibleButtonPoint() = 0;
  // The measurements a button's width and height come from, for this window now.
  [[nodiscard]] virtual ButtonSizeInputs GetButtonSizeInputs(bool toggle) = 0;

  // Painting. Every button painted hot or pressed prepares the hot timer, whose redraw takes
  // the hover look away once the mouse has left.
  virtual void PrepareHotTimer() = 0;
  // Draws every button now, or (async) a moment later, coalescing frequent requests.
  virtual void Draw(bool async) = 0;
  // The open "window" visual-style data, or null (classic look).
  [[nodiscard]] virtual HANDLE GetThemeHandle() = 0;
  // The DC the buttons are painted into (the toggle window's for squeezed ones), and its release.
  [[nodiscard]] virtual HDC GetWindowDC(bool forToggleWindow) = 0;
  virtual void ReleaseWindowDC(HDC dc, bool forToggleWindow) = 0;
  // The skin's images, or null while the rule's skin is not there.
  [[nodiscard]] virtual model::RefPtr<TIconManager> GetIconManager() = 0;
  // Flat, recoloured painting when not null; valid until the next message to the trigger.
  [[nodiscard]] virtual const TWin10ColorScheme* GetColorScheme() = 0;
  // The process's GDI+ for the flat painting, or null.
  [[nodiscard]] virtual GdiPlusInstance* GetGdiPlus() = 0;
  // How far the toggle window's row is scrolled.
  [[nodiscard]] virtual int GetToggleWindowOffset() = 0;
};

}  // namespace dl::captionbuttons
