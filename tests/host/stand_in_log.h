#pragma once
// Reading the stand-in's log (one JSON object per line) in tests: its events by name, and the
// move requests it received, decoded as the main program would.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "protocol/virtual_desktops.h"
#include "tests/host/host_test_support.h"

namespace dl::host::test {

// The log's entries whose "event" is `event`, in order; lines that are not JSON are skipped.
inline std::vector<nlohmann::json> StandInEvents(const std::wstring& record, const std::string& event) {
  std::vector<nlohmann::json> found;
  for (const auto& line : ReadLines(record)) {
    nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded() && entry.value("event", "") == event) found.push_back(std::move(entry));
  }
  return found;
}

// The move requests (command 29 to "VirtualDesktops") the stand-in received, decoded.
inline std::vector<protocol::MoveRequest> StandInMoveRequests(const std::wstring& record) {
  std::vector<protocol::MoveRequest> found;
  for (const nlohmann::json& entry : StandInEvents(record, "request")) {
    if (entry.value("receiver", "") != protocol::kVirtualDesktopsReceiver ||
        entry.value("code", 0) != protocol::kRequestMoveToDesktop)
      continue;
    const std::string hex = entry["data"].value("hex", "");
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    if (auto request = protocol::DecodeMoveRequest(bytes)) found.push_back(*request);
  }
  return found;
}

}  // namespace dl::host::test
