// nethist's command line: GNU-style options from one table, where an option is one entry (its
// names, its argument, its line of --help and what it sets), and the FILEs.
//
// Long options are "--name", "--name=ARG" or "--name ARG", and may be shortened to any
// beginning that names one option only; short options are "-x", "-xARG" or "-x ARG", and flags
// combine ("-lR"). "--" ends the options.
//
// The options that choose what is written and those that go with some outputs only are gathered
// as given and, once every argument is read, checked against the table of outputs
// (output_table.h) and turned into one output_form: the rest of the run reads that alone.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/selection.h"
#include "calendar/calendar.h"
#include "health/link_health.h"
#include "output_table.h"
#include "summary/row_order.h"
#include "summary/summary.h"

namespace nethist {

// The output options as they were given: the options of the table of outputs that were given
// (output_table.h), and the file named by an option that names one. parse_arguments checks that
// they go together and turns them into run_options::output; nothing after the parse reads them.
struct output_request {
    option_set given;
    std::map<row_option, std::string> files; // by the option that named the file
};

struct run_options {
    std::string file = "netlog.vtb"; // the first FILE
    // Every FILE, in the order given (netlog.vtb when none is), read as one archive (checked each
    // in turn by --verify); "-" at most once.
    std::vector<std::string> files;
    output_form output = summary_form::table;
    std::optional<grouping> by; // --by; the summary is by month without it
    bool rounded = false;
    bool ascii_bars = false; // summary_bars: the bars drawn in # and = (--ascii)
    // The file of an output written to a named file: the argument of its row's file_option
    // (--html FILE, --prometheus FILE), written whole; the run refuses it when it is the archive,
    // by identity.
    std::string output_file;
    fixed_limits limits; // --warn, --crit: the limits of link health for every node
    // --slow-warn, --slow-crit, --fail-warn, --fail-crit, --calls-warn, --calls-crit: the limits
    // of link quality for every node (the failed calls' as shares, 0 to 1)
    fixed_quality_limits quality_limits;
    int forget_days = default_forget_days; // --forget: nodes silent for longer are left out
    std::optional<date_time> now_given;    // --now: the moment that stands for now
    // The moment the run judges times against: --now, or the clock read once at the start of
    // the run. Relative dates and the health window take it.
    date_time now;
    std::optional<std::size_t> top; // --top: the rows kept, the rest in one row of others
    std::optional<row_order> sort;  // --sort: the order of network and node rows
    int gap_days = 3;               // --verify: gaps of more days than this are damage
    bool help = false;
    bool version = false;
    selection select;
    output_request requested;

    // The date arguments as given, for messages; a relative one ("-7d") is made a day once every
    // argument is read, against now.
    std::string from_text;
    std::string to_text;
    bool from_relative = false;
    bool to_relative = false;

    grouping grouping_or_month() const {
        return by.value_or(grouping::month);
    }
    // The FILEs as a heading names the archive they are read as: joined by ", ".
    std::string files_named() const {
        std::string named;
        for (std::size_t i = 0; i < files.size(); ++i) {
            named += (i > 0 ? ", " : "") + files[i];
        }
        return named;
    }
};

struct option_spec {
    std::string_view name;     // the long name, without "--"
    char short_name;           // '\0' when there is none
    std::string_view argument; // the argument's name in --help; empty for a flag
    std::string_view help;     // what --help says of it; a "\n" begins a second line
    // Applies the option with its argument (empty for a flag); a message when the argument is
    // not one the option takes.
    std::optional<std::string> (*apply)(run_options& options, std::string_view argument);
    // The option of the table of outputs that it is: given, it is gathered into
    // output_request::given. One without `apply` chooses an output or goes with one: its file is
    // gathered where it names one, and --help says of it what the output it chooses says (where
    // `help` is empty).
    std::optional<row_option> row = std::nullopt;
};

std::span<const option_spec> option_table();

struct parse_result {
    bool ok = true;
    std::string message; // when not ok: one line, without the program name
};

// Reads argv[1] onwards into `options`, checks that the options go together and sets the
// output they ask for. Every argument is read even after a bad one, whose message is kept:
// options.requested.given then holds every output option given, for a check that says its
// failure in its status line (output_table.h, says_failure_in_output). `clock` is the machine's
// local time, read once at the start of the run: now, unless --now gives another.
parse_result parse_arguments(std::span<const std::string_view> arguments, date_time clock,
                             run_options& options);

// The threads that read the archive. NETHIST_THREADS sets 1 to most_threads of them; without it a
// run takes as many as there are processors, up to most_default_threads.
inline constexpr unsigned most_threads = 64;
inline constexpr unsigned most_default_threads = 12;

// The value of NETHIST_THREADS: the number of threads that read the archive, 1 to most_threads.
// Nothing for another text.
std::optional<unsigned> parse_threads_setting(std::string_view text);

// The threads a run of `options` reads with by default on a machine of `processors`.
unsigned default_threads(const run_options& options, unsigned processors);

// The most days --warn and --crit take: a century.
inline constexpr int most_limit_days = 36500;
// The most groups --top takes: as many as nine digits write.
inline constexpr unsigned most_top_groups = 999999999;

// The most characters per second --slow-warn and --slow-crit take (the field's four digits), the
// most calls per calling day --calls-warn and --calls-crit take (one a second), in percent the
// most --fail-warn and --fail-crit take.
inline constexpr int most_limit_rate = 9999;
inline constexpr int most_limit_calls = 86400;
inline constexpr int most_limit_percent = 100;

// A number of days as --warn and --crit take it: digits, with a decimal point and more digits if
// wanted ("3", "1.5"), greater than 0 and at most most_limit_days. Nothing for another text.
std::optional<double> parse_days_argument(std::string_view text);
// The same for a limit of at most `most`.
std::optional<double> parse_limit_argument(std::string_view text, int most);

std::string help_text();
std::string version_text();

} // namespace nethist
