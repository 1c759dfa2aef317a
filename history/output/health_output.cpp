// Writes the link health as a table, as CSV rows and as a JSON document.
#include "output/health_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/csv_field.h"
#include "output/json_text.h"
#include "output/output_text.h"
#include "output/shown_text.h"
#include "output/summary_table.h"
#include "text/text_width.h"
#include "version.h"

namespace nethist {

namespace {

// Renders one health report as a table, CSV or JSON, and supplies the short texts that describe a
// finding and its limits. The table takes two passes: the nodes are first turned into strings, the
// columns are measured from them, and only then are lines written. CSV goes out row by row, while
// JSON is gathered in one string and written at the end. Values are rounded only as they are
// written, so the same figure can show a tenth in the table and a hundredth elsewhere. In the
// texts that switch on a judgement, silence is the case that falls through to the last return.
constexpr std::size_t table_width = 79;

std::string days_text(double days) {
    return format("%.1f", days);
}

std::string count_text(std::uint64_t count) {
    return format("%llu", static_cast<unsigned long long>(count));
}

// The last call to the minute: the seconds are of no weight in days of silence.
std::string last_call_text(date_time m) {
    // Keeps "2026-12-20 12:00" of "2026-12-20 12:00:00". The seconds are cut, not rounded, so
    // 12:00:59 also shows as 12:00.
    return moment_text(m).substr(0, 16);
}

// The widths of the columns of figures: as wide as the figures of the table need, a space before
// the widest, and at least the usual widths; a silence of millions of days (a --now far ahead
// with --forget 0) or a node of a million calls widens its column instead of running into the
// next one.
struct figure_widths {
    // With these widths a row takes 37 columns for the names and the last call, 26 for the days, 6
    // for the calls, then a space and the state. That is 78 with CRITICAL, inside table_width.
    std::size_t silence = 8;
    std::size_t interval = 6;
    std::size_t warning = 6;
    std::size_t critical = 6;
    std::size_t calls = 6;

    // The span under the "*Days*" heading, 26 at the usual widths. write_health_table centres the
    // six characters over it: 37 + (26 - 6) / 2 = 47 spaces go before them.
    std::size_t days() const {
        return silence + interval + warning + critical;
    }
};

struct table_cells {
    std::string network, node, last, silence, interval, warning, critical, calls, state;
};

// Headings and rows both pass through here, which keeps them aligned. The space before the state
// is needed because the calls are set to the right edge of their column.
std::string table_line(const table_cells& c, const figure_widths& w) {
    return padded(c.network, 15) + padded(c.node, 6) + padded(c.last, 16) +
           padded_left(c.silence, w.silence) + padded_left(c.interval, w.interval) +
           padded_left(c.warning, w.warning) + padded_left(c.critical, w.critical) +
           padded_left(c.calls, w.calls) + " " + c.state;
}

// The values must stand in the order of table_cells' members. They are all strings, so two swapped
// by mistake would still compile and show under the wrong headings.
table_cells row_cells(const node_health& n) {
    return {n.network,
            n.node,
            last_call_text(n.calls.last),
            days_text(n.silence_days()),
            n.interval ? days_text(*n.interval) : "-",
            days_text(n.limits.warning),
            days_text(n.limits.critical),
            count_text(n.calls.calls()),
            state_name(n.state)};
}

// Starts from the usual widths and only ever widens them. The headings are not measured: the
// longest, Silence, has 7 letters and fits its 8 columns with a space to spare.
figure_widths widths_of(const std::vector<table_cells>& rows) {
    figure_widths w;
    const auto widen = [](std::size_t& width, const std::string& figure) {
        // The extra one is the space before the figure: "1234567.0" has 9 characters and widens
        // its column to 10.
        width = std::max(width, figure.size() + 1);
    };
    for (const table_cells& c : rows) {
        widen(w.silence, c.silence);
        widen(w.interval, c.interval);
        widen(w.warning, c.warning);
        widen(w.critical, c.critical);
        widen(w.calls, c.calls);
    }
    return w;
}

// A plain number to a hundredth: "10.08", "2", "0.5".
std::string csv_days(double days) {
    // 10.0833 becomes 1008.33, then 1008, then 10.08.
    return plain_number(std::round(days * 100) / 100);
}

void put_days_or_null(json_writer& w, std::optional<double> days) {
    if (days) {
        w.number(std::round(*days * 100) / 100);
    } else {
        w.null();
    }
}

// `unit` is the number of steps in a whole: 10 rounds to a tenth, 100 to a hundredth. With 10,
// 1900.27 is written as 1900.3.
void put_optional(json_writer& w, std::optional<double> value, double unit = 100) {
    if (value) {
        w.number(std::round(*value * unit) / unit);
    } else {
        w.null();
    }
}

// Null for a node with too few calls to judge.
void put_quality_json(json_writer& w, const node_quality& q) {
    if (!q.judged) {
        // The key stays with a null value, so a reader finds the same members in the object of any
        // node.
        w.key("quality").null();
        return;
    }
    w.key("quality").begin_object();
    w.key("slow").begin_object().key("state").string(state_name(q.slow.state));
    w.key("recent_cps");
    put_optional(w, q.slow.recent, 10);
    w.key("usual_cps");
    put_optional(w, q.slow.usual, 10);
    w.key("warning_cps");
    // The two limits sit in one optional, so they are known or null together.
    put_optional(w, q.slow.limits ? std::optional(q.slow.limits->warning) : std::nullopt, 10);
    w.key("critical_cps");
    put_optional(w, q.slow.limits ? std::optional(q.slow.limits->critical) : std::nullopt, 10);
    w.end_object();
    w.key("failing").begin_object().key("state").string(state_name(q.failing.state));
    // The cast fixes the integer type, so the choice of number() does not hang on what std::size_t
    // is on a platform.
    w.key("recent_calls").number(static_cast<std::uint64_t>(q.failing.recent_calls));
    w.key("failed_calls").number(static_cast<std::uint64_t>(q.failing.recent_failed));
    w.key("usual_failed_share");
    put_optional(w, q.failing.usual_share);
    w.key("warning_share");
    put_optional(w, q.failing.limits.warning);
    w.key("critical_share");
    put_optional(w, q.failing.limits.critical);
    w.end_object();
    w.key("calling").begin_object().key("state").string(state_name(q.calling.state));
    w.key("recent_calls_per_day");
    put_optional(w, q.calling.recent);
    w.key("usual_calls_per_day");
    put_optional(w, q.calling.usual);
    w.key("warning_calls_per_day");
    put_optional(w, q.calling.limits.warning);
    w.key("critical_calls_per_day");
    put_optional(w, q.calling.limits.critical);
    // The first call closes "calling", the second "quality".
    w.end_object().end_object();
}

void put_node_json(json_writer& w, const node_health& n) {
    w.line_break().begin_object();
    w.key("network").string(n.network).key("node").string(n.node);
    w.key("last_call").string(moment_text(n.calls.last, 'T'));
    // A hundredth of a day is 864 seconds, so the unrounded count is written next to it for
    // readers that need more.
    w.key("silence_days").number(std::round(n.silence_days() * 100) / 100);
    w.key("silence_seconds").number(n.silence_seconds);
    w.key("usual_interval_days");
    put_days_or_null(w, n.interval);
    w.key("warning_days").number(std::round(n.limits.warning * 100) / 100);
    w.key("critical_days").number(std::round(n.limits.critical * 100) / 100);
    w.key("calls").number(n.calls.calls()).key("state").string(state_name(n.state));
    w.key("reason");
    // Empty when no judgement made the state worse than OK.
    if (n.reason) {
        w.string(judgement_name(*n.reason));
    } else {
        w.null();
    }
    w.key("silence_state").string(state_name(n.silence_state));
    put_quality_json(w, n.quality);
    w.end_object();
}

// The lines under a node's row: one for each quality rule that judges it worse than OK.
void write_quality_notes(std::FILE* out, const node_health& n) {
    // Silence is not among quality_rules because the row above already shows it with its limits. A
    // rule gets its line even when another one set the node's state.
    for (const judgement j : quality_rules) {
        const link_state state = state_of(n, j);
        if (state != link_state::ok) {
            const std::string note = std::string("  ") + state_name(state) + ": " +
                                     finding_text(n, j) + " (" + quality_limits_text(n, j) + ")";
            // The cut is at table_width even where wide figures have made the rows longer. It
            // measures shown width, not bytes.
            write_line(out, std::string(cut_to_width(note, table_width)));
        }
    }
}

// A number of calls a day, a rate or a share as the texts show it.
std::string per_day_text(double calls) {
    return format("%.1f", calls);
}
std::string rate_text(double cps) {
    return format("%.0f", cps);
}
std::string share_text(double share) {
    // 0.5 shows as "50%"; the doubled sign in the format prints one.
    return format("%.0f%%", share * 100);
}

// A CSV field of a value that may not be known, or of a rule that did not judge the node.
std::string csv_optional(std::optional<double> value, bool judged = true) {
    // An unjudged node gives an empty field even if a value is there. For the calling figures,
    // which are plain numbers, `judged` is the only thing that can empty the field.
    return value && judged ? csv_days(*value) : "";
}

// The last eleven fields of a row, in the order of the heading in write_health_csv; change both
// together. An empty field keeps its comma, so an unjudged node has as many columns as the rest.
std::string csv_quality(const node_health& n) {
    const node_quality& q = n.quality;
    const bool j = q.judged;
    const auto state = [j](link_state s) { return j ? std::string(state_name(s)) : std::string(); };
    // The reason and the silence state do not depend on q.judged: silence can be judged for a node
    // with too few calls for the quality rules.
    return std::string(n.reason ? judgement_name(*n.reason) : "") + "," +
           state_name(n.silence_state) + "," + csv_optional(q.slow.recent, j) + "," +
           csv_optional(q.slow.usual, j) + "," + state(q.slow.state) + "," +
           (j ? count_text(q.failing.recent_calls) : "") + "," +
           (j ? count_text(q.failing.recent_failed) : "") + "," + state(q.failing.state) + "," +
           csv_optional(q.calling.recent, j) + "," + csv_optional(q.calling.usual, j) + "," +
           state(q.calling.state);
}

} // namespace

std::string finding_text(const node_health& n, judgement j) {
    const node_quality& q = n.quality;
    switch (j) {
    case judgement::slow:
        // A rate that is not known reads as 0 here, while a usual rate that is not known drops the
        // "against" part: "slow at 300 cps".
        return "slow at " + rate_text(q.slow.recent.value_or(0)) + " cps" +
               (q.slow.usual ? " against " + rate_text(*q.slow.usual) : "");
    case judgement::failing:
        return format("failing %zu of the last %zu calls", q.failing.recent_failed,
                      q.failing.recent_calls);
    case judgement::calling:
        return "calling " + per_day_text(q.calling.recent) + " a day against " +
               per_day_text(q.calling.usual);
    case judgement::silence:
        break;
    }
    return format("silent for %.1f days", n.silence_days());
}

// A low rate is the bad side for slow, a high figure for the other rules, hence "below" here and
// "from" or "above" there. Only the warning names the side; the critical limit lies on the same
// one.
std::string quality_limits_text(const node_health& n, judgement j) {
    const node_quality& q = n.quality;
    switch (j) {
    case judgement::slow: {
        // Falls back to a default pair so that an empty optional is never read.
        const quality_limits limits = q.slow.limits.value_or(quality_limits{});
        return "warning below " + rate_text(limits.warning) + ", critical " +
               rate_text(limits.critical);
    }
    case judgement::failing:
        return "warning from " + share_text(q.failing.limits.warning) + ", critical " +
               share_text(q.failing.limits.critical);
    case judgement::calling:
        return "warning above " + per_day_text(q.calling.limits.warning) + ", critical " +
               per_day_text(q.calling.limits.critical);
    case judgement::silence:
        break;
    }
    return "warning after " + days_text(n.limits.warning) + " days, critical after " +
           days_text(n.limits.critical);
}

std::string moment_text(date_time m, char between) {
    // Seconds since midnight: 45296 gives 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56, so
    // 12:34:56.
    const int s = m.seconds;
    return iso_date_of_day(m.day) + between +
           format("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

std::string health_counts_text(const health_report& report) {
    const std::size_t nodes = report.nodes.size();
    // The plural ending is left off for exactly one node; an empty report reads "0 nodes".
    return format("%zu node%s: %zu CRITICAL, %zu WARNING, %zu OK", nodes, nodes == 1 ? "" : "s",
                  report.count(link_state::critical), report.count(link_state::warning),
                  report.count(link_state::ok));
}

std::string limits_text(const fixed_limits& fixed) {
    // The short joint phrase fits only when neither limit is fixed. With one fixed, each is
    // described by itself, as in "warning after 3 days, critical after 4 times the usual interval
    // (at least 7)".
    if (!fixed.warning && !fixed.critical) {
        return format("%s and %s times the usual interval, at least %s and %s days", "2", "4",
                      plain_number(least_warning_days).c_str(),
                      plain_number(least_critical_days).c_str());
    }
    // A fixed number of days replaces both the multiple and the least number of days, so neither
    // is mentioned then.
    const auto part = [](const char* name, std::optional<double> days, const char* times,
                         double least) {
        if (days) {
            return std::string(name) + " after " + plain_number(*days) + " days";
        }
        return std::string(name) + " after " + times + " times the usual interval (at least " +
               plain_number(least) + ")";
    };
    return part("warning", fixed.warning, "2", least_warning_days) + ", " +
           part("critical", fixed.critical, "4", least_critical_days);
}

void write_health_table(std::FILE* out, const health_report& report, std::string_view file_name,
                        const selection& selected) {
    // The version is joined to the text by the compiler, so VANTOREL_VERSION must be a string
    // literal.
    write_line(out, "    ** LINK HEALTH ** Vantorel v" VANTOREL_VERSION " ** " +
                        shown_argument(file_name));
    write_line(out, "Now: " + moment_text(report.now) +
                        " Window: " + iso_date_of_day(report.window.first_day) + " to " +
                        moment_text(report.window.end));
    // The window line above shows the dates.
    selection undated = selected;
    // Done on a copy, so the caller's selection keeps its dates.
    undated.first_day.reset();
    undated.last_day.reset();
    write_line(out, selection_text(undated));
    write_line(out, "Limits: " + limits_text(report.fixed));
    // The rows are all built before the first is written, because one wide figure far down sets
    // the width of its column from the heading on.
    std::vector<table_cells> rows;
    rows.reserve(report.nodes.size());
    for (const node_health& n : report.nodes) {
        rows.push_back(row_cells(n));
    }
    const figure_widths widths = widths_of(rows);
    const figure_widths usual;
    // The rule grows by as much as the columns did: a silence column of 10 instead of 8 makes it
    // 79 + 34 - 32 = 81. The widths never fall below the usual ones, so the unsigned subtraction
    // cannot wrap.
    const std::string rule(table_width + widths.days() + widths.calls - usual.days() - usual.calls,
                           '=');
    write_line(out, rule);
    // Over the columns of days, Silence to Crit.
    write_line(out, std::string(37 + (widths.days() - 6) / 2, ' ') + "*Days*");
    write_line(out, table_line({"Network", "Node", "Last call", "Silence", "Usual", "Warn", "Crit",
                                "Calls", "State"},
                               widths));
    write_line(out, rule);
    // rows[i] was made from report.nodes[i], so one index serves both and the notes land under
    // their own node.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        write_line(out, table_line(rows[i], widths));
        write_quality_notes(out, report.nodes[i]);
    }
    write_line(out, rule);
    write_line(out, health_counts_text(report));
}

void write_health_csv(std::FILE* out, const health_report& report) {
    // Nine columns are filled in the loop below and the other eleven by csv_quality, in this
    // order.
    write_line(out, "network,node,last_call,silence_days,usual_interval_days,warning_days,"
                    "critical_days,calls,state,reason,silence_state,recent_cps,usual_cps,"
                    "slow_state,recent_calls,failed_calls,failing_state,recent_calls_per_day,"
                    "usual_calls_per_day,calling_state");
    for (const node_health& n : report.nodes) {
        // The names go through csv_field because a comma or quote in one would shift the columns
        // after it. An interval that is not known leaves its field empty between two commas.
        write_line(out, csv_field(n.network) + "," + csv_field(n.node) + "," +
                            moment_text(n.calls.last, 'T') + "," + csv_days(n.silence_days()) +
                            "," + (n.interval ? csv_days(*n.interval) : "") + "," +
                            csv_days(n.limits.warning) + "," + csv_days(n.limits.critical) + "," +
                            count_text(n.calls.calls()) + "," + state_name(n.state) + "," +
                            csv_quality(n));
    }
}

void write_health_json(std::FILE* out, const health_report& report,
                       std::span<const std::string> files) {
    // The writer puts its output into this string, which must therefore outlive it. Nothing
    // reaches `out` before the document is closed, so a long report is held whole in memory.
    std::string text;
    json_writer w(text);
    w.begin_object().key("format").string("nethist-health/2");
    archive_members(w.line_break(), files);
    w.line_break().key("now").string(moment_text(report.now, 'T'));
    w.line_break().key("window").begin_object();
    w.key("from").string(iso_date_of_day(report.window.first_day));
    w.key("to").string(moment_text(report.window.end, 'T')).end_object();
    w.line_break().key("limits").begin_object().key("warning_days");
    // These are the limits fixed for the run, null where none was given. The ones that apply to a
    // node stand in its own object.
    put_days_or_null(w, report.fixed.warning);
    w.key("critical_days");
    put_days_or_null(w, report.fixed.critical);
    const fixed_quality_limits& q = report.quality_fixed;
    w.key("slow_warning_cps");
    put_optional(w, q.slow_warning, 10);
    w.key("slow_critical_cps");
    put_optional(w, q.slow_critical, 10);
    w.key("failing_warning_share");
    // Shares keep four decimals here: a limit of 0.125 stays as it is, where hundredths would turn
    // it into 0.13.
    put_optional(w, q.failing_warning, 10000);
    w.key("failing_critical_share");
    put_optional(w, q.failing_critical, 10000);
    w.key("calling_warning_calls_per_day");
    put_optional(w, q.calling_warning);
    w.key("calling_critical_calls_per_day");
    put_optional(w, q.calling_critical);
    w.end_object();
    // Tells a reader how many calls "recent" means at most; a node's own recent_calls says how
    // many it was judged on.
    w.line_break().key("recent_calls").number(static_cast<std::uint64_t>(recent_call_count));
    w.line_break().key("nodes").begin_array();
    for (const node_health& n : report.nodes) {
        put_node_json(w, n);
    }
    // Closes the array, then the document, each on a line of its own; write_line adds the final
    // newline.
    w.line_break().end_array().line_break().end_object();
    write_line(out, text);
}

} // namespace nethist
