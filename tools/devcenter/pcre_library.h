#pragma once
// "pcre64.dll" for `devcenter match`, loaded from the folder that the rules file names
// (the folder the library would load it from) and used through the model's own
// compile-and-test, so that a caption pattern is judged as the library judges it.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "library/model/pcre_match.h"
#include "platform/handles.h"

namespace dl::devcenter {

class PcreLibrary {
 public:
  // Loads <folder>\pcre64.dll; a library that cannot be loaded leaves every test false.
  explicit PcreLibrary(const std::wstring& folder);

  [[nodiscard]] bool Loaded() const noexcept { return static_cast<bool>(module_); }
  [[nodiscard]] const std::wstring& Path() const noexcept { return path_; }

  // Matched or not; an invalid pattern does not match, and its message is kept.
  [[nodiscard]] bool Matches(std::string_view pattern, std::string_view subject) noexcept;
  // Why `pattern` could not be tested; empty when it was.
  [[nodiscard]] std::string ProblemWith(std::string_view pattern) const;

 private:
  std::wstring path_;
  platform::UniqueModule module_;
  model::pcre::EntryPoints entry_;
  // PCRE exports its release function as a variable holding a function pointer.
  model::pcre::FreeFn* freeVariable_ = nullptr;
  std::map<std::string, std::string, std::less<>> problems_;
};

}  // namespace dl::devcenter
