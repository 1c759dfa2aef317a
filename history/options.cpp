// Reads nethist's command line from the one table of options and checks what goes together.
#include "options.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "decimal_number.h"
#include "text/outside_text.h"
#include "text/utf8.h"
#include "version.h"

namespace nethist {

namespace {

using apply_result = std::optional<std::string>;

// 1 to `most_digits` characters, each a digit.
bool digits_only(std::string_view text, std::size_t most_digits) {
    // The empty test has to stand by itself: find_first_not_of finds nothing in an empty text
    // either, so "" would otherwise pass as all digits.
    return !text.empty() && text.size() <= most_digits &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number of digits only, 1 to `most_digits` (at most 9) of them, from `least` to `most`: the
// one reader of the counts of the command line and of NETHIST_THREADS.
std::optional<unsigned> parse_digits(std::string_view text, std::size_t most_digits, unsigned least,
                                     unsigned most) {
    // Nine digits reach 999999999 at most, which a 32-bit unsigned holds, so the sum below cannot
    // overflow. Leading zeros count towards the length: with `most_digits` 5, "00012" reads as 12
    // and "000012" is refused.
    if (most_digits > 9 || !digits_only(text, most_digits)) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // The length alone does not bound the value: with five digits and a most of 36524, "36525"
    // gets this far and is refused here.
    if (value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// The shortest plain decimal that reads back as `value` ("7.5", "2"), for the days of messages.
std::string plain_days(double value) {
    // The fixed form of the largest doubles has 309 digits before the point, hence a buffer far
    // longer than a count of days needs.
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
}

// A date of --from or --to: a calendar date now, or a relative one later, against now.
apply_result set_date(run_options& o, std::string_view argument, bool first) {
    std::optional<int>& day = first ? o.select.first_day : o.select.last_day;
    (first ? o.from_text : o.to_text) = argument;
    // The flag is reset for each argument, so that in "--from -4w --from 2024-01-01" the later
    // calendar date stands and resolve_relative_dates does not overwrite it.
    bool& relative = first ? o.from_relative : o.to_relative;
    relative = false;
    if (const std::optional<day_range> range = parse_date_argument(argument)) {
        // A month or a year gives a range: --from takes its first day and --to its last, so both
        // ends are within the selection.
        day = first ? range->first : range->last;
        return std::nullopt;
    }
    // Day 0 stands in for today: only whether the text has the form of a relative date matters
    // here, and the day computed is dropped. The real one waits for resolve_relative_dates, since
    // a --now further along the command line may still change today.
    if (parse_relative_date(argument, 0)) {
        relative = true;
        return std::nullopt;
    }
    // Reached only when neither reader took the argument. A date with two readings gets a message
    // that spells out both days, so the user can copy the one meant; anything else falls through
    // to the list of accepted forms.
    if (const std::optional<two_readings> both = ambiguous_date(argument)) {
        const std::string year_first = iso_date_of_day(both->year_first);
        const std::string year_last = iso_date_of_day(both->year_last);
        return "ambiguous date '" + echoed_argument(argument) + "': " + year_first +
               " as yy/mm/dd, " + year_last + " as mm/dd/yy; write " + year_last + " or " +
               year_first + " (yyyy-mm-dd), or a day before today such as -30d";
    }
    return "invalid date '" + echoed_argument(argument) +
           "' (yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, yy, today, yesterday, -Nd, "
           "-Nw, -Nm or -Ny, N at most " +
           std::to_string(most_relative_count) + ")";
}

// The relative dates made days, against the run's now.
void resolve_relative_dates(run_options& o) {
    if (!o.from_relative && !o.to_relative) {
        return;
    }
    // Both ends are counted from the same day, the one of --now when given, so "--from -4w --to
    // yesterday" cannot straddle two different todays.
    const int today = o.now.day;
    if (o.from_relative) {
        o.select.first_day = parse_relative_date(o.from_text, today);
    }
    if (o.to_relative) {
        o.select.last_day = parse_relative_date(o.to_text, today);
    }
}

// A date argument for a message: as given, with the day it stood for when it was relative.
std::string date_for_message(const std::string& text, bool relative, std::optional<int> day) {
    // For example "-30d (2024-05-01)" when relative, and just the text as typed for a calendar
    // date. The day is tested too, because it is optional and is dereferenced here.
    return relative && day ? echoed_argument(text) + " (" + iso_date_of_day(*day) + ")"
                           : echoed_argument(text);
}

apply_result set_days(std::optional<double>& days, std::string_view argument) {
    // A refused argument leaves the limit unset, not at the value of an earlier --warn or --crit;
    // the message returned then ends the run.
    days = parse_days_argument(argument);
    if (!days) {
        return "invalid number of days '" + echoed_argument(argument) + "' (more than 0, at most " +
               std::to_string(most_limit_days) + ", such as 3 or 1.5)";
    }
    return std::nullopt;
}

// A limit of link quality: a number above 0 and at most `most` of `what` ("characters per
// second"), kept as a share of `whole` (100 for a percentage).
apply_result set_limit(std::optional<double>& limit, std::string_view argument, int most,
                       const char* what, double whole = 1) {
    // The range is checked in the unit the user typed, before the division: "80" with `most` in
    // percent passes as 80 and is kept as 0.8 when `whole` is 100. Messages that show a kept limit
    // have to multiply it back, as pair_out_of_order does with `shown`.
    limit = parse_limit_argument(argument, most);
    if (!limit) {
        return "invalid " + std::string(what) + " '" + echoed_argument(argument) +
               "' (more than 0, at most " + std::to_string(most) + ", such as 3 or 1.5)";
    }
    *limit /= whole;
    return std::nullopt;
}

// --direction's argument in any case: to, or from and fr (as the records write a call received).
std::optional<direction_choice> direction_named(std::string_view text) {
    // Only the ASCII capitals are lowered, without the locale, so "TO" and "From" match whatever
    // the user's language settings are.
    std::string lower;
    for (const char c : text) {
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (lower == "to") {
        return direction_choice::to;
    }
    if (lower == "from" || lower == "fr") {
        return direction_choice::from;
    }
    return std::nullopt;
}

// The most days --gap and --forget take: the days of the century window's years.
constexpr unsigned most_gap_days = 36524;

// A row holds the long name, the short letter or '\0', the argument's name (empty for a flag), the
// help, the function that applies it and its row_option. A row with a null function must have a
// row_option, since apply_option dereferences it then. An empty help text is taken from
// output_help. The order of the rows is the order of the help and of the candidates of an
// ambiguous name. Rows without a row_option are not recorded in `requested.given`, so the checks
// of the outputs do not see them.
const option_spec options[] = {
    {"by", 'b', "GROUP",
     "summary by year, month (default), week, day, hour,\n"
     "weekday, network or node",
     [](run_options& o, std::string_view a) -> apply_result {
         // The optional stays empty when --by is not given; order_without_nodes relies on that to
         // tell a missing --by from a grouping by time.
         o.by = grouping_named(a);
         if (!o.by) {
             return "invalid group '" + echoed_argument(a) +
                    "' (year, month, week, day, hour, weekday, network or node)";
         }
         return std::nullopt;
     },
     row_option::by},
    {"list", 'l', "", "", nullptr, row_option::list},
    {"csv", 'c', "", "", nullptr, row_option::csv},
    {"net-log", '\0', "", "", nullptr, row_option::net_log},
    {"bars", '\0', "", "", nullptr, row_option::bars},
    {"ascii", '\0', "", "the bars in # and = (for text that is not UTF-8)", nullptr,
     row_option::ascii},
    {"html", '\0', "FILE", "", nullptr, row_option::html},
    {"health", '\0', "", "", nullptr, row_option::health},
    {"check", '\0', "", "", nullptr, row_option::check},
    {"prometheus", '\0', "FILE", "", nullptr, row_option::prometheus},
    {"warn", '\0', "DAYS", "WARNING after DAYS of silence, for every node",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_days(o.limits.warning, a);
     },
     row_option::warn},
    {"crit", '\0', "DAYS", "CRITICAL after DAYS of silence, for every node",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_days(o.limits.critical, a);
     },
     row_option::crit},
    {"slow-warn", '\0', "CPS",
     "WARNING when the recent calls' median rate is below\nCPS characters per second",
     [](run_options& o, std::string_view a) -> apply_result {
         // Rates are kept as typed, in characters per second. Being limits from below, they are
         // ordered the other way round from the rest: the critical one is the lower.
         return set_limit(o.quality_limits.slow_warning, a, most_limit_rate, "rate");
     },
     row_option::slow_warn},
    {"slow-crit", '\0', "CPS", "CRITICAL when it is below CPS",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_limit(o.quality_limits.slow_critical, a, most_limit_rate, "rate");
     },
     row_option::slow_crit},
    {"fail-warn", '\0', "PCT", "WARNING when PCT percent of the recent calls failed",
     [](run_options& o, std::string_view a) -> apply_result {
         // Kept as a share of 1: "50" becomes 0.5.
         return set_limit(o.quality_limits.failing_warning, a, most_limit_percent, "percentage",
                          100);
     },
     row_option::fail_warn},
    {"fail-crit", '\0', "PCT", "CRITICAL when PCT percent of them failed",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_limit(o.quality_limits.failing_critical, a, most_limit_percent, "percentage",
                          100);
     },
     row_option::fail_crit},
    {"calls-warn", '\0', "N", "WARNING above N recent calls per calling day",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_limit(o.quality_limits.calling_warning, a, most_limit_calls, "number of calls");
     },
     row_option::calls_warn},
    {"calls-crit", '\0', "N", "CRITICAL above N of them",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_limit(o.quality_limits.calling_critical, a, most_limit_calls,
                          "number of calls");
     },
     row_option::calls_crit},
    {"forget", '\0', "DAYS",
     "leave out of link health the nodes silent for more\n"
     "than DAYS (default 365; 0 never forgets)",
     [](run_options& o, std::string_view a) -> apply_result {
         // Unlike the limits, which must be above 0, 0 is accepted here and switches forgetting
         // off. The upper bound also makes the conversion to int below lossless.
         const std::optional<unsigned> days = parse_digits(a, 5, 0, most_gap_days);
         if (!days) {
             return "invalid number of days '" + echoed_argument(a) + "' (0 to " +
                    std::to_string(most_gap_days) + ")";
         }
         o.forget_days = static_cast<int>(*days);
         return std::nullopt;
     },
     row_option::forget},
    {"json", '\0', "", "", nullptr, row_option::json},
    {"top", '\0', "N",
     "with --by network or node: the N groups of most\n"
     "kilobytes, then one row of the others",
     [](run_options& o, std::string_view a) -> apply_result {
         // Nine digits is the most parse_digits takes; the real bound is most_top_groups. 0 is
         // refused, so an empty `top` is the one way of saying that all groups are shown.
         o.top = parse_digits(a, 9, 1, most_top_groups);
         if (!o.top) {
             return "invalid number of groups '" + echoed_argument(a) + "' (1 to " +
                    std::to_string(most_top_groups) + ")";
         }
         return std::nullopt;
     },
     row_option::top},
    {"sort", '\0', "ORDER",
     "network or node rows by kilobytes, calls, minutes\n"
     "(most first) or name (the default)",
     [](run_options& o, std::string_view a) -> apply_result {
         o.sort = row_order_named(a);
         if (!o.sort) {
             return "invalid order '" + echoed_argument(a) +
                    "' (kilobytes, calls, minutes or name)";
         }
         return std::nullopt;
     },
     row_option::sort},
    {"verify", '\0', "", "", nullptr, row_option::verify},
    {"gap", '\0', "DAYS",
     "with --verify: days without a call in runs of more\n"
     "than DAYS are damage (default 3)",
     [](run_options& o, std::string_view a) -> apply_result {
         const std::optional<unsigned> days = parse_digits(a, 5, 0, most_gap_days);
         if (!days) {
             return "invalid number of days '" + echoed_argument(a) + "' (0 to " +
                    std::to_string(most_gap_days) + ")";
         }
         o.gap_days = static_cast<int>(*days);
         return std::nullopt;
     },
     row_option::gap},
    {"vtb", '\0', "FILE", "", nullptr, row_option::vtb},
    {"from", 'f', "DATE", "calls on or after DATE",
     [](run_options& o, std::string_view a) -> apply_result { return set_date(o, a, true); },
     row_option::from},
    {"to", 't', "DATE", "calls on or before DATE",
     [](run_options& o, std::string_view a) -> apply_result { return set_date(o, a, false); },
     row_option::to},
    {"network", 'n', "TEXT", "calls of the networks whose name begins with TEXT",
     [](run_options& o, std::string_view a) -> apply_result {
         // Any text is accepted, since the names are known only once the archive is read. When no
         // call is selected, read_archives tries whether another encoding would have matched the
         // prefix.
         o.select.network_prefix = a;
         return std::nullopt;
     },
     row_option::network},
    {"encoding", '\0', "NAME",
     "how the archive's names are read: auto (default: UTF-8\n"
     "where they are, else cp437), cp437, cp850, cp866,\n"
     "cp1252, latin1 or utf-8",
     [](run_options& o, std::string_view a) -> apply_result {
         const std::optional<text_encoding> encoding = encoding_named(a);
         if (!encoding) {
             return "invalid encoding '" + echoed_argument(a) + "' (" +
                    std::string(encoding_names()) + ")";
         }
         // Set only after the name was recognised, so the default encoding stays in place until
         // then.
         o.select.encoding = *encoding;
         return std::nullopt;
     }},
    {"node", '\0', "N", "calls of node number N (417 or 00417)",
     [](run_options& o, std::string_view a) -> apply_result {
         // The number is parsed as a whole, which lets 417 and 00417 select the same node.
         o.select.node_number = parse_node_argument(a);
         if (!o.select.node_number) {
             return "invalid node number '" + echoed_argument(a) + "' (0 to 99999)";
         }
         return std::nullopt;
     },
     row_option::node},
    {"direction", 'd', "to|from",
     "calls made to (to) or received from (from) nodes;\n"
     "To, From and Fr as the outputs and records write them",
     [](run_options& o, std::string_view a) -> apply_result {
         const std::optional<direction_choice> direction = direction_named(a);
         if (!direction) {
             return "invalid direction '" + echoed_argument(a) + "' (to or from)";
         }
         o.select.direction = *direction;
         return std::nullopt;
     },
     row_option::direction},
    {"rounded", 'R', "", "minutes rounded up to whole minutes, as vantor -R",
     [](run_options& o, std::string_view) -> apply_result {
         o.rounded = true;
         return std::nullopt;
     },
     row_option::rounded},
    {"now", '\0', "DATETIME",
     "judge times against DATETIME instead of the clock\n"
     "(yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)",
     [](run_options& o, std::string_view a) -> apply_result {
         // Kept apart from `now`, which parse_arguments fills from this or from the clock once
         // every argument is read. That is why --now may come before or after the relative dates
         // it affects.
         o.now_given = parse_date_time(a);
         if (!o.now_given) {
             return "invalid date and time '" + echoed_argument(a) +
                    "' (yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)";
         }
         return std::nullopt;
     }},
    {"help", 'h', "", "show this help and exit",
     [](run_options& o, std::string_view) -> apply_result {
         o.help = true;
         return std::nullopt;
     }},
    {"version", 'V', "", "show the version and exit",
     [](run_options& o, std::string_view) -> apply_result {
         o.version = true;
         return std::nullopt;
     }},
};

std::span<const option_spec> table() {
    return options;
}

// The option a long name (or an unambiguous beginning of one) stands for. A beginning of more
// than one is refused with the options it could be.
const option_spec* find_long(std::string_view name, std::string& message) {
    // A full name wins at once, even when it begins another: "--to" is also the beginning of
    // "--top", which comes earlier in the table and is already among the candidates when "to" is
    // reached. Without the early return --to would be refused as ambiguous.
    const option_spec* found = nullptr;
    std::string candidates;
    std::size_t count = 0;
    for (const option_spec& entry : table()) {
        if (entry.name == name) {
            return &entry;
        }
        // A beginning longer than the option's name compares unequal, as substr stops at the
        // name's end. "--ne" fits both net-log and network, while "--netw" fits only network.
        if (entry.name.substr(0, name.size()) == name) {
            // The first match is kept and the count goes on, so that after the loop `found` tells
            // none from some and `count` tells one from several.
            found = found == nullptr ? &entry : found;
            candidates += (count++ == 0 ? "" : " ");
            candidates += "'--" + std::string(entry.name) + "'";
        }
    }
    if (found == nullptr) {
        message = "unrecognized option '--" + echoed_argument(name) + "'";
        return nullptr;
    }
    if (count > 1) {
        message =
            "option '--" + echoed_argument(name) + "' is ambiguous; possibilities: " + candidates;
        return nullptr;
    }
    return found;
}

const option_spec* find_short(char name) {
    for (const option_spec& entry : table()) {
        // Rows without a short letter hold '\0' there; the first test keeps them from matching a
        // null character.
        if (entry.short_name != '\0' && entry.short_name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// "--NAME-warn W is more than --NAME-crit C" where a pair given both is out of order: a warning
// limit beyond the critical one (`below`: a rate, the lower the worse).
std::optional<std::string> pair_out_of_order(const char* name, std::optional<double> warning,
                                             std::optional<double> critical, bool below,
                                             double shown = 1) {
    // Equal limits are in order, and a pair of which one is missing has nothing to compare. With
    // `below`, --slow-warn 100 and --slow-crit 200 are refused as "--slow-warn 100 is less than
    // --slow-crit 200", because a falling rate would reach the critical limit first.
    if (!warning || !critical || (below ? *warning >= *critical : *warning <= *critical)) {
        return std::nullopt;
    }
    return std::string("--") + name + "-warn " + plain_days(*warning * shown) + " is " +
           (below ? "less" : "more") + " than --" + name + "-crit " + plain_days(*critical * shown);
}

// --warn and --crit, given both, in their order; the same for the limits of quality.
std::optional<std::string> limits_out_of_order(const fixed_limits& limits,
                                               const fixed_quality_limits& quality) {
    // Compared here and not through pair_out_of_order because these two options have no name
    // before "warn" and "crit" to build the message from.
    if (limits.warning && limits.critical && *limits.warning > *limits.critical) {
        return "--warn " + plain_days(*limits.warning) + " is more than --crit " +
               plain_days(*limits.critical);
    }
    if (auto refused =
            pair_out_of_order("slow", quality.slow_warning, quality.slow_critical, true)) {
        return refused;
    }
    // The failing limits are kept as shares, so 100 turns them back into the percentages the user
    // typed; the comparison itself needs no scaling.
    if (auto refused = pair_out_of_order("fail", quality.failing_warning, quality.failing_critical,
                                         false, 100)) {
        return refused;
    }
    return pair_out_of_order("calls", quality.calling_warning, quality.calling_critical, false);
}

// --top and --sort order the rows of networks and nodes.
std::optional<std::string> order_without_nodes(const run_options& o) {
    // With both options given, the message names --top. Without --by there are no rows of networks
    // or nodes to order, so that is refused like a grouping by time.
    const char* option = o.top ? "--top" : o.sort ? "--sort" : nullptr;
    if (option != nullptr && (!o.by || is_time_grouping(*o.by))) {
        return std::string(option) + " goes with --by network or --by node";
    }
    return std::nullopt;
}

// The message of a rule of the table of outputs that the options break.
std::optional<std::string> broken(option_rule rule, const run_options& o) {
    switch (rule) {
    case option_rule::limits_in_order:
        return limits_out_of_order(o.limits, o.quality_limits);
    case option_rule::order_by_nodes:
        return order_without_nodes(o);
    }
    // Every rule listed above returns by itself; this is for the compiler and for a rule added to
    // option_rule without a case here.
    return std::nullopt;
}

// The output the options choose, once every group of the table of outputs, then the output's
// rules and the output itself, have nothing against them; the first refusal otherwise.
std::optional<std::string> choose_output(run_options& o) {
    // The order of the checks decides which message the user sees when several apply: conflicts
    // within a group first, then the output's rules, then what the output itself refuses.
    // `output`, `output_file` and `ascii_bars` are set only when all of them passed.
    const option_set given = o.requested.given;
    if (std::optional<std::string> refused = group_refusal(given)) {
        return refused;
    }
    // Null when the options given, though no group refused them, choose no row of the table.
    const output_row* row = chosen_output(given);
    if (row == nullptr) {
        return std::string("the output options do not go together");
    }
    for (const option_rule rule : rules_kept_with(*row)) {
        if (std::optional<std::string> message = broken(rule, o)) {
            return message;
        }
    }
    if (std::optional<std::string> refused = row_refusal(*row, given)) {
        return refused;
    }
    o.output = row->form;
    // Only an output that writes to a file of its own names the option that carries it; for the
    // others the name is empty.
    o.output_file = row->file_option ? o.requested.files[*row->file_option] : std::string();
    // --ascii has no function in the table, so its presence in `given` is the only trace of it.
    o.ascii_bars = given.has(row_option::ascii);
    return std::nullopt;
}

// The options checked against one another, and the output they choose set.
parse_result check_and_choose(run_options& o) {
    // Refusals of the output come before those of the files and the dates, so a command line wrong
    // in both ways reports the output.
    if (std::optional<std::string> refused = choose_output(o)) {
        return {false, *refused};
    }
    // Standard input is read to its end once.
    if (std::count(o.files.begin(), o.files.end(), "-") > 1) {
        return {false, "standard input ('-') can be read only once"};
    }
    // Without a file argument parse_one has not touched `file`, which still holds its default.
    // From here on `files` has at least one name.
    if (o.files.empty()) {
        o.files.push_back(o.file);
    }
    // Both ends are day numbers by now, which is why the relative dates must be resolved before
    // this. The same day at both ends is a valid selection of one day; "--from -1d --to -1w" is
    // refused, with the days the two stood for.
    if (o.select.first_day && o.select.last_day && *o.select.first_day > *o.select.last_day) {
        return {false, "--from " +
                           date_for_message(o.from_text, o.from_relative, o.select.first_day) +
                           " is later than --to " +
                           date_for_message(o.to_text, o.to_relative, o.select.last_day)};
    }
    return {};
}

// The arguments as parse_arguments reads them, one after the other.
struct argument_cursor {
    std::span<const std::string_view> arguments;
    // The word being read. apply_option moves it on when an option takes the next word as its
    // argument, and the loop of parse_arguments then steps past that word.
    std::size_t at = 0;
    bool file_given = false;
    // Set by "--": every later word is a file name, even one that begins with a hyphen.
    bool options_ended = false;
};

// An option that chooses an output or goes with one gathered, with the file it names.
parse_result gather_output_option(const option_spec& entry, row_option option,
                                  std::string_view value, run_options& options) {
    // Refuses "--html=" and an empty next word alike. A flag such as --csv passes through with
    // nothing to store, since apply_option has already recorded it.
    if (!entry.argument.empty() && value.empty()) {
        return {false, "option '--" + std::string(entry.name) + "' requires a file name"};
    }
    if (!entry.argument.empty()) {
        // An option repeated keeps the last file name given.
        options.requested.files[option] = value;
    }
    return {};
}

// Applies `entry` with its argument: `attached` to the option's own word, or the next word.
parse_result apply_option(const option_spec& entry, std::optional<std::string_view> attached,
                          argument_cursor& cursor, run_options& options) {
    const std::string name = "--" + std::string(entry.name);
    // Recorded before the argument is looked at, so that an option counts as given even when it is
    // then refused. `run` consults this set after a failure to decide whether the error also goes
    // to standard output as a status line.
    if (entry.row) {
        options.requested.given.add(*entry.row);
    }
    std::string_view value;
    if (!entry.argument.empty()) {
        // An attached argument counts even when it is empty: "--by=" passes "" to the option and
        // does not reach for the next word.
        if (attached) {
            value = *attached;
        } else if (cursor.at + 1 < cursor.arguments.size()) {
            // The next word is taken whatever it looks like. That lets "--from -4w" work though
            // -4w begins like a short option, and it also means that "--from --list" reads --list
            // as the date.
            value = cursor.arguments[++cursor.at];
        } else {
            return {false, "option '" + name + "' requires an argument"};
        }
    } else if (attached) {
        return {false, "option '" + name + "' doesn't allow an argument"};
    }
    // `entry.row` is dereferenced without a test: a table row without a function has to name its
    // row_option.
    if (entry.apply == nullptr) {
        return gather_output_option(entry, *entry.row, value, options);
    }
    if (const apply_result error = entry.apply(options, value)) {
        return {false, *error};
    }
    return {};
}

// "--name", "--name=ARG" or "--name ARG".
parse_result parse_long(std::string_view argument, argument_cursor& cursor, run_options& options) {
    std::string_view name = argument.substr(2);
    std::optional<std::string_view> attached;
    // Split at the first equals sign only, so the argument may contain others: "--html=a=b.html"
    // names the file a=b.html. The name has to be cut before find_long compares it.
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
    }
    std::string message;
    const option_spec* entry = find_long(name, message);
    if (entry == nullptr) {
        return {false, message};
    }
    return apply_option(*entry, attached, cursor, options);
}

// The character at argument[at] for a message: its whole UTF-8 sequence, or the byte alone.
std::string_view character_at(std::string_view argument, std::size_t at) {
    // Quoting only the first byte of an accented letter would put broken UTF-8 into the message. A
    // length of 0 marks bytes that form no sequence, and then the single byte is shown. The
    // decoded character itself is not used.
    char32_t c = 0;
    const std::size_t length = utf8_sequence(argument, at, c);
    return argument.substr(at, length == 0 ? 1 : length);
}

// "-x", "-xARG", "-x ARG", or flags together ("-lR").
parse_result parse_short(std::string_view argument, argument_cursor& cursor, run_options& options) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
        const option_spec* entry = find_short(argument[at]);
        if (entry == nullptr) {
            return {false,
                    "invalid option -- '" + echoed_argument(character_at(argument, at)) + "'"};
        }
        std::optional<std::string_view> attached;
        // An option with an argument takes the rest of the word, so in "-lbweek" the letters after
        // b are not read as options. When it is the last letter, as in "-lb week", nothing is
        // attached and apply_option takes the next word. An equals sign here would be part of the
        // argument.
        if (!entry->argument.empty() && at + 1 < argument.size()) {
            attached = argument.substr(at + 1);
            // Ends the loop once this option is applied, as the rest of the word has been used up.
            at = argument.size();
        }
        if (parse_result r = apply_option(*entry, attached, cursor, options); !r.ok) {
            return r;
        }
    }
    return {};
}

parse_result parse_one(argument_cursor& cursor, run_options& options) {
    const std::string_view argument = cursor.arguments[cursor.at];
    // A lone "-" stands for standard input, and an empty word is taken as a file name too. The
    // length test also guards the reading of argument[1] below.
    if (cursor.options_ended || argument == "-" || argument.size() < 2 || argument[0] != '-') {
        if (!cursor.file_given) {
            // `file` keeps the first name only, while `files` collects them all in the order
            // given, which is the order they are read in.
            options.file = argument;
        }
        options.files.emplace_back(argument);
        cursor.file_given = true;
        return {};
    }
    // Must come before the test for a long option: "--" would reach find_long as an empty name,
    // which is a beginning of every option.
    if (argument == "--") {
        cursor.options_ended = true;
        return {};
    }
    if (argument[1] == '-') {
        return parse_long(argument, cursor, options);
    }
    return parse_short(argument, cursor, options);
}

// "  -b, --by=GROUP         summary by ...": the option's names, then its help from column 25
// (on the next line when the names reach it), a second line of help under the first.
std::string help_lines(const option_spec& entry) {
    constexpr std::size_t help_column = 25;
    // Options without a short letter are indented by the same six characters, so that the long
    // names line up.
    std::string names = entry.short_name != '\0' ? std::string("  -") + entry.short_name + ", "
                                                 : std::string("      ");
    names += "--" + std::string(entry.name);
    if (!entry.argument.empty()) {
        names += "=" + std::string(entry.argument);
    }
    std::string text = names;
    // "  -d, --direction=to|from" is exactly 25 characters and would touch its help, so the help
    // starts on the next line. "  -b, --by=GROUP" is 16 and gets 9 spaces.
    if (names.size() >= help_column) {
        text += "\n" + std::string(help_column, ' ');
    } else {
        text.append(help_column - names.size(), ' ');
    }
    // The outputs keep their help in the table of outputs; an entry here with an empty text and a
    // row_option borrows it from there.
    const std::string_view help =
        entry.help.empty() && entry.row ? output_help(*entry.row) : entry.help;
    for (const char c : help) {
        text += c;
        // Help texts in the table hold bare line breaks; the indent is added here, so they must
        // not carry their own.
        if (c == '\n') {
            text += std::string(help_column, ' ');
        }
    }
    return text + '\n';
}

} // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const option_spec> option_table() {
    return table();
}

// Reads all the words first and only then settles what depends on several of them: the moment of
// the run, the relative dates, the output and the range of days. That makes the order of the
// options irrelevant, apart from repeated ones, where the later one counts.
parse_result parse_arguments(std::span<const std::string_view> arguments, date_time clock,
                             run_options& options) {
    argument_cursor cursor{arguments};
    parse_result first_bad;
    for (; cursor.at < arguments.size(); ++cursor.at) {
        // Reading goes on after a bad argument, though only the first message is kept. In "--from
        // nonsense --check" the --check is still recorded, and `run` needs it to report the
        // failure as a status line.
        if (parse_result r = parse_one(cursor, options); !r.ok && first_bad.ok) {
            first_bad = r;
        }
    }
    if (!first_bad.ok) {
        return first_bad;
    }
    // Help and version skip the checks between options, so "--help" works beside outputs that do
    // not go together. A bad argument anywhere still takes precedence over them.
    if (options.help || options.version) {
        return {};
    }
    options.now = options.now_given.value_or(clock);
    // Has to follow the line above, as it counts from `now`, and precede check_and_choose, which
    // compares the days.
    resolve_relative_dates(options);
    return check_and_choose(options);
}

std::optional<double> parse_days_argument(std::string_view text) {
    return parse_limit_argument(text, most_limit_days);
}

std::optional<double> parse_limit_argument(std::string_view text, int most) {
    const std::size_t point = text.find('.');
    // Without a point `point` is npos and this is the whole text.
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
    // Up to five digits, then optionally a point with one to six more: "3" and "1.5" pass, while
    // "3.", ".5", "-1" and "1e3" are refused. The number reader below therefore sees plain
    // decimals only.
    if (!digits_only(whole, 5) || (point != std::string_view::npos && !digits_only(part, 6))) {
        return std::nullopt;
    }
    const double value = decimal_number::read(text);
    // Zero has the right form but is no limit, so "0" and "0.0" are refused here.
    if (!(value > 0) || value > most) {
        return std::nullopt;
    }
    return value;
}

// Every output reads with the same threads: a network or node summary's workers keep only their
// segment's nodes, within a budget of memory (summary/worker_budget.h).
unsigned default_threads(const run_options& /*options*/, unsigned processors) {
    // This cap holds for the default only; NETHIST_THREADS may ask for up to most_threads.
    return std::min(processors, most_default_threads);
}

std::string help_text() {
    std::string text = "Usage: nethist [OPTION]... [FILE]...\n"
                       "Select, summarise and export the calls of the cumulative log FILE\n"
                       "(netlog.vtb in the current directory when none is given, - standard "
                       "input),\n"
                       "which it only reads; several FILEs are read as one, in the order given.\n"
                       "Without an output option it prints the summary by month.\n\n";
    // Each option describes itself through its table row, so a new row appears in the help without
    // a change here.
    for (const option_spec& entry : table()) {
        text += help_lines(entry);
    }
    text += "\nDATE is yyyy-mm-dd, yyyy-mm or yyyy, or yy/mm/dd, yy/mm or yy (80-99 are\n"
            "1980-1999, 00-79 are 2000-2079); a month or a year stands for all its days.\n"
            "mm/dd/yy, net.log's order, is taken where it is no yy/mm/dd date (12/31/94);\n"
            "a date that is one day as yy/mm/dd and another as mm/dd/yy (12/01/26) is\n"
            "refused: write it yyyy-mm-dd. DATE may also be today, yesterday, or -Nd,\n"
            "-Nw, -Nm or -Ny: N days, weeks, calendar months or years before today (a\n"
            "month before 31 March is the last day of February), today being that of\n"
            "--now when it is given.\n"
            "The selection options combine; an output option chooses one output.\n\n";
    text += "NETHIST_THREADS, when set, is the number of threads that read FILE, 1 to " +
            std::to_string(most_threads) +
            ";\n"
            "by default as many as there are processors, up to " +
            std::to_string(most_default_threads) + ".\n\n";
    // Only the days come from constants. The factors, the ten calls, the shares and the
    // percentages are written out in this text, so a change to how nodes are judged has to be made
    // here as well.
    text += "--health, --check and --prometheus judge every node heard, by its rhythm in the\n" +
            std::to_string(default_window_days) +
            " days up to now (or from --from to --to): a node is WARNING and CRITICAL\n"
            "when silent for more than 2 and 4 times its usual interval, at least " +
            plain_days(least_warning_days) + " and " + plain_days(least_critical_days) +
            "\n"
            "days, or --warn and --crit DAYS; one silent for more than " +
            std::to_string(default_forget_days) +
            " days (--forget)\n"
            "is left out. Its last 10 calls judge its quality too: WARNING and CRITICAL\n"
            "when their median rate falls below 1/2 and 1/4 of its usual (slow), when 50%\n"
            "and 80% of them moved nothing or lasted under a minute (failing), or when it\n"
            "calls more than 3 and 6 times its usual calls a day (calling); the manual has\n"
            "the floors. Its state is the worst, and every output says which set it.\n\n";
    text += "Examples:\n"
            "  nethist --by week --from -4w         the last four weeks, week by week\n"
            "  nethist --by node --top 10           the ten nodes of most kilobytes, then the\n"
            "                                       others in one row\n"
            "  nethist --by network --sort calls    the networks, most calls first\n"
            "  nethist --json --by day >days.json   the summary by day as JSON\n"
            "  nethist --list --json --from yesterday\n"
            "                                       the calls since yesterday as JSON Lines\n"
            "  nethist --by month backup.vtb netlog.vtb\n"
            "                                       the summary of the two archives as one\n"
            "  nethist --vtb all.vtb backup.vtb netlog.vtb\n"
            "                                       the two archives merged into all.vtb\n\n";
    text += "Exit status: 0 when the file was read, 1 when --verify found damage, 2 for\n"
            "a bad option or date, a file that could not be read or a page that could not\n"
            "be written.\n";
    return text;
}

std::optional<unsigned> parse_threads_setting(std::string_view text) {
    // Two digits at most, so "100" is refused by its length and "0" by the range. An empty setting
    // does not get here from thread_count, which treats it as unset.
    return parse_digits(text, 2, 1, most_threads);
}

std::string version_text() {
    // The version macro has to expand to a string literal, as the compiler joins it with its
    // neighbours.
    return "nethist (Vantorel) " VANTOREL_VERSION "\n";
}

} // namespace nethist
