// The summary of an archive read in segments by several workers: the same, to the last bit, for
// any number of workers, and with whole numbers in the fields the same as the summary of the
// calls read one by one.
#include "summary/segmented_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/selection.h"
#include "calendar/calendar.h"
#include "records.h"
#include "summary_of_records.h"
#include "temp_file.h"

namespace nethist {
namespace {

using history_test::record;

constexpr std::array<grouping, 8> all_groupings = {
    grouping::year, grouping::month,   grouping::week,    grouping::day,
    grouping::hour, grouping::weekday, grouping::network, grouping::node};

template <std::size_t N> const char* pick(std::mt19937& random, const char* const (&from)[N]) {
    return from[random() % N];
}

// About 2000 records over eight years (1993 to 2001), of 600 nodes in four networks, written
// as "00417" and as "  417", both directions, some records no call and some with no real date.
// With `odd_fields` some kilobytes, rates and minutes are numbers other than whole ones (sums of
// which depend on their order). Out of time order, the records are as an archive put together by
// hand might be (the last 400 moved to the front, a few swapped), as one of days restored in
// another order, or all in any order.
enum class record_order { in_order, merged, days_shuffled, shuffled };

std::string generated_archive(bool odd_fields, record_order order) {
    static const char* const networks[] = {"Corvanet", "Meshlink", "Tide", "Tidewire"};
    static const char* const odd_k[] = {"   1.5K", "  1e3K ", "     -2", "     .5",
                                        "   0.1K", "2.7e-1K", "  0.3K "};
    static const char* const whole_cps[] = {"2400", "   0", "    ", "  24", "1200", "9600"};
    static const char* const odd_cps[] = {" 0.3", "1e2 ", "-5  ", " .7 "};
    static const char* const odd_minutes[] = {"0x.1", "-1.5", "0x.3", "1e.1", " 0.1"};
    static const char* const bad_stamps[][2] = {
        {"94/02/30", "12:00:00"}, {"95/13/01", "08:00:00"}, {"96/05/05", "12:61:00"}};
    std::mt19937 random(20261222);
    std::vector<record> records;
    std::int64_t stamp = std::int64_t{day_number({1993, 1, 1})} * 86400;
    char text[16];
    for (int i = 0; i < 2000; ++i) {
        stamp += random() % (3 * 86400);
        const civil_date date = date_of_day(static_cast<int>(stamp / 86400));
        const int seconds = static_cast<int>(stamp % 86400);
        record r;
        r.network = networks[random() % 4];
        const unsigned node = random() % 150;
        std::snprintf(text, sizeof text, random() % 2 == 0 ? "%05u" : "%5u", node);
        r.node = random() % 50 == 0 ? "x4 12" : text;
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.year % 100, date.month, date.day);
        r.date = text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        r.time = text;
        r.direction = random() % 3 == 0 ? "Fr" : "To";
        std::snprintf(text, sizeof text, "%6uK", static_cast<unsigned>(random() % 100000));
        r.sent = odd_fields && random() % 8 == 0 ? pick(random, odd_k) : text;
        std::snprintf(text, sizeof text, "%6uK", static_cast<unsigned>(random() % 3000));
        r.received = odd_fields && random() % 8 == 0 ? pick(random, odd_k) : text;
        r.cps = odd_fields && random() % 8 == 0 ? pick(random, odd_cps) : pick(random, whole_cps);
        const unsigned tenths = random() % 4 == 0 ? 1 : static_cast<unsigned>(random() % 1000);
        std::snprintf(text, sizeof text, "%2u.%u", tenths / 10, tenths % 10);
        r.minutes = odd_fields && random() % 8 == 0 ? pick(random, odd_minutes) : text;
        if (random() % 40 == 0) {
            r.minutes = "  5 "; // no call
        } else if (random() % 60 == 0) {
            const auto& bad = bad_stamps[random() % 3];
            r.date = bad[0];
            r.time = bad[1];
        }
        records.push_back(r);
    }
    if (order == record_order::merged) {
        std::rotate(records.begin(), records.end() - 400, records.end());
        for (int i = 0; i < 20; ++i) {
            std::swap(records[random() % records.size()], records[random() % records.size()]);
        }
    } else if (order == record_order::days_shuffled) {
        std::map<std::string, std::vector<record>> days;
        for (const record& r : records) {
            days[r.date].push_back(r);
        }
        std::vector<std::vector<record>> shuffled;
        for (auto& [date, day] : days) {
            shuffled.push_back(std::move(day));
        }
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        records.clear();
        for (const std::vector<record>& day : shuffled) {
            records.insert(records.end(), day.begin(), day.end());
        }
    } else if (order == record_order::shuffled) {
        std::shuffle(records.begin(), records.end(), random);
    }
    return history_test::archive(records);
}

// Every value of a summary, the numbers to the last bit.
std::string described(const summary& s) {
    std::string text;
    char line[512];
    for (const summary_row* row = s.rows.data(); row <= s.rows.data() + s.rows.size(); ++row) {
        const bool totals = row == s.rows.data() + s.rows.size();
        const summary_row& r = totals ? s.totals : *row;
        const std::string label = totals ? std::string(totals_label) : row_label(s.by, r);
        std::snprintf(line, sizeof line, "%s|%s|%llu|%llu|%a|%a|%a|%a|%a|%llu|%d|%d\n",
                      label.c_str(), r.network.c_str(), static_cast<unsigned long long>(r.calls_to),
                      static_cast<unsigned long long>(r.calls_from), r.k_sent, r.k_received,
                      r.minutes_to, r.minutes_from, r.cps_average,
                      static_cast<unsigned long long>(r.nodes), r.first_day, r.last_day);
        text += line;
    }
    return text;
}

// The first line where two described summaries differ.
void expect_same(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        ++at;
    }
    if (at == got.size() && at == expected.size()) {
        return;
    }
    const auto line_at = [at](const std::string& text) {
        const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    ADD_FAILURE() << "the summaries differ first in\n  " << line_at(got) << "\nwhich should be\n  "
                  << line_at(expected);
}

struct segmented_run {
    std::optional<summary> result;
    std::string text; // described
    std::uint64_t bad_stamps = 0;
    unsigned worker_limit = 0; // at the end
};

segmented_run summarise(const history_test::temp_file& file, std::uintmax_t size, grouping by,
                        bool rounded, unsigned threads, std::size_t segment_records,
                        std::size_t node_bytes_kept = kept_node_bytes,
                        std::size_t budget_bytes = worker_budget_bytes) {
    segmented_run result;
    std::FILE* stream = std::fopen(file.path().string().c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) {
        return result;
    }
    archive_reader reader(stream, size);
    segmented_summary totals(by, rounded, threads, node_bytes_kept, budget_bytes);
    const selection every_call;
    std::vector<std::uint64_t> bad_stamps(threads, 0);
    result.worker_limit = threads;
    const scan_result scanned = scan_archive(
        stream, reader, {size, segment_records, threads},
        [&](unsigned worker, std::span<const char> records) {
            bad_stamps[worker] += totals.add_records(worker, records, every_call).bad_stamps;
        },
        [&](unsigned worker, std::uintmax_t) {
            result.worker_limit = totals.end_segment(worker);
            return result.worker_limit;
        });
    std::fclose(stream);
    EXPECT_TRUE(scanned.read);
    result.result = totals.finish();
    result.text = described(*result.result);
    for (const std::uint64_t count : bad_stamps) {
        result.bad_stamps += count;
    }
    return result;
}

std::string group_label_of(grouping by, const call& c) {
    static const char* const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    char text[32];
    switch (by) {
    case grouping::year:
        std::snprintf(text, sizeof text, "%04d", c.date.year);
        return text;
    case grouping::month:
        std::snprintf(text, sizeof text, "%04d-%02d", c.date.year, c.date.month);
        return text;
    case grouping::week:
        // The week of its Monday; the labels of weeks are checked against the C library's in
        // the calendar's tests.
        return group_label(grouping::week, c.day - weekday_of_day(c.day));
    case grouping::day:
        return iso_date(c.date);
    case grouping::hour:
        std::snprintf(text, sizeof text, "%02d:00-%02d:59", c.seconds / 3600, c.seconds / 3600);
        return text;
    case grouping::weekday:
        return weekdays[weekday_of_day(c.day)];
    case grouping::network:
        return std::string(c.network());
    case grouping::node:
        break;
    }
    return {};
}

// The distinct nodes of every row, counted the plain way: a set of (group, node) pairs; the
// totals as "Grand Totals".
std::map<std::string, std::size_t> distinct_nodes(const std::string& bytes, grouping by) {
    std::map<std::string, std::set<node_key>> seen;
    visit_calls(std::span<const char>(bytes), selection{}, [&](const call& c) {
        if (by != grouping::node) {
            seen[group_label_of(by, c)].insert(c.node);
        }
        seen["Grand Totals"].insert(c.node);
    });
    std::map<std::string, std::size_t> counts;
    for (const auto& [label, nodes] : seen) {
        counts[label] = nodes.size();
    }
    return counts;
}

std::map<std::string, std::size_t> counted_nodes(const summary& s) {
    std::map<std::string, std::size_t> counts;
    if (s.by != grouping::node) {
        for (const summary_row& row : s.rows) {
            counts[row_label(s.by, row)] = row.nodes;
        }
    }
    counts[std::string(totals_label)] = s.totals.nodes;
    return counts;
}

struct archive_case {
    bool odd_fields;
    record_order order;
};

class SegmentedSummary : public testing::TestWithParam<archive_case> {};

// Every summary in segments of 1, 13 and 4096 records, by 1, 3 and 8 workers, is the same, and
// the distinct nodes of every group are those of a plain count.
TEST_P(SegmentedSummary, TheSameForAnyNumberOfWorkers) {
    const archive_case kind = GetParam();
    const std::string bytes = generated_archive(kind.odd_fields, kind.order);
    const history_test::temp_file file(bytes);
    const std::size_t records = bytes.size() / 60;
    const std::uint64_t expected_bad_stamps =
        visit_calls(std::span<const char>(bytes), selection{}, [](const call&) {}).bad_stamps;
    ASSERT_GT(expected_bad_stamps, 0u);
    for (const grouping by : all_groupings) {
        const std::map<std::string, std::size_t> expected_nodes = distinct_nodes(bytes, by);
        for (const bool rounded : {false, true}) {
            SCOPED_TRACE(std::string(grouping_name(by)) + (rounded ? ", rounded" : ""));
            const summary one_by_one = summary_of_records(by, rounded, bytes);
            EXPECT_EQ(counted_nodes(one_by_one), expected_nodes);
            for (const std::size_t segment_records : {1u, 13u, 4096u}) {
                SCOPED_TRACE("segments of " + std::to_string(segment_records));
                const segmented_run first =
                    summarise(file, bytes.size(), by, rounded, 1, segment_records);
                EXPECT_EQ(first.bad_stamps, expected_bad_stamps);
                EXPECT_EQ(counted_nodes(*first.result), expected_nodes);
                if (!kind.odd_fields || segment_records >= records) {
                    expect_same(first.text, described(one_by_one));
                }
                // Segments of one record cost a hand-over between the workers each, which is
                // slow under Wine: those are read by three workers only, and not rounded,
                // which changes no join.
                if (segment_records == 1 && rounded) {
                    continue;
                }
                for (const unsigned threads : {3u, 8u}) {
                    if (segment_records == 1 && threads != 3) {
                        continue;
                    }
                    SCOPED_TRACE(std::to_string(threads) + " threads");
                    const segmented_run more =
                        summarise(file, bytes.size(), by, rounded, threads, segment_records);
                    expect_same(more.text, first.text);
                    EXPECT_EQ(more.bad_stamps, expected_bad_stamps);
                }
            }
        }
    }
}

std::string case_name(const testing::TestParamInfo<archive_case>& info) {
    static const char* const orders[] = {"InOrder", "Merged", "DaysShuffled", "Shuffled"};
    return std::string(info.param.odd_fields ? "OddFields" : "Whole") +
           orders[static_cast<int>(info.param.order)];
}

INSTANTIATE_TEST_SUITE_P(Archives, SegmentedSummary,
                         testing::Values(archive_case{false, record_order::in_order},
                                         archive_case{false, record_order::merged},
                                         archive_case{false, record_order::days_shuffled},
                                         archive_case{false, record_order::shuffled},
                                         archive_case{true, record_order::in_order},
                                         archive_case{true, record_order::shuffled}),
                         case_name);

TEST(SegmentedSummary, NodesJoinedBeforeTheSegmentEndsCountTheSame) {
    // With no room kept for them, a worker's calls add their nodes to their groups' sets after
    // every block, before the segment ends.
    const std::string bytes = generated_archive(false, record_order::shuffled);
    const history_test::temp_file file(bytes);
    for (const grouping by : {grouping::year, grouping::day, grouping::hour}) {
        SCOPED_TRACE(grouping_name(by));
        const segmented_run kept = summarise(file, bytes.size(), by, false, 3, 512);
        for (const unsigned threads : {1u, 3u, 8u}) {
            const segmented_run joined = summarise(file, bytes.size(), by, false, threads, 512, 0);
            expect_same(joined.text, kept.text);
        }
        EXPECT_EQ(counted_nodes(*kept.result), distinct_nodes(bytes, by));
    }
}

TEST(SegmentedSummary, FewerWorkersGoOnWhenTheArchiveHasManyNodes) {
    // 40000 calls of 18100 nodes, most of them new after the first 4000 calls: the places the
    // workers of a network or node summary keep for every node outgrow a budget of 256 KiB, and
    // all but one stop; a time summary keeps nothing for each node in its workers, which all go
    // on. A day summary of calls in no order, whose segments each have calls of hundreds of days,
    // goes on with fewer. The summaries are as they would be.
    std::vector<record> records;
    char node[8];
    for (int i = 0; i < 40000; ++i) {
        record r;
        r.network = i % 2 == 0 ? "Corvanet" : "Meshlink";
        std::snprintf(node, sizeof node, "%05d", i < 4000 ? i % 100 : i / 2);
        r.node = node;
        r.date = i < 20000 ? "94/03/14" : "94/04/02";
        records.push_back(r);
    }
    const std::string bytes = history_test::archive(records);
    const history_test::temp_file file(bytes);
    for (const grouping by : {grouping::month, grouping::hour, grouping::network, grouping::node}) {
        SCOPED_TRACE(grouping_name(by));
        const segmented_run one = summarise(file, bytes.size(), by, false, 1, 1000);
        const segmented_run more =
            summarise(file, bytes.size(), by, false, 6, 1000, 16 << 10, 256 << 10);
        expect_same(more.text, one.text);
        EXPECT_EQ(more.worker_limit, is_time_grouping(by) ? 6u : 1u);
        EXPECT_EQ(counted_nodes(*more.result), distinct_nodes(bytes, by));
    }
    const std::string scattered = generated_archive(false, record_order::shuffled);
    const history_test::temp_file scattered_file(scattered);
    const segmented_run one = summarise(scattered_file, scattered.size(), grouping::day, false, 1,
                                        500, 16 << 10, 256 << 10);
    const segmented_run more = summarise(scattered_file, scattered.size(), grouping::day, false, 6,
                                         500, 16 << 10, 256 << 10);
    expect_same(more.text, one.text);
    EXPECT_LT(more.worker_limit, 6u);
    EXPECT_GT(more.worker_limit, 1u);
}

TEST(SegmentedSummary, TenthsOfMinutesAddUpExactly) {
    // 0.1 added ten times in doubles gives 0.9999999999999999; tenths added and then divided give
    // 1 exactly, and n / 10 for any n.
    for (const std::size_t n : {3u, 10u, 1000u, 4097u}) {
        record r;
        r.minutes = " 0.1";
        r.direction = "Fr";
        const std::string bytes = history_test::archive(std::vector<record>(n, r));
        const history_test::temp_file file(bytes);
        for (const bool rounded : {false, true}) {
            const segmented_run run = summarise(file, bytes.size(), grouping::month, rounded, 3, 7);
            ASSERT_TRUE(run.result);
            EXPECT_EQ(run.result->totals.minutes_from,
                      rounded ? static_cast<double>(n) : static_cast<double>(n) / 10);
        }
        const summary s = summary_of_records(grouping::day, false, bytes);
        EXPECT_EQ(s.totals.minutes_from, static_cast<double>(n) / 10);
        if (n == 10) {
            EXPECT_EQ(s.totals.minutes_from, 1.0);
        }
    }
}

} // namespace
} // namespace nethist
