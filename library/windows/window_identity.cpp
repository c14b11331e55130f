/*
 * Reads identity facts from windows that may belong to other processes. SystemWindowTextSource
 * adapts system calls to the WindowTextSource interface that ComposeClassName and ComposeCaption
 * consume. Caption queries use message timeouts, so an unresponsive window costs at most the
 * timeout. RootWindow climbs owners and parents, then for some classes swaps in a main window
 * found among the same process's top-level windows. ProcessOfWindow, ImagePathOfProcess and
 * FindProcessByExecutableName map windows and names to processes, falling back step by step when a
 * query is refused.
 */
#include "library/windows/window_identity.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "library/windows/process_flags.h"
#include "platform/window_enumeration.h"
#include "platform/callback_guard.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace dl::windows {
namespace {
// A WindowRef is the handle reinterpreted, so a round trip through ToRef gives back the same HWND.
HWND ToHwnd(WindowRef wnd) noexcept { return reinterpret_cast<HWND>(wnd); }
WindowRef ToRef(HWND wnd) noexcept { return reinterpret_cast<WindowRef>(wnd); }

constexpr int kMaxRootWalk = 64;  // owner chains are short; this only stops loops

// Each query waits at most timeoutMs for a foreign window, and a failure or timeout gives nullopt
// so callers can fall back. The W or A variant is chosen to match the window's character set.
std::optional<LRESULT> SendWithTimeout(HWND wnd, bool unicode, UINT msg, WPARAM wParam, LPARAM lParam,
                                       unsigned timeoutMs) noexcept {
  DWORD_PTR result = 0;
  const LRESULT ok = unicode ? ::SendMessageTimeoutW(wnd, msg, wParam, lParam, 0, timeoutMs, &result)
                             : ::SendMessageTimeoutA(wnd, msg, wParam, lParam, 0, timeoutMs, &result);
  if (!ok) return std::nullopt;
  return static_cast<LRESULT>(result);
}

// The owner is tried first. The parent step rejects the desktop and the desktop's own parent, and
// GWLP_HWNDPARENT is the last source. Any result that is the desktop or no longer a window ends
// the walk with nullptr.
HWND NextUp(HWND wnd, HWND desktop) noexcept {
  HWND next = ::GetWindow(wnd, GW_OWNER);
  if (!next) {
    next = ::GetAncestor(wnd, GA_PARENT);
    if (next == desktop || next == ::GetAncestor(desktop, GA_PARENT)) next = nullptr;
  }
  if (!next) next = reinterpret_cast<HWND>(::GetWindowLongPtrW(wnd, GWLP_HWNDPARENT));
  if (next == desktop || (next && !::IsWindow(next))) return nullptr;
  return next;
}

// A last resort that needs no handle on the process: the toolhelp entry gives the executable's
// file name, or an empty string when the process is not in the snapshot.
std::wstring SnapshotExecutableName(DWORD processId) {
  platform::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok; ok = ::Process32NextW(snapshot.get(), &entry))
    if (entry.th32ProcessID == processId) return entry.szExeFile;
  return {};
}
}  // namespace

std::wstring ClassNameOf(HWND wnd) {
  wchar_t buffer[256];
  // A null handle or a failed query yields an empty string, and the 256-character buffer limits
  // names to 255 characters.
  const int n = wnd ? ::GetClassNameW(wnd, buffer, 256) : 0;
  return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : std::wstring();
}

std::wstring SystemWindowTextSource::ClassName(WindowRef wnd) const { return ClassNameOf(ToHwnd(wnd)); }

WindowRef SystemWindowTextSource::FirstChild(WindowRef wnd) const {
  return ToRef(::GetWindow(ToHwnd(wnd), GW_CHILD));
}

bool SystemWindowTextSource::IsConsoleWindow(WindowRef wnd) const {
  return IsConsoleClass(ClassNameOf(ToHwnd(wnd)), OsFlags().win7OrLater);
}

std::optional<std::wstring> SystemWindowTextSource::AskedText(WindowRef ref, unsigned timeoutMs) const {
  const HWND wnd = ToHwnd(ref);
  const bool unicode = ::IsWindowUnicode(wnd) != FALSE;
  const auto length = SendWithTimeout(wnd, unicode, WM_GETTEXTLENGTH, 0, 0, timeoutMs);
  // A failed or timed-out length query, or a negative length, gives nullopt so the caller can fall
  // back to the stored text.
  if (!length || *length < 0) return std::nullopt;
  // Room for the capped length plus the terminator: a reported length of 10 gives 11, and one of
  // 100000 gives 32769.
  const std::size_t capacity = std::min<std::size_t>(static_cast<std::size_t>(*length), kMaxAskedCaptionLength) + 1;
  if (unicode) {
    std::vector<wchar_t> buffer(capacity, L'\0');
    const auto copied = SendWithTimeout(wnd, true, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()),
                                        timeoutMs);
    if (!copied) return std::nullopt;
    // The copied count is clamped to 0..capacity-1, so a window that reports more than it wrote
    // can't push the view past the buffer.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<LRESULT>(*copied, 0)), capacity - 1);
    return std::wstring(CutAtFirstZero(std::wstring_view(buffer.data(), n)));
  }
  // An ANSI window counts its text in bytes of the ANSI code page.
  std::vector<char> buffer(capacity, '\0');
  const auto copied =
      SendWithTimeout(wnd, false, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()), timeoutMs);
  if (!copied) return std::nullopt;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<LRESULT>(*copied, 0)), capacity - 1);
  std::string_view text(buffer.data(), n);
  if (auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  return platform::AnsiToWide(text);
}

std::optional<std::wstring> SystemWindowTextSource::StoredText(WindowRef ref) const {
  wchar_t buffer[kMaxStoredCaptionLength + 1] = {};
  ::SetLastError(0);
  // InternalGetWindowText returns 0 both for an empty caption and for a failure. The last error
  // was cleared beforehand, so only a failure leaves it nonzero.
  const int n = ::InternalGetWindowText(ToHwnd(ref), buffer, static_cast<int>(kMaxStoredCaptionLength + 1));
  if (::GetLastError() != 0) return std::nullopt;
  return std::wstring(CutAtFirstZero(std::wstring_view(buffer, static_cast<std::size_t>(std::max(n, 0)))));
}

std::wstring ComposedClassName(HWND wnd) {
  platform::LastErrorGuard keepError;
  // SystemWindowTextSource has no fields, so a temporary serves for each call.
  return ComposeClassName(SystemWindowTextSource{}, ToRef(wnd));
}

std::wstring ComposedCaption(HWND wnd, unsigned timeoutMs) {
  platform::LastErrorGuard keepError;
  return ComposeCaption(SystemWindowTextSource{}, ToRef(wnd), timeoutMs);
}

HWND RootWindow(HWND wnd) {
  platform::LastErrorGuard keepError;
  // A null or dead handle is returned as given.
  if (!wnd || !::IsWindow(wnd)) return wnd;
  const HWND desktop = ::GetDesktopWindow();
  HWND root = wnd;
  for (int i = 0; i < kMaxRootWalk; ++i) {
    HWND next = NextUp(root, desktop);
    // Reaching the start window again means the chain loops, so the walk stops and keeps the last
    // window reached.
    if (!next || next == wnd) break;
    root = next;
  }

  // Only some root classes trigger a main-window search. found stays null when no top-level window
  // of the root's process has a class the search accepts, and then root is kept.
  const MainWindowSearch search = MainWindowSearchFor(ClassNameOf(root));
  if (search == MainWindowSearch::kNone) return root;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(root, &processId);
  if (processId == 0) return root;
  HWND found = nullptr;
  platform::ForEachTopLevelWindow([&](HWND candidate) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(candidate, &pid);
    if (pid != processId || !IsSearchedMainWindowClass(search, ClassNameOf(candidate))) return true;
    found = candidate;
    return false;
  });
  return found ? found : root;
}

DWORD ProcessOfWindow(HWND wnd) noexcept {
  platform::LastErrorGuard keepError;
  DWORD pid = 0;
  // A zero thread id means the window is gone, and 0 is returned.
  if (!::GetWindowThreadProcessId(wnd, &pid)) return 0;
  // The class-name read allocates and may throw, which this noexcept function must not let escape.
  // A failure is recorded and the plain process id is returned.
  try {
    if (CurrentProcessFlags().consoleHost && ClassNameOf(wnd) == L"ConsoleWindowClass") {
      // The console host keeps the console's client process in the window data.
      const auto client = static_cast<DWORD>(::GetWindowLongPtrW(wnd, 0));
      if (client != 0) return client;
    }
  } catch (...) {
    platform::RecordCallbackFailure("window_identity: ProcessOfWindow");
  }
  return pid;
}

std::wstring ImagePathOfProcess(DWORD processId, bool allowLimitedQuery) {
  platform::LastErrorGuard keepError;
  // The own process answers from the cache in lower case, while other processes come back in
  // whatever case the system reports.
  if (processId == ::GetCurrentProcessId()) return Executable().lowerPath;
  std::wstring path;
  // Three sources are tried in turn, each only while the path is still empty. First full query
  // rights with the module file name, then (if allowed) limited rights with the full image name,
  // then the process snapshot.
  if (platform::UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
      process) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameExW(process.get(), nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n > 0) path.assign(buffer, n);
  }
  if (path.empty() && allowLimitedQuery) {
    if (platform::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId)); process) {
      wchar_t buffer[MAX_PATH * 4];
      DWORD size = static_cast<DWORD>(std::size(buffer));
      if (::QueryFullProcessImageNameW(process.get(), 0, buffer, &size)) path.assign(buffer, size);
    }
  }
  if (path.empty()) path = SnapshotExecutableName(processId);
  // A snapshot name without a separator fails the long-path rule and comes back as is.
  return ApplyLongPathRule(std::move(path));
}

DWORD FindProcessByExecutableName(const std::wstring& name, DWORD parentProcessId) {
  platform::LastErrorGuard keepError;
  const std::wstring lowerName = ToLowerSystem(name);
  if (lowerName.empty()) return 0;
  // The own name returns the current process at once, whatever parentProcessId is.
  if (lowerName == Executable().lowerName) return ::GetCurrentProcessId();
  platform::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok; ok = ::Process32NextW(snapshot.get(), &entry)) {
    // Names are compared lower-cased on both sides, and the first entry in snapshot order that
    // passes the parent filter wins.
    if (parentProcessId != 0 && entry.th32ParentProcessID != parentProcessId) continue;
    if (ToLowerSystem(entry.szExeFile) == lowerName) return entry.th32ProcessID;
  }
  return 0;
}

int PlacementState(HWND wnd) noexcept {
  platform::LastErrorGuard keepError;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  // A window that is gone gives 0; otherwise the show command is mapped to a state.
  if (!::GetWindowPlacement(wnd, &placement)) return 0;
  return PlacementStateFromShowCommand(placement.showCmd);
}

}  // namespace dl::windows
