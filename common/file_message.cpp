// The failure line of a file, built in one place so that every program words it alike.
#include "file_message.h"

namespace files {

std::string could_not(std::string_view verb, std::string_view name) {
    std::string line = "I could not ";
    line += verb;
    line += " the file \"";
    line += name;
    line += "\"\n";
    return line;
}

std::string could_not_keep(std::string_view name, const platform::ownership_lost& lost) {
    if (!lost.owner && !lost.group) {
        return {};
    }
    std::string line = "I could not keep the ";
    line += lost.owner && lost.group ? "owner and group" : lost.owner ? "owner" : "group";
    line += " of the file \"";
    line += name;
    line += "\"";
    if (const std::string reason = platform::system_error_text(lost.reason); !reason.empty()) {
        line += ": ";
        line += reason;
    }
    line += "\n";
    return line;
}

} // namespace files
