/*
 * Chooses a caption time-out per window by sending one WM_NULL probe to the window's thread and
 * remembering the outcome, so each thread is probed at most once per object.
 */
#include "library/rules/unanswering_threads.h"

#include <algorithm>

#include "library/windows/classification_logic.h"

using namespace dl::windows;

namespace dl::rules {
namespace {
bool Has(const std::vector<DWORD>& list, DWORD id) { return std::find(list.begin(), list.end(), id) != list.end(); }
}  // namespace

unsigned UnansweringThreads::CaptionTimeoutFor(HWND wnd) {
  const DWORD thread = ::GetWindowThreadProcessId(wnd, nullptr);
  if (thread == 0 || thread == ::GetCurrentThreadId() || Has(answered_, thread)) return windows::kCaptionTimeoutMs;
  // A thread that failed its earlier probe gets 0, so its caption is read without sending a
  // message.
  if (Has(silent_, thread)) return 0;
  DWORD_PTR ignored = 0;
  const bool answers = ::SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                             windows::kCaptionTimeoutMs, &ignored) != 0;
  (answers ? answered_ : silent_).push_back(thread);
  return answers ? windows::kCaptionTimeoutMs : 0;
}

}  // namespace dl::rules
