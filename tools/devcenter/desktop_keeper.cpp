/*
 * Keeps the list of virtual desktops and which one is current. It places top-level windows on
 * desktops by writing the window properties the library reads, and it shows or hides each placed
 * window to match the current desktop. Move decodes a request, finds the window's root owner and
 * the target desktop, tags the root and remembers it in placed_. Switch and SetDesktops change the
 * current desktop. Each of the three calls ApplyVisibility, which first forgets destroyed windows
 * and then hides those that are neither on the current desktop nor on all desktops.
 */
#include "tools/devcenter/desktop_keeper.h"

#include <algorithm>

#include "library/model/hex.h"
#include "platform/text.h"
#include "tools/devcenter/recorder.h"

namespace dl::devcenter {
namespace {

// The high bit with a zero id means every desktop; ApplyVisibility reads a nonzero property whose
// id bits are zero in that way.
constexpr std::uintptr_t kAllDesktopsValue = 0x80000000u;

// What the library reads: 0 for no desktop, the id, or the high bit alone for all desktops.
std::uintptr_t PropertyValue(std::int32_t desktop) {
  return desktop == protocol::kTargetAllDesktops ? kAllDesktopsValue : static_cast<std::uintptr_t>(desktop);
}

std::uint32_t DesktopOf(HWND root) {
  const auto value = reinterpret_cast<std::uintptr_t>(::GetPropW(root, protocol::kDesktopIdProperty));
  // Only the low 32 bits of the property are kept.
  return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

// Requests carry a handle's low 32 bits; handles are sign-extended 32-bit values.
HWND WindowFromRequest(std::uint32_t low) {
  // Sign extension on a 64-bit build, for example: 0xFFFF1234 becomes the int32 value -60876 and
  // then the handle 0xFFFFFFFFFFFF1234.
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(low)));
}

std::uint64_t HandleValue(HWND wnd) { return reinterpret_cast<std::uintptr_t>(wnd); }

}  // namespace

// For example, desktops {1, "A"} and {2, "B"} give the text "1=A;2=B", which is converted to ANSI
// and then to hex.
std::string DesktopListData(const std::vector<DesktopSpec>& desktops) {
  std::wstring text;
  for (const DesktopSpec& d : desktops) {
    if (!text.empty()) text += L';';
    text += std::to_wstring(d.id) + L"=" + d.name;
  }
  const std::wstring hex = model::AnsiToHex(platform::WideToAnsi(text));
  return std::string(hex.begin(), hex.end());
}

std::optional<std::int32_t> ResolveDesktopTarget(const std::vector<DesktopSpec>& desktops, std::uint32_t from,
                                                 std::int32_t target) noexcept {
  // An empty desktop list resolves no target at all, not even "all desktops".
  if (desktops.empty()) return std::nullopt;
  if (target == protocol::kTargetAllDesktops) return target;
  if (target > 0) {
    const bool known = std::any_of(desktops.begin(), desktops.end(),
                                   [&](const DesktopSpec& d) { return d.id == static_cast<std::uint32_t>(target); });
    return known ? std::optional<std::int32_t>(target) : std::nullopt;
  }
  // Zero and negative values other than next and previous are rejected.
  if (target != protocol::kTargetNextDesktop && target != protocol::kTargetPreviousDesktop) return std::nullopt;
  const auto at = std::find_if(desktops.begin(), desktops.end(), [&](const DesktopSpec& d) { return d.id == from; });
  const std::size_t n = desktops.size();
  // When `from` is not in the list, the first desktop is returned for both next and previous.
  std::size_t index = at == desktops.end() ? 0 : static_cast<std::size_t>(at - desktops.begin());
  // Stepping wraps around: with ids {1,2,3} and from 1, previous gives index (0+3-1)%3 = 2, which
  // is id 3, and next from 3 gives index 0, which is id 1.
  if (at != desktops.end()) index = target == protocol::kTargetNextDesktop ? (index + 1) % n : (index + n - 1) % n;
  return static_cast<std::int32_t>(desktops[index].id);
}

bool DesktopKeeper::SetDesktops(std::vector<DesktopSpec> desktops, std::optional<std::uint32_t> current) {
  // The requested current desktop is kept only if it is in the new list. Otherwise the first
  // desktop becomes current, or 0 for an empty list.
  std::uint32_t chosen = desktops.empty() ? 0 : desktops.front().id;
  if (current && std::any_of(desktops.begin(), desktops.end(), [&](const DesktopSpec& d) { return d.id == *current; }))
    chosen = *current;
  // Windows are reshown or hidden only when the list or the current desktop actually changed.
  const bool changed = desktops != desktops_ || chosen != current_;
  desktops_ = std::move(desktops);
  current_ = chosen;
  if (changed) ApplyVisibility();
  return changed;
}

nlohmann::json DesktopKeeper::Move(std::string_view commandData) {
  const std::optional<protocol::MoveRequest> request = protocol::DecodeMoveRequest(commandData);
  if (!request) return {{"ok", false}, {"reason", "malformed request"}};
  nlohmann::json fields = {{"window", request->window}, {"target", request->target}, {"switch", request->switchFlag}};
  const HWND wnd = WindowFromRequest(request->window);
  // GA_ROOTOWNER moves the whole owner chain's top window, so naming a child or an owned popup
  // places its main window.
  const HWND root = wnd && ::IsWindow(wnd) ? ::GetAncestor(wnd, GA_ROOTOWNER) : nullptr;
  if (!root) {
    fields["ok"] = false;
    fields["reason"] = "no such window";
    return fields;
  }
  // The mask drops the all-desktops bit; a root with no desktop property, or one on all desktops,
  // gives 0 here.
  const std::uint32_t from = DesktopOf(root) & protocol::kDesktopIdMask;
  // A window not placed on one desktop steps next or previous from the current desktop.
  const std::optional<std::int32_t> to = ResolveDesktopTarget(desktops_, from ? from : current_, request->target);
  fields["root"] = HandleValue(root);
  if (!to) {
    fields["ok"] = false;
    fields["reason"] = "no such desktop";
    return fields;
  }
  ::SetPropW(root, protocol::kDesktopIdProperty, reinterpret_cast<HANDLE>(PropertyValue(*to)));
  // Hidden on another desktop, the window keeps its extender.
  ::SetPropW(root, protocol::kDesktopFlagsProperty, reinterpret_cast<HANDLE>(protocol::kDesktopFlagKeepExtended));
  // placed_ holds each root once, whatever the number of moves.
  if (std::find(placed_.begin(), placed_.end(), root) == placed_.end()) placed_.push_back(root);
  // Only a specific positive desktop can become current; a move to all desktops never switches.
  if (request->switchFlag != 0 && *to > 0) current_ = static_cast<std::uint32_t>(*to);
  fields["desktop"] = *to;
  fields["current_desktop"] = current_;
  fields["hidden_windows"] = ApplyVisibility();
  fields["shown"] = *to == protocol::kTargetAllDesktops || static_cast<std::uint32_t>(*to) == current_;
  fields["ok"] = true;
  return fields;
}

nlohmann::json DesktopKeeper::Switch(std::uint32_t id) {
  const bool known = std::any_of(desktops_.begin(), desktops_.end(), [&](const DesktopSpec& d) { return d.id == id; });
  if (!known) return {{"ok", false}, {"desktop", id}, {"reason", "no such desktop"}};
  current_ = id;
  return {{"ok", true}, {"desktop", id}, {"hidden_windows", ApplyVisibility()}};
}

int DesktopKeeper::ApplyVisibility() {
  // Destroyed windows are dropped first, so their stale handles are never passed to
  // ShowWindowAsync or counted.
  std::erase_if(placed_, [](HWND wnd) { return !::IsWindow(wnd); });
  int hidden = 0;
  for (HWND root : placed_) {
    const std::uint32_t value = DesktopOf(root);
    const std::uint32_t desktop = value & protocol::kDesktopIdMask;
    // Windows never placed are absent from placed_, so this loop never hides them.
    const bool everywhere = value != 0 && desktop == 0;
    const bool show = everywhere || desktop == current_;
    // Asynchronous: the window's own thread does it, and this thread never waits on an
    // application that does not answer.
    ::ShowWindowAsync(root, show ? SW_SHOWNA : SW_HIDE);
    // The count is of windows asked to hide in this pass, not of windows found hidden.
    hidden += show ? 0 : 1;
  }
  return hidden;
}

}  // namespace dl::devcenter
