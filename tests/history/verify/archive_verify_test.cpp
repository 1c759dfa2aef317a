// The check of an archive, on the edges the end-to-end cases do not reach: doubled runs near and
// beyond the window, batches of two appends interleaved, gaps of exactly the limit, the largest
// step back, and a file cut while it is checked.
#include "verify/archive_verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "records.h"
#include "temp_file.h"

namespace nethist {
namespace {

using history_test::record;

// Record `n` of a run of calls a minute apart from 1994-03-01 00:00 on, all different.
record call_number(int n) {
    record r;
    char text[16];
    std::snprintf(text, sizeof text, "94/%02d/%02d", 3 + n / 1440 / 28, n / 1440 % 28 + 1);
    r.date = text;
    std::snprintf(text, sizeof text, "%02d:%02d:00", n / 60 % 24, n % 60);
    r.time = text;
    return r;
}

std::string calls(int first, int count) {
    std::string bytes;
    for (int n = first; n < first + count; ++n) {
        bytes += call_number(n).bytes();
    }
    return bytes;
}

verify_report check(const std::string& bytes, int gap_days = 3,
                    std::optional<std::uint64_t> size = std::nullopt,
                    verify_status expected = verify_status::checked) {
    const history_test::temp_file file(bytes);
    std::FILE* stream = std::fopen(file.path().string().c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    verify_report report;
    EXPECT_EQ(verify_records(stream, size ? size : bytes.size(), {gap_days}, 3, report), expected);
    std::fclose(stream);
    return report;
}

struct run_seen {
    std::uint64_t record;
    std::uint64_t records;
    std::uint64_t copy_of;
    bool operator==(const run_seen&) const = default;
};

std::vector<run_seen> doubled(const verify_report& report) {
    std::vector<run_seen> runs;
    for (const doubled_run& run : report.doubled_runs.first) {
        EXPECT_EQ(run.at.offset, (run.at.record - 1) * 60);
        runs.push_back({run.at.record, run.records, run.copy_of});
    }
    return runs;
}

TEST(ArchiveCheck, DoubledRunsWhereverTheCopyBegins) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<run_seen> runs;
    } cases[] = {
        {"no copy", calls(0, 50), {}},
        {"a copy right after", calls(0, 50) + calls(40, 10), {{51, 10, 41}}},
        {"two appends' batches interleaved",
         calls(0, 20) + calls(20, 5) + calls(20, 5) + calls(25, 5) + calls(25, 5),
         {{26, 5, 21}, {36, 5, 31}}},
        {"one record twice over", calls(0, 3) + calls(2, 1) + calls(2, 1), {{4, 2, 3}}},
        {"a copy at the far end of the window", calls(0, 65535) + calls(0, 2), {{65536, 2, 1}}},
        {"a copy beyond the window", calls(0, 65536) + calls(0, 1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const verify_report report = check(c.bytes);
        EXPECT_EQ(doubled(report), c.runs);
        std::uint64_t records = 0;
        for (const run_seen& run : c.runs) {
            records += run.records;
        }
        EXPECT_EQ(report.doubled_records, records);
    }
}

// 200,000 records, each either new or, half the time after the first 30,000, a copy of the one
// 30,000 before it: the table of the window holds some 65,536 records coming and going, and every
// copy must be found where it was put when the table was full. The runs found are those that the
// newest equal record within the window, looked up in a plain map, gives.
TEST(ArchiveCheck, DoubledRunsAmongRecordsComingAndGoingAsAPlainLookUpFindsThem) {
    std::mt19937 random(21);
    std::string bytes;
    std::vector<run_seen> expected;
    std::map<std::string, std::uint64_t> newest;
    std::optional<run_seen> run;
    std::uint64_t distance = 0;
    const std::uint64_t window = 65536;
    for (std::uint64_t i = 0; i < 200000; ++i) {
        const std::string r = i >= 30000 && random() % 2 == 0
                                  ? bytes.substr((i - 30000) * 60, 60)
                                  : call_number(static_cast<int>(i)).bytes();
        const bool goes_on = run && i >= distance && bytes.compare((i - distance) * 60, 60, r) == 0;
        if (goes_on) {
            ++run->records;
        } else {
            if (run) {
                expected.push_back(*run);
                run.reset();
            }
            const auto found = newest.find(r);
            if (found != newest.end() && i - found->second < window) {
                distance = i - found->second;
                run = run_seen{i + 1, 1, found->second + 1};
            }
        }
        newest[r] = i;
        bytes += r;
    }
    if (run) {
        expected.push_back(*run);
    }
    const verify_report report = check(bytes);
    EXPECT_EQ(report.doubled_runs.count, expected.size());
    expected.resize(std::min<std::size_t>(expected.size(), 5));
    EXPECT_EQ(doubled(report), expected);
}

TEST(ArchiveCheck, GapsOfMoreDaysThanTheLimitAndTheLargestStepBack) {
    // Calls at noon on 1, 5 and 10 March, then back to 11:00 on 2 March and 13:00 on 1 March:
    // no call on 3-4 March (2 days) and 6-9 March (4 days), and two steps back, the larger at
    // record 4.
    std::vector<record> records(5);
    records[0].date = "94/03/01";
    records[1].date = "94/03/05";
    records[2].date = "94/03/10";
    records[3].date = "94/03/02";
    records[3].time = "11:00:00";
    records[4].date = "94/03/01";
    records[4].time = "13:00:00";
    const std::string bytes = history_test::archive(records);
    for (const auto& [limit, gaps] : {std::pair{4, 0u}, {3, 1u}, {2, 1u}, {1, 2u}}) {
        EXPECT_EQ(check(bytes, limit).gaps.count, gaps) << "more than " << limit << " days";
    }
    const verify_report three = check(bytes, 3);
    ASSERT_EQ(three.gaps.count, 1u);
    EXPECT_EQ(three.gaps.first[0].first_day, day_number({1994, 3, 6}));
    EXPECT_EQ(three.gaps.first[0].last_day, day_number({1994, 3, 9}));
    ASSERT_EQ(three.out_of_order.count, 2u);
    EXPECT_EQ(three.out_of_order.first[0].at.record, 4u);
    EXPECT_EQ(three.out_of_order.first[0].seconds_back, 8 * 86400 + 3600);
    EXPECT_EQ(three.out_of_order.first[1].seconds_back, 22 * 3600);
    EXPECT_EQ(three.largest_step_back->at.record, 4u);
}

// Which fields do not read and which amounts cannot be right, as the summaries count them.
TEST(ArchiveCheck, FieldsThatDoNotReadAndAmountsThatCannotBeRight) {
    enum class found { nothing, unreadable, wrong };
    const struct {
        const char* direction;
        const char* sent;
        found expected;
    } cases[] = {
        {"To", "   304K", found::nothing},    {"Fr", "   .5K ", found::nothing},
        {"To", "9999999", found::nothing},    {"To", "0x10K  ", found::nothing},
        {"To", "   abcK", found::unreadable}, {"To", "  -infK", found::unreadable},
        {"To", "   nanK", found::unreadable}, {"To", "       ", found::unreadable},
        {"TO", "   304K", found::unreadable}, {"fr", "   304K", found::unreadable},
        {"  ", "   304K", found::unreadable}, {"To", " 1e300K", found::wrong},
        {"To", " 1e999K", found::wrong},      {"To", "  -500K", found::wrong},
        {"To", "  1e7K ", found::wrong},
    };
    for (const auto& c : cases) {
        record r;
        r.direction = c.direction;
        r.sent = c.sent;
        const verify_report report = check(r.bytes());
        EXPECT_EQ(report.unreadable_fields.count, c.expected == found::unreadable ? 1u : 0u)
            << c.direction << " " << c.sent;
        EXPECT_EQ(report.wrong_amounts.count, c.expected == found::wrong ? 1u : 0u)
            << c.direction << " " << c.sent;
    }
}

// A file that proves shorter than the size it had when it was opened gives no report as if
// whole.
TEST(ArchiveCheck, AFileCutWhileCheckedIsNoReport) {
    check(calls(0, 100), 3, 200 * 60, verify_status::cut);
}

// Every finding of a report, in one text, to compare reports whole.
std::string described(const verify_report& r) {
    std::string out = std::to_string(r.bytes) + " " + std::to_string(r.records) + " " +
                      std::to_string(r.calls) + " " + std::to_string(r.first_day.value_or(0)) +
                      "-" + std::to_string(r.last_day.value_or(0)) + "\n";
    const auto place = [&](const record_place& at) {
        out += " " + std::to_string(at.record) + "@" + std::to_string(at.offset);
    };
    for (const auto* list : {&r.bad_stamps, &r.unreadable_fields, &r.wrong_amounts}) {
        out += "fields " + std::to_string(list->count);
        for (const field_finding& f : list->first) {
            place(f.at);
            out += ":" + f.text;
        }
        out += "\n";
    }
    out +=
        "doubled " + std::to_string(r.doubled_runs.count) + " " + std::to_string(r.doubled_records);
    for (const doubled_run& run : r.doubled_runs.first) {
        place(run.at);
        out += "x" + std::to_string(run.records) + "<" + std::to_string(run.copy_of);
    }
    out += "\norder " + std::to_string(r.out_of_order.count);
    for (const step_back& step : r.out_of_order.first) {
        place(step.at);
        out += "-" + std::to_string(step.seconds_back);
    }
    if (r.largest_step_back) {
        place(r.largest_step_back->at);
    }
    out += "\ngaps " + std::to_string(r.gaps.count);
    for (const day_gap& gap : r.gaps.first) {
        out += " " + std::to_string(gap.first_day) + "-" + std::to_string(gap.last_day);
    }
    const record_places& p = r.places;
    out += "\nplaces " + std::to_string(p.shifts.count) + " " + std::to_string(p.zero_bytes) + " " +
           std::to_string(p.shapeless_records) + " " + std::to_string(p.torn_bytes);
    for (const record_shift& shift : p.shifts.first) {
        out += " " + std::to_string(shift.offset) + "/" + std::to_string(shift.records);
    }
    return out + "\n";
}

verify_report checked(const std::string& bytes, const verify_settings& settings,
                      std::optional<std::uint64_t> size, unsigned threads) {
    const history_test::temp_file file(bytes);
    std::FILE* stream = std::fopen(file.path().string().c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    verify_report report;
    EXPECT_EQ(verify_records(stream, size, settings, threads, report), verify_status::checked);
    std::fclose(stream);
    return report;
}

// Damage of every kind, and doubled runs going on across the seams of the segments (one of them
// a run that goes on at a greater distance than the newest copy of its record, which a segment
// begun alone would take): the report is the one pass's through a pipe, whatever the segments
// and the threads.
TEST(ArchiveCheck, SegmentsCheckedApartJoinIntoTheOnePassReport) {
    std::string base = calls(0, 40);
    base += calls(10, 25);                                 // doubled across seams
    base += calls(100, 3) + calls(101, 1) + calls(100, 3); // a run at distance 4, not 2
    base += calls(200, 30) + calls(150, 5);                // steps back
    std::string bytes = base;
    bytes[5 * 60 + 36] = 'X';                      // a direction that does not read
    bytes.replace(45 * 60 + 20, 8, "94/02/30");    // no real date
    bytes.insert(90 * 60, std::string(130, '\0')); // NUL bytes, shifting the rest
    bytes.erase(100 * 60 + 4, 1);                  // a lost byte
    bytes[115 * 60 + 22] = 'x';                    // a damaged stamp
    bytes += calls(8000, 3) + calls(210, 20);      // a gap of days, a copy
    bytes += calls(400, 1).substr(0, 33);          // a torn tail
    for (const std::uint64_t window : {std::uint64_t{16}, std::uint64_t{64}}) {
        verify_settings settings{1, window, 1};
        const std::string one_pass = described(checked(bytes, settings, std::nullopt, 1));
        for (const std::uint64_t segment : {1, 5, 7, 16, 50, 1000}) {
            settings.segment_slots = segment;
            for (const unsigned threads : {1u, 2u, 7u, 64u}) {
                SCOPED_TRACE("window " + std::to_string(window) + ", segments of " +
                             std::to_string(segment) + ", " + std::to_string(threads) + " threads");
                EXPECT_EQ(described(checked(bytes, settings, bytes.size(), threads)), one_pass);
            }
        }
    }
    const verify_report report = checked(bytes, {1, 64, 7}, bytes.size(), 7);
    EXPECT_EQ(report.doubled_runs.count, 7u) << described(report);
    EXPECT_EQ(report.gaps.count, 1u);
    EXPECT_EQ(report.places.shifts.count, 1u);
    EXPECT_GT(report.out_of_order.count, 0u);
}

} // namespace
} // namespace nethist
