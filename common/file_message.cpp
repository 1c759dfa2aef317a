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

} // namespace files
