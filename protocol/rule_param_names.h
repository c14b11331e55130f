#pragma once
// Parameter names that the main program writes into a rule's parameter string and the library
// reads back.

namespace dl::protocol {

// The rule's own name: the extender files per-rule settings under it, and a caption change
// compares it to tell whether the window's rule changed.
inline constexpr wchar_t kWindowRuleNameParam[] = L"window_rule_name";

// The name the main program gives its default rule.
inline constexpr wchar_t kDefaultWindowRuleName[] = L"DefaultWindowRule";

}  // namespace dl::protocol
