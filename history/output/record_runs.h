// Where the records that --vtb writes stand in the files read, as runs: stretches of records
// that follow one another in a file with no damage between them, whose selected records come in
// key order (output/archive_output.h). An archive as netcollect writes it is one run, whatever
// is selected; a run appended twice, a second file, damage or a record out of order begins
// another. The records are not held: they are read again from the files (open and locked until
// the archive is written) when it is written.
//
// Where the runs are so many that their buffers would cost more than the records held one by one
// (an archive in reverse order is one run a record), the selected records are held instead as 16
// bytes each, their key and their place, and read one by one in key order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform.h"

namespace nethist {

// The key order of a record (the 60 bytes at `record` are a record by the rule of records): a
// number that sorts as the stamps do under the century window (80-99 before 00-79), then month,
// day and time. A stamp that is no real date (a 30 February) still has its place in that order.
std::uint32_t record_key(const char* record);
// The key of a moment on a civil date of the window (1980 to 2079); the first or last key for a
// date before or after it.
std::uint32_t date_key(int year, int month, int day, int seconds);

// Whether a record (60 bytes) is selected; the same answer whenever it is asked.
using record_test = std::function<bool(const char* record)>;

struct record_run {
    std::uint64_t from = 0;      // the file's byte where its first selected record begins
    std::uint64_t to = 0;        // the byte after its last selected record
    std::uint32_t first_key = 0; // of its first and last selected records
    std::uint32_t last_key = 0;
    std::uint64_t records = 0; // selected
};

// The runs of the records one worker of the scan reads in a segment, in file order.
class segment_runs {
  public:
    // Records read one after another from byte `offset` of the file, in file order.
    void add(std::span<const char> records, std::uint64_t offset, const record_test& takes);

  private:
    friend class archive_runs;

    std::vector<record_run> runs_;
    std::optional<std::uint64_t> lead_; // where the first records handed over begin
    std::uint64_t chain_end_ = 0;       // the byte after the last record handed over
    bool broken_ = false;               // records handed over did not follow the ones before
    bool first_leads_ = false;          // the first run follows the lead with no break
    bool last_open_ = false;            // the last run's records go on to chain_end_
};

// A file's records that could not be read again.
struct read_trouble {
    std::uint32_t file = 0; // numbered from 0 in the order begun
    bool cut = false;       // the file ended sooner than when it was read first
    platform::system_error reason;
};

// The selected records of every file read, in the order read.
class archive_runs {
  public:
    // Runs noted at most (32 bytes each); beyond them the records are held one by one at once.
    static constexpr std::size_t usual_most_runs = 65536;
    // What the buffer of a run costs at least, in bytes, as the write reads them.
    static constexpr std::size_t usual_run_cost = 960;

    explicit archive_runs(std::size_t most_runs = usual_most_runs,
                          std::size_t run_cost = usual_run_cost)
        : most_runs_(most_runs), run_cost_(run_cost) {}

    // Begins the next file: its records are read again from `file` (by platform::read_at,
    // never moving the stream), those that `takes` takes.
    void begin_file(std::FILE* file, record_test takes);
    // Joins the runs of the current file's next segment, in file order, and empties it; false
    // when the file could not be read again (trouble() says why).
    bool join(segment_runs& segment);

    struct file_source {
        std::FILE* file = nullptr;
        record_test takes;
    };
    struct placed_run {
        std::uint32_t file = 0;
        record_run run;
    };
    // The key of a selected record (in the high 32 bits) and its file, and its place.
    struct held_record {
        std::uint64_t key_and_file = 0;
        std::uint64_t offset = 0;
    };

    const std::vector<file_source>& files() const {
        return files_;
    }
    // The runs, in the order read; empty once the records are held one by one.
    const std::vector<placed_run>& runs() const {
        return runs_;
    }
    bool held_one_by_one() const {
        return one_by_one_;
    }
    // Holds the records one by one where that costs less than the runs' buffers; false when a
    // file could not be read again.
    bool choose_the_cheaper();
    std::vector<held_record>& held() {
        return held_;
    }
    const std::optional<read_trouble>& trouble() const {
        return trouble_;
    }

  private:
    void add_run(const record_run& run);
    // Holds every record of the runs one by one, from now on.
    bool hold_all();
    // Reads a run of the current file again and holds its selected records one by one.
    bool hold(std::uint32_t file, const record_run& run);

    std::size_t most_runs_;
    std::size_t run_cost_;
    std::uint64_t records_ = 0; // selected, in the runs
    std::vector<file_source> files_;
    std::vector<placed_run> runs_;
    std::vector<held_record> held_;
    bool one_by_one_ = false;
    bool tail_open_ = false; // the current file's last run goes on to chain_end_
    bool any_ = false;       // the current file had records handed over
    std::uint64_t chain_end_ = 0;
    std::optional<read_trouble> trouble_;
};

// Reads `size` bytes of `file` from `offset`; false, with the trouble, when fewer were read.
bool read_again(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, bool& cut,
                platform::system_error& reason);

} // namespace nethist
