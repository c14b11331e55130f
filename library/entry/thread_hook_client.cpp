/*
 * Supplies the library's ThreadHookClient, whose handlers route service commands, position
 * changes, caption changes and window destruction to the process's rule dispatcher. They also give
 * windows marked as noninvasive their message handler's BeforeMessage and AfterMessage calls.
 * PassThrough answers true while the process is inert or the application is unloading, and
 * IsLinkThread matches the messenger client's and server's thread ids. Each handler catches and
 * records exceptions and looks the dispatcher up again, returning when none is installed. The
 * client is created once and never freed.
 */
#include "library/entry/thread_hook_client.h"

#include <cwchar>

#include "library/runtime/library_services.h"
#include "library/entry/hook_helpers.h"
#include "library/entry/process_gate.h"
#include "protocol/service_codes.h"
#include "library/runtime/shared_messages.h"
#include "library/windows/classification_atoms.h"
#include "library/windows/noninvasive_marks.h"
#include "library/rules/never_extended_classes.h"
#include "library/rules/window_marks.h"
#include "platform/callback_guard.h"

using namespace dl::windows;

namespace dl::entry {
namespace {

using protocol::kSvcCaptionChanged;
using protocol::kSvcConsiderLater;
using protocol::kSvcConsiderWindow;
using protocol::kSvcUnregisterWindow;

// Classes whose position changes count only once they are done (menus, shell bars,
// some applications that move windows while building them).
constexpr std::wstring_view kAfterPositionClasses =
    L";DV2ControlHost;BaseBar;TSSHELLWND;StrongDC++;DC++;#32768;TNASTYNAGSCREEN;";

std::wstring ClassOf(HWND wnd) {
  wchar_t name[256];
  // GetClassNameW writes at most 255 characters plus the terminator; on failure (0) the name is
  // empty, which InList never matches.
  const int n = ::GetClassNameW(wnd, name, 256);
  return n > 0 ? std::wstring(name, static_cast<std::size_t>(n)) : std::wstring();
}

bool InList(std::wstring_view list, const std::wstring& name) {
  // Wrapping the name in semicolons makes only whole entries match: "DC++" finds ";DC++;" but not
  // the tail of ";StrongDC++;".
  if (name.empty()) return false;
  std::wstring needle;
  needle.reserve(name.size() + 2);
  needle.append(L";").append(name).append(L";");
  return list.find(needle) != std::wstring_view::npos;
}

runtime::IRuleDispatcherForHooks* Dispatcher() noexcept { return runtime::Services().processHook.load(std::memory_order_acquire); }

bool IsNoninvasive(HWND wnd) noexcept {
  return windows::IsMarkedNoninvasive(wnd, runtime::Messages().noninvasiveAtom);
}

runtime::IHookMessageHandler* HandlerOf(runtime::IRuleDispatcherForHooks& hook, HWND wnd) {
  runtime::IExtenderHookView* extender = hook.GetWindowExtender(wnd);
  // nullptr when the window has no extender or the extender has no handler.
  return extender ? extender->GetMessageHandler() : nullptr;
}

void ServiceCommand(runtime::IRuleDispatcherForHooks& hook, HWND wnd, WPARAM code, LPARAM arg) {
  if (IsConsoleObserver(wnd)) wnd = ConsoleRealWindow(wnd);
  // kSvcConsiderWindow is acted on only for top-level application windows, and
  // kSvcUnregisterWindow only for windows without an extender, with the low 32 bits of arg as the
  // int argument; other codes are ignored here.
  if (code == kSvcConsiderWindow) {
    if (IsTopLevelApplicationWindow(wnd)) hook.ConsiderWindow(wnd, 0, runtime::Messages().service, 0);
  } else if (code == kSvcUnregisterWindow) {
    if (!hook.GetWindowExtender(wnd))
      hook.UnregisterWindow(wnd, static_cast<int>(static_cast<std::uint32_t>(arg & 0xFFFFFFFF)));
  }
}

void PositionChange(const CWPSTRUCT& m) {
  HWND wnd = m.hwnd;
  const std::wstring cls = ClassOf(wnd);
  // The shell view is skipped. In shell-view compatibility mode, or for NUIDialog, the decision is
  // deferred by posting kSvcConsiderLater to the window's queue.
  if (cls == L"SHELLDLL_DefView") return;
  if (ProcessGate().shellViewCompat || cls == L"NUIDialog") {
    ::PostMessageW(wnd, runtime::Messages().service, kSvcConsiderLater, 0);
    return;
  }
  const bool afterOnly = InList(kAfterPositionClasses, cls);
  // Each class counts on one message only: listed classes on WM_WINDOWPOSCHANGED, all others on
  // WM_WINDOWPOSCHANGING. For example, #32768 with WM_WINDOWPOSCHANGING gives false != true, so it
  // returns.
  if ((m.message == WM_WINDOWPOSCHANGED) != afterOnly) return;
  runtime::IRuleDispatcherForHooks* hook = Dispatcher();
  if (!hook) return;
  const bool observer = IsConsoleObserver(wnd);
  if (observer) wnd = ConsoleRealWindow(wnd);
  if (hook->WindowIsUnbinding(wnd)) return;
  // An observer has already been mapped to its real window, which is why it skips the top-level
  // test.
  if (!observer && !IsTopLevelApplicationWindow(wnd)) return;
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.lParam);
  // Only the SWP_SHOWWINDOW bit is passed on, or 0 when lParam is null.
  const UINT showing = pos ? (pos->flags & SWP_SHOWWINDOW) : 0;
  hook->ConsiderWindow(wnd, 0, m.message, showing);
}

class LibraryClient final : public ThreadHookClient {
 public:
  bool PassThrough() noexcept override { return ProcessGate().inert || ApplicationIsUnloadingSafe(); }

  // Without a messenger there is no link thread; an exception from the client also counts as not a
  // link thread.
  bool IsLinkThread(DWORD threadId) noexcept override {
    auto* messenger = runtime::Services().messenger.load(std::memory_order_acquire);
    if (!messenger) return false;
    try {
      return threadId == messenger->GetClientThreadId() || threadId == messenger->GetServerThreadId();
    } catch (...) {
      return false;
    }
  }

  void OnCallWndProc(const CWPSTRUCT& m) noexcept override {
    try {
      const UINT service = runtime::Messages().service;
      // service is checked for zero first, so message 0 is never taken for a service message.
      if (service && m.message == service) {
        if (runtime::IRuleDispatcherForHooks* hook = Dispatcher()) ServiceCommand(*hook, m.hwnd, m.wParam, m.lParam);
      } else if (m.message == WM_WINDOWPOSCHANGING || m.message == WM_WINDOWPOSCHANGED) {
        PositionChange(m);
      }
      // Runs regardless of the branches above: a noninvasive window's handler sees each message
      // that reaches this handler, with result 0 in the record.
      if (runtime::IRuleDispatcherForHooks* hook = Dispatcher(); hook && IsNoninvasive(m.hwnd)) {
        if (runtime::IHookMessageHandler* handler = HandlerOf(*hook, m.hwnd)) {
          runtime::TMessageRecord record{m.message, m.wParam, m.lParam, 0};
          handler->BeforeMessage(record);
        }
      }
    } catch (...) {
      platform::RecordCallbackFailure("thread_hook_client: OnCallWndProc");
    }
  }

  void OnCallWndProcRet(const CWPRETSTRUCT& m) noexcept override {
    try {
      runtime::IRuleDispatcherForHooks* hook = Dispatcher();
      if (!hook) return;
      const UINT service = runtime::Messages().service;
      const bool observer = IsConsoleObserver(m.hwnd);
      // WM_SETTEXT counts as a caption change when it returned nonzero, or always for a console
      // observer; the kSvcCaptionChanged service notice counts too.
      const bool setText = m.message == WM_SETTEXT && (m.lResult != 0 || observer);
      const bool captionNotice = service && m.message == service && m.wParam == kSvcCaptionChanged;
      if (setText || captionNotice) {
        // An observer's WM_SETTEXT is deferred by posting kSvcCaptionChanged back to the observer,
        // while the notice itself goes to the dispatcher for the real console window.
        if (observer) {
          if (setText)
            ::PostMessageW(m.hwnd, service, kSvcCaptionChanged, 0);
          else
            hook->OnCaptionChanged(ConsoleRealWindow(m.hwnd), m.message, 0);
        } else {
          // For an ordinary window the dispatcher gets the message id and lParam, which for
          // WM_SETTEXT is the text pointer.
          hook->OnCaptionChanged(m.hwnd, m.message, m.lParam);
        }
        return;
      }
      if (m.message == WM_SETTEXT) {
        // A zero result is not proof that the caption stayed: Wine 8 hands this hook 0 for a
        // WM_SETTEXT sent from another process (its SetWindowTextW) although the window took
        // the text. The text pointer is not trusted then; the dispatcher reads the caption
        // itself, which costs one read when the text really was refused.
        hook->OnCaptionChanged(m.hwnd, 0, 0);
      }
      // Noninvasive marks are forgotten first; the registration is dropped only when the window is
      // registered or extended. The early return means no AfterMessage for WM_NCDESTROY.
      if (m.message == WM_NCDESTROY) {
        windows::ForgetNoninvasive(m.hwnd);
        // A window that goes takes its registration with it; otherwise its handle, reused
        // by a later window, would still count as registered.
        if (hook->IsWindowRegistered(m.hwnd) || hook->IsWindowExtended(m.hwnd))
          hook->UnregisterWindow(m.hwnd, protocol::kUnregDestroyed);
        return;
      }
      // The handler's AfterMessage gets the real result and handled set to true.
      if (IsNoninvasive(m.hwnd)) {
        if (runtime::IHookMessageHandler* handler = HandlerOf(*hook, m.hwnd)) {
          runtime::TMessageRecord record{m.message, m.wParam, m.lParam, m.lResult};
          handler->AfterMessage(record, true);
        }
      }
    } catch (...) {
      platform::RecordCallbackFailure("thread_hook_client: OnCallWndProcRet");
    }
  }

  void OnParkedTrampolineWindowDestroyed(HWND window) noexcept override {
    try {
      runtime::IRuleDispatcherForHooks* hook = Dispatcher();
      // An extended window is unregistered as destroyed; any other window only has its marks
      // removed.
      if (hook && hook->IsWindowExtended(window))
        hook->UnregisterWindow(window, protocol::kUnregDestroyed);
      else
        rules::RemoveWindowMarks(window);
    } catch (...) {
      platform::RecordCallbackFailure("thread_hook_client: OnParkedTrampolineWindowDestroyed");
    }
  }

  void OnWindowEvent(DWORD event, HWND window) noexcept override {
    try {
      // Floating and toggle windows, and classes that are never extended, get no event handling at
      // all.
      if (windows::WindowHasClass(window, windows::KnownClass::kFloatingWindow) ||
          windows::WindowHasClass(window, windows::KnownClass::kToggleWindow))
        return;
      if (rules::IsNeverExtendedClass(ClassOf(window))) return;
      switch (event) {
        case EVENT_OBJECT_NAMECHANGE:
          if (runtime::IRuleDispatcherForHooks* hook = Dispatcher()) hook->OnCaptionChanged(window, 0, 0);
          break;
        case EVENT_OBJECT_SHOW:
          // The get-message hook is where a reduced-hook process sees its windows.
          if (ProcessGate().reducedHook) ::PostMessageW(window, WM_NULL, 0, 0);
          break;
        default:
          break;
      }
    } catch (...) {
      platform::RecordCallbackFailure("thread_hook_client: OnWindowEvent");
    }
  }

 private:
  // An exception from ApplicationIsUnloading counts as unloading, so a failure leads to passing
  // through.
  static bool ApplicationIsUnloadingSafe() noexcept {
    try {
      return ApplicationIsUnloading();
    } catch (...) {
      return true;
    }
  }
};

}  // namespace

ThreadHookClient& LibraryThreadHookClient() noexcept {
  // Created on the first call through thread-safe static initialisation and never deleted, so the
  // returned reference stays valid even after static destructors have run.
  static LibraryClient* client = new LibraryClient();
  return *client;
}

}  // namespace dl::entry
