// The line every program writes to standard error when a file fails it, the same in all three:
//   I could not <verb> the file "<name>"
#pragma once

#include <string>
#include <string_view>

namespace files {

// The line with its newline; `verb` is what failed: "open", "read", "write", "create".
std::string could_not(std::string_view verb, std::string_view name);

} // namespace files
