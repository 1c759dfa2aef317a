// Finds where runs of records that lost their place begin, segment by segment.
#include "archive/lost_places.h"

#include "archive/call_record.h"
#include "record_layout.h"

namespace nethist {

void lost_place_tally::begin_run(std::uint64_t offset) {
    ++found_.runs;
    // The count of runs goes on past the limit; only the list of starts stops at `listed_runs`.
    if (found_.run_starts.size() < lost_places::listed_runs) {
        found_.run_starts.push_back(offset);
    }
}

// Bytes after the last whole record are ignored, not kept for the next block, so blocks have to be
// cut at record boundaries.
void lost_place_tally::add(std::span<const char> block, std::uint64_t offset) {
    constexpr std::size_t size = record_layout::record_size;
    for (std::size_t at = 0; at + size <= block.size(); at += size) {
        const bool lost = !has_record_shape(record_bytes(block.data() + at, size));
        if (lost) {
            ++found_.records;
            // `ends_lost_` outlives the call, so a run that reaches into the next block is not
            // counted again there.
            if (!ends_lost_) {
                begin_run(offset + at);
            }
        }
        if (!seen_) {
            begins_lost_ = lost;
            seen_ = true;
        }
        ends_lost_ = lost;
    }
}

void lost_place_tally::join(const lost_place_tally& next) {
    if (!next.seen_) {
        return;
    }
    found_.records += next.found_.records;
    found_.runs += next.found_.runs;
    std::size_t first = 0;
    // Both tallies counted the run that crosses the join: 2 runs here and 1 there make 2, not 3.
    // As `next` begins lost, its first listed start is that run's, and is skipped.
    if (seen_ && ends_lost_ && next.begins_lost_) {
        --found_.runs; // the run goes on across the join
        first = 1;
    }
    for (std::size_t i = first;
         i < next.found_.run_starts.size() && found_.run_starts.size() < lost_places::listed_runs;
         ++i) {
        found_.run_starts.push_back(next.found_.run_starts[i]);
    }
    if (!seen_) {
        begins_lost_ = next.begins_lost_;
        seen_ = true;
    }
    ends_lost_ = next.ends_lost_;
}

} // namespace nethist
