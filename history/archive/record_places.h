// Where the records of netlog.vtb stand, and what lies between them.
//
// The records are found by the rule of record_rule.h: in their places (at multiples of 60 bytes)
// or shifted out of them by a byte lost or added before them, the place nearest to a slot's
// winning, and of two records that meet where a byte was lost or added the damaged one left out.
// So a lost or added byte costs the record it hit, and every record after it is read where it now
// stands.
//
// The bytes between the records read are left out, as one of these kinds:
// - a zero run: NUL bytes only, as a power cut leaves blocks that were never written (the
//   NUL bytes at the end of the file are one too);
// - a shift: the records after it stand at another shift than those before; the bytes left out
//   are the damaged record;
// - sixty bytes in their places that are no record (their stamps damaged);
// - a torn tail: fewer than 60 bytes at the end of the file, after the last record.
//
// Which records are read depends only on the bytes within a few slots around each one, so that
// a file read in segments by several threads, each segment apart, reads the same records as one
// pass does; the tallies of the segments join in file order into the one of the whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "record_rule.h"

namespace nethist {

// How many of a kind, and the first few in file order.
template <typename Finding> struct listed_findings {
    static constexpr std::size_t listed = 5;

    std::uint64_t count = 0;
    std::vector<Finding> first;

    void add(const Finding& finding) {
        ++count;
        if (first.size() < listed) {
            first.push_back(finding);
        }
    }
    // The findings of the stretch of the file after this one's.
    void append(const listed_findings& next) {
        count += next.count;
        for (std::size_t i = 0; i < next.first.size() && first.size() < listed; ++i) {
            first.push_back(next.first[i]);
        }
    }
};

// Records shifted out of their places: from byte `offset` the `left_out` bytes of the damaged
// record are left out, and the records after them stand `shift` bytes further on than those
// before (less than 0: bytes lost); `records` of them are read up to the next shift.
struct record_shift {
    std::uint64_t offset = 0;
    std::uint64_t left_out = 0;
    std::int64_t shift = 0;
    std::uint64_t records = 0;
};

// A run of NUL bytes, or of records with no record's shape in their places.
struct byte_run {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

struct record_places {
    std::uint64_t records = 0; // records read
    listed_findings<record_shift> shifts;
    std::uint64_t shift_bytes = 0; // left out where records were shifted
    listed_findings<byte_run> zero_runs;
    std::uint64_t zero_bytes = 0;
    listed_findings<byte_run> shapeless_runs; // whole records, in their places
    std::uint64_t shapeless_records = 0;
    std::uint64_t torn_bytes = 0;  // after the last record, fewer than 60
    std::uint64_t torn_offset = 0; // where they begin
    // Stretches of sixty bytes left out, of every kind, a part of one counted whole.
    std::uint64_t left_out_records = 0;
    // Nothing was left out.
    bool whole() const {
        return shifts.count == 0 && zero_runs.count == 0 && shapeless_runs.count == 0 &&
               torn_bytes == 0;
    }
};

// The slots of a file, and the bytes of context the finding needs on each side of the slots it
// looks at (record_rule.h).
using record_rule::place_context;
using record_rule::slot_count;

// What the records of a stretch of slots found, to be joined with the stretches around it.
class place_tally {
  public:
    // `records`: records read, standing one after another from byte `offset` of the file (a
    // multiple of 60 bytes), in file order.
    using record_work = std::function<void(std::span<const char> records, std::uint64_t offset)>;

    // Finds the records of slots [first, end) in `bytes`, which hold the file from byte `offset`
    // on, and at least `place_context` bytes on each side of the slots where the file has them;
    // `size` is the file's size (or more, while more is to come: then `end` is no slot near the
    // end). Hands each run of records to `work` and tallies them; the tally is of the slots'
    // stretch of the file, from 60 * first to 60 * end (or `size`, for the last slot).
    static place_tally find(std::span<const char> bytes, std::uint64_t offset, std::uint64_t first,
                            std::uint64_t end, std::uint64_t size, const record_work& work);

    // Joins the tally of the stretch of the file right after this one's.
    void join(const place_tally& next);

    // What the whole file held, once every stretch of it is joined into this tally.
    record_places whole_file() const;

  private:
    // The bytes between the records beginning at `before` (60 bytes before the file, for its
    // start) and at `after` left out, `not_nul` of them other than NUL.
    void left_out(std::int64_t before, std::uint64_t after, std::uint64_t not_nul);
    // `records` more records read, after the last shift found (if any).
    void count_read(std::uint64_t records);

    std::uint64_t begin_ = 0; // the stretch tallied, [begin_, end_)
    std::uint64_t end_ = 0;
    std::uint64_t records_ = 0;
    std::optional<std::uint64_t> first_read_; // where the first and last records read begin
    std::uint64_t last_read_ = 0;
    std::int64_t lead_not_nul_ = 0;  // bytes other than NUL from begin_ to the first record
    std::int64_t trail_not_nul_ = 0; // from the end of the last record to end_
    std::uint64_t not_nul_ = 0;      // in the whole stretch, when no record was read
    std::uint64_t nul_suffix_ = 0;   // NUL bytes at the end, after the last record
    std::uint64_t lead_records_ = 0; // records read before the first shift
    bool shifted_ = false;           // a shift was found
    record_places found_;
};

} // namespace nethist
