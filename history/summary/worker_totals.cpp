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

std::size_t time_part::node_bytes() const {
    std::size_t bytes = fresh_calls.capacity() * sizeof(fresh_calls[0]);
    for (const auto& [key, g] : groups) {
        bytes += g.nodes.bytes();
    }
    return bytes;
}

void time_part::clear() {
    groups.clear();
    cached = nullptr;
    fresh_calls.clear();
    clear_new_nodes(new_nodes);
}

void node_part::clear() {
    std::fill(known.begin(), known.end(), call_totals{});
    fresh.clear();
    if (new_nodes.capacity() > kept_table_slots) {
        fresh.shrink_to_fit();
    }
    clear_new_nodes(new_nodes);
}

} // namespace nethist
