/*
 * Checks how sorted records are read and summed into node lines and grand totals. The first tests
 * call the field readers on single texts; the rest build a working file from header and record(),
 * run accumulate_calls on it through accumulate(), and compare the report, the console text and
 * the node counter. Records are laid out by column, so record() has to agree with the columns the
 * readers use.
 */
#include "accumulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "capture.h"

namespace vantor {
namespace {

using testing::capture;
using testing::file_holding;

// The width is fixed: "12.59" gives 12.5 because the fifth character is not read. Reading stops at
// the first character that is no part of a number, so " 7K " gives 7 and "K12 " gives 0, and a
// column past the end of the line gives 0 too.
TEST(Accumulation, FieldValueReadsExactlyFourCharacters) {
    const struct {
        const char* line;
        std::size_t column;
        double expected;
    } cases[] = {
        {"  12", 0, 12},   {"12.5", 0, 12.5},  {"    ", 0, 0},      {"  .0", 0, 0},
        {"-1.5", 0, -1.5}, {"12.59", 0, 12.5}, {"xx1234", 2, 1234}, {"1", 0, 1},
        {"ab", 5, 0},      {" 7K ", 0, 7},     {"1e2 ", 0, 100},    {"K12 ", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(field_value(c.line, c.column), c.expected) << '"' << c.line << '"';
    }
}

// Seven characters are six places for the number and one for the K. "1234567890" gives 1234567,
// and in " +12345K", read from column 1, the sign takes the first of the seven.
TEST(Accumulation, KilobyteValueReadsTheWholeSevenCharacterField) {
    const struct {
        const char* line;
        std::size_t column;
        double expected;
    } cases[] = {
        {" 12345K", 0, 12345},  {"123456K", 0, 123456}, {"   304K", 0, 304},
        {"    12K", 0, 12},     {"       ", 0, 0},      {"  -304K", 0, -304},
        {" +12345K", 1, 12345}, {" -9999K", 0, -9999},  {"1234567890", 0, 1234567},
        {"xx 12.5K", 2, 12.5},  {"  1e3K ", 0, 1000},   {" 12", 0, 12},
        {"K123456", 0, 0},      {"ab", 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kilobyte_value(c.line, c.column), c.expected) << '"' << c.line << '"';
    }
    // Under 10,000 K the first two characters are blanks and the whole field gives what its
    // four middle characters give.
    for (const char* field : {"   304K", "    12K", "  9999K", "     0K", "  12.5K", "       "}) {
        EXPECT_EQ(kilobyte_value(field, 0), field_value(field, 2)) << '"' << field << '"';
    }
}

// A fraction takes the value to the next whole minute: "12.1" gives 13 and " 0.4" gives 1, while
// "12.0" stays 12. The negative text stands apart: "-1.5" gives 1, where a plain ceiling would
// give -1.
TEST(Accumulation, RoundedMinutesRoundUpToWholeMinutes) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.0", 12}, {"12.1", 13}, {" 0.4", 1}, {" 0.0", 0},  {"  .0", 0},
        {"-1.5", 1},  {"12.5", 13}, {"    ", 0}, {"  12", 12}, {" 9.9", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rounded_minutes(c.text, 0), c.expected) << '"' << c.text << '"';
    }
}

// A sorted record as the normaliser writes it.
std::string record(const char* network, const char* node, const char* direction, const char* k_sent,
                   const char* k_recd, const char* cps, const char* minutes) {
    // These sixty characters put the point of the minutes in column 58. The widths are minimums,
    // so a longer argument would push the later fields to the right.
    char line[80];
    std::snprintf(line, sizeof line, "%-15s%5s940315/ 12:07:30%-2s%6sK%6sK%4s%4s\n", network, node,
                  direction, k_sent, k_recd, cps, minutes);
    return line;
}

struct accumulated {
    std::string report;
    std::string console;
    int node_counter;
};

accumulated accumulate(const std::string& sortnet, int round_times = 0) {
    capture run(round_times);
    std::FILE* file = file_holding(sortnet);
    accumulate_calls(run.state, file);
    std::fclose(file);
    // Read out while run still lives, because its destructor closes the files the two texts come
    // from.
    return {run.report(), run.console(), run.state.node_counter};
}

// The node lines of a report: the lines before the rule that opens the totals.
std::vector<std::string> node_lines(const std::string& report) {
    std::vector<std::string> result;
    const std::string rule(78, '=');
    std::size_t at = report.find(rule + "\n" + std::string(4, ' ') + "Grand");
    // The search back from the totals finds the rule that closes the header block, and 79 steps
    // over its 78 signs and the newline. A report without a header block has no such rule, and its
    // node lines begin at 0.
    std::size_t start = report.rfind(rule + "\n", at - 1);
    start = start == std::string::npos ? 0 : start + 79;
    if (at < start) {
        start = 0;
    }
    while (start < at) {
        const std::size_t end = report.find('\n', start);
        result.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

const std::string header = "From: 03/15/94 12:07:30 To: 03/14/94 10:00:00 For: 2 days Nodes: ALL\n";

TEST(Accumulation, HeaderLineWritesTheHeaderBlockAndEchoesIt) {
    const accumulated a = accumulate(header, 1);
    EXPECT_EQ(a.console,
              header + "Times rounded to next minute\nProcessing calls, please wait.....\r");
    EXPECT_EQ(a.report.substr(0, a.report.find('\n') + 1),
              "    ** NETWORK TRAFFIC SUMMARY ** Vantorel v1.3 ** Thu Mar 03 09:05:07 1994\n");
    EXPECT_EQ(
        node_lines(a.report),
        (std::vector<std::string>{"       " + std::string(15, ' ') +
                                  "     0      0    0.0     0     0      0    0    0     0"}));
    EXPECT_NE(a.report.find("| NODES:           1 |"), std::string::npos);
}

TEST(Accumulation, StarInTheHeaderMarksTheEmptyNode) {
    const std::string starred =
        "From: 03/15/94*12:07:30 To: 03/14/94 10:00:00 For: 2 days Nodes: ALL\n";
    // The star stands in column 14, which in a sorted record holds the fifteenth character of the
    // network name, and it comes out as the first character of the node line.
    const accumulated a = accumulate(starred);
    EXPECT_EQ(node_lines(a.report)[0].substr(0, 8), "*       ");
    // A sorted record replaces it.
    const accumulated b =
        accumulate(starred + record("NETA", "101", "To", "1", "1", "  10", " 1.0"));
    EXPECT_EQ(node_lines(b.report)[0].substr(0, 12), "   101  NETA");
}

TEST(Accumulation, EmptyWorkingFileGivesOneEmptyNodeLineAndTotals) {
    const accumulated a = accumulate("");
    EXPECT_EQ(a.console, "");
    EXPECT_EQ(a.node_counter, 1);
    EXPECT_EQ(a.report.substr(0, 79),
              "       " + std::string(15, ' ') +
                  "     0      0    0.0   0.0   0.0    0.0    0    0     0\n" +
                  std::string(1, '='));
    EXPECT_NE(a.report.find("| NODES:           1 |"), std::string::npos);
}

TEST(Accumulation, NodesChangeWithTheKeyOfNetworkAndNodeNumber) {
    const std::string sortnet = header + record("NETA", "101", "To", "12", "3", " 960", " 1.5") +
                                record("NETA", "101", "to", "4", "20", "   0", " 0.4") +
                                record("NETA", "202", "Fm", "1", "1", "   0", "12.1") +
                                record("NETB", "202", "To", "30", "10", " 480", " 3.2");
    const accumulated actual = accumulate(sortnet, 0);
    // NETA 101 adds up to 12 + 4 = 16 K sent and 3 + 20 = 23 received. Its average stays 960.0
    // because the call with 0 cps is not counted, and the call marked "to" in small letters goes
    // to the From columns with its 0.4 minutes.
    EXPECT_EQ(node_lines(actual.report),
              (std::vector<std::string>{
                  "   101  NETA              16     23  960.0   1.5   0.4    1.9    1    1     2",
                  "   202  NETA               1      1    0.0   0.0  12.1   12.1    0    1     1",
                  "   202  NETB              30     10  480.0   3.2   0.0    3.2    1    0     1",
              }));
    EXPECT_EQ(actual.node_counter, 4);
    const accumulated rounded = accumulate(sortnet, 1);
    EXPECT_EQ(node_lines(rounded.report)[1],
              "   202  NETA               1      1    0.0     0    13     13    0    1     1");
}

TEST(Accumulation, KilobytesOfFiveAndSixDigitsReachTheNodeLineAndTotals) {
    const std::string sortnet = header +
                                record("NETA", "101", "To", "12345", "304", "2400", "87.8") +
                                record("NETA", "101", "Fm", "6", "123456", "9600", "99.9") +
                                record("NETB", "7", "To", "-20", "  12", "    ", " 1.0");
    const accumulated a = accumulate(sortnet, 0);
    EXPECT_EQ(node_lines(a.report),
              (std::vector<std::string>{
                  "   101  NETA           12351 123760 6000.0  87.8  99.9  187.7    1    1     2",
                  "     7  NETB               0     12    0.0   1.0   0.0    1.0    1    0     1",
              }));
    // The -20 of NETB prints as 0 in its node line but still counts in the totals: 12345 + 6 - 20
    // = 12331.
    EXPECT_NE(a.report.find("    Grand Totals       12331 123772"), std::string::npos);
}

TEST(Accumulation, ColonInColumnFourMakesAHeaderEvenWithAPoint) {
    std::string line = record("NETA", "101", "To", "1", "1", "  10", " 1.0");
    // The point in column 58 stays, so the colon has to win over it for the line to be echoed.
    line[4] = ':';
    const accumulated a = accumulate(line);
    EXPECT_EQ(a.console.substr(0, line.size()), line);
    EXPECT_EQ(a.node_counter, 1); // no sorted record was seen
}

TEST(Accumulation, FullNetworkNameShowsItsLastCharacterInTheNodeColumn) {
    const accumulated a =
        accumulate(record("FifteenCharsNet", "31234", "To", "1", "1", "  10", " 1.0"));
    // The node field starts at column 14 and shows the t that ends the name, then 31234; the name
    // itself is cut to fourteen characters.
    EXPECT_EQ(node_lines(a.report)[0].substr(0, 22), "t31234  FifteenCharsNe");
}

TEST(Accumulation, LinesThatAreNeitherHeaderNorRecordAreSkipped) {
    std::string no_point = record("NETA", "101", "To", "1", "1", "  10", " 1.0");
    no_point[58] = ',';
    const accumulated a = accumulate(no_point + "junk\n" + std::string(200, 'x') + "\n");
    EXPECT_EQ(a.node_counter, 1); // no sorted record was seen
}

} // namespace
} // namespace vantor
