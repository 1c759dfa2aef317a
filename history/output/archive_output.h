// The records of an archive written anew (--vtb): gathered in the order they were read, from one
// file or several, then written in the order netcollect keeps, each once.
//
// The order is that of the records' keys, as netcollect compares them: the stamp with its year
// placed by the century window (80-99 before 00-79), then month, day and time; records of the
// same second stay in the order read. A record whose 60 bytes are those of an earlier one of the
// same second (a run appended twice, a call in both a backup and the archive) is written once.
// A stamp that is no real date (a 30 February) still has its place in that order.
//
// Memory: the records are held as they stand, 60 bytes each, in blocks that never move, beside
// one 8-byte key and number per record for the sort: 68 bytes a record at the peak.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace nethist {

// The key order of a record (the 60 bytes at `record` are a record by the rule of records): a
// number that sorts as the stamps do under the century window.
std::uint32_t record_key(const char* record);
// The key of a moment on a civil date of the window (1980 to 2079); the first or last key for a
// date before or after it.
std::uint32_t date_key(int year, int month, int day, int seconds);

class archive_records {
  public:
    // Most records one run holds: the sort numbers them in 32 bits.
    static constexpr std::uint64_t most_records = std::uint64_t{1} << 32;

    // Adds whole 60-byte records in the order read; false (nothing added) when the run would
    // hold more than most_records.
    bool add(std::span<const char> records);
    std::uint64_t count() const {
        return count_;
    }

    struct written {
        bool ok = true;            // false: a write to the stream failed
        std::uint64_t records = 0; // written
        std::uint64_t doubles = 0; // left out as the same bytes as a record before them
    };
    // Writes the records to `out` in key order, each once.
    written write(std::FILE* out) const;

  private:
    static constexpr std::size_t block_records = std::size_t{1} << 16;
    const char* at(std::uint64_t number) const;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::uint64_t count_ = 0;
};

} // namespace nethist
