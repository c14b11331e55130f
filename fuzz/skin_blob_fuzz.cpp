// The skin blob over arbitrary bytes, as the library reads it from a rule block: every
// entry lies inside the input, and what was read writes back to the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "protocol/skin_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sb = dl::protocol::skin_blob;
  // A copy of exactly the input's size, so that any read past the end is caught.
  std::unique_ptr<char[]> copy(new char[size ? size : 1]);
  if (size) std::memcpy(copy.get(), data, size);
  const std::string_view blob(copy.get(), size);
  const auto inside = [&](std::string_view v) { return v.data() >= blob.data() && v.data() + v.size() <= blob.data() + blob.size(); };
  std::string rewritten;
  for (const auto& [skin, list] : sb::ReadPairs(blob)) {
    if (!inside(skin) || !inside(list)) std::abort();
    sb::AppendEntry(rewritten, skin);
    sb::AppendEntry(rewritten, list);
    for (const auto& [image, value] : sb::ReadPairs(list)) {
      if (!inside(image) || !inside(value)) std::abort();
      if (sb::IsSkinOptionsName(image)) {
        (void)sb::HasDesaturatedIcons(value);
      } else if (auto record = sb::ReadIconRecord(value)) {
        if (sb::ReadIconRecord(sb::WriteIconRecord(*record)) != record) std::abort();
      }
    }
  }
  if (sb::ReadPairs(rewritten).size() != sb::ReadPairs(blob).size()) std::abort();
  return 0;
}
