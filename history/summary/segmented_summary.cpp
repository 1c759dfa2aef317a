// Implementation details: every distinct node (network name and node number) gets a small number
// from one hash table, shared by the workers (node_index.h). A worker looks its calls' nodes up
// there while it reads a block, and puts a node it does not find in a small table of its own; at
// the end of its segment the new nodes join the shared table. The shared table changes only then,
// under an exclusive lock, and is read under a shared one: most segments add no node, so the
// workers read it side by side. A node's calls within one segment are always totalled in one
// place, the worker's entry for the number it found or for its own new one, so every sum comes
// out the same whatever the other workers did meanwhile.
//
// The distinct nodes of every time group are a set of node numbers, a bit for each
// (node_set.h). A worker notes the group and the node of each call of its segment, a pair
// of numbers; once it holds enough of them (kept_node_bytes, or two for each group of its
// segment) it sorts them by group and adds each group's nodes to the group's set, under that
// group's lock, beside the other workers, and the last ones of a segment likewise when it begins
// its next block (or at the end). A union of sets is the same in any order, so the distinct nodes
// come out exact however the calls are ordered in the archive, from one reading of it: a pipe
// will do; and what a worker keeps for them is the same eight bytes a call whether a segment's
// calls fall in one group or in thousands. A network's distinct nodes are the nodes of the shared
// table in that network; the totals' are all of them.
//
// Memory grows with the number of distinct nodes and of groups, never with the number of calls:
// a node costs its key in a table slot of 24 bytes (a slot in two to four kept free), and for
// the network and node groupings its totals in the summary and a place in each worker (whose
// totals are those of its segment's nodes only); a time group costs its sums and a bit for every
// node known when its set was first added to (the days of 20 years of 10000 nodes: 9 MiB), and
// a worker the sums of its segment's groups and the pairs of the calls it holds.
#include "summary/segmented_summary.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "archive/node_index.h"
#include "summary/time_groups.h"
#include "summary/worker_totals.h"

namespace nethist {

namespace {

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

struct segmented_summary::state {
    state(grouping by_, bool rounded_, unsigned workers, std::size_t node_bytes_kept_,
          std::size_t budget_bytes)
        : by(by_), rounded(rounded_), node_bytes_kept(node_bytes_kept_),
          budget(workers, budget_bytes) {
        (is_time_grouping(by) ? time_parts.resize(budget.limit())
                              : node_parts.resize(budget.limit()));
    }

    grouping by;
    bool rounded;
    std::size_t node_bytes_kept;
    shared_nodes nodes;
    std::atomic<bool> first_ended{false}; // until the first segment ends, worker 0 is alone
    worker_budget budget;
    std::vector<time_part> time_parts; // time groupings: one for each worker
    std::vector<node_part> node_parts; // network and node groupings: one for each worker

    time_groups groups;               // time groupings
    std::deque<call_totals> per_node; // network and node groupings; grows without copies

    std::vector<std::uint32_t> shared_ids(const node_index& own);
    static void find_targets(time_part& part, time_groups& groups);
    void join(time_part& part, const std::vector<std::uint32_t>& shared_id);
    void join(node_part& part, const std::vector<std::uint32_t>& shared_id);
    // The worker's part empty again for its next segment, or given back when it stops.
    unsigned after_segment(node_part& part, unsigned worker) {
        const unsigned limit = budget.after_segment(part.node_bytes());
        if (worker >= limit) {
            part = node_part();
        } else {
            part.clear();
        }
        return limit;
    }
    unsigned after_segment(time_part& part, unsigned worker) {
        const unsigned limit = budget.after_segment(part.kept_bytes(node_bytes_kept));
        part.clear();
        if (worker >= limit) {
            part.ended.join();
            part = time_part();
        }
        return limit;
    }

    void add_time_rows(summary& result, call_totals& all) const;
    void add_network_rows(summary& result, call_totals& all) const;
    void add_node_rows(summary& result, call_totals& all) const;
};

// The shared numbers of the worker's new nodes, which join the shared table.
std::vector<std::uint32_t> segmented_summary::state::shared_ids(const node_index& own) {
    if (own.empty()) {
        return {};
    }
    const std::unique_lock<std::shared_mutex> lock(nodes.lock);
    return join_nodes(own, nodes.table);
}

// The summary's groups of the worker's groups that have none yet.
void segmented_summary::state::find_targets(time_part& part, time_groups& groups) {
    std::vector<time_group*>& targets = part.nodes.targets;
    if (targets.size() < part.keys.size()) {
        groups.find(std::span<const int>(part.keys).subspan(targets.size()), targets);
    }
}

// The worker's sums join their groups', in the order of the segments; its calls of nodes wait
// in `ended` for the worker to add them to their groups' sets (which may be done in any order).
void segmented_summary::state::join(time_part& part, const std::vector<std::uint32_t>& shared_id) {
    find_targets(part, groups);
    for (std::size_t g = 0; g < part.keys.size(); ++g) {
        part.nodes.targets[g]->sums.add(part.sums[g]);
    }
    for (const call_nodes::entry& e : part.fresh_calls) {
        part.nodes.calls.push_back({e.group, shared_id[e.node]});
    }
    if (!part.ended.empty()) { // a segment of no block since the one before
        part.ended.join();
    }
    std::swap(part.ended, part.nodes);
}

void segmented_summary::state::join(node_part& part, const std::vector<std::uint32_t>& shared_id) {
    per_node.resize(nodes.table.size());
    for (std::size_t i = 0; i < part.touched.size(); ++i) {
        per_node[part.touched_ids[i]].add(part.touched[i]);
    }
    for (std::uint32_t id = 0; id < part.fresh.size(); ++id) {
        per_node[shared_id[id]].add(part.fresh[id]);
    }
}

void segmented_summary::state::add_time_rows(summary& result, call_totals& all) const {
    const std::vector<const time_group*> in_order = groups.in_order();
    result.rows.reserve(in_order.size());
    for (const time_group* g : in_order) {
        summary_row row = row_of(g->sums, g->nodes.size());
        row.group = g->key;
        result.rows.push_back(std::move(row));
        all.add(g->sums);
    }
}

// Networks by their names as the archive has them, spaces after the text and all.
void segmented_summary::state::add_network_rows(summary& result, call_totals& all) const {
    struct network {
        call_totals sums;
        std::uint64_t nodes = 0;
    };
    std::map<std::string, network> networks;
    for (std::uint32_t id = 0; id < per_node.size(); ++id) {
        const node_key key = nodes.table.key(id);
        network& n = networks[std::string(key.data(), record_layout::network.width)];
        n.sums.add(per_node[id]);
        ++n.nodes;
        all.add(per_node[id]);
    }
    for (const auto& [name, n] : networks) {
        summary_row row = row_of(n.sums, n.nodes);
        row.name = trimmed(name);
        result.rows.push_back(std::move(row));
    }
}

// Nodes in the order of their keys: by network name, then node number.
void segmented_summary::state::add_node_rows(summary& result, call_totals& all) const {
    std::vector<std::uint32_t> order(per_node.size());
    for (std::uint32_t id = 0; id < order.size(); ++id) {
        order[id] = id;
        all.add(per_node[id]);
    }
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const node_key first = nodes.table.key(a);
        const node_key second = nodes.table.key(b);
        return std::memcmp(first.data(), second.data(), first.size()) < 0;
    });
    result.rows.reserve(order.size());
    for (const std::uint32_t id : order) {
        const node_key key = nodes.table.key(id);
        summary_row row = row_of(per_node[id], 0);
        row.name.assign(key.data() + record_layout::network.width, record_layout::node.width);
        row.network = trimmed(std::string_view(key.data(), record_layout::network.width));
        result.rows.push_back(std::move(row));
    }
}

segmented_summary::segmented_summary(grouping by, bool rounded, unsigned workers,
                                     std::size_t node_bytes_kept, std::size_t budget_bytes)
    : state_(std::make_unique<state>(by, rounded, workers, node_bytes_kept, budget_bytes)) {}

segmented_summary::~segmented_summary() = default;

void segmented_summary::set_naming(node_naming naming) {
    state_->nodes.table.set_naming(std::move(naming));
}

record_tally segmented_summary::add_records(unsigned worker, std::span<const char> records,
                                            const selection& select) {
    state& s = *state_;
    if (is_time_grouping(s.by) && !s.time_parts[worker].ended.empty()) {
        s.time_parts[worker].join_ended();
    }
    const bool alone = !s.first_ended;
    std::shared_lock<std::shared_mutex> reading(s.nodes.lock, std::defer_lock);
    std::unique_lock<std::shared_mutex> adding(s.nodes.lock, std::defer_lock);
    if (alone) {
        adding.lock();
    } else {
        reading.lock();
    }
    return with_grouping(s.by, s.rounded, [&](auto by_tag, auto rounded_tag) -> record_tally {
        constexpr grouping By = decltype(by_tag)::value;
        constexpr bool Rounded = decltype(rounded_tag)::value;
        if constexpr (is_time_grouping(By)) {
            time_part& part = s.time_parts[worker];
            const record_tally found =
                add_block<By, Rounded>(part, s.nodes.table, alone, records, select);
            if (part.node_bytes() > part.calls_kept(s.node_bytes_kept)) {
                state::find_targets(part, s.groups);
                part.nodes.join();
            }
            return found;
        } else {
            return add_block<By, Rounded>(s.node_parts[worker], s.nodes.table, alone, records,
                                          select);
        }
    });
}

unsigned segmented_summary::end_segment(unsigned worker) {
    state& s = *state_;
    s.first_ended = true;
    if (is_time_grouping(s.by)) {
        time_part& part = s.time_parts[worker];
        s.join(part, s.shared_ids(part.new_nodes));
        return s.after_segment(part, worker);
    }
    node_part& part = s.node_parts[worker];
    s.join(part, s.shared_ids(part.new_nodes));
    return s.after_segment(part, worker);
}

summary segmented_summary::finish() {
    state& s = *state_;
    for (time_part& part : s.time_parts) {
        if (!part.ended.empty()) {
            part.ended.join();
        }
    }
    summary result;
    result.by = s.by;
    result.rounded = s.rounded;
    call_totals all;
    if (is_time_grouping(s.by)) {
        s.add_time_rows(result, all);
    } else if (s.by == grouping::network) {
        s.add_network_rows(result, all);
    } else {
        s.add_node_rows(result, all);
    }
    result.totals = row_of(all, s.nodes.table.size());
    return result;
}

} // namespace nethist
