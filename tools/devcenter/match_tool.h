#pragma once
// `devcenter match`: which rule a window with the given executable, class and caption
// would get from a rules file, and why, criterion by criterion. The rules file becomes
// the rule block that `run` publishes, and the library's own matcher walks it.
#include "tools/devcenter/options.h"

namespace dl::devcenter {

// Prints the explanation; 0 when a rule matched, 1 when none did, 2 when the rules file
// has an error.
int RunMatch(const Options& options);

}  // namespace dl::devcenter
