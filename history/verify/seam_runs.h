// Runs appended twice across the files of one archive read in parts (nethist --verify FILE...):
// records of a file the same as a run of the files before it, as a backup beside the archive
// that went on after it leaves them, or the end of one part appended again at the start of the
// next.
//
// The files stand one after another as one stream of slots. A copy is found as within a file
// (doubled_runs.h) where it begins at a file's start or within the window's slots after it, and
// the run it repeats within the window's slots before; runs within one file are that file's own
// findings and are left out here. A copy that begins with a file's first record is also found
// wherever the run it repeats begins in a file before (a backup of years at the start of the
// archive that went on after it); that run ends at the end of its file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "archive/record_places.h"
#include "verify/doubled_runs.h"
#include "verify/verify_findings.h"

namespace nethist {

// A place in one of the files: its index in the order given, and the place within it.
struct file_place {
    std::size_t file = 0;
    record_place at;
};

// A run of records of a file the same as a run of a file before it.
struct seam_run {
    file_place at; // where the copy begins
    std::uint64_t records = 0;
    file_place copy_of; // where the earlier run begins
};

// A file to look through: open in binary mode, of `size` bytes; nothing for a pipe, which is
// not read (the files after it are compared with none before it).
struct seam_file {
    std::FILE* file = nullptr;
    std::optional<std::uint64_t> size;
};

class seam_run_finder {
  public:
    // `window`: a power of two.
    explicit seam_run_finder(std::uint64_t window);

    // Finds the runs across `files`, in the order given. False after a read error or where a
    // file proves shorter.
    bool find(std::span<const seam_file> files);

    listed_findings<seam_run> runs;
    std::uint64_t records = 0;   // in the runs found
    std::size_t failed_file = 0; // where find failed, the file it could not read

  private:
    struct start {
        std::array<char, 60> bytes{};
        std::optional<std::uint64_t> seen; // the newest place in the stream where it stands
    };

    bool read_starts(std::span<const seam_file> files);
    bool add_file(std::span<const seam_file> files, std::size_t index);
    bool compare_far(std::span<const seam_file> files, std::size_t index);
    bool compare_start(const seam_file& file, std::uint64_t slots, std::uint64_t& read);
    void add(const char* record, std::uint64_t offset);
    void look_for_starts(const char* record, std::uint64_t offset);
    void take_runs();
    file_place place_of(record_place at) const;

    std::uint64_t window_;
    doubled_run_finder finder_;
    std::vector<std::uint64_t> offsets_; // of the records of the window, by slot
    std::vector<std::uint64_t> copies_;  // where the earlier run of each run listed begins
    std::vector<std::uint64_t> bases_;   // each file's first slot in the stream
    std::uint64_t base_ = 0;             // of the file being read
    bool held_ = false;                  // the end of a file before is held
    std::vector<start> starts_;          // the files' first records, in the order of their bytes
    // Of each file, its first record read (its byte) and its index in starts_.
    std::vector<std::optional<std::pair<std::uint64_t, std::size_t>>> start_of_;
};

} // namespace nethist
