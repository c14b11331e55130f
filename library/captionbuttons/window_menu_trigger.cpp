/*
 * Adds items from the window's agents to the window's system menu each time that menu opens, and
 * sends a choice of one of those items to the item's own click instead of to the application. A
 * build frees the previous model and asks every agent to fill a fresh popup model: normal items go
 * at the root and option items under one captioned item. A separator is put first, and the
 * insertion then places the root's items into the real menu. When the menu closes, the items come
 * out and a marker is posted to the window's queue. Commands that arrive before the marker's
 * second return can still pick an item. After that return no command can pick one, and the model
 * is freed if the items are out. A process-wide generation number ties each marker to the opening
 * that posted it.
 */
#include "library/captionbuttons/window_menu_trigger.h"

#include <atomic>

#include "library/captionbuttons/window_menu_agent.h"
#include "library/captionbuttons/window_menu_commands.h"
#include "library/model/hex.h"
#include "library/windows/process_flags.h"
#include "platform/callback_guard.h"
#include "platform/registered_messages.h"
#include "protocol/service_codes.h"

namespace dl::captionbuttons {
namespace {

using activators::TMenuKind;
using extender::IWindowHandler;

constexpr wchar_t kCaptionParam[] = L"Caption";
constexpr wchar_t kForceSystemMenuProp[] = L"ForceSystemMenu";
constexpr wchar_t kWindowMenuMarkProp[] = L"{0BB5F2AC-74E1-4F12-BDDD-3D111A60ECBF}";
constexpr wchar_t kLiveMailCaptionClass[] = L"Browser Native Window Bar Class";
constexpr wchar_t kVisualStudioClassPrefix[] = L"HwndWrapper[";
// Sent to application frames before their window menu shows; asks a window to show its window
// menu at a screen point.
constexpr UINT kAppFrameInitMenu = 0x0093;
constexpr UINT kShowWindowMenu = 0x0313;
constexpr WPARAM kMenuClosingFlags = 0xFFFF;

// Openings are told apart across every trigger of the process.
constinit std::atomic<std::uintptr_t> g_generation{0};

// True only in a process flagged visualStudio, and only for a class name longer than 50 characters
// that starts with the prefix and ends in a bracket. GetClassNameW returns 0 on failure, which
// gives an empty view that fails the length test.
bool IsVisualStudioMainWindow(HWND wnd) {
  if (!windows::CurrentProcessFlags().visualStudio) return false;
  wchar_t name[256] = {};
  const int n = ::GetClassNameW(wnd, name, 256);
  const std::wstring_view cls(name, n > 0 ? static_cast<std::size_t>(n) : 0);
  return cls.size() > 50 && cls.starts_with(kVisualStudioClassPrefix) && cls.ends_with(L"]");
}

}  // namespace

// The executable name is compared once per trigger. When it matches, the rebuild moves from before
// WM_INITMENUPOPUP to after it, and re-enabling is skipped.
TEAWindowMenuTrigger::TEAWindowMenuTrigger() {
  isGoogleChrome_ = windows::Executable().lowerName == L"chrome.exe";
}

// The model is freed inside the callback guard rather than only by the member's own destruction.
TEAWindowMenuTrigger::~TEAWindowMenuTrigger() { FreeModel(); }

void TEAWindowMenuTrigger::InitObject() {
  TTrigger::InitObject();
  SetAgentClassName(kWindowMenuAgentClassName);
}

// The Caption parameter arrives hex-encoded and becomes the caption of the options item built in
// RebuildWindowMenu. Any other name goes to the base trigger.
void TEAWindowMenuTrigger::SetParam(const std::wstring& name, const model::Variant& value) {
  if (name == kCaptionParam) {
    optionsMenuCaption_ = model::HexToString(value.AsString());
    return;
  }
  TTrigger::SetParam(name, value);
}

// Answers for the two handler interfaces this class implements; any other id goes to the base
// trigger.
void* TEAWindowMenuTrigger::FindInterface(const model::Guid& iid) noexcept {
  if (iid == extender::IOffice2007MenuBarMessageHandler::kIid)
    return static_cast<extender::IOffice2007MenuBarMessageHandler*>(this);
  if (iid == extender::IChildMessageHandler::kIid) return static_cast<extender::IChildMessageHandler*>(this);
  return TTrigger::FindInterface(iid);
}

// Returns the handler's window, or null when no handler is attached. The const_cast only lets
// const members such as IsSystemMenu reach GetWindowHandler.
HWND TEAWindowMenuTrigger::Wnd() const noexcept {
  IWindowHandler* handler = const_cast<TEAWindowMenuTrigger*>(this)->GetWindowHandler();
  return handler ? handler->GetWnd() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Eligibility, attach and detach.

bool TEAWindowMenuTrigger::IsProperWindow(HWND wnd) {
  // The tests run in order. A null window fails. An owned window of the flagged main-window class
  // fails even if it has WS_SYSMENU. Otherwise the system-menu style passes. After that, the
  // handler's ForceSystemMenu property, the listed process flags and finally the window mark
  // property each let a window without the style through.
  if (!wnd) return false;
  if (IsVisualStudioMainWindow(wnd) && ::GetWindow(wnd, GW_OWNER)) return false;
  if (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_SYSMENU) return true;
  IWindowHandler* handler = GetWindowHandler();
  if (handler && handler->GetProp(kForceSystemMenuProp, 0) != 0) return true;
  const windows::ProcessFlags& flags = windows::CurrentProcessFlags();
  if (flags.mediaCenter || flags.kingsoftOffice || flags.pokerClient || flags.foxitReader || flags.mindManager)
    return true;
  return ::GetPropW(wnd, kWindowMenuMarkProp) != nullptr;
}

// In the two flagged processes the trigger subscribes to the handler's subclassing.
// officeSubscribed_ records this, so DetachWindow unsubscribes exactly when a subscription was
// made.
void TEAWindowMenuTrigger::AttachWindow() {
  const windows::ProcessFlags& flags = windows::CurrentProcessFlags();
  IWindowHandler* handler = GetWindowHandler();
  if (handler && (flags.foxitReader || flags.mindManager)) {
    handler->Office2007SubclassingSubscribe(this);
    officeSubscribed_ = true;
  }
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  // The caption child is looked up once, at attach. WM_NCRBUTTONUP uses it only while it still
  // exists.
  liveMailCaptionWindow_ = wnd ? ::FindWindowExW(wnd, nullptr, kLiveMailCaptionClass, nullptr) : nullptr;
  TTrigger::AttachWindow();
}

// The order matters. The items leave the menu before the model whose root Remove reads is freed,
// and choiceGeneration_ is cleared so no late command is taken for an item.
void TEAWindowMenuTrigger::DetachWindow() {
  if (officeSubscribed_) {
    if (IWindowHandler* handler = GetWindowHandler()) handler->Office2007SubclassingUnsubscribe(this);
    officeSubscribed_ = false;
  }
  RemoveWindowMenuItems();
  FreeModel();
  choiceGeneration_ = 0;
  TTrigger::DetachWindow();
}

// ---------------------------------------------------------------------------------------
// Building and removing the items.

void TEAWindowMenuTrigger::FreeModel() noexcept {
  // Items give their command ids back as they go.
  platform::GuardCallback("TEAWindowMenuTrigger: FreeModel", [&] { model_.reset(); });
}

// Each build starts from nothing: the old items are removed and the old model freed before the
// menu is fetched without a reset (FALSE). A null window or a null menu leaves no model behind.
void TEAWindowMenuTrigger::RebuildWindowMenu() {
  RemoveWindowMenuItems();
  FreeModel();
  IWindowHandler* handler = GetWindowHandler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  if (!wnd) return;
  const HMENU systemMenu = ::GetSystemMenu(wnd, FALSE);
  if (!systemMenu) return;
  model_ = std::make_unique<menus::TPopupMenu>();
  model_->SetWindowHandle(handler->GetServiceWnd());
  menus::TMenuItem* root = model_->Items();
  const model::RefPtr<activators::IAgents> agents = GetAgents();
  const int count = agents ? agents->GetCount() : 0;
  // Walks every agent in order. Only TEAWindowMenuAgent instances add items of the given kind
  // under parent; every other agent is skipped.
  const auto eachAgent = [&](menus::TMenuItem* parent, TMenuKind kind) {
    for (int i = 0; i < count; ++i) {
      const model::RefPtr<activators::IAgent> agent = agents->GetItems(i);
      auto* windowMenuAgent = dynamic_cast<TEAWindowMenuAgent*>(agent.Get());
      if (!windowMenuAgent) continue;
      // One agent's faulty description costs only its own items.
      platform::GuardCallback("TEAWindowMenuTrigger: AddMenuItems",
                              [&] { windowMenuAgent->AddMenuItems(parent, kind); });
    }
  };
  eachAgent(root, TMenuKind::mkNormal);
  // Option items collect under a separate item with the configured caption. That item joins the
  // root only if some agent added to it; otherwise the unique_ptr destroys it.
  auto options = std::make_unique<menus::TMenuItem>();
  options->SetCaption(optionsMenuCaption_);
  eachAgent(options.get(), TMenuKind::mkOptions);
  if (options->Count() > 0) root->Add(std::move(options));
  // If there are no items at all, the model is freed and nothing goes in. Inserted() then stays
  // false and no choices are expected.
  if (root->Count() == 0) {
    FreeModel();
    return;
  }
  // The leading separator keeps the inserted block apart from the window's entries above the
  // insertion point.
  root->Insert(0, menus::NewLine().release());
  // ExpectChoices runs only after items went in, so a generation exists only for an opening that
  // added items.
  insertion_.Insert(systemMenu, *root);
  ExpectChoices();
}

// Nothing happens unless an insertion is live. Remove needs both the model's root, which names the
// entries, and a living window. Otherwise the entries are only forgotten, because a destroyed
// window took its menus with it.
void TEAWindowMenuTrigger::RemoveWindowMenuItems() noexcept {
  if (!insertion_.Inserted()) return;
  platform::GuardCallback("TEAWindowMenuTrigger: RemoveWindowMenuItems", [&] {
    const HWND wnd = Wnd();
    if (model_ && wnd && ::IsWindow(wnd)) insertion_.Remove(*model_->Items());
    else insertion_.Forget();
  });
}

// The marker carries lastGeneration_. A marker from an earlier opening that arrives after a
// rebuild no longer matches and is ignored in BeforeMessage.
void TEAWindowMenuTrigger::PostClosingMarker() noexcept {
  // Two hops through the queue: a system that posts the chosen command only after the menu has
  // sent its last message still has it queued before the marker's second arrival.
  markerHops_ = 2;
  ::PostMessageW(Wnd(), platform::ServiceMessage(), protocol::kSvcWindowMenuClosed, static_cast<LPARAM>(lastGeneration_));
}

// Every build draws a fresh process-wide number. For example, two builds in a row get 1 and 2, so
// the marker tagged 1 is no longer accepted. choiceGeneration_ opens the window for choices, and
// lastGeneration_ names the marker.
void TEAWindowMenuTrigger::ExpectChoices() noexcept { choiceGeneration_ = lastGeneration_ = ++g_generation; }

// An id is accepted only while choices are expected, and only when it is a leaf command of the
// model rather than an item holding a sub-menu or a separator. Id 0 never matches.
bool TEAWindowMenuTrigger::ClickModelCommand(std::uint16_t id) {
  if (!model_ || id == 0 || choiceGeneration_ == 0) return false;
  menus::TMenuItem* item = model_->FindItem(id, menus::TFindItemKind::fkCommand);
  if (!item || item->Count() > 0 || item->IsLine()) return false;
  // The choice is made: later commands with this id are the application's.
  choiceGeneration_ = 0;
  // Holds a reference, so the trigger outlives the click even if the action drops every other
  // reference to it.
  model::RefPtr<TEAWindowMenuTrigger> hold(this);
  item->Click();
  return true;
}

// Runs after the message has been handled, so it sees the states the window set, and it touches
// only the inserted menu. A grayed entry is re-enabled when it is one of the inserted top-level
// sub-menus, or a plain command whose model item is enabled, is not a separator and sits directly
// under the root. The window's own grayed entries stay as they are.
void TEAWindowMenuTrigger::ReenableItems(HMENU menu) noexcept {
  if (!menu || !model_ || menu != insertion_.Menu()) return;
  const int count = ::GetMenuItemCount(menu);
  for (int p = 0; p < count; ++p) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
    // Positions whose info cannot be read are skipped.
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(p), TRUE, &info)) continue;
    if (!(info.fState & (MFS_DISABLED | MFS_GRAYED))) continue;
    bool ours = insertion_.OwnsSubMenu(info.hSubMenu);
    if (!ours && !info.hSubMenu) {
      const menus::TMenuItem* item = model_->FindItem(info.wID, menus::TFindItemKind::fkCommand);
      ours = item && item->Enabled() && !item->IsLine() && item->Parent() == model_->Items();
    }
    if (ours) ::EnableMenuItem(menu, static_cast<UINT>(p), MF_BYPOSITION | MF_ENABLED);
  }
}

bool TEAWindowMenuTrigger::IsSystemMenu(HMENU menu) const noexcept {
  // By handle: the flag in WM_INITMENUPOPUP is set for the window menu's sub-menus too, and
  // the library's own sub-menus must not rebuild the menu they are part of.
  const HWND wnd = Wnd();
  return menu && wnd && menu == ::GetSystemMenu(wnd, FALSE);
}

// ---------------------------------------------------------------------------------------
// Messages.

bool TEAWindowMenuTrigger::BeforeMessage(subclassing::WindowMessage& message) {
  IWindowHandler* handler = GetWindowHandler();
  switch (message.Msg) {
    case kAppFrameInitMenu:
      // Only application frame windows rebuild here, and only when the menu in WParam is this
      // window's system menu.
      if (handler && handler->IsApplicationFrameWindow() && reinterpret_cast<HMENU>(message.WParam) == ::GetSystemMenu(Wnd(), FALSE))
        RebuildWindowMenu();
      return false;
    case WM_COMMAND:
    case WM_SYSCOMMAND: {
      // A command that is not a live model choice goes on to the application unchanged.
      const std::uint16_t id = MenuChoiceId(message.Msg, message.WParam, message.LParam);
      if (!ClickModelCommand(id)) return false;
      // A choice that is taken is marked handled with result 0.
      message.Result = 0;
      return true;
    }
    case WM_INITMENUPOPUP:
      // In the matched executable the rebuild waits for AfterMessage. Otherwise it happens before
      // the window handles the message, and ReenableItems afterwards undoes any graying of the
      // inserted entries.
      if (!isGoogleChrome_ && IsSystemMenu(reinterpret_cast<HMENU>(message.WParam))) RebuildWindowMenu();
      return false;
    case WM_MENUSELECT:
      if (!handler || !handler->IsApplicationFrameWindow()) return false;
      // The closing form (kMenuClosingFlags with a zero LParam) posts the marker only when items
      // were in, and then removes them.
      if (HIWORD(message.WParam) == kMenuClosingFlags && message.LParam == 0) {
        if (insertion_.Inserted()) PostClosingMarker();
        RemoveWindowMenuItems();
        return false;
      }
      // Otherwise the message is reported handled when the model finds WParam as one of its
      // command ids.
      return model_ && model_->FindItem(static_cast<UINT_PTR>(message.WParam), menus::TFindItemKind::fkCommand);
    case WM_UNINITMENUPOPUP:
    case WM_EXITMENULOOP: {
      // Some systems send no WM_UNINITMENUPOPUP for the window menu itself: the end of the menu
      // loop takes the items out then.
      const bool systemMenu = message.Msg == WM_EXITMENULOOP || reinterpret_cast<HMENU>(message.WParam) == insertion_.Menu();
      // The Inserted check makes the second of these two messages do nothing. WM_UNINITMENUPOPUP
      // removes the items and posts the marker, and the WM_EXITMENULOOP that follows finds nothing
      // inserted, so it posts no second marker.
      if (!systemMenu || !insertion_.Inserted()) return false;
      RemoveWindowMenuItems();
      PostClosingMarker();
      return false;
    }
    default:
      break;
  }
  // Only a marker with this trigger's latest generation counts. With markerHops_ set to 2, the
  // first arrival gives 1, which is above 0, so the marker is reposted. The second arrival gives
  // 0, which ends the choice window.
  if (message.Msg == platform::ServiceMessage() && message.WParam == protocol::kSvcWindowMenuClosed &&
      static_cast<std::uintptr_t>(message.LParam) == lastGeneration_ && lastGeneration_ != 0) {
    if (--markerHops_ > 0) {
      ::PostMessageW(Wnd(), platform::ServiceMessage(), protocol::kSvcWindowMenuClosed, message.LParam);
      return true;
    }
    choiceGeneration_ = 0;
    // Nothing can choose from this model any more; its command ids go back to the pool.
    if (!insertion_.Inserted()) FreeModel();
    return true;
  }
  return false;
}

void TEAWindowMenuTrigger::AfterMessage(subclassing::WindowMessage& message, bool) {
  switch (message.Msg) {
    case WM_STYLECHANGED: {
      const auto* change = reinterpret_cast<const STYLESTRUCT*>(message.LParam);
      if (static_cast<int>(message.WParam) == GWL_STYLE && change && !(change->styleOld & WS_SYSMENU) &&
          (change->styleNew & WS_SYSMENU))
        (void)::GetSystemMenu(Wnd(), FALSE);
      break;
    }
    case WM_NCRBUTTONUP:
      // A non-client right click posts the show-window-menu message at the click's screen point,
      // but only while the caption child found at attach still exists and has a positive height.
      if (liveMailCaptionWindow_ && ::IsWindow(liveMailCaptionWindow_)) {
        RECT rc{};
        if (::GetWindowRect(liveMailCaptionWindow_, &rc) && rc.bottom > rc.top)
          ::PostMessageW(Wnd(), kShowWindowMenu, 0, message.LParam);
      }
      break;
    case WM_INITMENUPOPUP: {
      const auto menu = reinterpret_cast<HMENU>(message.WParam);
      if (isGoogleChrome_) {
        // In the matched executable the build happens here, after the window's own handling.
        if (IsSystemMenu(menu)) RebuildWindowMenu();
      } else {
        ReenableItems(menu);
      }
      break;
    }
    default:
      break;
  }
}

// From children only WM_CONTEXTMENU is taken. It is replaced by a show-window-menu request at the
// cursor position, sent synchronously, and reported handled.
bool TEAWindowMenuTrigger::BeforeChildMessage(HWND, subclassing::WindowMessage& message) {
  if (message.Msg != WM_CONTEXTMENU) return false;
  POINT at{};
  ::GetCursorPos(&at);
  ::SendMessageW(Wnd(), kShowWindowMenu, 0, MAKELPARAM(at.x, at.y));
  return true;
}

}  // namespace dl::captionbuttons
