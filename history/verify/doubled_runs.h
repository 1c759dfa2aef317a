// Runs of records of netlog.vtb identical to a run earlier in the file, as two collectors that ran
// at once append the same calls twice.
//
// A record equal (all sixty bytes) to one of the window before it begins a run at the distance
// back to the newest of them; the run goes on while each next record, right after the one before
// it, equals the one the same distance back. Records are numbered by their slots (see
// record_places), and the window is a number of slots: a copy is found when it begins within
// that many records of the run it repeats.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "archive/record_places.h"
#include "verify/verify_findings.h"

namespace nethist {

// The run going on after a record, to go on from in another finder.
struct doubled_state {
    std::optional<doubled_run> run;
    std::uint64_t distance = 0;
    std::uint64_t next_offset = 0; // where a record right after the last one would begin
};

class doubled_run_finder {
  public:
    // `window`: a power of two.
    explicit doubled_run_finder(std::uint64_t window);
    doubled_run_finder(const doubled_run_finder&) = delete;
    doubled_run_finder& operator=(const doubled_run_finder&) = delete;
    ~doubled_run_finder();

    // Empties the window and forgets the runs found.
    void reset();
    // A record before the stretch looked at: held for the records after it, nothing found.
    void hold(const char* record, std::uint64_t offset);
    // The next record, at byte `offset`; a record that does not begin right after the one
    // before it ends the run going on.
    void add(const char* record, std::uint64_t offset);
    // The records of `records`, standing one after another from byte `offset` on, each added.
    void add_all(std::span<const char> records, std::uint64_t offset);
    // Ends the run going on, if any.
    void finish();

    doubled_state state() const;
    void go_on_from(const doubled_state& state);
    // From now on only the runs whose earlier copy begins before record `record` are kept (the
    // others are still followed to their ends).
    void keep_copies_before(std::uint64_t record) {
        copies_before_ = record;
    }

    listed_findings<doubled_run> runs;
    std::uint64_t records = 0; // in the runs found

  private:
    struct tables;
    const char* held(std::uint64_t slot) const;
    void keep(const char* record, std::uint64_t slot, std::uint64_t hash);
    void add_hashed(const char* record, std::uint64_t offset, std::uint64_t hash);
    // Reads the table where `hash` and the record a slot's record would replace are looked up,
    // a few records ahead, so that the memory is at hand when they are.
    void touch(std::uint64_t hash, std::uint64_t slot);

    std::uint64_t window_;
    std::unique_ptr<tables> tables_;
    std::uint64_t next_slot_ = 0;
    doubled_state state_;
    std::vector<std::uint64_t> hashes_; // of the records of a block
    std::uint64_t touched_ = 0;         // what the reads ahead read, kept so they are done
    std::uint64_t copies_before_ = UINT64_MAX;
};

} // namespace nethist
