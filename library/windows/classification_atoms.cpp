/*
 * Gives each KnownClass a class name and an atom, and tests a window's class by comparing its
 * GCW_ATOM with that atom instead of reading its name. The atoms come from registering each name
 * as a clipboard format, done lazily on the first KnownClassAtom call, so callers need no set-up
 * order. HasClassName covers other names by comparing the class name. Both window tests restore
 * the thread's last error.
 */
#include "library/windows/classification_atoms.h"

#include <array>
#include <atomic>

#include "protocol/window_class_names.h"

namespace dl::windows {
namespace {
// Sizes both tables; kNames must list one name per enumerator, in the enum's order.
constexpr std::size_t kCount = static_cast<std::size_t>(KnownClass::kCount);

constexpr std::array<const wchar_t*, kCount> kNames = {
    L"TApplication",
    L"obj_App",
    protocol::kFloatingWindowClass.wide,
    protocol::kToggleWindowClass.wide,
    L"Windows.UI.Core.CoreWindow",
    L"QL_MetroFrameWindow",
    L"ApplicationFrameWindow",
    L"Modern_Sticky_Top_Window",
    L"Message",
    protocol::kTabbedContainerWindowClass.wide,
    protocol::kVirtualDesktopTaskbarClass.wide,
    protocol::kMultiMonitorTaskbarClass.wide,
    L"CabinetWClass",
    L"ExploreWClass",
    protocol::kUtilityWindowClass.wide,
    protocol::kUtilityWindowClassW.wide,
    protocol::kMessengerClientWindowClass.wide,
    protocol::kConfigBuilderMessengerClientWindowClass.wide,
    protocol::kLocalUnhookWindowClass.wide,
    protocol::kConsoleObserverWindowClass.wide,
};

// Plain values: no constructors or destructors run for them at load or unload.
std::array<std::atomic<ATOM>, kCount> g_atoms{};
// The release store after every atom store pairs with the acquire load, so a thread that reads
// true also sees all atoms.
std::atomic<bool> g_registered{false};
}  // namespace

const wchar_t* KnownClassName(KnownClass cls) noexcept {
  const auto i = static_cast<std::size_t>(cls);
  // Out-of-range values, kCount included, give an empty name instead of reading past the table.
  return i < kCount ? kNames[i] : L"";
}

void RegisterClassAtoms() noexcept {
  // Until one pass has finished, concurrent callers may each run the loop.
  if (g_registered.load(std::memory_order_acquire)) return;
  // Registering twice returns the same atom, so racing threads agree.
  for (std::size_t i = 0; i < kCount; ++i)
    g_atoms[i].store(static_cast<ATOM>(::RegisterClipboardFormatW(kNames[i])), std::memory_order_relaxed);
  // Set even when a registration returned 0, so that name keeps atom 0 and is never retried.
  g_registered.store(true, std::memory_order_release);
}

ATOM KnownClassAtom(KnownClass cls) noexcept {
  RegisterClassAtoms();
  const auto i = static_cast<std::size_t>(cls);
  // Out-of-range values give 0, which WindowHasClass treats as no match.
  return i < kCount ? g_atoms[i].load(std::memory_order_relaxed) : 0;
}

bool HasClassName(HWND wnd, const wchar_t* className) noexcept {
  if (!wnd || !className) return false;
  const DWORD saved = ::GetLastError();
  wchar_t name[256];
  // n is the number of characters copied, 0 when the handle is not a window.
  const int n = ::GetClassNameW(wnd, name, 256);
  ::SetLastError(saved);
  // Class names are matched like Windows matches them: without regard to case.
  return n > 0 && ::CompareStringOrdinal(name, n, className, -1, TRUE) == CSTR_EQUAL;
}

bool WindowHasClass(HWND wnd, KnownClass cls) noexcept {
  if (!wnd) return false;
  const ATOM wanted = KnownClassAtom(cls);
  // Without this, a window whose atom read failed (giving 0) would match a name whose registration
  // failed.
  if (wanted == 0) return false;
  const DWORD saved = ::GetLastError();
  const ATOM atom = static_cast<ATOM>(::GetClassWord(wnd, GCW_ATOM));
  ::SetLastError(saved);
  return atom == wanted;
}

}  // namespace dl::windows
