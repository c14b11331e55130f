/*
 * Derives attach-time decisions from a window's class name and its executable's lower-case path or
 * name. These are whether the window is followed without subclassing and where its timer ids
 * start. It also builds the handle of a named special icon, the rule's registry key and the
 * event-log line, and splits a part specification. Every function here is a string computation
 * that makes no window calls.
 */
#include "library/extender/window_extender_logic.h"

#include <cwchar>

#include "library/model/hex.h"
#include "library/model/params.h"

namespace dl::extender {
namespace {

constexpr std::wstring_view kNoninvasiveClasses =
    L";Flash9;Flash10;Flash11;Flash11.5;indesign;_macr_dreamweaver_frame_window_;DeviceCentral;illustrator;"
    L"SnagIt5UI;SurfcamClass;Premiere Pro;EmEditorMainFrame3;";
constexpr std::wstring_view kNoninvasiveSuites[] = {L"\\ptc\\", L"\\creo", L"\\windchill",
                                                    L"\\arbortext", L"\\mathcad", L"\\integrity"};

bool Contains(std::wstring_view text, std::wstring_view part) { return text.find(part) != std::wstring_view::npos; }

}  // namespace

bool NeedsNoninvasiveFollowing(std::wstring_view className, std::wstring_view lowerExePath,
                               bool smartMaximiseLoaded) {
  // Wrapping the class name in semicolons makes it match only a whole entry of the list, never a
  // fragment inside a longer entry.
  std::wstring listed = L";";
  listed.append(className);
  listed += L';';
  if (Contains(kNoninvasiveClasses, listed) || Contains(className, L"HwndWrapper[Jing.exe;;] - WindowsForms10") ||
      Contains(lowerExePath, L"\\winbox.exe"))
    return true;
  // A "Dialog" class is exempt from the suite-path check, so only the suites' other windows are
  // followed through the hooks.
  if (className != L"Dialog")
    for (std::wstring_view suite : kNoninvasiveSuites)
      if (Contains(lowerExePath, suite)) return true;
  // For windows matched by neither list, the caller's flag alone decides.
  return smartMaximiseLoaded;
}

int TimerIdSeedFor(std::wstring_view lowerExeName, std::wstring_view lowerExePath) {
  // The comparisons are case-sensitive, so the caller must pass lower case. A path containing
  // "\maxqda" gives 100; everything unmatched gives 0.
  return lowerExeName == L"winproj.exe" || Contains(lowerExePath, L"\\maxqda") ? 100 : 0;
}

std::optional<std::uint32_t> SpecialIconHandle(std::wstring_view specialIcons, std::wstring_view name) {
  std::wstring value;
  // A missing entry, or a value that is not exactly eight characters, gives no handle.
  if (!model::ExtractParam(specialIcons, name, value, L';', L'=') || value.size() != 8) return std::nullopt;
  std::uint8_t bytes[4] = {};
  if (model::HexToBytes(value, bytes, 4) != 4) return std::nullopt;
  // The bytes are assembled low byte first: "01020304" gives bytes 01, 02, 03, 04 and the value
  // 0x04030201.
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

std::wstring RegistryParamsPathFor(std::wstring_view ruleName) {
  std::wstring path = L"SOFTWARE\\Quillon\\Deskloom\\WindowRules\\";
  // Each backslash becomes an underscore so that the rule name stays one key level: "A\B" ends the
  // path in "A_B".
  for (wchar_t c : ruleName) path += c == L'\\' ? L'_' : c;
  return path;
}

std::wstring ExtenderLogLine(std::wstring_view ruleName, std::wstring_view className, std::uintptr_t handle,
                             std::wstring_view operation, std::wstring_view detail) {
  wchar_t hex[32];
  // The handle gets at least eight upper-case hex digits, so 0x1A2B prints as "00001A2B". Wider
  // handles print in full, and the buffer holds sixteen digits.
  std::swprintf(hex, 32, L"%08llX", static_cast<unsigned long long>(handle));
  std::wstring line(ruleName);
  line += L';';
  line.append(className);
  line += L';';
  line += hex;
  line += L";TWindowExtender;";
  line.append(operation);
  line += L';';
  line.append(detail);
  return line;
}

PartSpec SplitPartSpec(std::wstring_view value) {
  const std::size_t brace = value.find(L'{');
  if (brace == std::wstring_view::npos) return {std::wstring(value), {}};
  PartSpec spec{std::wstring(value.substr(0, brace)), {}};
  // The final character is dropped as the closing brace: "Edit{x=1}" gives class "Edit" and params
  // "x=1". "Edit{" leaves the params empty.
  if (value.size() > brace + 1) spec.params.assign(value.substr(brace + 1, value.size() - brace - 2));
  return spec;
}

}  // namespace dl::extender
