// Decodes arbitrary input as an action's "localized_params": as hexadecimal text of any kind
// (first byte odd), and as packed pairs whose bytes the fuzzer chooses (first byte even, so
// that lengths that lie are reached directly). Checks that the decoder reads exactly the pairs
// that fit and never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/activators/activator_text.h"
#include "library/model/hex.h"
#include "protocol/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::wstring hex;
  if (data[0] & 1) {
    for (char c : rest) hex += static_cast<wchar_t>(static_cast<unsigned char>(c));
  } else {
    hex = model::BytesToHex(rest.data(), rest.size());
  }
  const auto pairs = activators::DecodeLocalizedParams(hex);
  const auto raw = protocol::UnpackNameValueList(model::HexToAnsi(hex));
  if (pairs.size() != raw.size()) std::abort();
  // Every pair took at least its two 4-byte lengths.
  if (pairs.size() * 8 > hex.size() / 2) std::abort();
  std::wstring caption;
  for (const auto& pair : pairs) {
    const std::size_t cut = pair.name.size() >= 8 ? pair.name.size() - 8 : 0;
    (void)activators::LocalizedCaption(pairs, std::wstring_view(pair.name).substr(0, cut), caption);
  }
  return 0;
}
