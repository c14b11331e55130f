#pragma once
// How a stand-in that runs until told is told: `devcenter stop` (a control frame to its
// server window) or Ctrl+C / Ctrl+Break at its console. Either sets one event, so that the
// stand-in ends the way it ends on its own, writing its summary.
#include <windows.h>

#include <atomic>

#include "platform/handles.h"

namespace dl::devcenter {

class StopSignal {
 public:
  // Installs the console handler; one signal at a time in a process.
  StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  ~StopSignal();

  // Signalled once stopped; stays signalled.
  [[nodiscard]] HANDLE Handle() const noexcept { return event_.get(); }
  // Any thread; the first reason is kept ("stop_command", "ctrl_c").
  void Raise(const char* reason) noexcept;
  [[nodiscard]] const char* Reason() const noexcept;

 private:
  static BOOL WINAPI OnConsoleControl(DWORD type) noexcept;

  platform::UniqueHandle event_;
  std::atomic<const char*> reason_{nullptr};
};

}  // namespace dl::devcenter
