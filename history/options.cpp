#include "options.h"

#include "output/output_text.h"

namespace nethist {

namespace {

using apply_result = std::optional<std::string>;

apply_result set_date(std::optional<int>& day, std::string& text, std::string_view argument,
                      bool first) {
    const std::optional<day_range> range = parse_date_argument(argument);
    if (!range) {
        return "invalid date '" + std::string(argument) +
               "' (yy/mm/dd, yy/mm, yy, yyyy-mm-dd, yyyy-mm or yyyy)";
    }
    day = first ? range->first : range->last;
    text = argument;
    return std::nullopt;
}

// Two digits at `at` of `text`, from 0 to `most`.
std::optional<int> two_digits(std::string_view text, std::size_t at, int most) {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
        text[at + 1] > '9') {
        return std::nullopt;
    }
    const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value <= most ? std::optional<int>(value) : std::nullopt;
}

std::optional<moment> parse_now_argument(std::string_view text) {
    if (text.size() < 10 ||
        text.substr(0, 4).find_first_not_of("0123456789") != std::string_view::npos ||
        text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const std::optional<int> month = two_digits(text, 5, 12);
    const std::optional<int> day = two_digits(text, 8, 31);
    if (!month || !day || *month < 1 || *day < 1 || *day > days_in_month(year, *month)) {
        return std::nullopt;
    }
    moment m{day_number({year, *month, *day}), 0};
    if (text.size() == 10) {
        return m;
    }
    const std::optional<int> hour = two_digits(text, 11, 23);
    const std::optional<int> minute = two_digits(text, 14, 59);
    std::optional<int> second = 0;
    if (text.size() == 19 && text[16] == ':') {
        second = two_digits(text, 17, 59);
    } else if (text.size() != 16) {
        return std::nullopt;
    }
    if (text[10] != 'T' || text[13] != ':' || !hour || !minute || !second) {
        return std::nullopt;
    }
    m.seconds = *hour * 3600 + *minute * 60 + *second;
    return m;
}

apply_result set_days(std::optional<double>& days, std::string_view argument) {
    days = parse_days_argument(argument);
    if (!days) {
        return "invalid number of days '" + std::string(argument) +
               "' (more than 0, such as 3 or 1.5)";
    }
    return std::nullopt;
}

const option_spec options[] = {
    {"by", 'b', "GROUP",
     "summary by year, month (default), day, hour, weekday,\n"
     "network or node",
     [](run_options& o, std::string_view a) -> apply_result {
         o.by = grouping_named(a);
         if (!o.by) {
             return "invalid group '" + std::string(a) +
                    "' (year, month, day, hour, weekday, network or node)";
         }
         return std::nullopt;
     }},
    {"list", 'l', "", "list the selected calls, one per line",
     [](run_options& o, std::string_view) -> apply_result {
         o.list = true;
         return std::nullopt;
     }},
    {"csv", 'c', "", "CSV of the calls, or with --by of the summary rows",
     [](run_options& o, std::string_view) -> apply_result {
         o.csv = true;
         return std::nullopt;
     }},
    {"net-log", '\0', "", "the calls as net.log lines, for vantor",
     [](run_options& o, std::string_view) -> apply_result {
         o.net_log = true;
         return std::nullopt;
     }},
    {"bars", '\0', "", "a bar of the kilobytes per row of the summary table",
     [](run_options& o, std::string_view) -> apply_result {
         o.bars = true;
         return std::nullopt;
     }},
    {"ascii", '\0', "", "the bars in # and = (for text that is not UTF-8)",
     [](run_options& o, std::string_view) -> apply_result {
         o.ascii = true;
         return std::nullopt;
     }},
    {"html", '\0', "FILE", "the summary as a self-contained HTML page in FILE",
     [](run_options& o, std::string_view a) -> apply_result {
         if (a.empty()) {
             return std::string("option '--html' requires a file name");
         }
         o.html_file = a;
         return std::nullopt;
     }},
    {"health", '\0', "", "how long each node has been silent, and its state",
     [](run_options& o, std::string_view) -> apply_result {
         o.health = true;
         return std::nullopt;
     }},
    {"check", '\0', "",
     "the link health as a monitoring check: one status line,\n"
     "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN",
     [](run_options& o, std::string_view) -> apply_result {
         o.check = true;
         return std::nullopt;
     }},
    {"prometheus", '\0', "FILE", "the link health as Prometheus metrics in FILE",
     [](run_options& o, std::string_view a) -> apply_result {
         if (a.empty()) {
             return std::string("option '--prometheus' requires a file name");
         }
         o.prometheus_file = a;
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
    {"from", 'f', "DATE", "calls on or after DATE",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_date(o.select.first_day, o.from_text, a, true);
     }},
    {"to", 't', "DATE", "calls on or before DATE",
     [](run_options& o, std::string_view a) -> apply_result {
         return set_date(o.select.last_day, o.to_text, a, false);
     }},
    {"network", 'n', "TEXT", "calls of the networks whose name begins with TEXT",
     [](run_options& o, std::string_view a) -> apply_result {
         o.select.network_prefix = a;
         return std::nullopt;
     }},
    {"node", '\0', "N", "calls of node number N (417 or 00417)",
     [](run_options& o, std::string_view a) -> apply_result {
         o.select.node_number = parse_node_argument(a);
         if (!o.select.node_number) {
             return "invalid node number '" + std::string(a) + "' (0 to 99999)";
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
             return "invalid direction '" + std::string(a) + "' (to or from)";
         }
         return std::nullopt;
     }},
    {"now", '\0', "DATETIME",
     "judge times as at DATETIME (2026-12-20T12:00, or a\n"
     "date for its midnight) instead of the clock",
     [](run_options& o, std::string_view a) -> apply_result {
         o.now = parse_now_argument(a);
         if (!o.now) {
             return "invalid date and time '" + std::string(a) +
                    "' (yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)";
         }
         return std::nullopt;
     }},
    {"rounded", 'R', "", "minutes rounded up to whole minutes, as vantor -R",
     [](run_options& o, std::string_view) -> apply_result {
         o.rounded = true;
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
        message = (ambiguous ? "ambiguous option '--" : "unrecognized option '--") +
                  std::string(name) + "'";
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

std::string display_name(const option_spec& entry) {
    return "--" + std::string(entry.name);
}

// The outputs of link health: one of them, with nothing that belongs to the other outputs but
// --csv with --health.
parse_result check_health_combination(const run_options& o) {
    const int outputs = (o.health ? 1 : 0) + (o.check ? 1 : 0) + (o.prometheus_file ? 1 : 0);
    const char* output = o.health  ? "--health"
                         : o.check ? "--check"
                         : outputs ? "--prometheus"
                                   : nullptr;
    if (outputs > 1) {
        return {false,
                "--health, --check and --prometheus each choose the output: give one of them"};
    }
    const bool limits = o.limits.warning || o.limits.critical;
    if (output == nullptr) {
        if (limits) {
            return {false, std::string(o.limits.warning ? "--warn" : "--crit") +
                               " goes with --health, --check or --prometheus"};
        }
        return {};
    }
    const char* other = o.list               ? "--list"
                        : o.net_log          ? "--net-log"
                        : o.html_file        ? "--html"
                        : o.by               ? "--by"
                        : o.bars             ? "--bars"
                        : o.rounded          ? "--rounded"
                        : o.csv && !o.health ? "--csv"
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

// The options that choose what is written: no more than one of them.
parse_result check_combination(const run_options& o) {
    if (parse_result health = check_health_combination(o);
        !health.ok || o.health || o.check || o.prometheus_file) {
        return health;
    }
    const int outputs = (o.list ? 1 : 0) + (o.csv ? 1 : 0) + (o.net_log ? 1 : 0);
    if (outputs > 1) {
        return {false, "--list, --csv and --net-log each choose the output: give one of them"};
    }
    if (o.by && (o.list || o.net_log)) {
        return {false, std::string("--by does not go with ") + (o.list ? "--list" : "--net-log")};
    }
    const char* other_output = o.list      ? "--list"
                               : o.csv     ? "--csv"
                               : o.net_log ? "--net-log"
                                           : nullptr;
    if (o.html_file && other_output != nullptr) {
        return {false, std::string("--html does not go with ") + other_output};
    }
    if (o.bars && other_output != nullptr) {
        return {false, std::string("--bars does not go with ") + other_output};
    }
    if (o.bars && o.html_file) {
        return {false, "--bars does not go with --html (the page has charts of its own)"};
    }
    if (o.ascii && !o.bars) {
        return {false, "--ascii goes with --bars"};
    }
    if (o.rounded && o.net_log) {
        return {false, "--rounded does not go with --net-log (vantor -R rounds the minutes)"};
    }
    if (o.select.first_day && o.select.last_day && *o.select.first_day > *o.select.last_day) {
        return {false, "--from " + o.from_text + " is later than --to " + o.to_text};
    }
    return {};
}

} // namespace

output_kind run_options::output() const {
    if (health) {
        return output_kind::health;
    }
    if (check) {
        return output_kind::check;
    }
    if (prometheus_file) {
        return output_kind::metrics;
    }
    if (list) {
        return output_kind::list;
    }
    if (csv) {
        return output_kind::csv;
    }
    if (net_log) {
        return output_kind::net_log;
    }
    return output_kind::summary;
}

std::span<const option_spec> option_table() {
    return table();
}

parse_result parse_arguments(std::span<const std::string_view> arguments, run_options& options) {
    bool file_given = false;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const auto apply = [&](const option_spec& entry,
                               std::optional<std::string_view> attached) -> parse_result {
            std::string_view value;
            if (!entry.argument.empty()) {
                if (attached) {
                    value = *attached;
                } else if (i + 1 < arguments.size()) {
                    value = arguments[++i];
                } else {
                    return {false, "option '" + display_name(entry) + "' requires an argument"};
                }
            } else if (attached) {
                return {false, "option '" + display_name(entry) + "' doesn't allow an argument"};
            }
            if (const apply_result error = entry.apply(options, value)) {
                return {false, *error};
            }
            return {};
        };

        if (options_ended || argument == "-" || argument.size() < 2 || argument[0] != '-') {
            if (file_given) {
                return {false, "only one FILE can be given ('" + options.file + "', '" +
                                   std::string(argument) + "')"};
            }
            options.file = argument;
            file_given = true;
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument[1] == '-') {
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
            if (parse_result r = apply(*entry, attached); !r.ok) {
                return r;
            }
            continue;
        }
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
            if (parse_result r = apply(*entry, attached); !r.ok) {
                return r;
            }
        }
    }
    if (options.help || options.version) {
        return {};
    }
    return check_combination(options);
}

bool asks_for_check(std::span<const std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--") {
            return false;
        }
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            continue;
        }
        const std::string_view name = argument.substr(2, argument.find('=') - 2);
        std::string message;
        const option_spec* entry = find_long(name, message);
        if (entry != nullptr && entry->name == "check") {
            return true;
        }
    }
    return false;
}

std::optional<double> parse_days_argument(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view tenths = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || whole.size() > 5 || tenths.size() > 6 || !digits(whole) ||
        !digits(tenths) || (point != std::string_view::npos && tenths.empty())) {
        return std::nullopt;
    }
    const double days = std::stod(std::string(text));
    if (!(days > 0) || days > 36500) {
        return std::nullopt;
    }
    return days;
}

std::string help_text() {
    std::string text = "Usage: nethist [OPTION]... [FILE]\n"
                       "Select, summarise and export the calls of the cumulative log FILE\n"
                       "(netlog.vtb in the current directory when none is given), which it only "
                       "reads.\n"
                       "Without an output option it prints the summary by month.\n\n";
    for (const option_spec& entry : table()) {
        std::string names =
            entry.short_name != '\0' ? format("  -%c, ", entry.short_name) : "      ";
        names += "--" + std::string(entry.name);
        if (!entry.argument.empty()) {
            names += "=" + std::string(entry.argument);
        }
        text += padded(names, 25);
        if (names.size() >= 25) {
            text += "\n" + std::string(25, ' ');
        }
        // A help text of two lines goes on under the first.
        for (const char c : entry.help) {
            text += c;
            if (c == '\n') {
                text += std::string(25, ' ');
            }
        }
        text += '\n';
    }
    text += "\nDATE is yy/mm/dd, yy/mm or yy (80-99 are 1980-1999, 00-79 are 2000-2079), or\n"
            "yyyy-mm-dd, yyyy-mm or yyyy; a month or a year stands for all its days.\n"
            "The selection options combine; an output option chooses one output.\n\n"
            "NETHIST_THREADS, when set, is the number of threads that read FILE, 1 to 64;\n"
            "by default as many as there are processors, up to 12 (2 for a summary by\n"
            "network or node).\n\n"
            "--health, --check and --prometheus judge the calls of the 90 days up to now\n"
            "(or of --from and --to): a node is WARNING and CRITICAL when silent for more\n"
            "than 2 and 4 times its usual interval, at least 2 and 7 days, or --warn and\n"
            "--crit DAYS.\n\n"
            "Exit status: 0 when the file was read, 2 for a bad option or date, a file\n"
            "that could not be read or a page that could not be written.\n";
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
