#pragma once
// The text rules of triggers, agents and actions, free of the platform: which agent class a
// parameter string asks for, how an action kind is spelled, the localised texts an action
// receives as hexadecimal packed pairs, and the action's event-log line. Everything here reads
// text that arrives from another process, so every reader is bounded by its input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/model/params.h"

namespace dl::activators {

// How an agent runs its action.
enum class TActionKind { ak_NextOperation, ak_ConcreteOperation, ak_ShowUI };
// Where an action menu appears.
enum class TMenuKind { mkNormal, mkOptions, mkCaptionButton };
// From where an extended user interface is asked for.
enum class TUIContext { ucCaptionButton, ucHotkey };
enum class TLoggingPolicy { lpSuccessfulOnly, lpLogAnyway, lpSkipAnyway };

// "concrete" and "show_ui" in any case; every other word is the next operation.
[[nodiscard]] TActionKind ParseActionKind(std::wstring_view text) noexcept;

// "WindowMenu", "WindowMenuOptions", "CaptionButtonContextMenu".
[[nodiscard]] std::wstring_view MenuKindName(TMenuKind kind) noexcept;

// The registry class an agent's parameter string names under "type" (any case), or the
// trigger's default when it names none.
[[nodiscard]] std::wstring AgentClassName(std::wstring_view agentParams, std::wstring_view defaultClass);

// The name/value pairs of a "localized_params" value: hexadecimal text of packed fields (a
// 32-bit little-endian length before each name and value), read pair by pair until a pair
// does not fit; text is read in the ANSI code page. Invalid digits end the bytes there.
[[nodiscard]] model::TTwoArrayOfString DecodeLocalizedParams(std::wstring_view hex);

// The value of operation + "_Caption" among the pairs (name without regard to case); false
// when there is none.
[[nodiscard]] bool LocalizedCaption(const model::TTwoArrayOfString& pairs, std::wstring_view operationName,
                                    std::wstring& caption);

// The fields of an action's event-log line.
struct ActionLogFields {
  std::wstring ruleName;
  std::wstring windowClass;
  std::uint64_t window = 0;
  std::wstring actionClass;
  std::wstring operation;
  std::wstring contextName;
  std::wstring contextParams;
};

// Seven fields joined by ";": the window as 8 upper-case hexadecimal digits, an empty context
// name or parameter string as "-".
[[nodiscard]] std::wstring ActionSuccessLine(const ActionLogFields& fields);
// The success line, then ";{", the message with every ";" made "|", and "}".
[[nodiscard]] std::wstring ActionFailureLine(const ActionLogFields& fields, std::wstring_view message);

}  // namespace dl::activators
