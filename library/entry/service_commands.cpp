/*
 * Dispatches the library's service-message commands, selected by wParam, to small handlers that
 * act on the process's rule-dispatcher hook, the mouse capture, the trampoline releaser or the
 * diagnostics link. Each handler returns kSwallow when it has dealt with the message and kContinue
 * to let it pass on, which also happens when no dispatcher is installed or the window does not
 * qualify. The caption and refresh handlers map a console observer to its real console window
 * before the dispatcher sees it.
 */
#include "library/entry/service_commands.h"

#include <cstdint>

#include "library/entry/messenger_binding.h"

#include "library/runtime/library_services.h"
#include "library/entry/hook_helpers.h"
#include "library/windows/classification_windows.h"
#include "library/entry/library_init.h"
#include "protocol/entry_state.h"
#include "protocol/service_codes.h"
#include "library/runtime/shared_messages.h"

using namespace dl::windows;

namespace dl::entry {
namespace {

// Yields the dispatcher only while it reports itself active; callers then let the message continue
// instead of acting.
runtime::IRuleDispatcherForHooks* ActiveDispatcher() {
  auto* hook = runtime::Services().processHook.load(std::memory_order_acquire);
  return hook && hook->IsActive() ? hook : nullptr;
}

ServiceOutcome CaptionChanged(const MSG& msg) {
  runtime::IRuleDispatcherForHooks* hook = ActiveDispatcher();
  if (!hook) return ServiceOutcome::kContinue;
  const UINT service = runtime::Messages().service;
  // For a console observer, the real window gets the caption notice, and its AltMinimize action,
  // if the extender has one, sees the service message as an AfterMessage with result 0 and handled
  // false.
  if (IsConsoleObserver(msg.hwnd)) {
    HWND real = ConsoleRealWindow(msg.hwnd);
    hook->OnCaptionChanged(real, service, 0);
    if (runtime::IExtenderHookView* extender = hook->GetWindowExtender(real)) {
      if (runtime::IHookMessageHandler* action = extender->FindAction(L"AltMinimize")) {
        runtime::TMessageRecord record{msg.message, msg.wParam, msg.lParam, 0};
        action->AfterMessage(record, false);
      }
    }
  } else {
    hook->OnCaptionChanged(msg.hwnd, service, 0);
  }
  return ServiceOutcome::kSwallow;
}

ServiceOutcome ConsiderLater(const MSG& msg) {
  // Message-only windows, windows that are not top-level application windows and windows being
  // unbound are not considered, and only a considered window's message is swallowed; unlike the
  // caption handler, this one does not require an active dispatcher.
  if (windows::IsMessageOnlyWindow(msg.hwnd)) return ServiceOutcome::kContinue;
  auto* hook = runtime::Services().processHook.load(std::memory_order_acquire);
  if (hook && IsTopLevelApplicationWindow(msg.hwnd) && !hook->WindowIsUnbinding(msg.hwnd)) {
    hook->ConsiderWindow(msg.hwnd, 0, runtime::Messages().service, 0);
    return ServiceOutcome::kSwallow;
  }
  return ServiceOutcome::kContinue;
}

ServiceOutcome RestoreHook(const MSG& msg) {
  auto* hook = runtime::Services().processHook.load(std::memory_order_acquire);
  if (!hook) return ServiceOutcome::kContinue;
  const UINT service = runtime::Messages().service;
  // The window is asked itself; only a reply other than kSvcHookInPlace, on a window that has an
  // extender, leads to a reset.
  if (::SendMessageW(msg.hwnd, service, protocol::kSvcQueryHookInPlace, 0) == protocol::kSvcHookInPlace) return ServiceOutcome::kContinue;
  runtime::IExtenderHookView* extender = hook->GetWindowExtender(msg.hwnd);
  if (!extender) return ServiceOutcome::kContinue;
  // Reset, then unregister, then consider again; each SendMessageW completes before the next one
  // starts.
  extender->ResetHook();
  ::SendMessageW(msg.hwnd, service, protocol::kSvcUnregisterWindow, 0);
  ::SendMessageW(msg.hwnd, service, protocol::kSvcConsiderWindow, 0);
  return ServiceOutcome::kSwallow;
}

ServiceOutcome RefreshWindowState(const MSG& msg) {
  runtime::IRuleDispatcherForHooks* hook = ActiveDispatcher();
  if (!hook) return ServiceOutcome::kContinue;
  HWND wnd = IsConsoleObserver(msg.hwnd) ? ConsoleRealWindow(msg.hwnd) : msg.hwnd;
  hook->RefreshWindowState(wnd, true);
  return ServiceOutcome::kSwallow;
}

ServiceOutcome AnswerEntryState(const MSG& msg) {
  // lParam carries the window to answer; the reply is posted, not sent, and packs the current
  // entry state with this process's id.
  HWND answer = reinterpret_cast<HWND>(msg.lParam);
  ::PostMessageW(answer, runtime::Messages().service, protocol::kSvcDebugEntryStateReply,
                 protocol::PackEntryStateReply(CurrentEntryState(), ::GetCurrentProcessId()));
  return ServiceOutcome::kSwallow;
}

}  // namespace

// Only wParam selects the command; unknown codes continue unchanged.
ServiceOutcome HandleServiceCommand(MSG& msg) {
  switch (msg.wParam) {
    case protocol::kSvcCaptionChanged:
      return CaptionChanged(msg);
    case protocol::kSvcConsiderLater:
      return ConsiderLater(msg);
    case protocol::kSvcRestoreHook:
      return RestoreHook(msg);
    case protocol::kSvcSetCapture:
      ::SetCapture(reinterpret_cast<HWND>(msg.lParam));
      return ServiceOutcome::kSwallow;
    case protocol::kSvcReleaseCapture:
      ::ReleaseCapture();
      return ServiceOutcome::kSwallow;
    case protocol::kSvcReleaseTrampoline:
      // The releaser is optional; the message is swallowed even when none is installed.
      if (auto release = runtime::Services().releaseTrampoline.load(std::memory_order_acquire)) release(msg.lParam);
      return ServiceOutcome::kSwallow;
    case protocol::kSvcRefreshWindowState:
      return RefreshWindowState(msg);
    case protocol::kSvcDebugEntryStateQuery:
      return AnswerEntryState(msg);
    case protocol::kSvcDebugLinkRequest:
      // Only the low 32 bits of lParam form the command code, reinterpreted as a signed int; for
      // example 0x100000005 gives 5.
      SendDiagnosticRequest(static_cast<int>(static_cast<std::uint32_t>(msg.lParam & 0xFFFFFFFF)),
                            CurrentEntryState());
      return ServiceOutcome::kSwallow;
    default:
      return ServiceOutcome::kContinue;
  }
}

}  // namespace dl::entry
