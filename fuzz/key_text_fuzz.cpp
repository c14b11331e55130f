// Reads arbitrary text as a rule's hot-key text. Whatever it reads is a key description
// without stray bits, its text form reads back to the same description, and the atom name
// stays within the 255 characters a global atom may have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/activators/key_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl::activators;
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  if (size % 2) text += static_cast<wchar_t>(data[size - 1]);
  const TKeyInfo key = TextToKeyInfo(text);
  if (key.Value() & 0xFFC00000u) std::abort();
  if (key.Has(TShiftKey::skError) && key.Value() != kKeyInfoErrorValue) std::abort();
  if (key.Has(TShiftKey::skDisabled)) std::abort();  // no key text sets it
  if (!key.Has(TShiftKey::skError) && TextToKeyInfo(KeyInfoToText(key)) != key) std::abort();
  if (HotKeyAtomName(key).size() > 255) std::abort();
  return 0;
}
