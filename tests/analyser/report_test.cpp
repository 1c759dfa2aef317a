/*
 * Checks the text of the report piece by piece, from the date to the grand totals. The blocks and
 * lines are written to a capture from totals given directly, without reading calls, and compared
 * with whole lines, so widths and decimals are pinned too. A traffic_totals lists K sent, K
 * received, the sum of cps, To minutes, From minutes, the number of calls in the cps sum, To calls
 * and From calls.
 */
#include "report.h"

#include <gtest/gtest.h>

#include "capture.h"

namespace vantor {
namespace {

using testing::capture;

// The weekday is worked out from the date, as the times given hold none. The case of 2038 lies one
// second past the last that a signed 32-bit count of seconds from 1970 can hold.
TEST(Report, DateTextHasTwoDigitDaysAndFourDigitYears) {
    EXPECT_EQ(date_text(testing::fixed_time()), "Thu Mar 03 09:05:07 1994\n");
    const struct {
        platform::local_time time;
        const char* text;
    } cases[] = {
        {{2026, 12, 22, 23, 5, 7}, "Tue Dec 22 23:05:07 2026\n"},
        {{2000, 2, 29, 0, 0, 0}, "Tue Feb 29 00:00:00 2000\n"},
        {{2038, 1, 19, 3, 14, 8}, "Tue Jan 19 03:14:08 2038\n"},
        {{1999, 12, 31, 23, 59, 59}, "Fri Dec 31 23:59:59 1999\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(date_text(c.time), c.text);
    }
}

// The two texts are 28 and 29 characters long, so 3 and 2 signs after them keep the lines equally
// long.
TEST(Report, HeaderBlockNamesTheKindOfTimes) {
    for (const int round_times : {0, 1}) {
        capture run(round_times);
        write_header_block(run.state, "From: header\n");
        EXPECT_EQ(
            run.report(),
            std::string("    ** NETWORK TRAFFIC SUMMARY ** Vantorel v1.3 ** Thu Mar 03 09:05:07 "
                        "1994\nFrom: header\n") +
                (round_times == 1 ? "===============================================Times "
                                    "rounded to next minute===\n"
                                  : "===============================================Times "
                                    "are actual connect time==\n") +
                "  *Identification*      *Data Transfer*          *Minutes*         *Calls*  "
                "  \n"
                "Node #  Network name  K-Sent K-Recd Av.cps    To  From  Total   To From "
                "Total \n" +
                std::string(78, '=') + "\n");
    }
}

// Negative amounts print as 0. With no calls in the cps sum the average shows the sum itself, here
// 100.0. The total of minutes is taken before rounding: 4.26 and 1.05 print as 4.3 and 1.1 but add
// up to 5.3. Ten million K outgrows its six places and moves the rest of the line two to the
// right.
TEST(Report, NodeLineHidesTotalsBelowTheThreshold) {
    const struct {
        traffic_totals totals;
        int round_times;
        const char* expected;
    } cases[] = {
        {{0.015, 0.02, 0, 0.019, 0.021, 0, 0, 0},
         0,
         "   101  NETA               0      0    0.0   0.0   0.0    0.0    0    0     0\n"},
        {{-5, 3, 100, -1, 2.5, 0, 1, 2},
         1,
         "   101  NETA               0      3  100.0     0     2      2    1    2     3\n"},
        {{1e7, 12345, 999, 4.26, 1.05, 3, 2, 1},
         0,
         "   101  NETA          10000000  12345  333.0   4.3   1.1    5.3    2    1     3\n"},
    };
    for (const auto& c : cases) {
        capture run(c.round_times);
        write_node_line(run.state, "   101", " NETA", c.totals);
        EXPECT_EQ(run.report(), c.expected);
    }
}

// The ratio block and totals line of a report, in order.
std::string totals_of(const traffic_totals& totals, double node_count, int round_times,
                      int day_count) {
    capture run(round_times, day_count);
    write_grand_totals(run.state, totals, node_count);
    return run.report();
}

const std::string rule = std::string(78, '=') + "\n";

// There are 79 K, 3 calls and 7 minutes, so K/CALL is 79 / 3 = 26.33 and K/MIN 79 / 7 = 11.29.
// NODE/DAY is the calls for each node and day, 3 / (2 * 2) = 0.75.
TEST(Report, WorkedExampleTotalsAndRatios) {
    const traffic_totals totals = {46, 33, 1440, 6, 1, 2, 2, 1};
    EXPECT_EQ(
        totals_of(totals, 2, 1, 2),
        rule + "    Grand Totals          46     33  720.0     6     1      7    2    1     3\n" +
            rule +
            "TOT. K:       79 | NODES:           2 | SNDK/RECK:   1.394 | SEND/NODE:  23.00\n"
            "K/CALL:    26.33 | K/NODE:      39.50 | CALLOUT/IN:   2.00 | RECD/NODE:  16.50\n"
            "K/MIN:     11.29 | MIN/NODE:    3.500 | MIN.OUT/IN:   6.00 | OUT/NODE:   1.000\n"
            "MIN/CALL:  2.333 | CALL/NODE:   1.500 | MIN/OUT:     3.000 | MIN/IN:     1.000\n"
            "CALL/DAY:   1.50 | NODE/DAY:     0.75 | SNDK/DAY:    23.00 | RECK/DAY:   16.50\n" +
            rule);
}

// K received of 0 becomes 0.01, From minutes become 0.1 and both call counts 0.1, and the ratios
// are worked with these: K/CALL is 0.01 / 0.2 = 0.05. The call counts still print as 0 in the
// totals line, while the From minutes show their 0.1.
TEST(Report, SubstitutesKeepEveryDivisorAboveZero) {
    // No sorted record at all: node count 0, no calls, no minutes, no K received.
    EXPECT_EQ(
        totals_of(traffic_totals{}, 0, 0, 1),
        rule + "    Grand Totals           0      0    0.0   0.0   0.1    0.1    0    0     0\n" +
            rule +
            "TOT. K:        0 | NODES:           1 | SNDK/RECK:   0.000 | SEND/NODE:   0.00\n"
            "K/CALL:     0.05 | K/NODE:       0.01 | CALLOUT/IN:   1.00 | RECD/NODE:   0.01\n"
            "K/MIN:      0.10 | MIN/NODE:    0.100 | MIN.OUT/IN:   0.00 | OUT/NODE:   0.100\n"
            "MIN/CALL:  0.500 | CALL/NODE:   0.200 | MIN/OUT:     0.000 | MIN/IN:     1.000\n"
            "CALL/DAY:   0.20 | NODE/DAY:     0.20 | SNDK/DAY:     0.00 | RECK/DAY:    0.01\n" +
            rule);
    // Only To calls, no From minutes, no K received; rounded times hide the 0.1 From minutes.
    const traffic_totals to_only = {50, 0.015, 0, 8, 0, 0, 4, 0};
    const std::string rounded = totals_of(to_only, 2, 1, 4);
    EXPECT_NE(
        rounded.find(
            "    Grand Totals          50      0    0.0     8     0      8    4    0     4\n"),
        std::string::npos);
    // The 0.015 K received is replaced as well: 50 / 0.01 = 5000, where 50 / 0.015 would give
    // 3333.333.
    EXPECT_NE(rounded.find("| SNDK/RECK: 5000.000 |"), std::string::npos);
    EXPECT_NE(rounded.find("| CALLOUT/IN:  40.00 |"), std::string::npos);
    EXPECT_NE(rounded.find("| MIN.OUT/IN:  80.00 |"), std::string::npos);
    EXPECT_NE(rounded.find("| MIN/IN:     1.000\n"), std::string::npos);
    EXPECT_NE(rounded.find("| RECK/DAY:    0.00\n"), std::string::npos);
    const std::string actual = totals_of(to_only, 2, 0, 4);
    EXPECT_NE(
        actual.find(
            "    Grand Totals          50      0    0.0   8.0   0.1    8.1    4    0     4\n"),
        std::string::npos);
    // Only From calls: To calls become 0.1.
    const std::string from_only = totals_of({10, 10, 0, 0, 5, 0, 0, 2}, 1, 0, 1);
    // The 0.1 is divided by the 2 From calls.
    EXPECT_NE(from_only.find("| CALLOUT/IN:   0.05 |"), std::string::npos);
    EXPECT_NE(from_only.find("| MIN/OUT:     0.000 |"), std::string::npos);
}

TEST(Report, EveryLineHasItsLength) {
    const traffic_totals totals = {46, 33, 1440, 6, 1, 2, 2, 1};
    const std::string text = totals_of(totals, 2, 1, 2);
    std::size_t start = 0;
    std::vector<std::size_t> lengths;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lengths.push_back(end - start);
        start = end + 1;
    }
    // Rule, totals line, rule, five ratio lines and the closing rule; the totals line is one
    // character shorter than the others.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{78, 77, 78, 78, 78, 78, 78, 78, 78}));
}

} // namespace
} // namespace vantor
