// Reads nethist's command line from the one table of options and checks what goes together.
#include "options.h"

#include <algorithm>

#include "decimal_number.h"
#include "output/output_text.h"
#include "platform.h"
#include "text/text_width.h"

namespace nethist {

namespace {

using apply_result = std::optional<std::string>;

// An argument as a message shows it: whole up to 40 characters, else its first 40 and "...", so
// that a run given a huge argument by mistake answers with one short line.
std::string echoed(std::string_view argument) {
    constexpr std::size_t most = 40;
    return argument.size() <= most ? std::string(argument)
                                   : std::string(argument.substr(0, most)) + "...";
}

// A number of digits only, below a billion.
std::optional<std::size_t> parse_count(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// A date of --from or --to: a calendar date now, or a relative one later, against now.
apply_result set_date(run_options& o, std::string_view argument, bool first) {
    std::optional<int>& day = first ? o.select.first_day : o.select.last_day;
    (first ? o.from_text : o.to_text) = argument;
    bool& relative = first ? o.from_relative : o.to_relative;
    relative = false;
    if (const std::optional<day_range> range = parse_date_argument(argument)) {
        day = first ? range->first : range->last;
        return std::nullopt;
    }
    if (parse_relative_date(argument, 0)) {
        relative = true;
        return std::nullopt;
    }
    return "invalid date '" + echoed(argument) +
           "' (yy/mm/dd, yy/mm, yy, yyyy-mm-dd, yyyy-mm, yyyy, today, yesterday, -Nd, -Nw, -Nm "
           "or -Ny)";
}

// The relative dates made days, against now (the clock is read only when one was given).
void resolve_relative_dates(run_options& o) {
    if (!o.from_relative && !o.to_relative) {
        return;
    }
    const int today = resolve_now(o).day;
    if (o.from_relative) {
        o.select.first_day = parse_relative_date(o.from_text, today);
    }
    if (o.to_relative) {
        o.select.last_day = parse_relative_date(o.to_text, today);
    }
}

// A date argument for a message: as given, with the day it stood for when it was relative.
std::string date_for_message(const std::string& text, bool relative, std::optional<int> day) {
    return relative && day ? echoed(text) + " (" + iso_date_of_day(*day) + ")" : echoed(text);
}

apply_result set_days(std::optional<double>& days, std::string_view argument) {
    days = parse_days_argument(argument);
    if (!days) {
        return "invalid number of days '" + std::string(argument) +
               "' (more than 0, such as 3 or 1.5)";
    }
    return std::nullopt;
}

// A number of days for --gap: digits only, 0 to the days of the century window's years.
std::optional<int> parse_gap_days(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int days = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        days = days * 10 + (c - '0');
    }
    return days <= 36524 ? std::optional<int>(days) : std::nullopt;
}

const option_spec options[] = {
    {"by", 'b', "GROUP",
     "summary by year, month (default), week, day, hour,\n"
     "weekday, network or node",
     [](run_options& o, std::string_view a) -> apply_result {
         o.by = grouping_named(a);
         if (!o.by) {
             return "invalid group '" + echoed(a) +
                    "' (year, month, week, day, hour, weekday, network or node)";
         }
         return std::nullopt;
     }},
    {"list", 'l', "", "list the selected calls, one per line",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.list = true;
         return std::nullopt;
     }},
    {"csv", 'c', "", "CSV of the calls, or with --by of the summary rows",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.csv = true;
         return std::nullopt;
     }},
    {"net-log", '\0', "", "the calls as net.log lines, for vantor",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.net_log = true;
         return std::nullopt;
     }},
    {"bars", '\0', "", "a bar of the kilobytes per row of the summary table",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.bars = true;
         return std::nullopt;
     }},
    {"ascii", '\0', "", "the bars in # and = (for text that is not UTF-8)",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.ascii = true;
         return std::nullopt;
     }},
    {"html", '\0', "FILE", "the summary as a self-contained HTML page in FILE",
     [](run_options& o, std::string_view a) -> apply_result {
         if (a.empty()) {
             return std::string("option '--html' requires a file name");
         }
         o.requested.html_file = a;
         return std::nullopt;
     }},
    {"health", '\0', "", "how long each node has been silent, and its state",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.health = true;
         return std::nullopt;
     }},
    {"check", '\0', "",
     "the link health as a monitoring check: one status line,\n"
     "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.check = true;
         return std::nullopt;
     }},
    {"prometheus", '\0', "FILE", "the link health as Prometheus metrics in FILE",
     [](run_options& o, std::string_view a) -> apply_result {
         if (a.empty()) {
             return std::string("option '--prometheus' requires a file name");
         }
         o.requested.prometheus_file = a;
         return std::nullopt;
     }},
    {"warn", '\0', "DAYS", "WARNING after DAYS of silence, for every node",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_days(o.limits.warning, a);
     }},
    {"crit", '\0', "DAYS", "CRITICAL after DAYS of silence, for every node",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_days(o.limits.critical, a);
     }},
    {"json", '\0', "",
     "the summary as one JSON document, or with --list\n"
     "the calls as JSON Lines",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.json = true;
         return std::nullopt;
     }},
    {"top", '\0', "N",
     "with --by network or node: the N groups of most\n"
     "kilobytes, then one row of the others",
     [](run_options& o, std::string_view a) -> apply_result {
         o.top = parse_count(a);
         if (!o.top || *o.top < 1) {
             return "invalid number of groups '" + echoed(a) + "' (1 or more)";
         }
         return std::nullopt;
     }},
    {"sort", '\0', "ORDER",
     "network or node rows by kilobytes, calls, minutes\n"
     "(most first) or name (the default)",
     [](run_options& o, std::string_view a) -> apply_result {
         o.sort = row_order_named(a);
         if (!o.sort) {
             return "invalid order '" + echoed(a) + "' (kilobytes, calls, minutes or name)";
         }
         return std::nullopt;
     }},
    {"verify", '\0', "",
     "check the whole archive for damage, say where it is\n"
     "(exit status 1 when any is found)",
     [](run_options& o, std::string_view) -> apply_result {
         o.requested.verify = true;
         return std::nullopt;
     }},
    {"gap", '\0', "DAYS",
     "with --verify: days without a call in runs of more\n"
     "than DAYS are damage (default 3)",
     [](run_options& o, std::string_view a) -> apply_result {
         const std::optional<int> days = parse_gap_days(a);
         if (!days) {
             return "invalid number of days '" + echoed(a) + "' (0 to 36524)";
         }
         o.gap_days = *days;
         o.requested.gap = true;
         return std::nullopt;
     }},
    {"from", 'f', "DATE", "calls on or after DATE",
     [](run_options& o, std::string_view a) -> apply_result { return set_date(o, a, true); }},
    {"to", 't', "DATE", "calls on or before DATE",
     [](run_options& o, std::string_view a) -> apply_result { return set_date(o, a, false); }},
    {"network", 'n', "TEXT", "calls of the networks whose name begins with TEXT",
     [](run_options& o, std::string_view a) -> apply_result {
         o.select.network_prefix = a;
         return std::nullopt;
     }},
    {"encoding", '\0', "NAME",
     "how the archive's names are read: auto (default: UTF-8\n"
     "where they are, else cp437), cp437, cp850, cp866,\n"
     "cp1252, latin1 or utf-8",
     [](run_options& o, std::string_view a) -> apply_result {
         const std::optional<text_encoding> encoding = encoding_named(a);
         if (!encoding) {
             return "invalid encoding '" + std::string(a) + "' (" + std::string(encoding_names()) +
                    ")";
         }
         o.select.encoding = *encoding;
         return std::nullopt;
     }},
    {"node", '\0', "N", "calls of node number N (417 or 00417)",
     [](run_options& o, std::string_view a) -> apply_result {
         o.select.node_number = parse_node_argument(a);
         if (!o.select.node_number) {
             return "invalid node number '" + echoed(a) + "' (0 to 99999)";
         }
         return std::nullopt;
     }},
    {"direction", 'd', "to|from", "calls made to (to) or received from (from) nodes",
     [](run_options& o, std::string_view a) -> apply_result {
         if (a == "to") {
             o.select.direction = direction_choice::to;
         } else if (a == "from") {
             o.select.direction = direction_choice::from;
         } else {
             return "invalid direction '" + echoed(a) + "' (to or from)";
         }
         return std::nullopt;
     }},
    {"rounded", 'R', "", "minutes rounded up to whole minutes, as vantor -R",
     [](run_options& o, std::string_view) -> apply_result {
         o.rounded = true;
         return std::nullopt;
     }},
    {"now", '\0', "DATETIME",
     "judge times against DATETIME instead of the clock\n"
     "(yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)",
     [](run_options& o, std::string_view a) -> apply_result {
         o.now = parse_date_time(a);
         if (!o.now) {
             return "invalid date and time '" + echoed(a) +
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

// The option a long name (or an unambiguous beginning of one) stands for.
const option_spec* find_long(std::string_view name, std::string& message) {
    const option_spec* found = nullptr;
    bool ambiguous = false;
    for (const option_spec& entry : table()) {
        if (entry.name == name) {
            return &entry;
        }
        if (entry.name.substr(0, name.size()) == name) {
            ambiguous = found != nullptr;
            found = found == nullptr ? &entry : found;
        }
    }
    if (found == nullptr || ambiguous) {
        message =
            (ambiguous ? "ambiguous option '--" : "unrecognized option '--") + echoed(name) + "'";
        return nullptr;
    }
    return found;
}

const option_spec* find_short(char name) {
    for (const option_spec& entry : table()) {
        if (entry.short_name != '\0' && entry.short_name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// The options that choose what is written: no more than one of them, and only those that go
// with it.
parse_result check_outputs(const run_options& o) {
    const output_request& r = o.requested;
    const int outputs = (r.list ? 1 : 0) + (r.csv ? 1 : 0) + (r.net_log ? 1 : 0);
    if (outputs > 1) {
        return {false, "--list, --csv and --net-log each choose the output: give one of them"};
    }
    if (o.by && (r.list || r.net_log)) {
        return {false, std::string("--by does not go with ") + (r.list ? "--list" : "--net-log")};
    }
    const char* other_output = r.list      ? "--list"
                               : r.csv     ? "--csv"
                               : r.net_log ? "--net-log"
                                           : nullptr;
    if (r.html_file && other_output != nullptr) {
        return {false, std::string("--html does not go with ") + other_output};
    }
    if (r.bars && other_output != nullptr) {
        return {false, std::string("--bars does not go with ") + other_output};
    }
    if (r.bars && r.html_file) {
        return {false, "--bars does not go with --html (the page has charts of its own)"};
    }
    if (r.ascii && !r.bars) {
        return {false, "--ascii goes with --bars"};
    }
    if (r.json && (r.csv || r.net_log || r.html_file || r.bars)) {
        return {false, std::string("--json does not go with ") + (r.csv         ? "--csv"
                                                                  : r.net_log   ? "--net-log"
                                                                  : r.html_file ? "--html"
                                                                                : "--bars")};
    }
    return {};
}

// --top and --sort order the rows of networks and nodes.
parse_result check_order(const run_options& o) {
    const char* option = o.top ? "--top" : o.sort ? "--sort" : nullptr;
    if (option != nullptr && (!o.by || is_time_grouping(*o.by))) {
        return {false, std::string(option) + " goes with --by network or --by node"};
    }
    return {};
}

// The outputs of link health: one of them, with nothing that belongs to the other outputs but
// --csv with --health; --warn and --crit with them only.
parse_result check_health_outputs(const run_options& o) {
    const output_request& r = o.requested;
    const int outputs = (r.health ? 1 : 0) + (r.check ? 1 : 0) + (r.prometheus_file ? 1 : 0);
    if (outputs > 1) {
        return {false,
                "--health, --check and --prometheus each choose the output: give one of them"};
    }
    if (outputs == 0) {
        if (o.limits.warning || o.limits.critical) {
            return {false, std::string(o.limits.warning ? "--warn" : "--crit") +
                               " goes with --health, --check or --prometheus"};
        }
        return {};
    }
    const char* output = r.health ? "--health" : r.check ? "--check" : "--prometheus";
    const char* other = r.verify              ? "--verify"
                        : r.list              ? "--list"
                        : r.net_log           ? "--net-log"
                        : r.html_file         ? "--html"
                        : o.by                ? "--by"
                        : r.bars              ? "--bars"
                        : r.ascii             ? "--ascii"
                        : o.rounded           ? "--rounded"
                        : r.csv && !r.health  ? "--csv"
                        : r.json && !r.health ? "--json"
                                              : nullptr;
    if (other != nullptr) {
        return {false, std::string(output) + " does not go with " + other};
    }
    if (o.limits.warning && o.limits.critical && *o.limits.warning > *o.limits.critical) {
        return {false, "--warn " + plain_number(*o.limits.warning) + " is more than --crit " +
                           plain_number(*o.limits.critical)};
    }
    return {};
}

// --verify checks the whole archive: it chooses no other output and takes no selection.
parse_result check_verify(const run_options& o) {
    const output_request& r = o.requested;
    if (!r.verify) {
        return r.gap ? parse_result{false, "--gap goes with --verify"} : parse_result{};
    }
    const selection& s = o.select;
    const char* other = r.list                                 ? "--list"
                        : r.csv                                ? "--csv"
                        : r.net_log                            ? "--net-log"
                        : r.html_file                          ? "--html"
                        : r.bars                               ? "--bars"
                        : o.by                                 ? "--by"
                        : o.rounded                            ? "--rounded"
                        : s.first_day                          ? "--from"
                        : s.last_day                           ? "--to"
                        : !s.network_prefix.empty()            ? "--network"
                        : s.node_number                        ? "--node"
                        : s.direction != direction_choice::any ? "--direction"
                                                               : nullptr;
    if (other != nullptr) {
        return {false,
                std::string("--verify checks the whole archive: it does not go with ") + other};
    }
    return {};
}

parse_result check_combination(const run_options& o) {
    if (parse_result health = check_health_outputs(o); !health.ok) {
        return health;
    }
    if (parse_result verify = check_verify(o); !verify.ok) {
        return verify;
    }
    if (parse_result outputs = check_outputs(o); !outputs.ok) {
        return outputs;
    }
    if (parse_result order = check_order(o); !order.ok) {
        return order;
    }
    if (o.rounded && o.requested.net_log) {
        return {false, "--rounded does not go with --net-log (vantor -R rounds the minutes)"};
    }
    if (o.select.first_day && o.select.last_day && *o.select.first_day > *o.select.last_day) {
        return {false, "--from " +
                           date_for_message(o.from_text, o.from_relative, o.select.first_day) +
                           " is later than --to " +
                           date_for_message(o.to_text, o.to_relative, o.select.last_day)};
    }
    return {};
}

// The one output that the output options, checked, ask for.
void choose_output(run_options& o) {
    const output_request& r = o.requested;
    if (r.verify) {
        o.output = r.json ? output_kind::check_json : output_kind::check_text;
    } else if (r.health) {
        o.output = r.json  ? output_kind::health_json
                   : r.csv ? output_kind::health_csv
                           : output_kind::health_table;
    } else if (r.check) {
        o.output = output_kind::health_check;
    } else if (r.prometheus_file) {
        o.output = output_kind::health_metrics;
        o.output_file = *r.prometheus_file;
    } else if (r.json) {
        o.output = r.list ? output_kind::call_json : output_kind::summary_json;
    } else if (r.list) {
        o.output = output_kind::call_list;
    } else if (r.csv) {
        o.output = o.by ? output_kind::summary_csv : output_kind::call_csv;
    } else if (r.net_log) {
        o.output = output_kind::net_log;
    } else if (r.html_file) {
        o.output = output_kind::summary_page;
        o.output_file = *r.html_file;
    } else {
        o.output = output_kind::summary_table;
        if (r.bars) {
            o.bars = r.ascii ? bar_charset::ascii : bar_charset::unicode;
        }
    }
}

// The arguments as parse_arguments reads them, one after the other.
struct argument_cursor {
    std::span<const std::string_view> arguments;
    std::size_t at = 0;
    bool file_given = false;
    bool options_ended = false;
};

// Applies `entry` with its argument: `attached` to the option's own word, or the next word.
parse_result apply_option(const option_spec& entry, std::optional<std::string_view> attached,
                          argument_cursor& cursor, run_options& options) {
    const std::string name = "--" + std::string(entry.name);
    std::string_view value;
    if (!entry.argument.empty()) {
        if (attached) {
            value = *attached;
        } else if (cursor.at + 1 < cursor.arguments.size()) {
            value = cursor.arguments[++cursor.at];
        } else {
            return {false, "option '" + name + "' requires an argument"};
        }
    } else if (attached) {
        return {false, "option '" + name + "' doesn't allow an argument"};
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

// "-x", "-xARG", "-x ARG", or flags together ("-lR").
parse_result parse_short(std::string_view argument, argument_cursor& cursor, run_options& options) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
        const option_spec* entry = find_short(argument[at]);
        if (entry == nullptr) {
            return {false, "invalid option -- '" + std::string(1, argument[at]) + "'"};
        }
        std::optional<std::string_view> attached;
        if (!entry->argument.empty() && at + 1 < argument.size()) {
            attached = argument.substr(at + 1);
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
    if (cursor.options_ended || argument == "-" || argument.size() < 2 || argument[0] != '-') {
        if (cursor.file_given) {
            return {false, "only one FILE can be given ('" + echoed(options.file) + "', '" +
                               echoed(argument) + "')"};
        }
        options.file = argument;
        cursor.file_given = true;
        return {};
    }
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
    std::string names = entry.short_name != '\0' ? format("  -%c, ", entry.short_name) : "      ";
    names += "--" + std::string(entry.name);
    if (!entry.argument.empty()) {
        names += "=" + std::string(entry.argument);
    }
    std::string text = padded(names, help_column);
    if (names.size() >= help_column) {
        text += "\n" + std::string(help_column, ' ');
    }
    for (const char c : entry.help) {
        text += c;
        if (c == '\n') {
            text += std::string(help_column, ' ');
        }
    }
    return text + '\n';
}

} // namespace

std::span<const option_spec> option_table() {
    return table();
}

parse_result parse_arguments(std::span<const std::string_view> arguments, run_options& options) {
    argument_cursor cursor{arguments};
    for (; cursor.at < arguments.size(); ++cursor.at) {
        if (parse_result r = parse_one(cursor, options); !r.ok) {
            return r;
        }
    }
    if (options.help || options.version) {
        return {};
    }
    resolve_relative_dates(options);
    parse_result checked = check_combination(options);
    if (checked.ok) {
        choose_output(options);
    }
    return checked;
}

bool asks_for_check(std::span<const std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--") {
            return false;
        }
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            continue;
        }
        std::string message;
        const option_spec* entry = find_long(argument.substr(2, argument.find('=') - 2), message);
        if (entry != nullptr && entry->name == "check") {
            return true;
        }
    }
    return false;
}

std::optional<double> parse_days_argument(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digits = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || whole.size() > 5 || part.size() > 6 || !digits(whole) || !digits(part) ||
        (point != std::string_view::npos && part.empty())) {
        return std::nullopt;
    }
    const double days = decimal_number::read(text);
    if (!(days > 0) || days > 36500) {
        return std::nullopt;
    }
    return days;
}

date_time resolve_now(const run_options& options) {
    if (options.now) {
        return *options.now;
    }
    const platform::local_time now = platform::local_time_now();
    return {day_number({now.year, now.month, now.day}),
            (now.hour * 60 + now.minute) * 60 + now.second};
}

unsigned default_threads(const run_options& options, unsigned processors) {
    if (is_summary(options.output) && !is_time_grouping(options.grouping_or_month())) {
        return std::min(processors, node_summary_threads);
    }
    return std::min(processors, most_default_threads);
}

std::string help_text() {
    std::string text = "Usage: nethist [OPTION]... [FILE]\n"
                       "Select, summarise and export the calls of the cumulative log FILE\n"
                       "(netlog.vtb in the current directory when none is given), which it only "
                       "reads.\n"
                       "Without an output option it prints the summary by month.\n\n";
    for (const option_spec& entry : table()) {
        text += help_lines(entry);
    }
    text += "\nDATE is yy/mm/dd, yy/mm or yy (80-99 are 1980-1999, 00-79 are 2000-2079), or\n"
            "yyyy-mm-dd, yyyy-mm or yyyy; a month or a year stands for all its days. DATE\n"
            "may also be today, yesterday, or -Nd, -Nw, -Nm or -Ny: N days, weeks, calendar\n"
            "months or years before today (a month before 31 March is the last day of\n"
            "February), today being that of --now when it is given.\n"
            "The selection options combine; an output option chooses one output.\n\n";
    text += format("NETHIST_THREADS, when set, is the number of threads that read FILE, 1 to %u;\n"
                   "by default as many as there are processors, up to %u (%u for a summary by\n"
                   "network or node).\n\n",
                   most_threads, most_default_threads, node_summary_threads);
    text += format("--health, --check and --prometheus judge the calls of the %d days up to now\n"
                   "(or of --from and --to): a node is WARNING and CRITICAL when silent for more\n"
                   "than 2 and 4 times its usual interval, at least %s and %s days, or --warn and\n"
                   "--crit DAYS.\n\n",
                   default_window_days, plain_number(least_warning_days).c_str(),
                   plain_number(least_critical_days).c_str());
    text += "Examples:\n"
            "  nethist --by week --from -4w         the last four weeks, week by week\n"
            "  nethist --by node --top 10           the ten nodes of most kilobytes, then the\n"
            "                                       others in one row\n"
            "  nethist --by network --sort calls    the networks, most calls first\n"
            "  nethist --json --by day >days.json   the summary by day as JSON\n"
            "  nethist --list --json --from yesterday\n"
            "                                       the calls since yesterday as JSON Lines\n\n";
    text += "Exit status: 0 when the file was read, 1 when --verify found damage, 2 for\n"
            "a bad option or date, a file that could not be read or a page that could not\n"
            "be written.\n";
    return text;
}

std::optional<unsigned> parse_threads_setting(std::string_view text) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > most_threads) {
        return std::nullopt;
    }
    return value;
}

std::string version_text() {
    return "nethist (Vantorel) " VANTOREL_VERSION "\n";
}

} // namespace nethist
