/*
 * The move-to-desktop action: four fixed operations, a desktop list, and the menus built from that
 * list. The list comes from the desktop_list parameter, from the last list the main program
 * pushed, or from a push at run time. It is guarded by desktopsLock_ because pushes arrive on
 * another thread. Each push posts a notification, so observers update on the window's loop.
 * Operations and menu commands both end in a move request sent to the main program's
 * virtual-desktop receiver.
 */
#include "library/activators/move_to_desktop_action.h"
#include "library/activators/server_desktop_list.h"

#include "library/activators/action_context.h"
#include "library/activators/main_program_requests.h"
#include "library/activators/window_desktop.h"
#include "protocol/virtual_desktops.h"

namespace dl::activators {
namespace {

constexpr wchar_t kDesktopListParam[] = L"desktop_list";
constexpr wchar_t kOperationImage[] = L"MOVETOVIRTUALDESKTOP";

// Command data is 8-bit text; the list is hexadecimal digits, so each byte stands for itself
// (any other byte ends the decoding there).
std::wstring Widened(const std::string& data) {
  std::wstring text;
  text.reserve(data.size());
  for (char c : data) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void TMoveToVirtualDesktopAction::CreateOperations() {
  model::RefPtr<IOperation> first;
  for (const wchar_t* name : {kMoveToDesktopOperation, kMoveToAllDesktopsOperation, kMoveToNextDesktopOperation,
                              kMoveToPreviousDesktopOperation}) {
    model::RefPtr<TOperation> operation = MakeOperation(name, kOperationImage, kOperationImage, L"", 0);
    Operations().Add(operation.Get());
    if (!first) first = operation.Get();
  }
  // The first operation, the plain move, is both current and next; SetCurrentOperation never
  // changes that.
  SetCurrentAndNext(first.Get(), first.Get());
}

void TMoveToVirtualDesktopAction::SetParam(const std::wstring& name, const model::Variant& value) {
  TMessageHandlerAction::SetParam(name, value);
  // The base stores the parameter first. The list is then replaced whole, and text that does not
  // decode gives an empty list, which disables the action.
  if (name == kDesktopListParam) ReplaceDesktops(ParseDesktopList(value.AsString()));
}

void* TMoveToVirtualDesktopAction::FindInterface(const model::Guid& iid) noexcept {
  if (iid == extender::IServerMessageReceiver::kIid) return static_cast<extender::IServerMessageReceiver*>(this);
  return TMessageHandlerAction::FindInterface(iid);
}

void TMoveToVirtualDesktopAction::ReplaceDesktops(DesktopList desktops) {
  std::lock_guard lock(desktopsLock_);
  // Swapped under the lock, so readers see either the whole old list or the whole new one.
  desktops_.swap(desktops);
}

DesktopList TMoveToVirtualDesktopAction::Desktops() const {
  std::lock_guard lock(desktopsLock_);
  // Returns a copy, so callers can use the list without holding the lock.
  return desktops_;
}

// ---------------------------------------------------------------------------------------
// Life cycle.

void TMoveToVirtualDesktopAction::Init(model::IItem* owner) {
  TMessageHandlerAction::Init(owner);
  // The main program's desktop lists reach actions by this name only.
  if (IWindowHandler* handler = Handler()) handler->Subscribe(GetName(), this);
  // Subscribed first, so that a push arriving now is not missed between the two steps.
  if (Desktops().empty())
    if (const std::optional<std::string> last = LastServerDesktopList()) ReplaceDesktops(ParseDesktopList(Widened(*last)));
}

void TMoveToVirtualDesktopAction::Done() {
  // Unsubscribed before the base tears down, so no later push reaches a finished action.
  if (IWindowHandler* handler = Handler()) handler->Unsubscribe(static_cast<extender::IServerMessageReceiver*>(this));
  TMessageHandlerAction::Done();
}

bool TMoveToVirtualDesktopAction::IsProperWindow(HWND wnd) {
  if (!TMessageHandlerAction::IsProperWindow(wnd)) return false;
  IWindowHandler* handler = Handler();
  // MDI windows are refused; a window with no handler is not refused here.
  return !(handler && handler->IsMDI());
}

bool TMoveToVirtualDesktopAction::IsEnabled() const {
  if (!TMessageHandlerAction::IsEnabled()) return false;
  std::lock_guard lock(desktopsLock_);
  return !desktops_.empty();
}

void TMoveToVirtualDesktopAction::OnMessageFromServer(int commandCode, const std::string& commandData) {
  // Only the desktop-list command is handled; every other code is ignored.
  if (commandCode != protocol::kCommandDesktopList) return;
  ReplaceDesktops(ParseDesktopList(Widened(commandData)));
  // This runs on the messenger client's thread, so observers are told later, on the window's loop.
  PostNotify();
}

// ---------------------------------------------------------------------------------------
// Runs.

void TMoveToVirtualDesktopAction::SetCurrentOperation(const std::wstring&, IAgent* context) {
  // Only refreshes the current operation's info; the requested name is ignored, which keeps the
  // operations fixed.
  UpdateOperationInfo(GetCurrentOperation().Get(), context);
}

bool TMoveToVirtualDesktopAction::ApplyOperation(const std::wstring& operationName, IAgent* context) {
  // With no desktop_id in the context, the plain move resolves to kTargetNone and the run returns
  // false.
  const int contextDesktop = GetContextParam(context, L"desktop_id", protocol::kTargetNone).AsInteger();
  const int target = OperationTarget(operationName, contextDesktop);
  const int switchFlag = GetContextParam(context, L"switch", 0).AsInteger();
  if (target == protocol::kTargetNone) return false;
  IWindowHandler* handler = Handler();
  const HWND wnd = handler ? handler->GetWnd() : nullptr;
  protocol::MoveRequest request;
  // The request carries the handle's low 32 bits: window handles are 32-bit values.
  request.window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(wnd));
  request.target = target;
  request.switchFlag = switchFlag;
  // Sent to the main program's virtual-desktop receiver as an encoded move request.
  return SendMainProgramRequest(protocol::kVirtualDesktopsReceiverW, protocol::kRequestMoveToDesktop,
                                protocol::EncodeMoveRequest(request));
}

// ---------------------------------------------------------------------------------------
// Menus.

bool TMoveToVirtualDesktopAction::HasMenuOfKind(TMenuKind kind, IAgent*) {
  // No options menu, matching GetMenuStructure, which returns nothing for mkOptions.
  return kind == TMenuKind::mkNormal || kind == TMenuKind::mkCaptionButton;
}

std::wstring TMoveToVirtualDesktopAction::GetMenuStructure(TMenuKind kind, IAgent*) {
  if (kind == TMenuKind::mkOptions) return {};
  IWindowHandler* handler = Handler();
  if (handler && handler->IsMDI()) return {};
  const DesktopList desktops = Desktops();
  if (desktops.empty()) return {};
  const int current = handler ? WindowCurrentDesktop(handler->GetWnd()) : protocol::kTargetNone;
  return DesktopMenuText(desktops, current, moveAndSwitch_, kind, DesktopMenuCaptionsOf(LocalizedParams()));
}

bool TMoveToVirtualDesktopAction::ExecuteMenuCommand(const std::wstring& commandName, IAgent* context,
                                                     TMenuKind kind) {
  // The base handles its own commands first; only unclaimed names are read as desktop commands.
  if (TMessageHandlerAction::ExecuteMenuCommand(commandName, context, kind)) return true;
  const DesktopMenuCommand command = ParseDesktopMenuCommand(commandName, Desktops());
  if (command.toggleMode) {
    moveAndSwitch_ = !moveAndSwitch_;
    WriteSuccessLine(moveAndSwitch_ ? L"MOVEANDSWITCH_ON" : L"MOVEANDSWITCH_OFF", context);
    // Returns false after toggling because no operation ran; the next menu is built from the new
    // moveAndSwitch_.
    return false;
  }
  if (!command.target) return false;
  // Example: with desktops {5,7}, the command MVDA_MoveToVD_switch2 gives
  // "\desktop_id=7\switch=-1\overridable_context=0". The cloned context then fixes both the target
  // and the switch flag.
  const std::wstring modifications = L"\\desktop_id=" + std::to_wstring(*command.target) + L"\\switch=" +
                                     (command.switchToTarget ? L"-1" : L"0") + L"\\overridable_context=0";
  const model::RefPtr<IAgent> clone = CloneContext(context, modifications);
  return ExecuteOperation(kMoveToDesktopOperation, clone.Get());
}

}  // namespace dl::activators
