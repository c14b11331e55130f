/*
 * Caches facts about the current process: the platform version flags, the executable's path and
 * name, its file version and description, and the process flags. The process flags come from the
 * name, the path and a loaded-module check. Each accessor fills a function-local static on its
 * first call, which the language initialises once even under concurrent calls, and later calls
 * only read. ExecutableVersion and CurrentProcessFlags read Executable(), and CurrentProcessFlags
 * also reads OsFlags().
 */
#include "library/windows/process_flags.h"

#include <utility>
#include <vector>

#include "platform/no_destructor.h"
#include "platform/process_identity.h"

namespace dl::windows {
namespace {
OsVersionFlags QueryOsFlags() noexcept {
  const platform::SystemVersion& os = platform::CurrentProcessIdentity().os;
  // A major version of 0 is taken as an unread version and gives all-false flags.
  if (os.major == 0) return {};
  return OsFlagsFromVersion(os.major, os.minor, os.build);
}

// The process's one reading of its executable, shared with the process gate.
ExecutableIdentity QueryExecutable() {
  const platform::ProcessIdentity& process = platform::CurrentProcessIdentity();
  ExecutableIdentity id;
  id.path = process.path;
  id.name = process.name;
  id.lowerPath = process.lowerPath;
  id.lowerName = process.lowerName;
  return id;
}
}  // namespace

const OsVersionFlags& OsFlags() noexcept {
  static const OsVersionFlags flags = QueryOsFlags();
  return flags;
}

std::wstring ToLowerSystem(std::wstring text) { return platform::LowerCaseName(std::move(text)); }

std::wstring ApplyLongPathRule(std::wstring path) {
  // Paths that fail WantsLongPathName, such as a bare file name, come back unchanged.
  if (!WantsLongPathName(path)) return path;
  return platform::LongPathName(std::move(path));
}

const ExecutableIdentity& Executable() noexcept {
  static const platform::NoDestructor<ExecutableIdentity> identity([] {
    // The exception is caught inside the initialiser on purpose. A throw escaping it would leave
    // the static unset and retry on the next call; catching it here keeps an empty identity for
    // the life of the process.
    try {
      return QueryExecutable();
    } catch (...) {
      return ExecutableIdentity{};
    }
  }());
  return *identity;
}

FileVersion ReadFileVersion(const std::wstring& path) {
  FileVersion result;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  // A size of 0 means there is no version resource, so the result stays invalid with an empty
  // description.
  if (size == 0) return result;
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return result;

  void* block = nullptr;
  UINT blockSize = 0;
  if (::VerQueryValueW(data.data(), L"\\", &block, &blockSize) && blockSize >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
    result.valid = true;
    // Each 32-bit half holds two 16-bit parts: a dwFileVersionMS of 0x000A0002 gives major 10 and
    // minor 2.
    result.major = HIWORD(fixed->dwFileVersionMS);
    result.minor = LOWORD(fixed->dwFileVersionMS);
    result.release = HIWORD(fixed->dwFileVersionLS);
    result.build = LOWORD(fixed->dwFileVersionLS);
  }

  struct Translation {
    WORD language;
    WORD codePage;
  };
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &block, &blockSize) &&
      blockSize >= sizeof(Translation)) {
    const auto* first = static_cast<const Translation*>(block);
    // Two fixed 16-character parts plus eight hex digits make a 40-character key, well inside the
    // buffer.
    wchar_t key[64];
    ::wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\FileDescription", first->language, first->codePage);
    if (::VerQueryValueW(data.data(), key, &block, &blockSize) && blockSize > 0) {
      // The length includes the terminating zero on some systems and not on others.
      std::wstring_view text(static_cast<const wchar_t*>(block), blockSize);
      if (auto zero = text.find(L'\0'); zero != std::wstring_view::npos) text = text.substr(0, zero);
      result.description = TrimSpacesAndTabs(text);
    }
  }
  return result;
}

const FileVersion& ExecutableVersion() noexcept {
  static const platform::NoDestructor<FileVersion> version([] {
    try {
      return ReadFileVersion(Executable().path);
    } catch (...) {
      return FileVersion{};
    }
  }());
  return *version;
}

const ProcessFlags& CurrentProcessFlags() noexcept {
  static const ProcessFlags flags = [] {
    try {
      const ExecutableIdentity& exe = Executable();
      // The module check sees only what is loaded at the first call, which is why an early call
      // matters.
      return ComputeProcessFlags(OsFlags(), exe.lowerName, exe.lowerPath, platform::IsModuleLoaded(L"mso.dll"));
    } catch (...) {
      return ProcessFlags{};
    }
  }();
  return flags;
}

}  // namespace dl::windows
