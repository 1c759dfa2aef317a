// The table of nethist's outputs: one row per output, saying which options choose it, which
// consumer reads the calls for it, whether it writes standard output or a file named on the
// command line, which options it takes beside those, how it refuses the others, and its line of
// --help. The parse, the checks of what goes together and their messages, the choice of the
// consumer, the refusal to write over the archive and --help all read the rows: an output is a
// row here and a consumer (or a case of one) that writes it.
//
// Outputs that exclude one another form a group (the link health, the check of the archive, the
// calls, the page, the bars, JSON, the plain table); each output of a group is led by the option
// that its messages name (--health, --check, ...). The checks go through the groups in order:
// where no option of a group is given, the options only its outputs take are refused ("--warn
// goes with --health, --check or --prometheus"); where two leads of a group are given, neither
// is chosen ("--list, --csv and --net-log each choose the output: give one of them"); where one
// is, the group's refusals that no output of that lead takes are refused, in the group's order.
// Once the output is chosen, the options it does not take are refused as its row words it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nethist {

// What a run writes: one value per row of the table.
enum class output_kind {
    health_table,   // --health: the link health of every node as a text table
    health_csv,     // --health --csv: the same rows as CSV
    health_json,    // --health --json: the same rows as one JSON document
    health_check,   // --check: the link health as a monitoring check's status line
    health_metrics, // --prometheus FILE: the link health as metrics written to FILE
    health_page,    // --health --html FILE: the link health as an HTML page written to FILE
    check_text,     // --verify: the check of the whole archive, for people
    check_json,     // --verify --json: the check as one JSON document, for scripts
    call_list,      // --list: the selected calls, one per line
    summary_csv,    // --csv with --by: the summary rows as CSV
    call_csv,       // --csv without --by: the selected calls as CSV
    net_log,        // --net-log: the selected calls as net.log lines, for vantor
    summary_page,   // --html FILE: the summary as an HTML page written to FILE
    summary_bars,   // --bars: the summary table with a bar per row
    summary_json,   // --json: the summary as one JSON document
    call_json,      // --json with --list: the selected calls as JSON Lines
    summary_table,  // the summary as a text table (without an output option)
};

// The options the table reads: those that choose an output and those an output takes or
// refuses. The other options (--now, --encoding, ...) go with every output.
enum class output_option : unsigned {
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
    by,
    rounded,
    from,
    to,
    network,
    node,
    direction,
    warn,
    crit,
    gap,
    forget,
    top,
    sort,
};
inline constexpr unsigned output_option_count = 24;

// "--list" for output_option::list.
std::string_view option_name(output_option option);

// A set of output options.
class option_set {
  public:
    constexpr option_set() = default;
    constexpr option_set(std::initializer_list<output_option> options) {
        for (const output_option o : options) {
            bits_ |= bit(o);
        }
    }
    constexpr bool has(output_option o) const {
        return (bits_ & bit(o)) != 0;
    }
    constexpr void add(output_option o) {
        bits_ |= bit(o);
    }
    constexpr bool empty() const {
        return bits_ == 0;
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
    static constexpr std::uint32_t bit(output_option o) {
        return std::uint32_t{1} << static_cast<unsigned>(o);
    }
    static constexpr option_set from_bits(std::uint32_t bits) {
        option_set s;
        s.bits_ = bits;
        return s;
    }
    std::uint32_t bits_ = 0;
};

// What reads the archive for an output.
enum class consumer_kind {
    summary,      // the calls totalled per group (summary_consumer)
    calls,        // every selected call written as it comes (line_consumer)
    health,       // the calls gathered per node and judged (health_consumer)
    whole_archive // the whole archive checked in one pass (verify_run)
};

// A given option that an output refuses, and how its message says so.
struct refusal {
    output_option option;
    // "OPTION does not go with LEAD" rather than the lead first.
    bool named_first = false;
    std::string_view note; // said after the message: " (the page has charts of its own)"
};

struct output_group {
    // Between the lead and the option it refuses: " does not go with ".
    std::string_view refused_as;
    // The options its leads refuse, in the order they are checked; an option that an output of
    // the given lead takes is not refused.
    std::span<const refusal> refuses;
};

struct output_row {
    output_kind kind = output_kind::summary_table;
    std::size_t group = 0; // index into output_groups()
    // The option its messages name; none for the plain table.
    std::optional<output_option> lead = std::nullopt;
    // The choosing options that, given all and only they, choose the output.
    option_set chosen_by = {};
    bool needs_by = false; // chosen only with --by (the summary's CSV; the calls' CSV without it)
    option_set takes = {}; // the options it takes beside chosen_by and --by
    consumer_kind consumer = consumer_kind::summary;
    // The option whose argument names the file it writes, and what the refusal to write it over
    // the archive calls it ("the page is"); none for an output to standard output.
    std::optional<output_option> file_option = std::nullopt;
    std::string_view file_is = {};
    // The --help lines of its lead, on the row that the lead alone chooses; a "\n" begins a
    // second line.
    std::string_view help = {};
    // How the options it does not take are refused once it is chosen, where the group has not
    // refused them before; an option without a refusal here is refused in the group's words.
    std::span<const refusal> refuses = {};
};

std::span<const output_group> output_groups();
std::span<const output_row> output_rows();
const output_row& output_row_of(output_kind kind);

// The refusal of what `given` holds by the outputs of `group`: one line, or nothing when the
// group has nothing against it.
std::optional<std::string> group_refusal(std::size_t group, option_set given);
// True when an output of `group` takes `option`.
bool group_takes(std::size_t group, output_option option);

// The output that `given` chooses, once no group refuses it; nothing when none does.
const output_row* chosen_output(option_set given);
// The refusal, by `row`, of an option of `given` that it does not take.
std::optional<std::string> row_refusal(const output_row& row, option_set given);

// The --help lines of an option that chooses an output; empty for another option.
std::string_view output_help(output_option option);

} // namespace nethist
