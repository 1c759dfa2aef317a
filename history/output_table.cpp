// The rows of the table of outputs, and the checks that read them.
#include "output_table.h"

#include <algorithm>
#include <vector>

namespace nethist {

namespace {

using enum output_option;

// Indexed by the value of output_option, so the names stand in the order of the enumerators; an
// option added in the middle of the enum needs its name at the same place here. One name too many
// does not compile, but one too few leaves an empty name at the end.
constexpr std::string_view option_names[output_option_count] = {
    "--list",    "--csv",    "--net-log", "--bars",       "--ascii",  "--json",
    "--html",    "--health", "--check",   "--prometheus", "--verify", "--by",
    "--rounded", "--from",   "--to",      "--network",    "--node",   "--direction",
    "--warn",    "--crit",   "--gap",     "--forget",     "--top",    "--sort",
};

constexpr option_set selection_options = {from, to, network, node, direction};
// --by is among the options taken, not among those that choose, so the same rows serve a summary
// with it and without it.
constexpr option_set summary_options = selection_options | option_set{by, rounded, top, sort};
// Without --by, --top and --sort, which apply to summary rows: --list with --top is left to
// row_refusal, which answers "--list does not go with --top".
constexpr option_set call_options = selection_options | option_set{rounded};
constexpr option_set health_options = selection_options | option_set{warn, crit, forget};

// Refused in the group's words: "--health does not go with --list".
constexpr refusal refused(output_option option) {
    return {option, false, ""};
}
// Refused with the option named first: "--by does not go with --list".
constexpr refusal refused_first(output_option option, std::string_view note = "") {
    return {option, true, note};
}

// The first entry that applies is the one reported, so the order decides the message when several
// options clash. --csv, --json and --html are listed although --health takes them: group_refusal
// skips them for that lead, and they still count against --check and --prometheus.
constexpr refusal health_refusals[] = {
    refused(verify), refused(list),  refused(net_log), refused(html), refused(by),
    refused(bars),   refused(ascii), refused(rounded), refused(csv),  refused(json),
};
constexpr refusal verify_refusals[] = {
    refused(list), refused(csv),     refused(net_log), refused(html),
    refused(bars), refused(by),      refused(rounded), refused(from),
    refused(to),   refused(network), refused(node),    refused(direction),
};
// --by is refused for --list and --net-log only. The lead --csv also has the summary_csv row,
// which takes --by, so group_refusal passes over the entry there.
constexpr refusal call_refusals[] = {refused_first(by), refused_first(html), refused_first(bars)};
constexpr refusal page_refusals[] = {refused_first(bars, " (the page has charts of its own)")};
constexpr refusal json_refusals[] = {refused(csv), refused(net_log), refused(html), refused(bars)};
// Hangs on the net_log row and not on a group, so row_refusal reads it, once the output is chosen.
constexpr refusal net_log_refusals[] = {refused_first(rounded, " (vantor -R rounds the minutes)")};

// The spaces at both ends belong to the text, since the option names are joined to it directly.
constexpr std::string_view does_not_go = " does not go with ";

// Each value is the index of its group in groups[] below and is stored in output_row::group, so
// both lists must change together. The enum is unscoped so that its values convert to std::size_t
// without a cast.
enum group_index : std::size_t {
    health_group,
    verify_group,
    call_group,
    page_group,
    bars_group,
    json_group,
    table_group
};

constexpr output_group groups[] = {
    {does_not_go, health_refusals},
    {" checks the whole archive: it does not go with ", verify_refusals},
    {does_not_go, call_refusals},
    {does_not_go, page_refusals},
    {does_not_go, {}},
    {does_not_go, json_refusals},
    {does_not_go, {}},
};

// In the order the checks go through the groups; within a group, a row that needs --by before
// the one chosen by the same options without it.
constexpr output_row rows[] = {
    {.kind = output_kind::health_table,
     .group = health_group,
     .lead = health,
     .chosen_by = {health},
     .takes = health_options,
     .consumer = consumer_kind::health,
     .help = "how long each node has been silent, and its state"},
    {.kind = output_kind::health_csv,
     .group = health_group,
     .lead = health,
     .chosen_by = {health, csv},
     .takes = health_options,
     .consumer = consumer_kind::health},
    {.kind = output_kind::health_json,
     .group = health_group,
     .lead = health,
     .chosen_by = {health, json},
     .takes = health_options,
     .consumer = consumer_kind::health},
    {.kind = output_kind::health_check,
     .group = health_group,
     .lead = check,
     .chosen_by = {check},
     .takes = health_options,
     .consumer = consumer_kind::health,
     .help = "the link health as a monitoring check: one status line,\n"
             "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN"},
    {.kind = output_kind::health_metrics,
     .group = health_group,
     .lead = prometheus,
     .chosen_by = {prometheus},
     .takes = health_options,
     .consumer = consumer_kind::health,
     .file_option = prometheus,
     .file_is = "the metrics are",
     .help = "the link health as Prometheus metrics in FILE"},
    {.kind = output_kind::health_page,
     .group = health_group,
     .lead = health,
     .chosen_by = {health, html},
     .takes = health_options,
     .consumer = consumer_kind::health,
     .file_option = html,
     .file_is = "the page is"},
    {.kind = output_kind::check_text,
     .group = verify_group,
     .lead = verify,
     .chosen_by = {verify},
     .takes = {gap},
     .consumer = consumer_kind::whole_archive,
     .help = "check the whole archive for damage, say where it is\n"
             "(exit status 1 when any is found)"},
    {.kind = output_kind::check_json,
     .group = verify_group,
     .lead = verify,
     .chosen_by = {verify, json},
     .takes = {gap},
     .consumer = consumer_kind::whole_archive},
    {.kind = output_kind::call_list,
     .group = call_group,
     .lead = list,
     .chosen_by = {list},
     .takes = call_options,
     .consumer = consumer_kind::calls,
     .help = "list the selected calls, one per line"},
    {.kind = output_kind::summary_csv,
     .group = call_group,
     .lead = csv,
     .chosen_by = {csv},
     .needs_by = true,
     .takes = summary_options,
     .consumer = consumer_kind::summary},
    {.kind = output_kind::call_csv,
     .group = call_group,
     .lead = csv,
     .chosen_by = {csv},
     .takes = call_options,
     .consumer = consumer_kind::calls,
     .help = "CSV of the calls, or with --by of the summary rows"},
    {.kind = output_kind::net_log,
     .group = call_group,
     .lead = net_log,
     .chosen_by = {net_log},
     .takes = selection_options,
     .consumer = consumer_kind::calls,
     .help = "the calls as net.log lines, for vantor",
     .refuses = net_log_refusals},
    {.kind = output_kind::summary_page,
     .group = page_group,
     .lead = html,
     .chosen_by = {html},
     .takes = summary_options,
     .consumer = consumer_kind::summary,
     .file_option = html,
     .file_is = "the page is",
     .help = "the summary as a self-contained HTML page in FILE,\n"
             "or with --health the link health"},
    {.kind = output_kind::summary_bars,
     .group = bars_group,
     .lead = bars,
     .chosen_by = {bars},
     .takes = summary_options | option_set{ascii},
     .consumer = consumer_kind::summary,
     .help = "a bar of the kilobytes per row of the summary table"},
    {.kind = output_kind::summary_json,
     .group = json_group,
     .lead = json,
     .chosen_by = {json},
     .takes = summary_options,
     .consumer = consumer_kind::summary,
     .help = "the summary as one JSON document, or with --list\n"
             "the calls as JSON Lines"},
    {.kind = output_kind::call_json,
     .group = json_group,
     .lead = json,
     .chosen_by = {json, list},
     .takes = call_options,
     .consumer = consumer_kind::calls},
    {.kind = output_kind::summary_table,
     .group = table_group,
     .takes = summary_options,
     .consumer = consumer_kind::summary},
};

// The options `row` takes: those that choose it and the others.
option_set taken_by(const output_row& row) {
    // A row with needs_by takes --by even if its takes leaves it out; otherwise row_refusal would
    // turn down the very option that chose the row.
    return row.chosen_by | row.takes | (row.needs_by ? option_set{by} : option_set{});
}

// The choosing options: those of any row's chosen_by.
option_set choosing_options() {
    // Gathered from the rows, so a new row that is chosen by a new option needs no change here.
    // --by is not included, because needs_by tells of it apart from chosen_by.
    option_set all;
    for (const output_row& row : rows) {
        all = all | row.chosen_by;
    }
    return all;
}

// The leads of `group`'s outputs, each once, in the order of the rows.
std::vector<output_option> leads_of(std::size_t group) {
    std::vector<output_option> leads;
    for (const output_row& row : rows) {
        // The search drops repeats: --csv leads two rows of the call group but is named once,
        // giving --list, --csv, --net-log. The plain table has no lead, so its group yields an
        // empty list.
        if (row.group == group && row.lead &&
            std::find(leads.begin(), leads.end(), *row.lead) == leads.end()) {
            leads.push_back(*row.lead);
        }
    }
    return leads;
}

// The leads of `group` joined for a message: "--health, --check or --prometheus".
std::string joined_leads(std::size_t group, std::string_view last) {
    const std::vector<output_option> leads = leads_of(group);
    std::string text;
    for (std::size_t at = 0; at < leads.size(); ++at) {
        // `last` goes before the final name only, and a single lead gets no separator: --bars
        // alone stays "--bars", while three leads become "--list, --csv and --net-log" when `last`
        // is " and ".
        text += at == 0 ? "" : at + 1 == leads.size() ? last : ", ";
        text += option_name(leads[at]);
    }
    return text;
}

// The option of `given` that only the outputs of `group` take.
std::optional<output_option> companion_given(std::size_t group, option_set given) {
    // Options are tried in enum order and the first that fits is returned. With --warn and the
    // health group, no row of another group takes it, so it is returned; --from is taken by rows
    // of several groups, so it says nothing about which one was meant and is passed over.
    for (unsigned i = 0; i < output_option_count; ++i) {
        const auto option = static_cast<output_option>(i);
        if (!given.has(option) || !group_takes(group, option)) {
            continue;
        }
        bool elsewhere = false;
        for (const output_row& row : rows) {
            elsewhere = elsewhere || (row.group != group && taken_by(row).has(option));
        }
        if (!elsewhere) {
            return option;
        }
    }
    return std::nullopt;
}

// The options that the outputs led by `lead` take.
option_set taken_by_lead(output_option lead) {
    // Joins all rows of the lead, whichever of them will be chosen in the end. For --health that
    // adds --csv, --json and --html to the health options; for --check it adds nothing but --check
    // itself.
    option_set taken;
    for (const output_row& row : rows) {
        if (row.lead == lead) {
            taken = taken | taken_by(row);
        }
    }
    return taken;
}

std::string refusal_text(output_option lead, std::string_view refused_as, const refusal& r) {
    // `refused_as` is used only when the lead comes first. For --verify with --list that gives
    // "--verify checks the whole archive: it does not go with --list"; for --html with --bars,
    // which is named first, "--bars does not go with --html (the page has charts of its own)".
    if (r.named_first) {
        return std::string(option_name(r.option)) + std::string(does_not_go) +
               std::string(option_name(lead)) + std::string(r.note);
    }
    return std::string(option_name(lead)) + std::string(refused_as) +
           std::string(option_name(r.option)) + std::string(r.note);
}

} // namespace

std::string_view option_name(output_option option) {
    return option_names[static_cast<unsigned>(option)];
}

std::span<const output_group> output_groups() {
    return groups;
}

std::span<const output_row> output_rows() {
    return rows;
}

const output_row& output_row_of(output_kind kind) {
    for (const output_row& row : rows) {
        if (row.kind == kind) {
            return row;
        }
    }
    // Every output_kind has its row, so this is reached only for a value outside the enum; it
    // gives the reference something to refer to, the plain table's row.
    return rows[std::size(rows) - 1];
}

bool group_takes(std::size_t group, output_option option) {
    for (const output_row& row : rows) {
        if (row.group == group && taken_by(row).has(option)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> group_refusal(std::size_t group, option_set given) {
    std::vector<output_option> leads = leads_of(group);
    // From here on `leads` holds only the leads that were given, and their number decides the
    // case: several clash, none leaves the companion check, one brings its refusals.
    std::erase_if(leads, [&](output_option lead) { return !given.has(lead); });
    if (leads.size() > 1) {
        // Names all leads of the group, not just the given ones, so --list with --csv also
        // mentions --net-log as a choice.
        return joined_leads(group, " and ") + " each choose the output: give one of them";
    }
    if (leads.empty()) {
        if (const std::optional<output_option> alone = companion_given(group, given)) {
            return std::string(option_name(*alone)) + " goes with " + joined_leads(group, " or ");
        }
        return std::nullopt;
    }
    const option_set taken = taken_by_lead(leads.front());
    for (const refusal& r : groups[group].refuses) {
        // An option that any output of this lead takes is let through here, even if the output
        // finally chosen does not take it; row_refusal catches that case later.
        if (given.has(r.option) && !taken.has(r.option)) {
            return refusal_text(leads.front(), groups[group].refused_as, r);
        }
    }
    return std::nullopt;
}

const output_row* chosen_output(option_set given) {
    // Options that do not choose, such as --from or --top, are dropped first, so the comparison
    // below can ask for an exact match. --json --list --from leaves {json, list} and finds
    // call_json; no choosing option at all leaves the empty set, which is the chosen_by of
    // summary_table.
    const option_set choosing = given & choosing_options();
    for (const output_row& row : rows) {
        // summary_csv and call_csv have the same chosen_by. With --by the first of them matches;
        // without it the needs_by test fails and the search goes on to call_csv, which is why
        // their order matters.
        if (row.chosen_by == choosing && (!row.needs_by || given.has(by))) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<std::string> row_refusal(const output_row& row, option_set given) {
    const option_set not_taken = given - taken_by(row);
    // Reports one option, the first in enum order: --net-log with both --rounded and --top
    // complains of --rounded.
    for (unsigned i = 0; i < output_option_count; ++i) {
        const auto option = static_cast<output_option>(i);
        if (!not_taken.has(option)) {
            continue;
        }
        // Starts from the plain wording without a note and is replaced by the row's own entry if
        // it has one. --rounded with --net-log thus gets the note on vantor, while --top gets the
        // group's words.
        refusal r = refused(option);
        for (const refusal& listed : row.refuses) {
            r = listed.option == option ? listed : r;
        }
        const std::string_view lead = row.lead ? option_name(*row.lead) : "the summary table";
        // Without a lead there is no option to begin the sentence with, so the refused one comes
        // first: "--gap does not go with the summary table". The test also keeps the code below
        // from reading an empty row.lead.
        if (r.named_first || !row.lead) {
            return std::string(option_name(option)) + std::string(does_not_go) + std::string(lead) +
                   std::string(r.note);
        }
        return refusal_text(*row.lead, groups[row.group].refused_as, r);
    }
    return std::nullopt;
}

std::string_view output_help(output_option option) {
    for (const output_row& row : rows) {
        // Rows that need further options, such as --health --csv, do not match a set of one. The
        // test for empty help matters for --csv: summary_csv matches first but has no help, so the
        // text comes from call_csv.
        if (row.chosen_by == option_set{option} && !row.help.empty()) {
            return row.help;
        }
    }
    return {};
}

} // namespace nethist
