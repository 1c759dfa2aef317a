// The table of nethist's outputs: one row per output, saying which options choose it, what the
// output is (the form that its consumer writes), whether it writes standard output or a file
// named on the command line, which options it takes beside those and the rules they keep, how
// its messages word a refusal, whether a progress line goes with it, whether a failure is also
// said in its own status line, and its line of --help. The parse, the checks of what goes
// together and their messages, the choice of the consumer, the refusal to write over the archive
// and --help all read the rows: an output is a row here and a case of its consumer's switch.
//
// Outputs that exclude one another form a group (the link health, the archive verified, the
// calls, the page, JSON, the bars, the plain table); each output of a group is led by the option
// that its messages name (--health, --check, ...). The checks go through the groups in order:
// where no lead of a group is given, an option that only its outputs take is refused ("--warn
// goes with --health, --check or --prometheus"); where two leads of a group are given, neither
// is chosen ("--list, --csv and --net-log each choose the output: give one of them"); where one
// is, the first given option that no output chosen with that lead takes is refused, unless it
// chooses no output and only the outputs of another group take it (that group then says what
// it goes with). Once the output is chosen, the rules of its rows (and of the row chosen by the
// same options with --by or without) are kept, and the options it does not take refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nethist {

// What each consumer writes: one value per row of the table. A consumer switches over its own
// form with a case for each value and no default, so that the compiler names a forgotten one.
enum class summary_form {
    table, // the summary as a text table (without an output option)
    bars,  // --bars: the summary table with a bar per row
    csv,   // --csv with --by: the summary rows as CSV
    json,  // --json: the summary as one JSON document
    page,  // --html FILE: the summary as an HTML page written to FILE
};
enum class call_form {
    list,    // --list: the selected calls, one per line
    csv,     // --csv without --by: the selected calls as CSV
    json,    // --json with --list: the selected calls as JSON Lines
    net_log, // --net-log: the selected calls as net.log lines, for vantor
};
enum class health_form {
    table,   // --health: the link health of every node as a text table
    csv,     // --health --csv: the same rows as CSV
    json,    // --health --json: the same rows as one JSON document
    check,   // --check: the link health as a monitoring check's status line
    metrics, // --prometheus FILE: the link health as metrics written to FILE
    page,    // --health --html FILE: the link health as an HTML page written to FILE
};
enum class verify_form {
    text, // --verify: the whole archive verified for damage, for people
    json, // --verify --json: the same as one JSON document, for scripts
};
enum class archive_form {
    vtb, // --vtb FILE: the selected records written as an archive to FILE, in time order, once
};

// What a run writes. The alternative names the consumer that reads the archive for it: the
// calls totalled per group (summary_consumer), every selected call written as it comes
// (line_consumer), the calls gathered per node and judged (health_consumer), the whole archive
// checked for damage (verify_run), the records written anew as one archive (archive_run).
using output_form = std::variant<summary_form, call_form, health_form, verify_form, archive_form>;

// The options that the rows name: those that choose an output and those an output takes or
// refuses. The other options (--now, --encoding, ...) go with every output.
enum class row_option : unsigned {
    list,
    csv,
    net_log,
    bars,
    ascii,
    json,
    html,
    health,
    check,
    prometheus,
    verify,
    vtb,
    by,
    rounded,
    from,
    to,
    network,
    node,
    direction,
    warn,
    crit,
    slow_warn,
    slow_crit,
    fail_warn,
    fail_crit,
    calls_warn,
    calls_crit,
    gap,
    forget,
    top,
    sort,
};

// "--list" for row_option::list.
std::string_view option_name(row_option option);

// A set of row options, gone through in the order of row_option.
class option_set {
  public:
    constexpr option_set() = default;
    constexpr option_set(std::initializer_list<row_option> options) {
        for (const row_option o : options) {
            bits_ |= bit(o);
        }
    }
    constexpr bool has(row_option o) const {
        return (bits_ & bit(o)) != 0;
    }
    constexpr void add(row_option o) {
        bits_ |= bit(o);
    }
    constexpr bool empty() const {
        return bits_ == 0;
    }
    // The first option of the set, in the order of row_option; nothing for an empty set.
    constexpr std::optional<row_option> first() const {
        if (bits_ == 0) {
            return std::nullopt;
        }
        unsigned at = 0;
        while ((bits_ & (std::uint32_t{1} << at)) == 0) {
            ++at;
        }
        return static_cast<row_option>(at);
    }
    friend constexpr option_set operator|(option_set a, option_set b) {
        return from_bits(a.bits_ | b.bits_);
    }
    friend constexpr option_set operator&(option_set a, option_set b) {
        return from_bits(a.bits_ & b.bits_);
    }
    // The options of `a` that are not in `b`.
    friend constexpr option_set operator-(option_set a, option_set b) {
        return from_bits(a.bits_ & ~b.bits_);
    }
    friend constexpr bool operator==(option_set, option_set) = default;

  private:
    // A 33rd option would not fit: the rows, built at compile time, would not compile.
    static constexpr std::uint32_t bit(row_option o) {
        return std::uint32_t{1} << static_cast<unsigned>(o);
    }
    static constexpr option_set from_bits(std::uint32_t bits) {
        option_set s;
        s.bits_ = bits;
        return s;
    }
    std::uint32_t bits_ = 0;
};

// How a group's messages word a refusal of OPTION by its lead LEAD.
enum class refusal_words {
    lead_first,   // "LEAD does not go with OPTION"
    option_first, // "OPTION does not go with LEAD"
    whole_archive // "LEAD checks the whole archive: it does not go with OPTION"
};

// The outputs that exclude one another. The rows of a group stand together in the table, the
// groups in the order the checks go through them.
enum class output_group { health, verify, archive, calls, page, json, bars, table };

// A rule that the options an output takes keep among themselves; options.cpp words and checks
// each.
enum class option_rule {
    limits_in_order, // --warn no more than --crit, the quality's warning limits before critical
    order_by_nodes,  // --top and --sort only with --by network or --by node
};

// When the progress line of a long run goes with the output (on standard error, when that is a
// terminal).
enum class progress_shown {
    always,                // the output is written at the end
    when_output_elsewhere, // only when standard output is no terminal: lines written as they
                           // come would mix with it there
    never,
};

// Said after the message when a row refuses `option`: " (the page has charts of its own)".
struct refusal_note {
    row_option option;
    std::string_view note;
};

struct output_row {
    output_form form = summary_form::table;
    output_group group = output_group::table;
    // The option its messages name; none for the plain table.
    std::optional<row_option> lead = std::nullopt;
    // The choosing options that, given all and only they, choose the output.
    option_set chosen_by = {};
    bool needs_by = false; // chosen only with --by (the summary's CSV; the calls' CSV without it)
    option_set takes = {}; // the options it takes beside chosen_by and --by
    std::span<const option_rule> rules = {}; // what the options it takes keep among themselves
    progress_shown progress = progress_shown::always;
    // A failure of the run, whatever it is (a bad option among them), is also said on standard
    // output as the output's own status line, with its own exit status: the monitoring check's.
    bool says_failure = false;
    // The option whose argument names the file it writes, and what the refusal to write it over
    // the archive calls it ("the page is"); none for an output to standard output.
    std::optional<row_option> file_option = std::nullopt;
    std::string_view file_is = {};
    // The --help lines of its lead, on the row that the lead alone chooses; a "\n" begins a
    // second line.
    std::string_view help = {};
    // What its refusals of some options say after the message.
    std::span<const refusal_note> notes = {};
};

std::span<const output_row> output_rows();
const output_row& output_row_of(const output_form& form);

// The first refusal of what `given` holds by the groups, in their order: one line, or nothing
// when no group has anything against it.
std::optional<std::string> group_refusal(option_set given);

// The output that `given` chooses, once no group refuses it; nothing when none does.
const output_row* chosen_output(option_set given);
// The rules that the options of the `chosen` row keep: those of every row chosen by the same
// options, with --by or without, since the options given may be meant for either.
std::vector<option_rule> rules_kept_with(const output_row& chosen);
// The refusal, by `row`, of an option of `given` that it does not take.
std::optional<std::string> row_refusal(const output_row& row, option_set given);

// True when a run given `given` says its failure in the status line of an output that
// `given` asks for (says_failure), even when the options do not go together.
bool says_failure_in_output(option_set given);

// The --help lines of an option that chooses an output; empty for another option.
std::string_view output_help(row_option option);

} // namespace nethist
