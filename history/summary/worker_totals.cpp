// Totals one worker's calls of its current segment, for a time or a network and node grouping.
#include "summary/worker_totals.h"

#include <algorithm>

namespace nethist {

namespace {

// Past this size a worker's table of new nodes (grown large in the first segments, where every
// node is new) is given back rather than kept for the next segment.
constexpr std::size_t kept_table_slots = 4096;

void clear_new_nodes(node_index& table) {
    if (table.capacity() > kept_table_slots) {
        table = node_index();
    } else {
        table.clear();
    }
}

} // namespace

// The calls sorted by group by counting (their groups are numbered from 0 in the segment), then
// each group's nodes added at once.
void call_nodes::join() {
    ends_.assign(targets.size() + 1, 0);
    for (const entry& e : calls) {
        ++ends_[e.group + 1];
    }
    for (std::size_t g = 1; g < ends_.size(); ++g) {
        ends_[g] += ends_[g - 1];
    }
    ids_.resize(calls.size());
    for (const entry& e : calls) {
        ids_[ends_[e.group]++] = e.node;
    }
    // ends_[g] is now where the nodes of group g end, and those of group g - 1 where they begin.
    std::uint32_t begin = 0;
    for (std::size_t g = 0; g < targets.size(); ++g) {
        if (ends_[g] > begin) {
            targets[g]->add_nodes(
                std::span<const std::uint32_t>(ids_).subspan(begin, ends_[g] - begin), room);
        }
        begin = ends_[g];
    }
    calls.clear();
}

// Room for the groups of a segment of calls in no order (40 years of days) and for the calls
// between two joins, taken at once: memory the part never writes is not in use (the pages of a
// large allocation are given to the process as they are first written), and vectors that do not
// grow step by step leave none of their earlier, smaller buffers behind.
time_part::time_part() {
    constexpr std::size_t groups = 16384;
    keys.reserve(groups);
    sums.reserve(groups);
    nodes.targets.reserve(groups);
    ended.targets.reserve(groups);
    nodes.calls.reserve(2 * groups);
}

void time_part::clear() {
    index.clear();
    keys.clear();
    sums.clear();
    nodes.clear();
    fresh_calls.clear();
    cached = UINT32_MAX;
    clear_new_nodes(new_nodes);
}

void time_part::join_ended() {
    ended.join();
    ended.targets.clear();
    std::swap(nodes, ended); // nodes has no call yet: ended is left empty
}

// Room for the nodes of a segment (16384 of them), taken at once, as for time_part.
node_part::node_part() {
    constexpr std::size_t nodes = 16384;
    touched_ids.reserve(nodes);
    touched.reserve(nodes);
}

void node_part::clear() {
    for (const std::uint32_t id : touched_ids) {
        place[id] = 0;
    }
    touched_ids.clear();
    touched.clear();
    fresh.clear();
    if (new_nodes.capacity() > kept_table_slots) {
        fresh.shrink_to_fit();
    }
    clear_new_nodes(new_nodes);
}

} // namespace nethist
