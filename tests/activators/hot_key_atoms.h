#pragma once
// The session's global atom table, seen from a test: every string atom whose name is one of the
// hot-key atoms. The table belongs to the whole session, so tests check that nothing of ours is
// left in it, whatever combination a failure would have left.
#include <windows.h>

#include <string>
#include <vector>

#include "library/activators/key_info.h"

namespace dl::activators::test {

inline std::vector<std::wstring> HotKeyAtomsInTheSession() {
  std::vector<std::wstring> found;
  const std::wstring prefix = kHotKeyAtomPrefix;
  for (unsigned atom = 0xC000; atom <= 0xFFFF; ++atom) {
    wchar_t name[256] = {};
    const UINT length = ::GlobalGetAtomNameW(static_cast<ATOM>(atom), name, 256);
    if (length >= prefix.size() && std::wstring(name, prefix.size()) == prefix) found.emplace_back(name, length);
  }
  return found;
}

}  // namespace dl::activators::test
