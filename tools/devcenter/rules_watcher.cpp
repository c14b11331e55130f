/*
 * Watches one rules file by its existence, size and last-write time. When any of these changes, it
 * republishes the file through the RuleBlockPublisher and records each outcome with the Recorder.
 * PublishNow loads and publishes, and CheckForChange calls it only when Look sees a new stamp.
 */
#include "tools/devcenter/rules_watcher.h"

namespace dl::devcenter {

RulesWatcher::RulesWatcher(std::wstring path, RuleBlockPublisher& publisher, Recorder& rec)
    : path_(std::move(path)), publisher_(publisher), rec_(rec) {}

RulesWatcher::Stamp RulesWatcher::Look() const {
  Stamp s;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) return s;
  s.exists = true;
  s.written = data.ftLastWriteTime;
  s.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return s;
}

bool RulesWatcher::PublishNow() {
  // The stamp is taken before loading, so a file that fails is not retried until it changes again.
  seen_ = Look();
  try {
    RulesFile rules = LoadRulesFile(path_);
    const std::uint32_t id = publisher_.Publish(rules);
    rec_.Emit("rules_published",
              {{"file", Utf8(path_)}, {"id", id}, {"size", publisher_.CurrentSize()}, {"records", rules.records.size()}});
    last_ = std::move(rules);
    return true;
  } catch (const RulesFileError& e) {
    rec_.Emit("rules_error", {{"file", Utf8(path_)}, {"line", e.Line()}, {"error", e.What()},
                              {"message", e.what()}, {"kept_id", publisher_.CurrentId()}});
  } catch (const std::exception& e) {
    rec_.Emit("rules_error", {{"file", Utf8(path_)}, {"error", e.what()}, {"kept_id", publisher_.CurrentId()}});
  }
  // Both error paths leave last_ and the published block as they were.
  return false;
}

bool RulesWatcher::CheckForChange() {
  const Stamp now = Look();
  if (now.exists == seen_.exists && now.size == seen_.size &&
      ::CompareFileTime(&now.written, &seen_.written) == 0)
    return false;
  return PublishNow();
}

}  // namespace dl::devcenter
