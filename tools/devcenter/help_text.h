#pragma once
// `devcenter help`: what the stand-in is for, each mode with an example, then every
// mode's options.
namespace dl::devcenter {

[[nodiscard]] bool IsHelpRequest(const wchar_t* argument) noexcept;
[[nodiscard]] const char* HelpText() noexcept;

}  // namespace dl::devcenter
