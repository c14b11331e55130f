/*
 * Fills a protocol RegistrationNotice from a window's description and its rule, converting the
 * file name and class to ANSI, and returns the encoded bytes.
 */
#include "library/rules/registration_notice.h"

#include <cstdint>

#include "platform/text.h"

namespace dl::rules {

std::string BuildRegistrationNotice(const model::TWindowInfo& window, const model::TRuleInfo& rule) {
  protocol::RegistrationNotice notice;
  notice.Wnd = static_cast<std::uint32_t>(window.Wnd);
  notice.FileName = platform::WideToAnsi(window.FileName);
  notice.WindowClass = platform::WideToAnsi(window.WindowClass);
  notice.WindowCaption = window.WindowCaption;
  // A rule without a name gives an empty RuleName.
  notice.RuleName = rule.Name.value_or(std::string());
  notice.RuleType = static_cast<std::int32_t>(rule.RuleType);
  return protocol::EncodeRegistrationNotice(notice);
}

}  // namespace dl::rules
