// What one worker of a segmented summary totals of its current segment, apart from the other
// workers: for a time grouping the sums and the nodes of each group (time_part), for a network
// or node grouping the sums of each node (node_part). Both find a call's node in the shared
// table or, when it is not there, in a small table of the worker's own (new_nodes).
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "archive/node_index.h"
#include "archive/selection.h"
#include "summary/group_index.h"
#include "summary/grouping.h"
#include "summary/summary.h"
#include "summary/time_groups.h"

namespace nethist {

// The tenths of a minute that a call adds: as read, or rounded up to whole minutes.
template <bool Rounded> double tenths_of_call(const call& c) {
    return Rounded ? c.rounded_minutes * 10 : c.minutes_tenths;
}

// The nodes of a worker's calls by the groups of its segment, waiting to join those groups'
// sets: a pair for every call, so that their cost grows with the calls of the segment and not
// with how many groups they fall in, nor how scattered those are over the archive.
struct call_nodes {
    struct entry {
        std::uint32_t group; // the group's number in the segment
        std::uint32_t node;  // the node's number in the shared table
    };
    std::vector<entry> calls;
    std::vector<time_group*> targets; // the summary's group of each of the segment's numbers
    std::size_t room = 0;             // the nodes of the shared table when the calls were added

    bool empty() const {
        return calls.empty();
    }
    // Adds the nodes of the calls to their groups' sets, every group's under one hold of its
    // lock, and forgets the calls (not the targets). Every call's group has its target.
    void join();
    // Nothing left, neither calls nor targets.
    void clear() {
        calls.clear();
        targets.clear();
    }

  private:
    std::vector<std::uint32_t> ends_; // where each group's nodes end in ids_
    std::vector<std::uint32_t> ids_;  // the nodes, by group
};

// A worker's totals by years, months, weeks, days, hours or weekdays, in cache lines of its own.
struct alignas(64) time_part {
    time_part();

    node_index new_nodes;
    group_index index;
    std::vector<int> keys;         // of the segment's groups, by their number in index
    std::vector<call_totals> sums; // likewise
    call_nodes nodes;              // the calls of nodes in the shared table
    // The calls of nodes that only new_nodes has: their group and their number there.
    std::vector<call_nodes::entry> fresh_calls;
    // The calls of the worker's segment before, which the worker joins to their groups once it
    // begins the next one (or at the end), beside the other workers.
    call_nodes ended;
    std::uint32_t cached = UINT32_MAX; // the group of the call before
    int cached_key = 0;

    template <grouping By, bool Rounded> void add(const call& c, node_number node) {
        const int key = group_key<By>(c);
        if (cached == UINT32_MAX || key != cached_key) {
            cached = index.number_of(key);
            cached_key = key;
            if (cached == keys.size()) {
                keys.push_back(key);
                sums.emplace_back();
            }
        }
        sums[cached].add(c, tenths_of_call<Rounded>(c));
        (node.fresh ? fresh_calls : nodes.calls).push_back({cached, node.id});
    }
    // The bytes of the segment's calls noted for their nodes so far.
    std::size_t node_bytes() const {
        return (nodes.calls.size() + fresh_calls.size()) * sizeof(call_nodes::entry);
    }
    // The bytes of calls the part keeps before it joins them to their groups: `least`, or two
    // calls for each group of its segment where that is more, so that a segment of calls in no
    // order still joins several calls of a group at once.
    std::size_t calls_kept(std::size_t least) const {
        return std::max(least, keys.size() * 2 * sizeof(call_nodes::entry));
    }
    // About what the part keeps for its segment: its groups (their keys, sums, two slots of the
    // index, their ends when sorted, and targets twice over) and its calls between joins, and as
    // much sorted.
    std::size_t kept_bytes(std::size_t least_calls_kept) const {
        constexpr std::size_t per_group =
            sizeof(int) + sizeof(call_totals) + 24 + sizeof(std::uint32_t) + 2 * sizeof(void*);
        return keys.size() * per_group + 2 * calls_kept(least_calls_kept);
    }
    // Empty again for the next segment (all but `ended`).
    void clear();
    // Joins `ended`, at the start of a segment, and takes its memory back for the segment's calls.
    void join_ended();
};

// A worker's totals of each node its segment has calls of, in cache lines of its own.
struct alignas(64) node_part {
    node_part();

    node_index new_nodes;
    // For each node of the shared table, 1 + where its totals are in `touched`, or 0 when the
    // segment has no call of it yet.
    std::vector<std::uint32_t> place;
    std::vector<std::uint32_t> touched_ids; // the shared numbers of the nodes in `touched`
    std::vector<call_totals> touched;
    std::vector<call_totals> fresh; // by the number in new_nodes

    template <bool Rounded> void add(const call& c, node_number node) {
        const double tenths = tenths_of_call<Rounded>(c);
        if (node.fresh) {
            if (node.id >= fresh.size()) {
                fresh.resize(node.id + 1);
            }
            fresh[node.id].add(c, tenths);
            return;
        }
        if (node.id >= place.size()) {
            place.resize(node.id + 1);
        }
        std::uint32_t& at = place[node.id];
        if (at == 0) {
            touched_ids.push_back(node.id);
            touched.emplace_back();
            at = static_cast<std::uint32_t>(touched.size());
        }
        touched[at - 1].add(c, tenths);
    }
    // The memory of the totals: a place for each node of the shared table, and the totals of
    // the nodes of the segment.
    std::size_t node_bytes() const {
        return place.capacity() * sizeof(std::uint32_t) +
               touched.capacity() * (sizeof(call_totals) + sizeof(std::uint32_t)) +
               fresh.capacity() * sizeof(call_totals);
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
        part.nodes.room = shared.size();
    } else {
        part.place.resize(std::max(part.place.size(), shared.size()));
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
