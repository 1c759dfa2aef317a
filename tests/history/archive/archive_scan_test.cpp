#include "archive/archive_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "temp_file.h"

namespace nethist {
namespace {

constexpr std::size_t record_size = 60;

// Records that say their own number in their first ten characters, with a stamp in its place.
std::string numbered_records(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        // Room for the widest number the compiler sees `i` can be, not only the record.
        char text[record_size + 11];
        std::snprintf(text, sizeof text, "%010zu%010d94/03/1412:00:00%024d", i, 0, 0);
        bytes.append(text, record_size);
    }
    return bytes;
}

struct finished_segment {
    unsigned worker = 0;
    std::uintmax_t bytes_done = 0;
    std::vector<std::size_t> records; // the numbers of the records handed out for it, in order
};

struct scan_log {
    scan_result result;
    std::vector<finished_segment> segments; // in the order segment_done was called
    int odd_blocks = 0;                     // empty, or not of whole records
    int early_helpers = 0; // blocks of another worker before the first segment ended
};

// Scans the file as `plan` says, gathering what each worker was handed until its segment was done.
// With `one_after`, the segments say that one worker goes on from the one_after'th on.
// With `may_fail`, records handed out for a segment that is never done are no fault (the scan of
// a file cut while it is read stops in the middle of one).
scan_log scan(const std::filesystem::path& file, scan_plan plan,
              std::optional<std::size_t> one_after = std::nullopt, bool may_fail = false) {
    scan_log log;
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) {
        return log;
    }
    archive_reader reader(stream, plan.size);
    std::vector<std::vector<std::size_t>> pending(plan.threads);
    std::atomic<bool> first_done{false};
    std::atomic<int> odd_blocks{0};
    std::atomic<int> early_helpers{0};
    log.result = scan_archive(
        stream, reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            if (worker >= plan.threads) {
                ++odd_blocks;
                return;
            }
            if (worker != 0 && !first_done) {
                ++early_helpers;
            }
            if (records.empty() || records.size() % record_size != 0) {
                ++odd_blocks;
            }
            for (std::size_t at = 0; at + record_size <= records.size(); at += record_size) {
                pending[worker].push_back(std::stoul(std::string(records.data() + at, 10)));
            }
        },
        [&](unsigned worker, std::uintmax_t bytes_done) {
            // One worker at a time: the log needs no lock.
            log.segments.push_back({worker, bytes_done, std::move(pending[worker])});
            pending[worker].clear();
            first_done = true;
            return one_after && log.segments.size() >= *one_after ? 1u : every_worker;
        });
    std::fclose(stream);
    log.odd_blocks = odd_blocks;
    log.early_helpers = early_helpers;
    for (const std::vector<std::size_t>& left : pending) {
        EXPECT_TRUE(left.empty() || may_fail) << "records handed out after the last segment_done";
    }
    return log;
}

// The segments of a plan of `planned` records, `segment_records` each, in order, as they must be
// done when the file holds `records` whole records and ends at `end`: each with the records it
// has of the file, and bytes_done where it ends, or where the file ends before that.
void expect_segments(const scan_log& log, std::size_t planned, std::size_t records,
                     std::size_t segment_records, std::uintmax_t end) {
    EXPECT_EQ(log.odd_blocks, 0);
    EXPECT_EQ(log.early_helpers, 0);
    const std::size_t count = (planned + segment_records - 1) / segment_records;
    ASSERT_EQ(log.segments.size(), count);
    for (std::size_t s = 0; s < count; ++s) {
        const finished_segment& segment = log.segments[s];
        const std::size_t first = s * segment_records;
        const std::size_t last = std::min(first + segment_records, planned);
        std::vector<std::size_t> expected;
        for (std::size_t r = first; r < std::min(last, records); ++r) {
            expected.push_back(r);
        }
        const std::uintmax_t bytes_done = std::min<std::uintmax_t>(last * record_size, end);
        if (segment.records != expected || segment.bytes_done != bytes_done) {
            ADD_FAILURE() << "segment " << s << " done " << (s + 1) << "th, by worker "
                          << segment.worker << ", with " << segment.records.size()
                          << " records from " << (segment.records.empty() ? 0 : segment.records[0])
                          << " and bytes_done " << segment.bytes_done << "; it has "
                          << expected.size() << " from " << first << ", bytes_done " << bytes_done;
            return;
        }
    }
    if (count > 0) {
        EXPECT_EQ(log.segments[0].worker, 0u);
    }
}

TEST(ArchiveScan, EveryRecordOnceInItsSegmentAndTheSegmentsDoneInFileOrder) {
    const std::size_t records = 3000;
    const history_test::temp_file file(numbered_records(records) + "torn!!!");
    const std::uintmax_t size = records * record_size + 7;
    for (const std::size_t segment_records : {1u, 7u, 2048u, 2049u, 6000u}) {
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE("segments of " + std::to_string(segment_records) + ", " +
                         std::to_string(threads) + " threads");
            const scan_log log = scan(file.path(), {size, segment_records, threads});
            EXPECT_TRUE(log.result.read);
            EXPECT_EQ(log.result.torn_bytes, 7u);
            expect_segments(log, records, records, segment_records, records * record_size);
        }
        SCOPED_TRACE("a stream, segments of " + std::to_string(segment_records));
        const scan_log log = scan(file.path(), {std::nullopt, segment_records, 4});
        EXPECT_TRUE(log.result.read);
        EXPECT_EQ(log.result.torn_bytes, 7u);
        expect_segments(log, records, records, segment_records, records * record_size);
    }
}

TEST(ArchiveScan, AnEmptyFileOrOneOfTornBytesOnly) {
    for (const std::string& bytes : {std::string(), std::string("12345")}) {
        const history_test::temp_file file(bytes);
        for (const std::optional<std::uintmax_t> size :
             {std::optional<std::uintmax_t>(bytes.size()), std::optional<std::uintmax_t>()}) {
            const scan_log log = scan(file.path(), {size, 7, 3});
            EXPECT_TRUE(log.result.read);
            EXPECT_EQ(log.result.torn_bytes, bytes.size());
            EXPECT_TRUE(log.segments.empty());
        }
    }
}

// A file cut while it is read (it had 3000 records when it was measured, and now has 1234 and
// 25 bytes of the next) is no whole archive: the scan fails, says it was cut, and no segment
// that reaches past the cut is done; those done before it are whole and in file order. A
// reader of the stream with that size limit fails the same way.
TEST(ArchiveScan, AFileCutWhileReadIsAFailedReadAndNoSegmentPastTheCutIsDone) {
    const std::size_t records = 1234;
    const history_test::temp_file file(numbered_records(records) + std::string(25, 'x'));
    for (const std::size_t segment_records : {1u, 100u, 2048u}) {
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE("segments of " + std::to_string(segment_records) + ", " +
                         std::to_string(threads) + " threads");
            const scan_log log = scan(file.path(), {3000 * record_size, segment_records, threads},
                                      std::nullopt, true);
            EXPECT_FALSE(log.result.read);
            EXPECT_TRUE(log.result.cut);
            EXPECT_EQ(log.odd_blocks, 0);
            const std::size_t whole_segments = records / segment_records;
            ASSERT_LE(log.segments.size(), whole_segments);
            for (std::size_t s = 0; s < log.segments.size(); ++s) {
                EXPECT_EQ(log.segments[s].records.size(), segment_records);
                EXPECT_EQ(log.segments[s].records.front(), s * segment_records);
                EXPECT_EQ(log.segments[s].bytes_done, (s + 1) * segment_records * record_size);
            }
        }
    }
    std::FILE* stream = std::fopen(file.path().string().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    archive_reader reader(stream, std::uintmax_t{3000 * record_size});
    std::size_t handed_out = 0;
    for (std::span<const char> block = reader.next_block(); !block.empty();
         block = reader.next_block()) {
        handed_out += block.size();
    }
    std::fclose(stream);
    EXPECT_TRUE(reader.failed());
    EXPECT_TRUE(reader.cut());
    EXPECT_LE(handed_out, records * record_size);
}

TEST(ArchiveScan, WorkersAboveTheLimitTakeNoFurtherSegment) {
    const std::size_t records = 3000;
    const history_test::temp_file file(numbered_records(records));
    for (const unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const scan_log log = scan(file.path(), {records * record_size, 7, threads}, 3);
        EXPECT_TRUE(log.result.read);
        expect_segments(log, records, records, 7, records * record_size);
        // Only the segments the others had taken before the limit fell are not worker 0's.
        std::size_t others = 0;
        for (std::size_t s = 3; s < log.segments.size(); ++s) {
            others += log.segments[s].worker != 0 ? 1 : 0;
        }
        EXPECT_LE(others, threads - 1);
    }
    // From the first segment on: no other worker begins.
    const scan_log log = scan(file.path(), {records * record_size, 7, 8}, 1);
    for (const finished_segment& segment : log.segments) {
        EXPECT_EQ(segment.worker, 0u);
    }
    expect_segments(log, records, records, 7, records * record_size);
}

} // namespace
} // namespace nethist
