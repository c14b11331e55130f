#pragma once
// Records the requests actions send to the main program instead of sending them, for the
// tests of the move to another desktop; `connected` false plays a link that is not up.
#include <string>
#include <vector>

#include "library/activators/main_program_requests.h"
#include "protocol/virtual_desktops.h"

namespace dl::activators::test {

struct RecordedRequest {
  std::wstring receiver;
  int code = 0;
  protocol::MoveRequest move;
};

struct MoveRequestRecorder {
  static inline std::vector<RecordedRequest> requests;
  static inline bool connected = true;

  static bool Send(std::wstring_view receiver, int code, const std::string& data) noexcept {
    if (!connected) return false;
    try {
      requests.push_back({std::wstring(receiver), code, protocol::DecodeMoveRequest(data).value_or(protocol::MoveRequest{})});
    } catch (...) {
      return false;
    }
    return true;
  }
  static void Install() {
    requests.clear();
    connected = true;
    SetMainProgramRequestSender(&Send);
  }
  static void Uninstall() { SetMainProgramRequestSender(nullptr); }
};

}  // namespace dl::activators::test
