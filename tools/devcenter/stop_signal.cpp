/*
 * Turns Ctrl+C, Ctrl+Break and Raise calls into one event that stays set, plus the first reason
 * given. Only the instance that claims the process-wide pointer registers the console handler, and
 * only that instance removes it.
 */
#include "tools/devcenter/stop_signal.h"

#include <stdexcept>

namespace dl::devcenter {
namespace {
// The console handler runs on a thread the system makes and has no argument.
std::atomic<StopSignal*> installed{nullptr};
}  // namespace

StopSignal::StopSignal() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!event_) throw std::runtime_error("cannot create the stop event");
  StopSignal* none = nullptr;
  // A second live instance still works through Raise, but gets no console events.
  if (installed.compare_exchange_strong(none, this)) ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
}

StopSignal::~StopSignal() {
  StopSignal* self = this;
  if (installed.compare_exchange_strong(self, nullptr)) ::SetConsoleCtrlHandler(&OnConsoleControl, FALSE);
}

void StopSignal::Raise(const char* reason) noexcept {
  const char* none = nullptr;
  // Fails without effect if a reason is already stored.
  reason_.compare_exchange_strong(none, reason);
  ::SetEvent(event_.get());
}

const char* StopSignal::Reason() const noexcept {
  const char* reason = reason_.load();
  return reason ? reason : "";
}

BOOL WINAPI StopSignal::OnConsoleControl(DWORD type) noexcept {
  // Other events return FALSE so the next handler runs.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  StopSignal* signal = installed.load();
  if (!signal) return FALSE;
  signal->Raise(type == CTRL_C_EVENT ? "ctrl_c" : "ctrl_break");
  return TRUE;
}

}  // namespace dl::devcenter
