// Judges each node's link: its usual interval, its silence, its limits and its state.
#include "health/link_health.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "unix_time.h"

namespace nethist {

health_window window_for(std::optional<int> first_day, std::optional<int> last_day, date_time now) {
    health_window window;
    // Today counts as one of the days, hence the minus one: a window of 30 days would start 29
    // days before today.
    window.first_day = first_day.value_or(now.day - (default_window_days - 1));
    window.end = now;
    // A last day before today closes the window at that day's last second. Today or a later day
    // leaves the end at `now`, so the window does not reach into the future.
    if (last_day && *last_day < now.day) {
        window.end = date_time{*last_day, seconds_per_day - 1};
    }
    return window;
}

std::optional<double> usual_interval(std::span<const int> call_days) {
    // Expects the days in ascending order and without repeats, as health_tally::nodes gives them.
    // Three days are the least that give two gaps to compare.
    if (call_days.size() < 3) {
        return std::nullopt;
    }
    std::vector<int> gaps;
    gaps.reserve(call_days.size() - 1);
    for (std::size_t i = 1; i < call_days.size(); ++i) {
        gaps.push_back(call_days[i] - call_days[i - 1]);
    }
    // Sorted to take the median, which one long pause hardly moves. Days 10, 12, 13 and 20 have
    // gaps of 2, 1 and 7, and the result is 2.
    std::sort(gaps.begin(), gaps.end());
    const std::size_t middle = gaps.size() / 2;
    if (gaps.size() % 2 == 1) {
        return gaps[middle];
    }
    // Dividing by 2.0 keeps the half: gaps of 1 and 2 give 1.5.
    return (gaps[middle - 1] + gaps[middle]) / 2.0;
}

health_limits limits_for(std::optional<double> interval, const fixed_limits& fixed) {
    health_limits limits{least_warning_days, least_critical_days};
    if (interval) {
        // An interval of 5 days asks for limits of 10 and 20 days; the least values hold where
        // they are larger.
        limits.warning = std::max(least_warning_days, 2 * *interval);
        limits.critical = std::max(least_critical_days, 4 * *interval);
    }
    // Fixed limits come last and each replaces its own limit, even with one below the least value.
    limits.warning = fixed.warning.value_or(limits.warning);
    limits.critical = fixed.critical.value_or(limits.critical);
    return limits;
}

link_state state_for(std::int64_t silence_seconds, const health_limits& limits) {
    const auto silence = static_cast<double>(silence_seconds);
    // Critical is tested first, so it wins even if a fixed warning limit lies above it. A silence
    // exactly as long as a limit has not passed it yet.
    if (silence > limits.critical * seconds_per_day) {
        return link_state::critical;
    }
    if (silence > limits.warning * seconds_per_day) {
        return link_state::warning;
    }
    return link_state::ok;
}

void node_tally::add_counts(const node_tally& from) {
    // Only sums are added here; the last call and the days are merged by health_tally::join.
    calls_to += from.calls_to;
    calls_from += from.calls_from;
    archive_calls_to += from.archive_calls_to;
    archive_calls_from += from.archive_calls_from;
    archive_k_sent += from.archive_k_sent;
    archive_k_received += from.archive_k_received;
    quality.join(from.quality);
}

std::string node_tally::network() const {
    // The key holds the network's field and then the node's. Padding is cut from the end only, and
    // a field of spaces gives an empty name.
    std::size_t length = record_layout::network.width;
    while (length > 0 && node[length - 1] == ' ') {
        --length;
    }
    return std::string(node.data(), length);
}

std::string node_tally::node_text() const {
    return std::string(node.data() + record_layout::network.width, record_layout::node.width);
}

std::optional<std::int64_t> local_instants::of(date_time m) {
    auto found = day_offsets_.find(m.day);
    if (found == day_offsets_.end()) {
        const std::optional<std::int64_t> first = unix_time_of_local({m.day, 0});
        const std::optional<std::int64_t> last = unix_time_of_local({m.day, seconds_per_day - 1});
        std::optional<std::int64_t> offset;
        // Without a clock change the day's first and last second lie exactly this far apart, and
        // one offset serves the whole day. A day that gains or loses an hour fails the test.
        if (first && last && *last - *first == seconds_per_day - 1) {
            offset = seconds_of({m.day, 0}) - *first;
        }
        // An empty offset is stored too, so that such a day is not examined again; its moments are
        // converted one by one below.
        found = day_offsets_.emplace(m.day, offset).first;
    }
    if (found->second) {
        return seconds_of(m) - *found->second;
    }
    return unix_time_of_local(m);
}

std::int64_t local_instants::seconds_between(date_time from, date_time to) {
    const std::optional<std::int64_t> begin = of(from);
    const std::optional<std::int64_t> end = of(to);
    // Both ends must be measured alike: if either has no Unix time, both fall back to the plain
    // clock difference.
    if (begin && end) {
        return *end - *begin;
    }
    return seconds_of(to) - seconds_of(from);
}

namespace {

// The state of a node and the first judgement, in the order of `judgement`, that set it.
void set_state(node_health& health) {
    const std::pair<judgement, link_state> judged[] = {
        {judgement::silence, health.silence_state},
        {judgement::slow, health.quality.slow.state},
        {judgement::failing, health.quality.failing.state},
        {judgement::calling, health.quality.calling.state}};
    for (const auto& [j, state] : judged) {
        // Only a worse state replaces the one held, so a tie keeps the earlier judgement: silence
        // at warning with slow and failing both critical gives critical, with slow as the reason.
        // This needs link_state to ascend from ok to critical.
        if (state > health.state) {
            health.state = state;
            health.reason = j;
        }
    }
}

} // namespace

node_health judge_node(node_tally calls, date_time now, const fixed_limits& fixed,
                       local_instants& instants, const fixed_quality_limits& quality) {
    node_health health;
    // A node whose calls all lie before the window has no days here, hence no interval, and gets
    // the least limits unless fixed ones are set.
    health.interval = usual_interval(calls.days);
    // A last call that comes out later than `now` counts as no silence.
    health.silence_seconds = std::max<std::int64_t>(0, instants.seconds_between(calls.last, now));
    health.limits = limits_for(health.interval, fixed);
    health.silence_state = state_for(health.silence_seconds, health.limits);
    health.quality =
        judge_quality(calls.quality.tally(), calls.calls(), calls.days.size(), quality);
    // Needs the silence and quality states set above.
    set_state(health);
    health.network = calls.network();
    health.node = calls.node_text();
    // Moved last, because the lines above still read from `calls`.
    health.calls = std::move(calls);
    return health;
}

bool is_forgotten(std::int64_t silence_seconds, int forget_days) {
    // Zero or less turns forgetting off. The product is formed in 64 bits, so a large number of
    // days does not overflow an int.
    return forget_days > 0 && silence_seconds > std::int64_t{forget_days} * seconds_per_day;
}

date_time local_time_before(date_time now, std::int64_t seconds) {
    const std::optional<std::int64_t> instant = unix_time_of_local(now);
    // Subtracting in Unix time keeps the span true across a clock change.
    const std::optional<platform::local_time> local =
        instant ? unix_time::local_of(*instant - seconds) : std::nullopt;
    if (!local) {
        const std::int64_t clock = seconds_of(now) - seconds;
        // Division rounds toward zero, so negative values are moved down first: a clock of -1
        // gives day -1 and its last second, not day 0.
        const std::int64_t day =
            (clock >= 0 ? clock : clock - (seconds_per_day - 1)) / seconds_per_day;
        return {static_cast<int>(day), static_cast<int>(clock - day * seconds_per_day)};
    }
    return {day_number({local->year, local->month, local->day}),
            (local->hour * 60 + local->minute) * 60 + local->second};
}

std::vector<node_health> judge_nodes(std::vector<node_tally> nodes, date_time now,
                                     const fixed_limits& fixed, int forget_days,
                                     const fixed_quality_limits& quality) {
    std::vector<node_health> judged;
    judged.reserve(nodes.size());
    // Shared by all nodes, so each day's offset is worked out once.
    local_instants instants;
    for (node_tally& n : nodes) {
        node_health health = judge_node(std::move(n), now, fixed, instants, quality);
        // Forgotten nodes are dropped here and so count in no total of the report.
        if (!is_forgotten(health.silence_seconds, forget_days)) {
            judged.push_back(std::move(health));
        }
    }
    // Worst state first, then longest silence; health_report::worst relies on this order. The
    // key's bytes settle ties, so the order is the same on every run.
    std::sort(judged.begin(), judged.end(), [](const node_health& a, const node_health& b) {
        if (a.state != b.state) {
            return a.state > b.state;
        }
        if (a.silence_seconds != b.silence_seconds) {
            return a.silence_seconds > b.silence_seconds;
        }
        return std::memcmp(a.calls.node.data(), b.calls.node.data(), a.calls.node.size()) < 0;
    });
    return judged;
}

std::optional<std::int64_t> unix_time_of_local(date_time m) {
    const civil_date date = date_of_day(m.day);
    // 3661 seconds become 1:01:01.
    return unix_time::of_local(
        {date.year, date.month, date.day, m.seconds / 3600, m.seconds / 60 % 60, m.seconds % 60});
}

std::size_t health_report::count(link_state state) const {
    return static_cast<std::size_t>(std::count_if(
        nodes.begin(), nodes.end(), [state](const node_health& n) { return n.state == state; }));
}

link_state state_of(const node_health& n, judgement j) {
    switch (j) {
    case judgement::slow:
        return n.quality.slow.state;
    case judgement::failing:
        return n.quality.failing.state;
    case judgement::calling:
        return n.quality.calling.state;
    case judgement::silence:
        // Silence leaves the switch for the return below, which also gives the function a result
        // for any other value.
        break;
    }
    return n.silence_state;
}

std::size_t health_report::count(judgement j) const {
    // A node counts under each judgement that is not ok, whether or not it set the node's state,
    // so these counts can add up to more than the number of nodes.
    return static_cast<std::size_t>(
        std::count_if(nodes.begin(), nodes.end(),
                      [j](const node_health& n) { return state_of(n, j) != link_state::ok; }));
}

link_state health_report::worst() const {
    // Reads just the first node, which is the worst only in the order judge_nodes leaves.
    return nodes.empty() ? link_state::ok : nodes.front().state;
}

} // namespace nethist
