#pragma once
// Command line of the stand-in's link modes:
//   devcenter serve [--hold-ms N] [--log FILE] [--no-replies]
//   devcenter send [--pid P] [--receiver TEXT] [--receiver-window H] --code N [--int N | --text T | --hex HEX]
//   devcenter send --switch-desktop ID
//   devcenter handshake [--pid P] --command N [--instance I]
//   devcenter stop
#include <cstdint>
#include <string>
#include <vector>

#include "tools/devcenter/control_frame.h"

namespace dl::devcenter {

enum class LinkMode { kServe, kSend, kHandshake, kStop };

struct LinkOptions {
  LinkMode mode = LinkMode::kServe;
  std::uint32_t holdMs = 0;  // serve: 0 = until stopped (devcenter stop, Ctrl+C)
  std::wstring logPath;
  bool replies = true;
  ControlFrame control;      // send, handshake and stop
  std::uint32_t timeoutMs = 5000;
};

[[nodiscard]] bool IsLinkMode(const std::wstring& mode) noexcept;
// Throws std::invalid_argument on bad input.
[[nodiscard]] LinkOptions ParseLinkOptions(const std::vector<std::wstring>& args);
[[nodiscard]] const char* LinkUsageText() noexcept;

}  // namespace dl::devcenter
