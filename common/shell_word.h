// A file name as a command that a program prints for the operator to run names it: one word of
// the shell, whatever characters the name holds, so that a pasted command names the file and
// runs nothing else.
//
// A name made only of ASCII letters and digits, "._/-+,:=@%" and the bytes of UTF-8 beyond ASCII
// is written as it is; one that begins with "-" gets "./" before it, so that it is read as a
// file and not as an option. Any other name is quoted for the shell:
// - POSIX sh: in single quotes, a ' written as '\''; nothing inside them is special;
// - Windows cmd: in double quotes, inside which & | < > ^ ( ) and spaces are plain; a " (which
//   no Windows name holds) written "", which leaves cmd inside quotes and reads as one " to the
//   C runtime, and the backslashes just before a " doubled, as the C runtime halves them. A % and
//   a ! stay as they are: the prompt has no way to write % that also holds in a batch file, and
//   it replaces %NAME% of a variable that is set even in quotes (! only where delayed expansion
//   is on, which the prompt leaves off).
// The name is taken as it is shown: stand-ins for control characters are made before.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace shell {

std::string shell_word(std::string_view name, platform::command_shell shell);

// The word for the shell of the system the program was built for.
inline std::string shell_word(std::string_view name) {
    return shell_word(name, platform::system_shell());
}

} // namespace shell
