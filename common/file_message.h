// The line every program writes to standard error when a file fails it, the same in all three:
//   I could not <verb> the file "<name>"
// and the warning of a replaced file that could not keep its owner or group.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace files {

// The line with its newline; `verb` is what failed: "open", "read", "write", "create".
std::string could_not(std::string_view verb, std::string_view name);

// The warning of a file written in place of another that could not keep its owner or group:
//   I could not keep the group of the file "<name>": <reason>
// with its newline ("the owner", "the owner and group"); empty when both were kept.
std::string could_not_keep(std::string_view name, const platform::ownership_lost& lost);

} // namespace files
