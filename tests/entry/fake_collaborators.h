/*
 * Minimal implementations of the runtime hook interfaces that only record or return what the test
 * sets. FakeDispatcher hands its one FakeExtender out for a single window, and that extender's
 * FakeMessageHandler logs every BeforeMessage and AfterMessage call. A test fills the public
 * fields before driving the hooks and reads the recorded vectors afterwards. FakeApplication and
 * FakeMessenger expose the unloading, restart and state answers as plain fields.
 */
#pragma once
// Stand-ins for the dispatcher, extender, application and messenger, so that the real hook
// procedures can be driven on a real window of this thread.
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "library/runtime/library_services.h"

namespace dl::entry::test {

// One recorded OnCaptionChanged call, kept in call order in FakeDispatcher::captions.
struct CaptionCall {
  HWND wnd;
  UINT message;
  LPARAM caption;
};

class FakeMessageHandler : public runtime::IHookMessageHandler {
 public:
  bool BeforeMessage(runtime::TMessageRecord& message) override {
    before.push_back(message);
    // Answers handled only when the message equals claim, so a test picks the one message to
    // claim.
    return message.Msg == claim;
  }
  void AfterMessage(runtime::TMessageRecord& message, bool flag) override {
    after.push_back(message);
    // afterFlags runs parallel to after: the flag at index i belongs to the record at index i.
    afterFlags.push_back(flag);
  }
  UINT claim = 0;  // BeforeMessage answers handled for this message
  std::vector<runtime::TMessageRecord> before;
  std::vector<runtime::TMessageRecord> after;
  std::vector<bool> afterFlags;
};

class FakeExtender : public runtime::IExtenderHookView {
 public:
  runtime::IHookMessageHandler* GetMessageHandler() override { return &handler; }
  // Never finds an action, so the only handler reachable through this extender is the one from
  // GetMessageHandler.
  runtime::IHookMessageHandler* FindAction(const wchar_t*) override { return nullptr; }
  // Only counts calls, so a test can check how many times the hook was reset.
  void ResetHook() override { ++resets; }
  FakeMessageHandler handler;
  int resets = 0;
};

class FakeDispatcher : public runtime::IRuleDispatcherForHooks {
 public:
  bool IsActive() override {
    // Checked before active, so a throwing dispatcher throws whatever active holds.
    if (throwOnActive) throw std::runtime_error("dispatcher failure");
    return active;
  }
  void RegisterWindow(HWND, int) override {}
  void UnregisterWindow(HWND, int) override {}
  void CheckVisibleWindow(HWND, bool) override {}
  bool IsWindowExtended(HWND wnd) override { return wnd == extendedWindow; }
  bool IsWindowRegistered(HWND) override { return false; }
  bool HasWindowParams(HWND) override { return false; }
  std::vector<HWND> GetExtendedWindowsList() override { return {}; }
  // The extender is returned only for the window that equals extendedWindow.
  runtime::IExtenderHookView* GetWindowExtender(HWND wnd) override { return wnd == extendedWindow ? &extender : nullptr; }
  void OnCaptionChanged(HWND wnd, UINT message, LPARAM caption) override {
    // Sets a last error inside the call only when lastErrorInCall is nonzero, so a caller can be
    // checked for restoring its own last error.
    if (lastErrorInCall) ::SetLastError(lastErrorInCall);
    captions.push_back({wnd, message, caption});
  }
  bool WindowIsUnbinding(HWND) override { return false; }
  void RefreshWindowState(HWND wnd, bool force) override {
    refreshed.push_back(wnd);
    // Holds only the force flag of the latest call.
    refreshForced = force;
  }
  void ConsiderWindow(HWND, int, UINT, UINT) override {}

  bool active = true;
  bool throwOnActive = false;
  DWORD lastErrorInCall = 0;
  HWND extendedWindow = nullptr;
  FakeExtender extender;
  std::vector<CaptionCall> captions;
  std::vector<HWND> refreshed;
  bool refreshForced = false;
};

class FakeApplication : public runtime::IEmbeddedApplication {
 public:
  void Init() override {}
  void Done() override {}
  bool IsUnloading() override { return unloading; }
  void OnReloading() override {
    ++reloads;
    // Reloading clears unloading, so IsUnloading answers false after it.
    unloading = false;
  }
  bool NeedWinEventHook(DWORD) override { return false; }
  void Release() override {}
  bool unloading = false;
  int reloads = 0;
};

class FakeMessenger : public runtime::IMessengerClient {
 public:
  bool NeedRestart() override { return needRestart; }
  // Restart only counts; the state GetState reports stays whatever the test put in state.
  void Restart() override { ++restarts; }
  int GetState() override { return state; }
  void Done() override {}
  DWORD GetServerThreadId() override { return 0; }
  DWORD GetClientThreadId() override { return 0; }
  bool needRestart = false;
  int state = 0;
  int restarts = 0;
};

}  // namespace dl::entry::test
