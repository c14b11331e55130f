/*
 * Reads and writes the length-prefixed list encoding of the caption-button skins. Every reader
 * goes through ForEachEntry, which walks 4-byte little-endian lengths and stops at the first entry
 * that runs past the end. ReadEntries, ReadPairs and ReadIconRecord therefore see the same prefix
 * of complete entries, and they return views into the caller's bytes, which must outlive the
 * results. The writers build the same encoding from the inside out: WriteIconRecord wraps each
 * field as its own 4-byte entry, WriteIconList pairs image names with those records after an
 * optional options pair, and WriteSkins pairs skin names with their icon lists.
 */
#include "protocol/skin_blob.h"

#include <algorithm>

namespace dl::protocol::skin_blob {
namespace {

// Low byte first: the bytes 40 00 00 00 give 64. The caller must make sure four bytes are
// readable.
std::uint32_t ReadU32(const char* p) noexcept {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

void AppendU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Only ASCII capitals are lowered; any other byte, including those above 0x7F, is left as it is.
char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Calls `take` for each entry that fits, in order.
template <typename Take>
void ForEachEntry(std::string_view blob, Take&& take) {
  std::size_t at = 0;
  // Fewer than four bytes left, trailing bytes included, ends the walk silently. The position
  // never passes the size, so the subtraction cannot wrap.
  while (blob.size() - at >= kLengthSize) {
    const std::uint32_t length = ReadU32(blob.data() + at);
    at += kLengthSize;
    // Compared against what is left, so that a huge length cannot wrap the position.
    if (length > blob.size() - at) return;
    take(blob.substr(at, length));
    at += length;
  }
}

}  // namespace

std::vector<std::string_view> ReadEntries(std::string_view blob) {
  std::vector<std::string_view> entries;
  ForEachEntry(blob, [&](std::string_view e) { entries.push_back(e); });
  return entries;
}

std::vector<NameValue> ReadPairs(std::string_view blob) {
  std::vector<NameValue> pairs;
  std::optional<std::string_view> name;
  ForEachEntry(blob, [&](std::string_view e) {
    if (!name) {
      name = e;
    } else {
      pairs.emplace_back(*name, e);
      name.reset();
    }
  });
  return pairs;
}

std::optional<IconRecord> ReadIconRecord(std::string_view value) {
  std::uint32_t fields[kIconRecordFields] = {};
  std::size_t count = 0;
  bool wrongLength = false;
  ForEachEntry(value, [&](std::string_view e) {
    // Once five entries are taken, further entries are skipped without touching count, so a longer
    // record still reads.
    if (count == kIconRecordFields) return;
    // A wrong-length entry still uses up its slot, so later fields keep their positions, but the
    // flag rejects the whole record.
    if (e.size() != kIconRecordFieldSize) wrongLength = true;
    else fields[count] = ReadU32(e.data());
    ++count;
  });
  if (wrongLength || count < kIconRecordFields) return std::nullopt;
  return IconRecord{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

bool IsSkinOptionsName(std::string_view name) noexcept {
  constexpr std::string_view options = kSkinOptionsName;
  // Only the name is lowered, which works because the constant is already lower case:
  // "SKIN_Options" matches, and a name of another length never does.
  return name.size() == options.size() &&
         std::equal(name.begin(), name.end(), options.begin(), [](char a, char b) { return Lower(a) == b; });
}

bool HasDesaturatedIcons(std::string_view options) noexcept {
  return options.find(kDesaturatedIconsOption) != std::string_view::npos;
}

void AppendEntry(std::string& out, std::string_view bytes) {
  AppendU32(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(bytes);
}

std::string WriteIconRecord(const IconRecord& r) {
  std::string out;
  for (std::uint32_t v : {r.mainHandle, r.width, r.height, r.margins, r.invertedHandle}) {
    std::string field;
    AppendU32(field, v);
    AppendEntry(out, field);
  }
  return out;
}

std::string WriteIconList(const SkinSpec& skin) {
  std::string out;
  if (skin.options) {
    AppendEntry(out, kSkinOptionsName);
    AppendEntry(out, *skin.options);
  }
  for (const ImageSpec& image : skin.images) {
    AppendEntry(out, image.name);
    AppendEntry(out, WriteIconRecord(image.record));
  }
  return out;
}

std::string WriteSkins(const std::vector<SkinSpec>& skins) {
  std::string out;
  for (const SkinSpec& skin : skins) {
    AppendEntry(out, skin.name);
    AppendEntry(out, WriteIconList(skin));
  }
  return out;
}

}  // namespace dl::protocol::skin_blob
