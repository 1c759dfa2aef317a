// Where the records that --vtb writes stand in the files read, as runs: stretches of records
// that follow one another in a file with no damage between them, whose selected records come in
// key order (output/archive_output.h). An archive as netcollect writes it is one run, whatever
// is selected; a run appended twice, a second file, damage or a record out of order begins
// another. The records are not held: they are read again from the files (open and locked until
// the archive is written) when it is written.
//
// Where the runs are too many for a buffer each (an archive in reverse order is one run a
// record), the selected records are sorted instead, a chunk at a time, into a temporary file,
// each chunk a run of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform.h"
#include "unique_file.h"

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

// A file's records that could not be read again, or the temporary file of the sorted records
// that could not be written or read.
struct read_trouble {
    std::uint32_t file = 0; // numbered from 0 in the order begun, or sorted_file
    bool cut = false;       // the file ended sooner than when it was read first
    platform::system_error reason;
};

// The selected records of every file read, in the order read.
class archive_runs {
  public:
    // Runs merged at most: their buffers, of 960 bytes at least, then cost 3.75 MiB.
    static constexpr std::size_t usual_most_runs = 4096;
    // Records sorted at a time into the temporary file: 1.9 MiB of them.
    static constexpr std::size_t usual_chunk_records = 32768;
    // The number of the temporary file of the sorted records, among the files.
    static constexpr std::uint32_t sorted_file = UINT32_MAX;

    explicit archive_runs(std::size_t most_runs = usual_most_runs,
                          std::size_t chunk_records = usual_chunk_records)
        : most_runs_(most_runs),
          chunk_records_(std::clamp<std::size_t>(chunk_records, 1, std::size_t{1} << 24)) {}

    // Begins the next file: its records are read again from `file` (by platform::read_at,
    // never moving the stream), those that `takes` takes.
    void begin_file(std::FILE* file, record_test takes);
    // Joins the runs of the current file's next segment, in file order, and empties it; false
    // when a file could not be read again, or the sorted records not written (trouble()).
    bool join(segment_runs& segment);
    // Ends the joining: the last records taken are sorted. False as for join.
    bool finish();

    struct file_source {
        std::FILE* file = nullptr;
        record_test takes;
    };
    struct placed_run {
        std::uint32_t file = 0;
        record_run run;
    };

    // The file of that number (sorted_file included).
    const file_source& source(std::uint32_t file) const {
        return file == sorted_file ? sorted_source_ : files_[file];
    }
    // The runs, in the order read: those of the files, or once they were too many, those of the
    // temporary file, each the records of a chunk in key order.
    const std::vector<placed_run>& runs() const {
        return runs_;
    }
    bool sorted_in_chunks() const {
        return sorting_;
    }
    const std::optional<read_trouble>& trouble() const {
        return trouble_;
    }

  private:
    void add_run(const record_run& run);
    // Sorts into the temporary file, from now on, every record of the runs so far.
    bool sort_all();
    // Reads a run again and takes its selected records into the chunk.
    bool take(std::uint32_t file, const record_run& run);
    // Writes the records of the chunk in key order to the temporary file, as a run.
    bool write_chunk();

    std::size_t most_runs_;
    std::size_t chunk_records_;
    std::vector<file_source> files_;
    std::vector<placed_run> runs_;
    bool tail_open_ = false; // the current file's last run goes on to chain_end_
    bool any_ = false;       // the current file had records handed over
    std::uint64_t chain_end_ = 0;
    bool sorting_ = false;
    files::unique_file sorted_;
    file_source sorted_source_;
    std::uint64_t sorted_size_ = 0;
    std::vector<char> chunk_;
    std::vector<char> window_; // of the files read again, from window_from_
    std::uint32_t window_file_ = sorted_file;
    std::uint64_t window_from_ = 0;
    std::optional<read_trouble> trouble_;
};

// Reads `size` bytes of `file` from `offset`; false, with the trouble, when fewer were read.
bool read_again(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, bool& cut,
                platform::system_error& reason);

} // namespace nethist
