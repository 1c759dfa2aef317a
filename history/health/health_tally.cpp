// Gathers each node's calls (days with a call, last call, counts) per worker and joins them.
#include "health/health_tally.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace nethist {

health_tally::health_tally(const selection& select, const health_window& window)
    : select_(select), window_(window) {
    select_.first_day.reset();
    select_.last_day.reset();
}

void health_tally::add_records(std::span<const char> records) {
    const record_tally found = visit_call_batches(
        records, select_, [this](std::span<const call> calls) { add_batch(calls); });
    found_ += found;
    counts_.records += found.records;
    counts_.calls += found.calls;
    counts_.bad_stamps += found.bad_stamps;
}

// The nodes of all the batch's calls are found first, then their tallies added to: the lookups
// of many calls are then under way at once.
void health_tally::add_batch(std::span<const call> calls) {
    found_.selected += calls.size();
    std::array<std::uint32_t, call_batch_size> ids{};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const call& c = calls[i];
        ids[i] = window_.end < date_time{c.day, c.seconds} ? node_index::absent : id_of(c.node);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (ids[i] != node_index::absent) {
            add_to(nodes_[ids[i]], calls[i]);
        }
    }
}

void health_tally::add_call(const call& c) {
    add_batch(std::span<const call>(&c, 1));
}

void health_tally::add_to(node_tally& n, const call& c) {
    const date_time made{c.day, c.seconds};
    ++(c.to_call ? n.archive_calls_to : n.archive_calls_from);
    n.archive_k_sent += c.k_sent;
    n.archive_k_received += c.k_received;
    if (n.archive_calls() == 1 || n.last < made) {
        n.last = made;
    }
    if (!window_.holds(made)) {
        return;
    }
    ++(c.to_call ? n.calls_to : n.calls_from);
    n.quality.add(c);
    if (n.days.empty() || n.days.back() != c.day) {
        n.days.push_back(c.day);
    }
}

std::uint32_t health_tally::id_of(const node_key& key) {
    const std::uint32_t id = index_.id_of(key);
    if (id == nodes_.size()) {
        nodes_.emplace_back().node = key;
    }
    return id;
}

void health_tally::join(health_tally& later) {
    for (node_tally& from : later.nodes_) {
        const std::uint32_t id = index_.id_of(from.node);
        if (id == nodes_.size()) {
            nodes_.push_back(std::move(from));
            continue;
        }
        node_tally& n = nodes_[id];
        if (n.last < from.last) { // both hold a call: a node is added with its first
            n.last = from.last;
        }
        n.days.insert(n.days.end(), from.days.begin(), from.days.end());
        n.add_counts(from);
    }
    later.nodes_.clear();
    later.index_.clear();
    counts_.records += later.counts_.records;
    counts_.calls += later.counts_.calls;
    counts_.bad_stamps += later.counts_.bad_stamps;
    later.counts_ = {};
    found_ += later.found_;
    later.found_ = {};
}

std::vector<node_tally> health_tally::nodes() const {
    std::vector<node_tally> result = nodes_;
    for (node_tally& n : result) {
        // Calls out of time order leave days out of order or twice.
        std::sort(n.days.begin(), n.days.end());
        n.days.erase(std::unique(n.days.begin(), n.days.end()), n.days.end());
    }
    std::sort(result.begin(), result.end(), [](const node_tally& a, const node_tally& b) {
        return std::memcmp(a.node.data(), b.node.data(), a.node.size()) < 0;
    });
    return result;
}

} // namespace nethist
