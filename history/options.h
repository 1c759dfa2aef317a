// nethist's command line: GNU-style options from one table, where an option is one entry (its
// names, its argument, its line of --help and what it sets), and at most one FILE.
//
// Long options are "--name", "--name=ARG" or "--name ARG", and may be shortened to any
// beginning that names one option only; short options are "-x", "-xARG" or "-x ARG", and flags
// combine ("-lR"). "--" ends the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "health/link_health.h"
#include "summary/summary.h"

namespace nethist {

enum class output_kind { summary, list, csv, net_log, health, check, metrics };

struct run_options {
    std::string file = "netlog.vtb";
    std::optional<grouping> by; // --by; the summary is by month without it
    bool list = false;
    bool csv = false;
    bool net_log = false;
    bool rounded = false;
    bool bars = false;                          // --bars: a bar column in the summary table
    bool ascii = false;                         // --ascii: the bars drawn with '#' and '='
    std::optional<std::string> html_file;       // --html FILE: the summary as a page, written there
    bool health = false;                        // --health: the link health table (CSV with --csv)
    bool check = false;                         // --check: the monitoring check's status line
    std::optional<std::string> prometheus_file; // --prometheus FILE: the metrics, written there
    fixed_limits limits;                        // --warn, --crit
    std::optional<moment> now;                  // --now
    bool help = false;
    bool version = false;
    selection select;

    // The date arguments as given, for messages.
    std::string from_text;
    std::string to_text;

    output_kind output() const;
    grouping grouping_or_month() const {
        return by.value_or(grouping::month);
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
};

std::span<const option_spec> option_table();

struct parse_result {
    bool ok = true;
    std::string message; // when not ok: one line, without the program name
};

// Reads argv[1] onwards into `options` and checks that the options go together.
parse_result parse_arguments(std::span<const std::string_view> arguments, run_options& options);

// The value of NETHIST_THREADS: the number of threads that read the archive, 1 to 64. Nothing for
// another text.
std::optional<unsigned> parse_threads_setting(std::string_view text);
inline constexpr unsigned most_threads = 64;

// True when the arguments ask for --check (in full or shortened, before any "--"): a check that
// cannot be run says so in its status line, whatever else is wrong with the arguments.
bool asks_for_check(std::span<const std::string_view> arguments);

// A number of days as --warn and --crit take it: digits with a decimal point and more digits if
// wanted ("3", "1.5"), greater than 0 and at most 36500. Nothing for another text.
std::optional<double> parse_days_argument(std::string_view text);

std::string help_text();
std::string version_text();

} // namespace nethist
