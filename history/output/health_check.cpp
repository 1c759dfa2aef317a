// Builds the monitoring check's status line, its performance data and its exit status.
#include "output/health_check.h"

#include <algorithm>

#include "output/health_output.h"
#include "output/output_text.h"

namespace nethist {

namespace {

// A "|" would end the text and begin the performance data.
std::string without_bar(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '|') {
            result += "\xC2\xA6"; // U+00A6 BROKEN BAR
        } else {
            result += c;
        }
    }
    return result;
}

// "2 of 6 silent: A 1 for 10.7 days, ..." when silence set every state worse than OK, else
// "2 of 6 in trouble: A 1 silent for 10.7 days, B 2 slow at 300 cps against 1900, ...".
std::string silent_nodes_text(const health_report& report) {
    const std::size_t silent = report.nodes.size() - report.count(link_state::ok);
    const bool only_silence =
        std::all_of(report.nodes.begin(), report.nodes.begin() + static_cast<long>(silent),
                    [](const node_health& n) { return n.reason == judgement::silence; });
    std::string text =
        format(only_silence ? "%zu of %zu silent: " : "%zu of %zu in trouble: ", silent,
               report.nodes.size());
    for (std::size_t i = 0; i < silent && i < check_named_nodes; ++i) {
        const node_health& n = report.nodes[i];
        text += i > 0 ? ", " : "";
        text += without_bar(n.network) + " " + without_bar(n.node);
        text += only_silence ? format(" for %.1f days", n.silence_days())
                             : " " + finding_text(n, n.reason.value_or(judgement::silence));
    }
    if (silent > check_named_nodes) {
        text += format(" and %zu more", silent - check_named_nodes);
    }
    return text;
}

std::string performance_data(const health_report& report) {
    std::int64_t most = 0;
    for (const node_health& n : report.nodes) {
        most = std::max(most, n.silence_seconds);
    }
    return format("nodes=%zu ok=%zu warning=%zu critical=%zu longest_silence=%llds slow=%zu "
                  "failing=%zu calling=%zu",
                  report.nodes.size(), report.count(link_state::ok),
                  report.count(link_state::warning), report.count(link_state::critical),
                  static_cast<long long>(most), report.count(judgement::slow),
                  report.count(judgement::failing), report.count(judgement::calling));
}

// Every node of the selection heard since the days to forget began is judged: none was. Where
// nodes were heard before, and forgotten, the text says so: that is no selection matching nothing.
std::string no_node_text(const health_report& report) {
    if (report.forgotten > 0) {
        return format(
            "every node heard is forgotten: %zu node%s silent for more than %d days, left "
            "out (--forget 0 keeps them)",
            report.forgotten, report.forgotten == 1 ? "" : "s", report.forget_days);
    }
    const std::string end = moment_text(report.window.end);
    if (report.forget_days == 0) {
        return "no node made or received a call up to " + end;
    }
    const date_time forgotten_before =
        local_time_before(report.now, std::int64_t{report.forget_days} * seconds_per_day);
    return "no node made or received a call from " + moment_text(forgotten_before) + " to " + end;
}

} // namespace

check_result health_check(const health_report& report) {
    // Answered before any state is asked for: no nodes means UNKNOWN, not an OK drawn from an
    // empty list.
    if (report.nodes.empty()) {
        return {monitoring_status::unknown, unknown_check_line(no_node_text(report))};
    }
    const link_state worst = report.worst();
    std::string text;
    if (worst == link_state::ok) {
        const std::size_t nodes = report.nodes.size();
        text = nodes == 1 ? "1 node, heard within its limits"
                          : format("%zu nodes, all heard within their limits", nodes);
    } else {
        text = silent_nodes_text(report);
    }
    // The cast makes the link state the exit status, so ok, warning and critical must have the
    // same numbers in both enums. The bar written here is the one that begins the performance
    // data, which is why the names in the text had theirs replaced.
    return {static_cast<monitoring_status>(worst), std::string("NETHIST ") + state_name(worst) +
                                                       " - " + text + " | " +
                                                       performance_data(report)};
}

std::string unknown_check_line(std::string_view message) {
    // No performance data follows an UNKNOWN line, but a bar in the message would still make a
    // reader take the rest for it.
    return "NETHIST UNKNOWN - " + without_bar(message);
}

} // namespace nethist
