// Implementation details: the run is the usage check, the selection line, then the analysis
// under the lock on net.log: the normaliser writes sortnet.log, the accumulation reads it back
// into a new report.net that replaces the old one whole, and the working file is removed
// whatever became of the report.
#include "run_driver.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "accumulation.h"
#include "exit_status.h"
#include "file_message.h"
#include "lock_wait.h"
#include "net_log.h"
#include "normaliser.h"
#include "platform.h"
#include "settings.h"
#include "unique_file.h"
#include "version.h"
#include "whole_file.h"

namespace vantor {

namespace {

constexpr std::size_t argument_capacity = 80;
constexpr std::size_t start_date_capacity = 9;
constexpr std::size_t end_date_capacity = 9;
constexpr std::size_t network_capacity = 15;
constexpr std::size_t ld_flag_capacity = 7;

constexpr const char* closing_line = "\nDONE... Thanks for using Vantorel!\n";

constexpr const char* usage_text =
    "          Vantorel requires additional commands to indicate\n"
    "          how you want your data to be processed:\n"
    "\n          Usage:     vantor -xstartdate enddate network LDflag\n\n"
    "          * x = R  all times will be rounded to the next whole minute\n"
    "            x = A  all times shown will be actual connect time\n\n"
    "          * startdate and enddate in the form yy/mm/dd\n"
    "            default is all dates, and partial dates are OK, ie,\n"
    "            93/03 will get all March 93 entries, etc.\n\n"
    "          * network can be all or just the first part of a selected\n"
    "            network name, the default is all networks\n\n"
    "          * LD flag defaults to all nodes, + includes ONLY LD nodes,\n"
    "            - includes only NON-LD nodes, blank includes ALL\n\n"
    "          * detailed operating information is in the User's Manual\n"
    "          Thanks for using Vantorel " VANTOREL_VERSION "!\n";

constexpr const char* version_text = "vantor (Vantorel) " VANTOREL_VERSION "\n";

std::string shortened(std::string_view text, std::size_t capacity) {
    return std::string(text.substr(0, capacity));
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void message(std::FILE* out, const char* format, const char* name) {
    std::fprintf(out, format, name);
    std::fflush(out);
}

// A failure line of a file on the error stream, at once.
int file_failure(run_state& state, std::string_view verb, std::string_view name) {
    const std::string line = files::could_not(verb, name);
    std::fputs(line.c_str(), state.errors);
    std::fflush(state.errors);
    return exit_status::failure;
}

// Removes the working file directly; whether that succeeds does not change the run.
void remove_sortnet_log() {
    std::error_code ignored;
    std::filesystem::remove("sortnet.log", ignored);
}

// One analysis at a time in a directory: a run holds an exclusive lock on net.log from before
// sortnet.log is written until it has been removed, and a second run waits for it. The lock is
// taken on a stream of its own and stops no one from reading or writing net.log; after about a
// second of waiting one line on standard error says that the run waits. Without a
// net.log there is nothing to lock, and where the file system cannot lock the run goes on
// without it; the normaliser then works and reports as always.
files::unique_file lock_analysis(std::FILE* notices) {
    files::unique_file lock = files::open("net.log", "rb");
    if (lock && vantorel::lock_or_say_waiting(
                    lock.get(), platform::lock_mode::exclusive, notices,
                    "vantor: waiting for another run to finish with \"net.log\"\n") !=
                    platform::lock_status::held) {
        lock.reset();
    }
    return lock;
}

// The normaliser's stage: sortnet.log from net.log. The exit status of a failure, 0 when the
// run goes on.
int normalise(run_state& state) {
    const normalise_result normalised = build_sortnet_log(state);
    if (normalised.lines_dropped) {
        const std::string count = std::to_string(net_log::analysed_lines);
        const std::string text = "Only the first " + count + " lines of the file \"%s\" were " +
                                 "analysed; the lines after the " + count + "th were not.\n";
        message(state.errors, text.c_str(), "net.log");
    }
    switch (normalised.status) {
    case normalise_status::done:
        return exit_status::ok;
    case normalise_status::sortnet_not_created:
        return file_failure(state, "write", "sortnet.log");
    case normalise_status::log_not_opened:
        return file_failure(state, "open", "net.log");
    case normalise_status::log_not_read:
        return file_failure(state, "read", "net.log");
    }
    return exit_status::ok;
}

// The accumulation and the report from the open sortnet.log; the working file is removed once
// both files are closed. report.net is written whole: into a temporary file beside it, flushed
// to disk and renamed over it, so that a run that fails (a full disk, a file size limit) leaves
// the report that stood, never part of one. The result is the exit status.
int write_report(run_state& state, files::unique_file sortnet) {
    bool sortnet_failed = false;
    const files::write_outcome written =
        files::write_file_whole("report.net", platform::file_content::text, [&](std::FILE* report) {
            state.report_file = report;
            std::fputs("Analyzing records.....\r", state.console);
            accumulate_calls(state, sortnet.get());
            state.report_file = nullptr;
            sortnet_failed = std::ferror(sortnet.get()) != 0;
            sortnet.reset();
            std::fprintf(state.console, "\nWriting report file - %s\n", "report.net");
            // A report of part of sortnet.log does not replace the one that stood.
            return !sortnet_failed;
        });
    sortnet.reset();
    remove_sortnet_log();
    if (sortnet_failed) {
        return file_failure(state, "read", "sortnet.log");
    }
    switch (written.result) {
    case files::write_result::written:
        if (written.lost.owner || written.lost.group) {
            // The report stands; the operator learns that its readers may no longer read it.
            const std::string line =
                "vantor: warning: " + files::could_not_keep("report.net", written.lost);
            std::fputs(line.c_str(), state.errors);
            std::fflush(state.errors);
        }
        return exit_status::ok;
    case files::write_result::not_created:
        return file_failure(state, "create", "report.net");
    case files::write_result::not_written:
        break;
    }
    return file_failure(state, "write", "report.net");
}

// The analysis proper: normaliser, accumulation, report. The result is the exit status.
int analyse(run_state& state) {
    if (const int status = normalise(state); status != exit_status::ok) {
        return status;
    }
    files::unique_file sortnet = files::open("sortnet.log", "rb");
    if (!sortnet) {
        message(state.errors, "%s\n", "I could not open the file sortnet.log");
        return exit_status::failure;
    }
    return write_report(state, std::move(sortnet));
}

} // namespace

selection_arguments parse_selection(std::span<const std::string_view> args) {
    selection_arguments chosen;
    if (!args.empty()) {
        const std::string first = shortened(args[0], argument_capacity);
        chosen.start_date = first.size() > 2
                                ? shortened(std::string_view(first).substr(2), start_date_capacity)
                                : "";
    }
    if (args.size() > 1) {
        chosen.end_date = shortened(args[1], end_date_capacity);
    }
    if (args.size() > 2) {
        chosen.network = shortened(args[2], network_capacity);
    }
    if (args.size() > 3) {
        chosen.ld_flag = shortened(args[3], ld_flag_capacity);
    }
    return chosen;
}

std::string selection_line(const selection_arguments& chosen) {
    std::string node_text = chosen.ld_flag;
    if (chosen.ld_flag == "-") {
        node_text = "Local";
    } else if (chosen.ld_flag == "+") {
        node_text = "Long DX";
    } else if (chosen.ld_flag.empty()) {
        node_text = "ALL";
    }
    const bool single_node =
        !chosen.ld_flag.empty() && chosen.ld_flag[0] >= '0' && chosen.ld_flag[0] <= '9';
    return "Start: " + chosen.start_date + "     End: " + chosen.end_date +
           "     Network: " + (chosen.network == "-" ? std::string("ALL") : chosen.network) +
           (single_node ? "     Node: " : "     Node(s): ") + node_text + "\n";
}

namespace {

// --help and --version as the first argument: the usage text or the version on the console,
// before any file is read. Nothing for every other first argument, which keeps its meaning.
std::optional<int> answer_help_or_version(std::string_view first, std::FILE* console) {
    if (first != "--help" && first != "--version") {
        return std::nullopt;
    }
    const bool written = std::fputs(first == "--help" ? usage_text : version_text, console) >= 0;
    return written && std::fflush(console) == 0 && std::ferror(console) == 0 ? exit_status::ok
                                                                             : exit_status::failure;
}

} // namespace

int run_vantor(std::span<const std::string_view> args, run_state& state) {
    if (const std::optional<int> answered =
            answer_help_or_version(args.empty() ? std::string_view{} : args[0], state.console)) {
        return *answered;
    }
    selection_slots slots;
    load_selection_slots(slots);
    const std::time_t start = std::time(nullptr);

    const std::string_view first = args.empty() ? std::string_view{} : args[0];
    if (first.empty() || (first[0] != '-' && first[0] != '@')) {
        std::fputs(usage_text, state.console);
        return exit_status::failure;
    }
    if (first[0] == '@') {
        print_settings_listing(slots, state.console);
        return exit_status::ok;
    }
    const char letter = first.size() > 1 ? upper(first[1]) : '\0';
    if (letter != 'A' && letter != 'R') {
        std::fputs("Unrecognized command line switch\n", state.console);
        std::fputs(closing_line, state.console);
        return exit_status::unknown_switch;
    }
    state.round_times = letter == 'R' ? 1 : 0;

    const std::string line = selection_line(parse_selection(args));
    std::fwrite(line.data(), 1, line.size(), state.console);
    std::fflush(state.console);

    files::unique_file lock = lock_analysis(state.errors);
    const int status = analyse(state);
    lock.reset();
    if (status != exit_status::ok) {
        return status;
    }
    const std::time_t end = std::time(nullptr);
    std::fprintf(state.console, "Processing time: %6.0f seconds.\n", std::difftime(end, start));
    std::fputs(closing_line, state.console);
    return exit_status::ok;
}

} // namespace vantor
