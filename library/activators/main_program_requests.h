#pragma once
// How actions reach the main program: the library sets, at start, the one routine that hands a
// request to the process's messenger client (it lives in a layer above this folder); tests set
// their own. Without a routine, or without a connected client, nothing is sent.
#include <string>
#include <string_view>

namespace dl::activators {

// Answers whether the request was queued for the main program.
using MainProgramRequestSender = bool (*)(std::wstring_view receiver, int commandCode, const std::string& data) noexcept;

void SetMainProgramRequestSender(MainProgramRequestSender sender) noexcept;
[[nodiscard]] MainProgramRequestSender GetMainProgramRequestSender() noexcept;

// False when no sender is set or it did not queue the request.
[[nodiscard]] bool SendMainProgramRequest(std::wstring_view receiver, int commandCode, const std::string& data) noexcept;

}  // namespace dl::activators
