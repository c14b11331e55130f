/*
 * Works out which rule of a rules file a described window would get, using the library's own
 * matcher. RunMatch loads the rules file and writes its records into a rule block. It reads that
 * block back, builds the texts the matcher compares from the options, and calls FindRule.
 * MatchSystem answers the regular-expression and wildcard criteria, and MatchReport records each
 * step. Three header lines come first, then the report's lines. The exit code is 0 when a rule
 * matched, 1 when none did, and 2 when loading failed.
 */
#include "tools/devcenter/match_tool.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>

#include "library/model/rule_matching.h"
#include "library/model/window_rule_info.h"
#include "platform/process_modules.h"
#include "platform/text.h"
#include "protocol/rule_block_reader.h"
#include "protocol/rule_block_writer.h"
#include "tools/devcenter/match_report.h"
#include "tools/devcenter/pcre_library.h"
#include "tools/devcenter/rules_file.h"

namespace dl::devcenter {
namespace {

// The criteria that need the system, as the library answers them in a process: PCRE from
// the service block's folder, and the shell's wildcard matcher.
class MatchSystem final : public model::IRuleMatchingSystem {
 public:
  explicit MatchSystem(PcreLibrary& pcre) : pcre_(pcre) {}
  // Every regular-expression criterion goes to the PCRE library loaded for this run.
  bool RegexMatches(std::string_view pattern, std::string_view caption) noexcept override {
    return pcre_.Matches(pattern, caption);
  }
  bool WildcardMatches(std::string_view pattern, std::string_view upperFileName) noexcept override {
    // The string copies can throw while the method is noexcept; a failed copy counts as no match
    // instead of ending the process.
    try {
      const std::string p(pattern), name(upperFileName);
      // The copies add the terminating null that a string_view need not have; PathMatchSpecA takes
      // the name first and the pattern second.
      return ::PathMatchSpecA(name.c_str(), p.c_str()) != FALSE;
    } catch (...) {
      return false;
    }
  }

 private:
  PcreLibrary& pcre_;
};

// Either separator ends the folder part, so "C:\x/app.exe" gives "app.exe"; a path with no
// separator comes back whole.
std::wstring FileNameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The texts the library compares for a window of that program, class and caption: the
// path with "\" in front when it has no folder, upper-cased by the system; the caption cut
// to what the library reads of it.
model::RuleSubject SubjectOf(const Options& o) {
  std::wstring file = o.matchExe;
  // Only a backslash counts as a folder, so "notepad.exe" becomes "\notepad.exe".
  if (file.find(L'\\') == std::wstring::npos) file.insert(0, 1, L'\\');
  if (!file.empty()) ::CharUpperBuffW(file.data(), static_cast<DWORD>(file.size()));
  std::wstring caption = o.matchCaption;
  // The cut is made in wide characters, before the ANSI conversion.
  if (caption.size() > model::kMaxRuleCaptionLength) caption.resize(model::kMaxRuleCaptionLength);
  model::RuleSubject s;
  s.upperFileName = platform::WideToAnsi(file);
  s.windowClass = platform::WideToAnsi(o.matchClass);
  s.caption = platform::WideToAnsi(caption);
  // Uses the option's path, not the upper-cased copy, and compares without case, so
  // "C:\Windows\EXPLORER.EXE" counts as explorer.exe.
  s.inShellProcess = ::lstrcmpiW(FileNameOf(o.matchExe).c_str(), L"explorer.exe") == 0;
  return s;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int RunMatch(const Options& o) {
  RulesFile rules;
  try {
    rules = LoadRulesFile(o.rulesFile);
  } catch (const RulesFileError& e) {
    std::fprintf(stderr, "devcenter: %s\n", e.what());
    return 2;
  }
  // Writing the block and reading it back means the matcher walks the same bytes that `run` would
  // publish, not the parsed records.
  const std::vector<std::uint8_t> bytes = protocol::rule_block::WriteRuleBlock(rules.records);
  const protocol::rule_block::RuleBlockReader block(bytes.data(), bytes.size());
  // A folder named in the rules file wins over this executable's own folder.
  PcreLibrary pcre(rules.regexFolder ? *rules.regexFolder : platform::ExecutableFolder());
  MatchSystem system(pcre);
  const model::RuleSubject subject = SubjectOf(o);

  Print("rules: " + platform::WideToAnsi(o.rulesFile) + " (" + std::to_string(rules.records.size()) +
        " records, a block of " + std::to_string(bytes.size()) + " bytes)");
  Print("window: file " + Quoted(subject.upperFileName) + ", class " + Quoted(subject.windowClass) + ", caption " +
        Quoted(subject.caption) + (subject.inShellProcess ? ", inside explorer.exe" : ""));
  // When nothing is loaded, ProblemWith is asked with an empty pattern only to get the reason for
  // the header line.
  Print(pcre.Loaded() ? "regular expressions: " + platform::WideToAnsi(pcre.Path())
                      : "regular expressions: none (" + pcre.ProblemWith({}) + ")");

  // The lambda holds pcre by reference; pcre is declared earlier, so it outlives the report.
  MatchReport report([&pcre](std::string_view pattern) { return pcre.ProblemWith(pattern); });
  const model::RuleMatch match = model::FindRule(block, subject, system, &report);
  for (const std::string& line : report.Lines(match)) Print(line);
  std::fflush(stdout);
  // A match carries a rule name only when some rule was found, which gives exit code 0; otherwise
  // 1.
  return match.info.Name ? 0 : 1;
}

}  // namespace dl::devcenter
