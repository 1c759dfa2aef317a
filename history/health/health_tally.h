// The calls of an archive gathered per node for the judgement of link health.
//
// A tally takes blocks of whole records: it counts the records and the calls of the whole
// archive, and for every call that the selection takes (its dates aside: the window stands for
// them) and that was made by the end of the window, the node's calls, kilobytes and last call,
// however long ago that was; for those in the window also the days with a call and the calls in
// the window. Tallies of
// segments read apart join in the order of the segments, so the sums are the same however many
// threads read the file.
#pragma once

#include <span>
#include <vector>

#include "archive/node_index.h"
#include "archive/selection.h"
#include "health/link_health.h"

namespace nethist {

class health_tally {
  public:
    // The dates of `select` are not looked at.
    health_tally(const selection& select, const health_window& window);

    void add_records(std::span<const char> records);
    void add_call(const call& c);
    // Adds what `later` gathered (the segment after this one's) and empties it.
    void join(health_tally& later);

    // Every node with a call up to the end of the window, in the report's order, and the counts of
    // the archive (torn bytes aside: the reader knows them).
    std::vector<node_tally> nodes() const;
    const archive_counts& counts() const {
        return counts_;
    }
    // The records the run warns about.
    const record_tally& found() const {
        return found_;
    }

  private:
    void add_batch(std::span<const call> calls);
    void add_to(node_tally& n, const call& c);
    // The number of the node `key`, which is added when it is new.
    std::uint32_t id_of(const node_key& key);

    selection select_;
    health_window window_;
    // Each node found, numbered by the index in the order first seen: one lookup for each call.
    node_index index_;
    std::vector<node_tally> nodes_;
    archive_counts counts_;
    record_tally found_;
};

} // namespace nethist
