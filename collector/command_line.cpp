// netcollect's --help and --version.
#include "command_line.h"

#include "exit_status.h"
#include "version.h"

namespace netcollect {

namespace {

// Looks for the first help or version request among the arguments, writes the matching constant
// text and turns the outcome of that write into an exit status.
constexpr const char* usage_text =
    "Usage: netcollect\n"
    "Appends the new calls of the daily logs netdat2.log, netdat1.log and netdat0.log\n"
    "in the current directory to the cumulative log netlog.vtb beside them.\n"
    "It takes no arguments; any others are ignored.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when all went well, 2 when a daily log cannot be opened or\n"
    "netlog.vtb cannot be written. See netcollect(1).\n";

// VANTOREL_VERSION must be a string literal, since the three pieces are joined at compile time.
constexpr const char* version_text = "netcollect (Vantorel) " VANTOREL_VERSION "\n";

} // namespace

std::optional<int> answer_help_or_version(std::span<const std::string_view> args, std::FILE* out) {
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "--version") {
            const bool written = std::fputs(arg == "--help" ? usage_text : version_text, out) >= 0;
            // fputs may only fill the buffer, so a full disk can first show at the flush; ferror
            // also catches an earlier error on the stream.
            return written && std::fflush(out) == 0 && std::ferror(out) == 0 ? exit_status::ok
                                                                             : exit_status::failure;
        }
    }
    // Also reached with no arguments; an empty optional stays distinct from status 0.
    return std::nullopt;
}

} // namespace netcollect
