// The rows of the table of outputs, and the checks that read them.
#include "output_table.h"

#include <algorithm>

namespace nethist {

namespace {

using enum row_option;

// The summary, call and health sets build on this one, and the --vtb and --net-log rows take it as
// it stands, so an option added here is accepted by those outputs at once. The --verify rows don't
// use it: they take --gap alone.
constexpr option_set selection_options = {from, to, network, node, direction};
// Holds by, which the CSV row that needs --by relies on as well as the table, the page, the JSON
// and the bars.
constexpr option_set summary_options = selection_options | option_set{by, rounded, top, sort};
constexpr option_set call_options = selection_options | option_set{rounded};
constexpr option_set health_options =
    selection_options | option_set{warn,      crit,       slow_warn,  slow_crit, fail_warn,
                                   fail_crit, calls_warn, calls_crit, forget};

// A row's rules don't affect which options it accepts; rules_kept_with gathers them for the chosen
// output.
constexpr option_rule summary_rules[] = {option_rule::order_by_nodes};
constexpr option_rule health_rules[] = {option_rule::limits_in_order};

// A note is appended straight after the message, so it must begin with its own space: "--bars does
// not go with --html (the page has charts of its own)".
constexpr refusal_note page_notes[] = {{bars, " (the page has charts of its own)"}};
constexpr refusal_note net_log_notes[] = {{rounded, " (vantor -R rounds the minutes)"}};

// In the order the checks go through the groups; within a group, a row that needs --by before
// the one chosen by the same options without it.
constexpr output_row rows[] = {
    {.form = health_form::table,
     .group = output_group::health,
     .lead = health,
     .chosen_by = {health},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere,
     .help = "how long each node has been silent, and its state"},
    {.form = health_form::csv,
     .group = output_group::health,
     .lead = health,
     .chosen_by = {health, csv},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere},
    {.form = health_form::json,
     .group = output_group::health,
     .lead = health,
     .chosen_by = {health, json},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere},
    {.form = health_form::check,
     .group = output_group::health,
     .lead = check,
     .chosen_by = {check},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere,
     .says_failure = true,
     .help = "the link health as a monitoring check: one status line,\n"
             "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN"},
    {.form = health_form::metrics,
     .group = output_group::health,
     .lead = prometheus,
     .chosen_by = {prometheus},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere,
     .file_option = prometheus,
     .file_is = "the metrics are",
     .help = "the link health as Prometheus metrics in FILE"},
    {.form = health_form::page,
     .group = output_group::health,
     .lead = health,
     .chosen_by = {health, html},
     .takes = health_options,
     .rules = health_rules,
     .progress = progress_shown::when_output_elsewhere,
     .file_option = html,
     .file_is = "the page is"},
    {.form = verify_form::text,
     .group = output_group::verify,
     .lead = verify,
     .chosen_by = {verify},
     .takes = {gap},
     .progress = progress_shown::never,
     .help = "check the whole archive for damage, say where it is\n"
             "(exit status 1 when any is found)"},
    {.form = verify_form::json,
     .group = output_group::verify,
     .lead = verify,
     .chosen_by = {verify, json},
     .takes = {gap},
     .progress = progress_shown::never},
    {.form = archive_form::vtb,
     .group = output_group::archive,
     .lead = vtb,
     .chosen_by = {vtb},
     .takes = selection_options,
     .progress = progress_shown::never,
     .file_option = vtb,
     .file_is = "the archive is",
     .help = "the selected records written as an archive to FILE:\n"
             "in time order, each once, damage left out"},
    {.form = call_form::list,
     .group = output_group::calls,
     .lead = list,
     .chosen_by = {list},
     .takes = call_options,
     .progress = progress_shown::when_output_elsewhere,
     .help = "list the selected calls, one per line"},
    {.form = summary_form::csv,
     .group = output_group::calls,
     .lead = csv,
     .chosen_by = {csv},
     .needs_by = true,
     .takes = summary_options,
     .rules = summary_rules},
    {.form = call_form::csv,
     .group = output_group::calls,
     .lead = csv,
     .chosen_by = {csv},
     .takes = call_options,
     .progress = progress_shown::when_output_elsewhere,
     .help = "CSV of the calls, or with --by of the summary rows"},
    {.form = call_form::net_log,
     .group = output_group::calls,
     .lead = net_log,
     .chosen_by = {net_log},
     .takes = selection_options,
     .progress = progress_shown::when_output_elsewhere,
     .help = "the calls as net.log lines, for vantor",
     .notes = net_log_notes},
    {.form = summary_form::page,
     .group = output_group::page,
     .lead = html,
     .chosen_by = {html},
     .takes = summary_options,
     .rules = summary_rules,
     .file_option = html,
     .file_is = "the page is",
     .help = "the summary as a self-contained HTML page in FILE,\n"
             "or with --health the link health",
     .notes = page_notes},
    {.form = summary_form::json,
     .group = output_group::json,
     .lead = json,
     .chosen_by = {json},
     .takes = summary_options,
     .rules = summary_rules,
     .help = "the summary as one JSON document, or with --list\n"
             "the calls as JSON Lines"},
    {.form = call_form::json,
     .group = output_group::json,
     .lead = json,
     .chosen_by = {json, list},
     .takes = call_options,
     .progress = progress_shown::when_output_elsewhere},
    {.form = summary_form::bars,
     .group = output_group::bars,
     .lead = bars,
     .chosen_by = {bars},
     .takes = summary_options | option_set{ascii},
     .rules = summary_rules,
     .help = "a bar of the kilobytes per row of the summary table"},
    {.form = summary_form::table,
     .group = output_group::table,
     .takes = summary_options,
     .rules = summary_rules},
};

// Picks which side a refusal begins with. The table's case is there for completeness of the
// switch: its row has no lead, and row_refusal words that refusal itself.
refusal_words words_of(output_group group) {
    switch (group) {
    case output_group::health:
    case output_group::json:
    case output_group::bars:
    case output_group::table:
        return refusal_words::lead_first;
    case output_group::verify:
        return refusal_words::whole_archive;
    case output_group::archive:
    case output_group::calls:
    case output_group::page:
        return refusal_words::option_first;
    }
    return refusal_words::lead_first;
}

// The options `row` takes: those that choose it and the others.
option_set taken_by(const output_row& row) {
    // The by term matters for a row that needs --by but leaves it out of its takes; without it
    // such a row would refuse the option that selects it.
    return row.chosen_by | row.takes | (row.needs_by ? option_set{by} : option_set{});
}

// The options that the outputs chosen with `lead` take.
option_set taken_with(row_option lead) {
    // Looks at chosen_by rather than at lead, and across all groups, because one option can choose
    // outputs in several. For csv this brings in the health CSV row, so that --health --csv --warn
    // passes the check of the calls group. The union is coarser than one row: --csv --top passes
    // here without --by and is left to row_refusal.
    option_set taken;
    for (const output_row& row : rows) {
        if (row.chosen_by.has(lead)) {
            taken = taken | taken_by(row);
        }
    }
    return taken;
}

// The options that only the outputs of `group` take.
option_set taken_only_by(output_group group) {
    // Two unions and their difference: an option counts as the group's own when no row of another
    // group takes it or is chosen by it. For verify this leaves verify and gap, while json drops
    // out because other groups are chosen by it too.
    option_set inside;
    option_set outside;
    for (const output_row& row : rows) {
        if (row.group == group) {
            inside = inside | taken_by(row);
        } else {
            outside = outside | taken_by(row);
        }
    }
    return inside - outside;
}

// The options that choose outputs.
option_set choosing_options() {
    option_set choosing;
    for (const output_row& row : rows) {
        choosing = choosing | row.chosen_by;
    }
    return choosing;
}

// The options beside the choosing ones that only the outputs of one group other than `group`
// take: that group says what they go with.
option_set owned_elsewhere(output_group group) {
    // The result holds options such as --ascii, which only the bars take. The choosing options are
    // taken out at the end so that a clash like --health --verify is still refused by the first
    // group that meets it, rather than being passed over as belonging to the other.
    option_set owned;
    for (const output_row& row : rows) {
        if (row.group != group) {
            owned = owned | taken_only_by(row.group);
        }
    }
    return owned - choosing_options();
}

// The leads of `group`'s outputs, each once, in the order of the rows.
std::vector<row_option> leads_of(output_group group) {
    // Several rows may share a lead: the six health rows give three, --health, --check and
    // --prometheus. A row without a lead, the plain table, adds nothing, so its group comes back
    // empty.
    std::vector<row_option> leads;
    for (const output_row& row : rows) {
        if (row.group == group && row.lead &&
            std::find(leads.begin(), leads.end(), *row.lead) == leads.end()) {
            leads.push_back(*row.lead);
        }
    }
    return leads;
}

// The leads of `group` joined for a message: "--health, --check or --prometheus".
std::string joined_leads(output_group group, std::string_view last) {
    // The word passed as last goes before the final lead and a comma before the ones in between; a
    // single lead stands alone, since the first position is tested before the last.
    const std::vector<row_option> leads = leads_of(group);
    std::string text;
    for (std::size_t at = 0; at < leads.size(); ++at) {
        text += at == 0 ? "" : at + 1 == leads.size() ? last : ", ";
        text += option_name(leads[at]);
    }
    return text;
}

// What a refusal of `option` by the outputs chosen with `lead` says after the message.
std::string_view note_of(row_option lead, row_option option) {
    // Matching is by the row's lead, not by everything that chooses it, so the health page, whose
    // lead is health, doesn't supply the notes of --html.
    for (const output_row& row : rows) {
        if (row.lead != lead) {
            continue;
        }
        for (const refusal_note& n : row.notes) {
            if (n.option == option) {
                return n.note;
            }
        }
    }
    return {};
}

// The note may be empty, and then nothing follows the last option name.
std::string refusal_text(refusal_words words, std::string_view lead, row_option option,
                         std::string_view note) {
    const std::string refused(option_name(option));
    switch (words) {
    case refusal_words::lead_first:
        return std::string(lead) + " does not go with " + refused + std::string(note);
    case refusal_words::option_first:
        return refused + " does not go with " + std::string(lead) + std::string(note);
    case refusal_words::whole_archive:
        return std::string(lead) + " checks the whole archive: it does not go with " + refused +
               std::string(note);
    }
    return {};
}

// The refusal of what `given` holds by the outputs of `group`.
std::optional<std::string> refusal_by(output_group group, option_set given) {
    // First all the leads of the group, then only those given; the number left decides between the
    // three outcomes below.
    std::vector<row_option> leads = leads_of(group);
    std::erase_if(leads, [&](row_option lead) { return !given.has(lead); });
    // The message names every lead of the group, not just the ones given: --list with --csv yields
    // "--list, --csv and --net-log each choose the output: give one of them".
    if (leads.size() > 1) {
        return joined_leads(group, " and ") + " each choose the output: give one of them";
    }
    if (leads.empty()) {
        // With no lead given, an option that belongs to this group alone has nothing to act on:
        // --gap by itself yields "--gap goes with --verify". Options shared with other groups
        // pass, as they may serve one of those. The table's group has no leads and no options of
        // its own, so it never gets to joining an empty list.
        if (const std::optional<row_option> alone = (given & taken_only_by(group)).first()) {
            return std::string(option_name(*alone)) + " goes with " + joined_leads(group, " or ");
        }
        return std::nullopt;
    }
    const row_option lead = leads.front();
    // Options owned by another group are left for that group to answer. With --health --ascii
    // nothing is refused here, and the bars group later says "--ascii goes with --bars", which
    // tells the user more than a plain clash.
    const option_set refused = given - taken_with(lead) - owned_elsewhere(group);
    if (const std::optional<row_option> option = refused.first()) {
        return refusal_text(words_of(group), option_name(lead), *option, note_of(lead, *option));
    }
    return std::nullopt;
}

} // namespace

// Each option needs a case here: one without it falls through to an empty name, and the refusals
// built from it would lack the option they are about.
std::string_view option_name(row_option option) {
    switch (option) {
    case list:
        return "--list";
    case csv:
        return "--csv";
    case net_log:
        return "--net-log";
    case bars:
        return "--bars";
    case ascii:
        return "--ascii";
    case json:
        return "--json";
    case html:
        return "--html";
    case health:
        return "--health";
    case check:
        return "--check";
    case prometheus:
        return "--prometheus";
    case verify:
        return "--verify";
    case vtb:
        return "--vtb";
    case by:
        return "--by";
    case rounded:
        return "--rounded";
    case from:
        return "--from";
    case to:
        return "--to";
    case network:
        return "--network";
    case node:
        return "--node";
    case direction:
        return "--direction";
    case warn:
        return "--warn";
    case crit:
        return "--crit";
    case slow_warn:
        return "--slow-warn";
    case slow_crit:
        return "--slow-crit";
    case fail_warn:
        return "--fail-warn";
    case fail_crit:
        return "--fail-crit";
    case calls_warn:
        return "--calls-warn";
    case calls_crit:
        return "--calls-crit";
    case gap:
        return "--gap";
    case forget:
        return "--forget";
    case top:
        return "--top";
    case sort:
        return "--sort";
    }
    return {};
}

std::span<const output_row> output_rows() {
    return rows;
}

// A form without a row gets the last row, so the summary table has to stay at the end of the
// table.
const output_row& output_row_of(const output_form& form) {
    for (const output_row& row : rows) {
        if (row.form == form) {
            return row;
        }
    }
    return rows[std::size(rows) - 1];
}

// The first group to object gives the message, so the order of the rows decides which of several
// faults is reported: --verify --warn is answered by the health group with "--warn goes with
// --health, --check or --prometheus" before verify is looked at.
std::optional<std::string> group_refusal(option_set given) {
    // The rows of a group stand together, in the order of the checks.
    for (std::size_t at = 0; at < std::size(rows); ++at) {
        // Only the first row of each run starts a check; a group split in two places would be
        // checked twice.
        if (at > 0 && rows[at].group == rows[at - 1].group) {
            continue;
        }
        if (std::optional<std::string> refused = refusal_by(rows[at].group, given)) {
            return refused;
        }
    }
    return std::nullopt;
}

// The choosing options given must equal a row's chosen_by exactly, other options being ignored.
// With none given the match is the summary table, which names none. Combinations that no row
// lists, such as --list --bars, give null, so the result has to be tested before use.
const output_row* chosen_output(option_set given) {
    const option_set choosing = given & choosing_options();
    for (const output_row& row : rows) {
        // Both plain CSV rows are chosen by csv alone. The one that needs --by stands first and is
        // skipped when --by is absent, which lets the calls' CSV match; in the opposite order the
        // summary CSV could not be reached.
        if (row.chosen_by == choosing && (!row.needs_by || given.has(by))) {
            return &row;
        }
    }
    return nullptr;
}

// Rows chosen by the same options pool their rules. The calls' CSV has none of its own, yet gets
// order_by_nodes from the summary CSV, so the rule is kept whether or not --by is given. A rule
// shared by several rows is listed once.
std::vector<option_rule> rules_kept_with(const output_row& chosen) {
    std::vector<option_rule> rules;
    for (const output_row& row : rows) {
        if (row.chosen_by != chosen.chosen_by) {
            continue;
        }
        for (const option_rule rule : row.rules) {
            if (std::find(rules.begin(), rules.end(), rule) == rules.end()) {
                rules.push_back(rule);
            }
        }
    }
    return rules;
}

// Finer than the group check, as it measures against one row. --csv --top without --by selects the
// calls' CSV, which doesn't take top, and yields "--top does not go with --csv". One option is
// named even when several are refused.
std::optional<std::string> row_refusal(const output_row& row, option_set given) {
    const std::optional<row_option> option = (given - taken_by(row)).first();
    if (!option) {
        return std::nullopt;
    }
    if (!row.lead) {
        return std::string(option_name(*option)) + " does not go with the summary table";
    }
    return refusal_text(words_of(row.group), option_name(*row.lead), *option,
                        note_of(*row.lead, *option));
}

// Tests the lead alone and not a fully matched row, so the answer holds for --check even when the
// other options given with it are refused and no output can be chosen.
bool says_failure_in_output(option_set given) {
    return std::any_of(std::begin(rows), std::end(rows), [&](const output_row& row) {
        return row.says_failure && row.lead && given.has(*row.lead);
    });
}

std::string_view output_help(row_option option) {
    for (const output_row& row : rows) {
        // Rows chosen by a combination are passed over, and so is one with no help: for --csv the
        // summary row comes first without any, and the text comes from the calls' row after it. An
        // option that chooses no output, such as --from, gets an empty text.
        if (row.chosen_by == option_set{option} && !row.help.empty()) {
            return row.help;
        }
    }
    return {};
}

} // namespace nethist
