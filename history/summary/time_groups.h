// The time groups of a summary (years, months, weeks, days, hours or weekdays), each with its
// sums and the set of its distinct nodes, found by key.
//
// A group's sums are joined one segment at a time, in the order of the segments (as
// segmented_summary ends them); its nodes are added by any worker at any time, under the group's
// own lock, so that workers whose segments touch different groups add their nodes side by side.
// Once added, a group stays where it is: a worker keeps a pointer to it.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "summary/group_index.h"
#include "summary/node_set.h"
#include "summary/summary.h"

namespace nethist {

struct time_group {
    explicit time_group(int key_) : key(key_) {}

    int key;
    call_totals sums;
    std::mutex lock; // over `nodes`
    node_set nodes;

    void add_nodes(std::span<const std::uint32_t> ids, std::size_t room = 0) {
        const std::lock_guard<std::mutex> held(lock);
        nodes.add(ids, room);
    }
};

class time_groups {
  public:
    // The group of each key, added where it is new; under one hold of the table's lock.
    void find(std::span<const int> keys, std::vector<time_group*>& groups);
    // Every group, by key.
    std::vector<const time_group*> in_order() const;

  private:
    std::mutex lock_;
    group_index index_;
    std::deque<time_group> groups_; // by number in index_; a deque never moves its elements
};

} // namespace nethist
