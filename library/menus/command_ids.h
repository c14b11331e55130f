#pragma once
// The process's pool of menu command ids. The ids below 1300 belong to the applications the
// library lives in (their own menus send WM_COMMAND with small ids), so the pool starts there;
// the lowest free id is handed out first and comes back when its item is destroyed.
#include <cstddef>
#include <cstdint>

namespace dl::menus {

inline constexpr std::uint16_t kFirstCommandId = 1300;

// The lowest free id, marked used. Raises EMenuError when all 65536 ids are in use.
[[nodiscard]] std::uint16_t AllocateCommandId();
// Gives an id back; ids that are not in use are ignored.
void FreeCommandId(std::uint16_t id) noexcept;
// How many ids of the pool are in use (the leak checks count them).
[[nodiscard]] std::size_t CommandIdsInUse() noexcept;

}  // namespace dl::menus
