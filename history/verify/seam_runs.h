// Runs appended twice across the files of one archive read in parts (nethist --verify FILE...):
// records at the start of a file the same as a run at the end of the files before it, as a
// backup beside the archive that went on after it leaves them, or the end of one part appended
// again at the start of the next.
//
// The files stand one after another as one stream of slots, and a copy is found as within a
// file (doubled_runs.h): where it begins within the window's slots of the run it repeats. Of
// each file only the window's slots at its start (and a run going on past them) and at its end
// are read; runs within one file are that file's own findings and are left out here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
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

class seam_run_finder {
  public:
    // `window`: a power of two.
    explicit seam_run_finder(std::uint64_t window);

    // The next file, open in binary mode, of `size` bytes: its start compared with the ends of
    // the files before it, its end held for the files after it. A file of no known size (a pipe)
    // is not read: the files after it are compared with none before it. False after a read error
    // or where the file proves shorter.
    bool add_file(std::FILE* file, std::optional<std::uint64_t> size);

    listed_findings<seam_run> runs;
    std::uint64_t records = 0; // in the runs found

  private:
    bool compare_start(std::FILE* file, std::uint64_t size, std::uint64_t slots,
                       std::uint64_t& read);
    void add(const char* record, std::uint64_t offset);
    void take_runs();
    file_place place_of(record_place at) const;

    std::uint64_t window_;
    doubled_run_finder finder_;
    std::vector<std::uint64_t> offsets_; // of the records of the window, by slot
    std::vector<std::uint64_t> copies_;  // where the earlier run of each run listed begins
    std::vector<std::uint64_t> bases_;   // each file's first slot in the stream
    std::uint64_t base_ = 0;             // of the file being read
    bool held_ = false;                  // the end of a file before is held
};

} // namespace nethist
