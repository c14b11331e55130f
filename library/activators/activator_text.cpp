/*
 * Implements the text rules of actions and agents: reading an action kind, naming a menu kind,
 * picking an agent's class, decoding hexadecimal localised pairs and building event-log lines,
 * where the failure line extends the success line.
 */
#include "library/activators/activator_text.h"

#include <cwchar>

#include "library/model/hex.h"
#include "library/model/system_seam.h"
#include "library/model/text_util.h"
#include "protocol/frame_codec.h"

namespace dl::activators {

TActionKind ParseActionKind(std::wstring_view text) noexcept {
  if (model::SameText(text, L"concrete")) return TActionKind::ak_ConcreteOperation;
  if (model::SameText(text, L"show_ui")) return TActionKind::ak_ShowUI;
  // Any other text, the empty string included, gives the next-operation kind, so an unknown word
  // never fails.
  return TActionKind::ak_NextOperation;
}

std::wstring_view MenuKindName(TMenuKind kind) noexcept {
  switch (kind) {
    case TMenuKind::mkNormal: return L"WindowMenu";
    case TMenuKind::mkOptions: return L"WindowMenuOptions";
    case TMenuKind::mkCaptionButton: return L"CaptionButtonContextMenu";
  }
  // Reached only for a value outside the three enumerators; the caller then gets an empty name.
  return L"";
}

std::wstring AgentClassName(std::wstring_view agentParams, std::wstring_view defaultClass) {
  std::wstring type;
  // A "type" that is present but empty counts as none and gives the default class.
  if (model::ExtractParam(agentParams, L"type", type) && !type.empty()) return type;
  return std::wstring(defaultClass);
}

model::TTwoArrayOfString DecodeLocalizedParams(std::wstring_view hex) {
  const std::string bytes = model::HexToAnsi(hex);
  model::TTwoArrayOfString pairs;
  for (const auto& [name, value] : protocol::UnpackNameValueList(bytes))
    pairs.push_back({model::AnsiToWide(name), model::AnsiToWide(value)});
  return pairs;
}

bool LocalizedCaption(const model::TTwoArrayOfString& pairs, std::wstring_view operationName,
                      std::wstring& caption) {
  std::wstring key(operationName);
  key += L"_Caption";
  for (const auto& pair : pairs) {
    if (!model::SameText(pair.name, key)) continue;
    caption = pair.value;
    return true;
  }
  return false;
}

std::wstring ActionSuccessLine(const ActionLogFields& f) {
  wchar_t handle[24];
  // Zero-padded to at least 8 digits (0x1A2B gives 00001A2B); a value above 32 bits gives up to 16
  // digits, which the 24-character buffer holds.
  std::swprintf(handle, 24, L"%08llX", static_cast<unsigned long long>(f.window));
  std::wstring line = f.ruleName;
  line += L';';
  line += f.windowClass;
  line += L';';
  line += handle;
  line += L';';
  line += f.actionClass;
  line += L';';
  line += f.operation;
  line += L';';
  line += f.contextName.empty() ? std::wstring(L"-") : f.contextName;
  line += L';';
  line += f.contextParams.empty() ? std::wstring(L"-") : f.contextParams;
  return line;
}

std::wstring ActionFailureLine(const ActionLogFields& fields, std::wstring_view message) {
  std::wstring line = ActionSuccessLine(fields);
  line += L";{";
  // Replacing ";" with "|" keeps the message from adding fields, so a reader that splits on ";"
  // still finds the seven fields before the braced message.
  for (wchar_t c : message) line += c == L';' ? L'|' : c;
  line += L'}';
  return line;
}

}  // namespace dl::activators
