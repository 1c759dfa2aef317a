// nethist's command line: GNU-style options from one table, where an option is one entry (its
// names, its argument, its line of --help and what it sets), and at most one FILE.
//
// Long options are "--name", "--name=ARG" or "--name ARG", and may be shortened to any
// beginning that names one option only; short options are "-x", "-xARG" or "-x ARG", and flags
// combine ("-lR"). "--" ends the options.
//
// The options that choose what is written (--list, --csv, --net-log, --bars, --ascii, --html,
// --health, --check, --prometheus)
// are gathered as given and, once every argument is read, checked and turned into one output
// kind: the rest of the run reads that alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "calendar/calendar.h"
#include "health/link_health.h"
#include "output/bars.h"
#include "summary/row_order.h"
#include "summary/summary.h"

namespace nethist {

// What a run writes.
enum class output_kind {
    summary_table,  // the summary as a text table (without an output option)
    summary_csv,    // --csv with --by: the summary rows as CSV
    summary_page,   // --html FILE: the summary as an HTML page written to FILE
    call_list,      // --list: the selected calls, one per line
    call_csv,       // --csv without --by: the selected calls as CSV
    net_log,        // --net-log: the selected calls as net.log lines, for vantor
    summary_json,   // --json: the summary as one JSON document
    call_json,      // --json with --list: the selected calls as JSON Lines
    health_table,   // --health: the link health of every node as a text table
    health_csv,     // --health --csv: the same rows as CSV
    health_json,    // --health --json: the same rows as one JSON document
    health_check,   // --check: the link health as a monitoring check's status line
    health_metrics, // --prometheus FILE: the link health as metrics written to FILE
    check_text,     // --verify: the check of the whole archive, for people
    check_json,     // --verify --json: the check as one JSON document, for scripts
};

// The outputs of --verify, which checks the whole archive rather than read its calls.
constexpr bool is_check(output_kind kind) {
    return kind == output_kind::check_text || kind == output_kind::check_json;
}

// The outputs that total the calls per group rather than write each call.
constexpr bool is_summary(output_kind kind) {
    return kind == output_kind::summary_table || kind == output_kind::summary_csv ||
           kind == output_kind::summary_page || kind == output_kind::summary_json;
}

// The outputs that judge the link health of every node.
constexpr bool is_health(output_kind kind) {
    return kind == output_kind::health_table || kind == output_kind::health_csv ||
           kind == output_kind::health_json || kind == output_kind::health_check ||
           kind == output_kind::health_metrics;
}

// The output options as they were given; parse_arguments checks that they go together and
// turns them into run_options::output. Nothing after the parse reads them.
struct output_request {
    bool list = false;
    bool csv = false;
    bool net_log = false;
    bool bars = false;
    bool ascii = false;
    bool json = false;
    std::optional<std::string> html_file;
    bool health = false;
    bool check = false;
    std::optional<std::string> prometheus_file;
    bool verify = false;
    bool gap = false; // --gap was given
};

struct run_options {
    std::string file = "netlog.vtb";
    output_kind output = output_kind::summary_table;
    std::optional<grouping> by; // --by; the summary is by month without it
    bool rounded = false;
    std::optional<bar_charset> bars; // summary_table: a bar column, drawn in these characters
    // The file of an output written to a named file (summary_page: --html FILE, health_metrics:
    // --prometheus FILE), written whole (output/output_file.h); the run refuses it when it is the
    // archive, by identity.
    std::string output_file;
    fixed_limits limits;            // --warn, --crit: the limits of link health for every node
    std::optional<date_time> now;   // --now: the moment that stands for now instead of the clock
    std::optional<std::size_t> top; // --top: the rows kept, the rest in one row of others
    std::optional<row_order> sort;  // --sort: the order of network and node rows
    int gap_days = 3; // check_text, check_json: gaps of more days than this are damage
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
};

// The moment a run judges times against: --now when it was given, otherwise the machine's local
// time read from the clock (once for each call; a run calls this once and keeps the result).
// Archive times are the local times the records hold, so the two compare directly.
date_time resolve_now(const run_options& options);

struct option_spec {
    std::string_view name;     // the long name, without "--"
    char short_name;           // '\0' when there is none
    std::string_view argument; // the argument's name in --help; empty for a flag
    std::string_view help;     // what --help says of it; a "\n" begins a second line
    // Applies the option with its argument (empty for a flag); a message when the argument is
    // not one the option takes.
    std::optional<std::string> (*apply)(run_options& options, std::string_view argument);
};

std::span<const option_spec> option_table();

struct parse_result {
    bool ok = true;
    std::string message; // when not ok: one line, without the program name
};

// Reads argv[1] onwards into `options`, checks that the options go together and sets the
// output they ask for.
parse_result parse_arguments(std::span<const std::string_view> arguments, run_options& options);

// The threads that read the archive. NETHIST_THREADS sets 1 to most_threads of them; without it a
// run takes as many as there are processors, up to most_default_threads, and a summary by network
// or node (whose workers each keep the totals of every node) node_summary_threads at most.
inline constexpr unsigned most_threads = 64;
inline constexpr unsigned most_default_threads = 12;
inline constexpr unsigned node_summary_threads = 2;

// The value of NETHIST_THREADS: the number of threads that read the archive, 1 to most_threads.
// Nothing for another text.
std::optional<unsigned> parse_threads_setting(std::string_view text);

// The threads a run of `options` reads with by default on a machine of `processors`.
unsigned default_threads(const run_options& options, unsigned processors);

// True when the arguments ask for --check (in full or shortened, before any "--"): a check that
// cannot be run says so in its status line, whatever else is wrong with the arguments.
bool asks_for_check(std::span<const std::string_view> arguments);

// A number of days as --warn and --crit take it: digits, with a decimal point and more digits if
// wanted ("3", "1.5"), greater than 0 and at most 36500. Nothing for another text.
std::optional<double> parse_days_argument(std::string_view text);

std::string help_text();
std::string version_text();

} // namespace nethist
