// Where records of the archive lost their place: stretches of sixty bytes whose stamp has no
// record's shape (see has_record_shape), which a byte lost or added before them has shifted. A run
// of them begins where the shift began and mostly lasts to the end of the file.
//
// A tally is kept for each stretch of the file read apart (a segment of one thread), and the
// tallies join in file order: a run that goes on from one stretch into the next is one run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nethist {

struct lost_places {
    static constexpr std::size_t listed_runs = 5;

    std::uint64_t records = 0;
    std::uint64_t runs = 0;
    // The byte offsets where the first `listed_runs` runs begin, in file order.
    std::vector<std::uint64_t> run_starts;
};

class lost_place_tally {
  public:
    // The whole records of `block`, which begins at byte `offset` of the file, right after the
    // block added before it (if any).
    void add(std::span<const char> block, std::uint64_t offset);

    // Joins the tally of the stretch of the file that comes right after this one's.
    void join(const lost_place_tally& next);

    const lost_places& found() const {
        return found_;
    }

  private:
    void begin_run(std::uint64_t offset);

    lost_places found_;
    bool seen_ = false;        // a record has been added
    bool begins_lost_ = false; // the first record added had lost its place
    bool ends_lost_ = false;   // the last record added had lost its place
};

} // namespace nethist
