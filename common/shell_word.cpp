// A file name as one word of the shell.
#include "shell_word.h"

#include <algorithm>

namespace shell {

namespace {

// Characters that no shell of either system gives a meaning to; bytes beyond ASCII (UTF-8) too.
bool plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           byte >= 0x80 || std::string_view("._/-+,:=@%").find(c) != std::string_view::npos;
}

std::string single_quoted(std::string_view word) {
    std::string out = "'";
    for (const char c : word) {
        out += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    }
    return out + "'";
}

// Inside cmd's double quotes; the C runtime halves a run of backslashes before a ", so those
// are doubled, and a " is written "" (cmd leaves quotes and enters them again: nothing between).
std::string double_quoted(std::string_view word) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '"') {
            out.append(backslashes, '\\');
            out += '"';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    out.append(backslashes, '\\');
    return out + "\"";
}

} // namespace

std::string shell_word(std::string_view name, platform::command_shell shell) {
    std::string word = (name.empty() || name.front() != '-' ? "" : "./") + std::string(name);
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) {
        return word;
    }
    switch (shell) {
    case platform::command_shell::posix_sh:
        return single_quoted(word);
    case platform::command_shell::windows_cmd:
        return double_quoted(word);
    }
    return single_quoted(word);
}

} // namespace shell
