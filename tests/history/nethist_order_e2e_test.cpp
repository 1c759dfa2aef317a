// End-to-end tests of archives out of time order, as restored backups and archives merged by hand
// leave them: every summary counts each group's distinct nodes exactly, whatever the number of
// threads, and reads the archive once, so that a pipe will do; a large archive in time order,
// with its days shuffled and with all its records shuffled gives every summary byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::make;
using history_test::record;

const fs::path nethist = NETHIST_PATH;

// Calls of three days out of order: node 417 of Corvanet ("00417" and "  417") calls on
// 1994-03-14 again after a call of 1994-04-01 and one of another node on 1994-03-15.
const std::vector<record> out_of_order = {
    make("Corvanet", "00417", "94/04/01", "08:25:17", "To", " 12345K", "123456K", "1420", "17.3"),
    make("Corvanet", "00417", "94/03/14", "02:17:18", "To", "   304K", "   177K", "2400", " 5.8"),
    make("Meshlink", "00731", "94/03/15", "23:11:20", "Fr", "   267K", "   301K", "1200", " 7.3"),
    make("Meshlink", "00731", "94/03/14", "10:00:00", "To", "     9K", "    12K", "   0", " 0.4"),
    make("Corvanet", "  417", "94/03/14", "11:30:00", "Fr", "    20K", "    40K", "2400", " 1.0"),
    make("Tidewire", "00961", "94/04/01", "12:00:00", "To", "   100K", "    50K", "2400", " 2.0"),
};

// The dates are the earliest and latest in the archive, not those of its ends: the first and last
// records both bear 1994-04-01. Both end days count, so March 14 to 31 gives 18 days and April 1
// makes 19. The three tables below are built from this string and the rule, which must stay
// defined above them because constants of one file are initialized in order.
const std::string heading = "From: 1994-03-14 To: 1994-04-01 For: 19 days Network: ALL Node: "
                            "ALL Calls: ALL\n"
                            "================================================Times are actual "
                            "connect time==\n"
                            "                   *Data Transfer*        *Minutes*         *Calls*\n";
const std::string rule(79, '=');

// Node counts do not add up: the rows give 2, 1 and 2, but the grand total is 3, since a node seen
// on several days counts once. On 1994-03-14 the two spellings of node 417 are one node beside
// Meshlink's 731. A call at 0 cps stays out of the average, so that day shows 2400.0 and not
// 1600.0; the total is (1420 + 2400 + 1200 + 2400 + 2400) / 5 = 1964.0.
const std::string day_table =
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n" + heading +
    "Day              K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n" + rule +
    "\n"
    "1994-03-14          333      229 2400.0     6.2     1.0    2    1      3      2\n"
    "1994-03-15          267      301 1200.0     0.0     7.3    0    1      1      1\n"
    "1994-04-01        12445   123506 1910.0    19.3     0.0    2    0      2      2\n" +
    rule +
    "\n"
    "Grand Totals      13045   124036 1964.0    25.5     8.3    4    2      6      3\n" +
    rule + "\n";

// March joins two days of 2 and 1 nodes into 2, as 731 called on both. Its average is taken over
// calls and not over days: (2400 + 1200 + 2400) / 3 = 2000.0, where the mean of the two daily
// averages would be 1800.0.
const std::string month_table =
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n" + heading +
    "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n" + rule +
    "\n"
    "1994-03             600      530 2000.0     6.2     8.3    2    2      4      2\n"
    "1994-04           12445   123506 1910.0    19.3     0.0    2    0      2      2\n" +
    rule +
    "\n"
    "Grand Totals      13045   124036 1964.0    25.5     8.3    4    2      6      3\n" +
    rule + "\n";

// The same archive twice over, read from a pipe: twice the calls, the same nodes.
const std::string doubled_day_table =
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** /dev/stdin\n" + heading +
    "Day              K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n" + rule +
    "\n"
    "1994-03-14          666      458 2400.0    12.4     2.0    4    2      6      2\n"
    "1994-03-15          534      602 1200.0     0.0    14.6    0    2      2      1\n"
    "1994-04-01        24890   247012 1910.0    38.6     0.0    4    0      4      2\n" +
    rule +
    "\n"
    "Grand Totals      26090   248072 1964.0    51.0    16.6    8    4     12      3\n" +
    rule + "\n";

TEST(NethistOutOfOrder, EveryGroupCountsItsDistinctNodesAtAnyNumberOfThreads) {
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(out_of_order)}};
    for (const char* threads : {"1", "3", "8"}) {
        SCOPED_TRACE(std::string("NETHIST_THREADS=") + threads);
        // Only the first element spells out its type, from which the list's type is deduced. The
        // pointers spare a copy of each table.
        for (const auto& [by, table] : {std::pair{"day", &day_table}, {"month", &month_table}}) {
            e2e::scratch_dir dir;
            dir.write_all(files);
            const e2e::run_result result =
                e2e::run(nethist, {"--by", by}, dir.path(), {{"NETHIST_THREADS", threads}});
            EXPECT_EQ(result.out, *table);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
            // The run must leave the archive as it was and no other file beside it.
            EXPECT_EQ(dir.files(), files);
        }
    }
}

TEST(NethistOutOfOrder, APipedArchiveIsReadOnce) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the archive comes through a pipe of the shell";
    }
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(out_of_order)}};
    e2e::scratch_dir dir;
    dir.write_all(files);
    // The shell takes the argument after the command string as $0, and the quotes keep a program
    // path with spaces whole. A pipe cannot be rewound, so a second pass over the input would find
    // nothing.
    const e2e::run_result result =
        e2e::run("/bin/sh",
                 {"-c", "cat netlog.vtb netlog.vtb | \"$0\" --by day /dev/stdin", nethist.string()},
                 dir.path());
    EXPECT_EQ(result.out, doubled_day_table);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.files(), files);
}

enum class record_order { in_order, days_shuffled, shuffled };

// 150000 calls (two segments of a summary's threads and some), 100 a day from 1996 on, of
// 2000 node numbers in four networks, every amount a whole number; in time order, with the days in
// another order (each day's calls together), or every record anywhere.
std::string many_calls(record_order order) {
    // Tide is the beginning of Tidewire, so a comparison that stopped at the shorter name would
    // merge two networks.
    static const char* const networks[] = {"Corvanet", "Meshlink", "Tide", "Tidewire"};
    // The fixed seed, and draws that do not depend on the order asked for, give the same 150000
    // calls on every call of this function; shuffling starts only after the last one is made.
    std::mt19937 random(1996);
    std::vector<std::vector<std::string>> days(1500);
    char text[16];
    for (std::size_t day = 0; day < days.size(); ++day) {
        const int d = static_cast<int>(day); // the 28 first days of every month
        for (int i = 0; i < 100; ++i) {
            record r;
            r.network = networks[random() % 4];
            std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(random() % 2000));
            r.node = text;
            // A year here is 12 * 28 = 336 days. Day 335 is 96/12/28 and day 336 is 97/01/01; the
            // last, 1499, is 00/06/16, so the archive also crosses from year 99 to 00.
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", (96 + d / 336) % 100,
                          d % 336 / 28 + 1, d % 28 + 1);
            r.date = text;
            // 864 seconds is a hundredth of a day, so times rise within the day and stay inside
            // it: the last call, i = 99, is at 23:45:36.
            const int second = i * 864;
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                          second % 60);
            r.time = text;
            r.direction = random() % 5 == 0 ? "Fr" : "To";
            std::snprintf(text, sizeof text, "%6uK", static_cast<unsigned>(random() % 200000));
            r.sent = text;
            std::snprintf(text, sizeof text, "%4u", static_cast<unsigned>(random() % 3) * 1200);
            r.cps = text;
            // From 1 to 999 tenths, that is 0.1 to 99.9 minutes: never zero, and never wider than
            // the four characters of the field.
            const unsigned tenths = static_cast<unsigned>(random() % 999) + 1;
            std::snprintf(text, sizeof text, "%2u.%u", tenths / 10, tenths % 10);
            r.minutes = text;
            days[day].push_back(r.bytes());
        }
    }
    // Whole days move, so the calls inside each one keep their rising times.
    if (order == record_order::days_shuffled) {
        std::shuffle(days.begin(), days.end(), random);
    }
    std::vector<std::string> records;
    for (const std::vector<std::string>& day : days) {
        records.insert(records.end(), day.begin(), day.end());
    }
    if (order == record_order::shuffled) {
        std::shuffle(records.begin(), records.end(), random);
    }
    std::string bytes;
    for (const std::string& r : records) {
        bytes += r;
    }
    return bytes;
}

TEST(NethistOutOfOrder, EverySummaryTheSameInAnyOrderAtAnyNumberOfThreads) {
    const std::vector<std::vector<std::string>> outputs = {
        {"--by", "day"},  {"--by", "week"},           {"--csv", "--by", "day"},
        {"--by", "node"}, {"--json", "--by", "node"}, {"--by", "network", "--direction", "to"}};
    std::vector<std::string> expected; // in time order, one thread
    for (const record_order order :
         {record_order::in_order, record_order::days_shuffled, record_order::shuffled}) {
        SCOPED_TRACE("order " + std::to_string(static_cast<int>(order)));
        // One archive serves all 24 runs of an order, six summaries at four thread counts, and is
        // compared with its first contents after the last of them.
        const e2e::file_map files = {{"netlog.vtb", many_calls(order)}};
        e2e::scratch_dir dir;
        dir.write_all(files);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            SCOPED_TRACE(outputs[i][0] + " " + outputs[i][1]);
            for (const char* threads : {"1", "2", "7", "64"}) {
                SCOPED_TRACE(std::string("NETHIST_THREADS=") + threads);
                const e2e::run_result result =
                    e2e::run(nethist, outputs[i], dir.path(), {{"NETHIST_THREADS", threads}});
                EXPECT_EQ(result.err, "");
                EXPECT_EQ(result.status, 0);
                // True only in the first order at one thread, when output i is not yet stored. The
                // 71 - 5 = 66 other runs are compared with these six.
                if (expected.size() == i) {
                    expected.push_back(result.out);
                    // Guards the reference itself: without it, outputs that were all empty would
                    // agree with each other and pass.
                    EXPECT_GT(result.out.size(), 800u);
                }
                // A plain truth test keeps a failure short, where EXPECT_EQ would print both
                // outputs.
                EXPECT_TRUE(result.out == expected[i]) << "the outputs differ";
            }
        }
        EXPECT_EQ(dir.files(), files);
    }
}

} // namespace
