// The runs appended twice across files: where each file's start repeats the end of the files
// before, by the window's slots, or a run anywhere before beyond them, with the places of both in
// their own files, past the window while a run goes on, and after a shift in the file repeated.
#include "verify/seam_runs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "records.h"
#include "temp_file.h"

namespace nethist {
namespace {

// Calls `first` to `first + count - 1`, a minute apart, all different.
std::string calls(int first, int count) {
    std::string bytes;
    for (int n = first; n < first + count; ++n) {
        history_test::record r;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:00", n / 60 % 24, n % 60);
        r.date = "94/03/01";
        r.time = time;
        bytes += r.bytes();
    }
    return bytes;
}

std::string repeated(const std::string& bytes, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += bytes;
    }
    return out;
}

std::string lost_byte(std::string bytes, std::size_t at) {
    bytes.erase(at, 1);
    return bytes;
}

// A run as seen: the copy's file, record and byte, its records, the earlier run's file, record
// and byte.
using run_seen = std::vector<std::uint64_t>;

std::vector<run_seen> seams_of(const std::vector<std::string>& files, std::uint64_t& count) {
    std::vector<std::unique_ptr<history_test::temp_file>> kept;
    std::vector<std::unique_ptr<std::FILE, int (*)(std::FILE*)>> streams;
    std::vector<seam_file> seams;
    for (const std::string& bytes : files) {
        kept.push_back(std::make_unique<history_test::temp_file>(bytes));
        streams.emplace_back(std::fopen(kept.back()->path().string().c_str(), "rb"), std::fclose);
        seams.push_back({streams.back().get(), bytes.size()});
    }
    seam_run_finder finder(16);
    EXPECT_TRUE(finder.find(seams));
    std::vector<run_seen> seen;
    for (const seam_run& run : finder.runs.first) {
        seen.push_back({run.at.file, run.at.at.record, run.at.at.offset, run.records,
                        run.copy_of.file, run.copy_of.at.record, run.copy_of.at.offset});
    }
    count = finder.runs.count;
    return seen;
}

TEST(SeamRuns, TheStartOfAFileRepeatingTheEndOfTheFilesBefore) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::vector<run_seen> runs;
    } cases[] = {
        {"no overlap", {calls(0, 10), calls(10, 10)}, {}},
        {"the end of the first again at the start of the second",
         {calls(0, 10), calls(7, 5)},
         {{1, 1, 0, 3, 0, 8, 420}}},
        {"the ends of two files before, one after the other",
         {calls(0, 5), calls(5, 2), calls(3, 3)},
         {{2, 1, 0, 3, 0, 4, 180}}},
        {"a copy at the far end of the window",
         {calls(0, 15), calls(0, 2)},
         {{1, 1, 0, 2, 0, 1, 0}}},
        {"a copy of records beyond the window, not at the start",
         {calls(0, 16), calls(40, 1) + calls(0, 2)},
         {}},
        {"a copy at the start of what lies beyond the window, to the end of its file",
         {calls(0, 40), calls(0, 50)},
         {{1, 1, 0, 40, 0, 1, 0}}},
        {"the newest place of the first record beyond the window",
         {calls(0, 5) + calls(50, 30) + calls(0, 2) + calls(60, 30), calls(0, 3)},
         {{1, 1, 0, 2, 0, 36, 2100}}},
        {"over a file between, beyond the window",
         {calls(0, 20), calls(100, 20), calls(0, 3)},
         {{2, 1, 0, 3, 0, 1, 0}}},
        {"a run going on past the window",
         {calls(0, 10), repeated(calls(0, 10), 3)},
         {{1, 1, 0, 30, 0, 1, 0}}},
        {"a run going on past the blocks read",
         {calls(0, 10), repeated(calls(0, 10), 110)},
         {{1, 1, 0, 1100, 0, 1, 0}}},
        {"the end of a file longer than the window",
         {calls(0, 40), calls(30, 3) + calls(0, 3)},
         {{1, 1, 0, 3, 0, 31, 1800}}},
        {"a run within the second file is its own", {calls(0, 5), repeated(calls(20, 3), 2)}, {}},
        {"the earlier run read where a lost byte left it",
         {lost_byte(calls(0, 10), 300), calls(8, 3)},
         {{1, 1, 0, 2, 0, 9, 479}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t count = 0;
        EXPECT_EQ(seams_of(c.files, count), c.runs);
        EXPECT_EQ(count, c.runs.size());
    }
}

// Of seven files each beginning with the last record of the one before, the first five runs are
// listed with both places, and all six counted.
TEST(SeamRuns, FirstFiveListedAcrossManyFiles) {
    std::vector<std::string> files;
    files.reserve(7);
    for (int i = 0; i < 7; ++i) {
        files.push_back(calls(2 * i, 3));
    }
    std::uint64_t count = 0;
    const std::vector<run_seen> seen = seams_of(files, count);
    EXPECT_EQ(count, 6u);
    ASSERT_EQ(seen.size(), 5u);
    for (std::uint64_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], (run_seen{i + 1, 1, 0, 1, i, 3, 120}));
    }
}

} // namespace
} // namespace nethist
