/*
 * Loads pcre64.dll at run time and tests patterns through model::pcre::MatchPattern with the
 * resolved entry points, keeping each failing pattern's error message for ProblemWith.
 */
#include "tools/devcenter/pcre_library.h"

#include "library/model/error.h"
#include "platform/text.h"

namespace dl::devcenter {
namespace {
namespace pcre = model::pcre;

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) noexcept {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
}  // namespace

PcreLibrary::PcreLibrary(const std::wstring& folder) : path_(folder) {
  // Adds a separator only when one is missing; an empty folder leaves the bare file name for
  // LoadLibraryW's search order.
  if (!path_.empty() && path_.back() != L'\\' && path_.back() != L'/') path_ += L'\\';
  path_ += L"pcre64.dll";
  module_.reset(::LoadLibraryW(path_.c_str()));
  // On failure the entry points stay default-constructed and Matches returns false without using
  // them.
  if (!module_) return;
  HMODULE m = module_.get();
  entry_.compile = Resolve<pcre::CompileFn>(m, "pcre_compile");
  entry_.study = Resolve<pcre::StudyFn>(m, "pcre_study");
  entry_.exec = Resolve<pcre::ExecFn>(m, "pcre_exec");
  entry_.fullInfo = Resolve<pcre::FullInfoFn>(m, "pcre_fullinfo");
  entry_.free = Resolve<pcre::FreeFn>(m, "pcre_free_ex");
  // Used only when pcre_free_ex is absent; the variable's address is kept and read in each Matches
  // call, so its current value is used.
  freeVariable_ = entry_.free ? nullptr : reinterpret_cast<pcre::FreeFn*>(::GetProcAddress(m, "pcre_free"));
  entry_.freeStudy = Resolve<pcre::FreeStudyFn>(m, "pcre_free_study");
}

bool PcreLibrary::Matches(std::string_view pattern, std::string_view subject) noexcept {
  try {
    if (!module_) return false;
    // A copy, so the stored entry_ keeps its own free field.
    pcre::EntryPoints entry = entry_;
    if (freeVariable_) entry.free = *freeVariable_;
    try {
      return pcre::MatchPattern(entry, pattern, subject);
    } catch (const model::Error& error) {
      // emplace leaves an existing entry alone, so a pattern keeps the message of its first
      // failure.
      problems_.emplace(std::string(pattern), platform::WideToAnsi(error.Message()));
    }
  } catch (...) {
  }
  return false;
}

std::string PcreLibrary::ProblemWith(std::string_view pattern) const {
  // Without the library every pattern gets this same message.
  if (!module_) return platform::WideToAnsi(path_) + " could not be loaded: regular expressions never match";
  const auto found = problems_.find(pattern);
  return found == problems_.end() ? std::string() : found->second;
}

}  // namespace dl::devcenter
