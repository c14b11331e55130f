#pragma once
// The virtual-desktop half of the contract: the desktop list the main program pushes, the move
// request a window's action sends, and the two window properties through which the main
// program says on which desktop a window lives.
#include <cstdint>

namespace dl::protocol {

// Requests to the main program: a window moves to a desktop (three integer fields: the window
// handle's low 32 bits, the target, the switch flag).
inline constexpr char kVirtualDesktopsReceiver[] = "VirtualDesktops";
inline constexpr wchar_t kVirtualDesktopsReceiverW[] = L"VirtualDesktops";
inline constexpr int kRequestMoveToDesktop = 29;

// The desktop list (hexadecimal text of "id=caption;id=caption..."), to the plug-in and from it
// to every window's action subscribed under kMoveToDesktopReceiver.
inline constexpr char kVirtualDesktopsPluginReceiver[] = "plugins/VirtualDesktops";
inline constexpr wchar_t kMoveToDesktopReceiver[] = L"MoveToVirtualDesktop";
inline constexpr int kCommandDesktopList = 28;

// Targets besides a desktop id (> 0).
inline constexpr int kTargetNone = -1;
inline constexpr int kTargetAllDesktops = 0;
inline constexpr int kTargetNextDesktop = -2;
inline constexpr int kTargetPreviousDesktop = -3;

// On a window's root owner: the desktop it is on (0 or absent: none; else the low 31 bits are
// the id), and the main program's flags, of which kDesktopFlagKeepExtended asks that the window
// be extended even while it is hidden.
inline constexpr wchar_t kDesktopIdProperty[] = L"{9A881187-4F25-478E-91AF-2A7E698A36E5}";
inline constexpr wchar_t kDesktopFlagsProperty[] = L"{107B378F-874A-44A6-ABB7-9CEB9C121DBC}";
inline constexpr std::uint32_t kDesktopIdMask = 0x7FFFFFFF;
inline constexpr std::uintptr_t kDesktopFlagKeepExtended = 2;

}  // namespace dl::protocol

#include <optional>
#include <string>
#include <string_view>

namespace dl::protocol {

// The move request's command data, and its reading (none when the data holds fewer than three
// integer fields).
struct MoveRequest {
  std::uint32_t window = 0;  // the handle's low 32 bits
  std::int32_t target = 0;
  std::int32_t switchFlag = 0;
  friend bool operator==(const MoveRequest&, const MoveRequest&) = default;
};
[[nodiscard]] std::string EncodeMoveRequest(const MoveRequest& request);
[[nodiscard]] std::optional<MoveRequest> DecodeMoveRequest(std::string_view data) noexcept;

}  // namespace dl::protocol
