// Writes the link health as Prometheus metrics, label values escaped as the format says.
#include "output/health_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "output/output_text.h"

namespace nethist {

namespace {

// Turns a health report into metric text one metric at a time: a heading, then the samples of the
// nodes. write_health_metrics first sorts pointers to the nodes, and each metric then walks that
// same order. A lambda per metric picks the figure. write_samples expects the heading to be
// written already, while write_known_samples writes it itself, once it meets a node with a value.
// The figures of the archive as a whole come last and carry no labels.
struct metric {
    const char* name;
    const char* type;
    const char* help;
};

constexpr metric last_call_metric = {
    "nethist_node_last_call_timestamp_seconds", "gauge",
    "Unix time of the last call made to or received from the node."};
constexpr metric state_metric = {"nethist_node_state", "gauge",
                                 "Link state of the node: 0 OK, 1 WARNING, 2 CRITICAL."};
constexpr metric recent_rate_metric = {
    "nethist_node_recent_rate_bytes_per_second", "gauge",
    "Median characters per second of the node's last 10 calls that moved data."};
constexpr metric usual_rate_metric = {
    "nethist_node_usual_rate_bytes_per_second", "gauge",
    "Median characters per second of the node's calls in the window that moved data."};
constexpr metric failed_metric = {"nethist_node_failed_calls_ratio", "gauge",
                                  "Share of the node's last 10 calls that moved nothing or "
                                  "lasted less than a minute."};
constexpr metric calls_metric = {"nethist_node_calls_total", "counter",
                                 "Calls made to (to) or received from (from) the node."};
constexpr metric sent_metric = {"nethist_node_sent_bytes_total", "counter",
                                "Bytes sent to the node."};
constexpr metric received_metric = {"nethist_node_received_bytes_total", "counter",
                                    "Bytes received from the node."};

// Call this once per metric, before its samples. The format wants the lines of one metric in one
// group, which is why the nodes are walked again for each metric and not once for all.
void write_heading(std::FILE* out, const metric& m) {
    write_line(out, std::string("# HELP ") + m.name + " " + m.help);
    write_line(out, std::string("# TYPE ") + m.name + " " + m.type);
}

std::string count_text(std::uint64_t count) {
    return format("%llu", static_cast<unsigned long long>(count));
}

// The closing brace is left off on purpose: the caller writes it, so that write_health_metrics can
// add a direction label first.
std::string labels(const node_health& n) {
    return "{network=\"" + metric_label_value(n.network) + "\",node=\"" +
           metric_label_value(n.node) + "\"";
}

// Every node's sample of one metric: `value` gives its text.
template <typename Value>
void write_samples(std::FILE* out, const std::vector<const node_health*>& nodes, const metric& m,
                   Value value) {
    for (const node_health* n : nodes) {
        write_line(out, m.name + labels(*n) + "} " + value(*n));
    }
}

// The samples of the nodes for which `value` knows one; the heading only when there is one.
template <typename Value>
void write_known_samples(std::FILE* out, const std::vector<const node_health*>& nodes,
                         const metric& m, Value value) {
    bool headed = false;
    for (const node_health* n : nodes) {
        const std::optional<double> v = value(*n);
        if (!v) {
            continue;
        }
        // Waiting for the first known value keeps a metric that no node has from leaving a bare
        // heading behind.
        if (!headed) {
            write_heading(out, m);
            headed = true;
        }
        // Rounded to a thousandth: a share of 1/3 becomes 333.33, then 333, and is written as
        // 0.333.
        write_line(out, m.name + labels(*n) + "} " + plain_number(std::round(*v * 1000) / 1000));
    }
}

void write_archive_metric(std::FILE* out, const char* name, const char* help, std::uint64_t value) {
    // The metric made here holds only the pointers it is given, so name and help must outlive the
    // call; the callers pass string literals.
    write_heading(out, {name, "gauge", help});
    write_line(out, std::string(name) + " " + count_text(value));
}

} // namespace

std::string metric_label_value(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        // One backslash goes before either character, so a"b becomes a\"b. Unescaped, a quote
        // would end the label value early.
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            // Written as a backslash and the letter n, since a real line feed would break the
            // sample in two.
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void write_health_metrics(std::FILE* out, const health_report& report, const unix_time_of& unix) {
    // The report is const and keeps its own order, so pointers are sorted instead. They point into
    // report.nodes and are good only as long as it is.
    std::vector<const node_health*> nodes;
    for (const node_health& n : report.nodes) {
        nodes.push_back(&n);
    }
    // Compares the raw bytes of the keys over the length of a's key, so both keys must be equally
    // long. The order depends on neither state nor locale, so a node keeps its place when its
    // health changes.
    std::sort(nodes.begin(), nodes.end(), [](const node_health* a, const node_health* b) {
        return std::memcmp(a->calls.node.data(), b->calls.node.data(), a->calls.node.size()) < 0;
    });
    write_heading(out, last_call_metric);
    write_samples(out, nodes, last_call_metric, [&](const node_health& n) {
        return format("%lld", static_cast<long long>(unix(n.calls.last)));
    });
    write_heading(out, state_metric);
    // The enumerator's own value is written, so renumbering link_state would make the help text of
    // state_metric wrong.
    write_samples(out, nodes, state_metric,
                  [](const node_health& n) { return format("%d", static_cast<int>(n.state)); });
    // A node is left out for either of two reasons: it was not judged, or it was judged but has no
    // rate.
    write_known_samples(out, nodes, recent_rate_metric, [](const node_health& n) {
        return n.quality.judged ? n.quality.slow.recent : std::nullopt;
    });
    write_known_samples(out, nodes, usual_rate_metric, [](const node_health& n) {
        return n.quality.judged ? n.quality.slow.usual : std::nullopt;
    });
    // share() is no optional, so it is wrapped to give both branches a common type with nullopt.
    write_known_samples(out, nodes, failed_metric, [](const node_health& n) {
        return n.quality.judged ? std::optional(n.quality.failing.share()) : std::nullopt;
    });
    write_heading(out, calls_metric);
    for (const node_health* n : nodes) {
        // Holds the line up to the open label list; the two directions finish it as two samples of
        // the same metric.
        const std::string node = calls_metric.name + labels(*n);
        write_line(out, node + ",direction=\"to\"} " + count_text(n->calls.archive_calls_to));
        write_line(out, node + ",direction=\"from\"} " + count_text(n->calls.archive_calls_from));
    }
    write_heading(out, sent_metric);
    // Kilobytes become bytes here, as the metric's name promises: 3 is written as 3072.
    write_samples(out, nodes, sent_metric,
                  [](const node_health& n) { return plain_number(n.calls.archive_k_sent * 1024); });
    write_heading(out, received_metric);
    write_samples(out, nodes, received_metric, [](const node_health& n) {
        return plain_number(n.calls.archive_k_received * 1024);
    });
    // These are written even when the report has no nodes.
    const archive_counts& a = report.archive;
    write_archive_metric(out, "nethist_archive_records", "Whole records in the archive.",
                         a.records);
    write_archive_metric(out, "nethist_archive_calls", "Records of the archive that are calls.",
                         a.calls);
    write_archive_metric(out, "nethist_archive_torn_tail_bytes",
                         "Bytes after the last whole record of the archive, left out.",
                         a.torn_bytes);
    write_archive_metric(out, "nethist_archive_undated_records",
                         "Calls of the archive with no real date or time, left out.", a.bad_stamps);
    write_archive_metric(out, "nethist_archive_lost_place_records",
                         "Stretches of 60 bytes of the archive that lost their place, left out.",
                         a.lost_places);
}

} // namespace nethist
