// What one worker of a segmented summary totals of its current segment, apart from the other
// workers: for a time grouping the sums and the nodes of each group (time_part), for a network
// or node grouping the sums of each node (node_part). Both find a call's node in the shared
// table or, when it is not there, in a small table of the worker's own (new_nodes).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "archive/selection.h"
#include "summary/distinct_nodes.h"
#include "summary/grouping.h"
#include "summary/node_index.h"
#include "summary/summary.h"

namespace nethist {

// The tenths of a minute that a call adds: as read, or rounded up to whole minutes.
template <bool Rounded> double tenths_of_call(const call& c) {
    return Rounded ? c.rounded_minutes * 10 : c.minutes_tenths;
}

// A worker's totals by years, months, days, hours or weekdays, in cache lines of its own.
struct alignas(64) time_part {
    struct group {
        call_totals sums;
        node_set nodes; // by the shared table's numbers
    };
    node_index new_nodes;
    std::map<int, group> groups;
    // The groups of the calls of nodes that only new_nodes has, by their number there.
    std::vector<std::pair<int, std::uint32_t>> fresh_calls;
    group* cached = nullptr; // the group of the call before
    int cached_key = 0;
    std::size_t room = 0; // the numbers of nodes a new group's set has room for

    template <grouping By, bool Rounded> void add(const call& c, node_number node) {
        const int key = group_key<By>(c);
        if (cached == nullptr || key != cached_key) {
            cached = &groups[key];
            cached_key = key;
            cached->nodes.reserve(room);
        }
        cached->sums.add(c, tenths_of_call<Rounded>(c));
        if (node.fresh) {
            fresh_calls.emplace_back(key, node.id);
        } else {
            cached->nodes.insert(node.id);
        }
    }
    // The memory of the groups' sets of nodes.
    std::size_t node_bytes() const;
    // Empty again for the next segment.
    void clear();
};

// A worker's totals of each node, in cache lines of its own.
struct alignas(64) node_part {
    node_index new_nodes;
    std::vector<call_totals> known; // by the shared table's number
    std::vector<call_totals> fresh; // by the number in new_nodes

    template <bool Rounded> void add(const call& c, node_number node) {
        std::vector<call_totals>& per_node = node.fresh ? fresh : known;
        if (node.id >= per_node.size()) {
            per_node.resize(node.id + 1);
        }
        per_node[node.id].add(c, tenths_of_call<Rounded>(c));
    }
    // The memory of the totals, one for each node of the shared table and of new_nodes.
    std::size_t node_bytes() const {
        return (known.size() + fresh.size()) * sizeof(call_totals);
    }
    void clear();
};

// Totals the calls that `select` takes of `records` into `part`; gives what the records held
// beside the calls (record_tally). `shared` is held as number_of has it; its nodes all have
// their place in the part before the calls.
template <grouping By, bool Rounded, typename Part>
record_tally add_block(Part& part, node_index& shared, bool alone, std::span<const char> records,
                       const selection& select) {
    if constexpr (is_time_grouping(By)) {
        part.room = shared.size();
    } else {
        part.known.resize(shared.size());
    }
    // The nodes of a batch of calls are looked up one after the other before their calls are
    // added: the lookups do not wait for one another, so that the memory reads of the table
    // (mostly misses of the cache) overlap.
    std::array<node_number, call_batch_size> numbers{};
    return visit_call_batches(records, select, [&](std::span<call> calls) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            numbers[i] = number_of(part.new_nodes, shared, alone, calls[i].node);
        }
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if constexpr (is_time_grouping(By)) {
                part.template add<By, Rounded>(calls[i], numbers[i]);
            } else {
                part.template add<Rounded>(calls[i], numbers[i]);
            }
        }
    });
}

} // namespace nethist
