/*
 * Checks how log lines become the working file: a header with the period, then one fixed-width
 * record for each call, in the order of the sort key. Tests of the whole file give
 * make_sortnet_log a list of lines, as read_log_lines would return them, and get day_count as a
 * second result. The call lines come from call_line, whose columns the first test pins, since the
 * other expectations rest on them.
 */
#include "normaliser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "log_lines.h"

namespace vantor {
namespace {

using testing::call_line;
using lines = std::vector<std::string>;

TEST(Normaliser, CallLineColumns) {
    const std::string line = call_line("03/15/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "NETA");
    ASSERT_EQ(line, "03/15/94 12:07:30 To   101      12K       3K   960      1.5      NETA");
    // Minutes take columns 55 to 58, so their point stands in 57; the network, last in the line,
    // begins in 65.
    EXPECT_EQ(line[57], '.');
    EXPECT_EQ(line.substr(65), "NETA");
}

// The prefix is the network in 15 characters and the node number in 6, which are compared before
// the text of the line itself. Filling short lines with spaces keeps these places fixed.
TEST(Normaliser, SortKeyIsNetworkNodeAndTheLine) {
    const std::string line =
        call_line("03/15/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "NETA") + "\n";
    EXPECT_EQ(sort_key(line), "NETA              101" + line);
    // A line that ends before the node number still gets a prefix of exactly 21 characters.
    EXPECT_EQ(sort_key("short\n"), std::string(21, ' ') + "short\n");
    EXPECT_EQ(sort_key(""), std::string(21, ' '));
}

// The date is turned round to year, month, day: 03/15/94 becomes 940315/, the slash being the one
// after the day in the line. Fields past the end of a line are blank, so "1" leaves just the first
// character of the month, in column 22.
TEST(Normaliser, SortedRecordColumns) {
    const struct {
        const char* name;
        std::string line;
        std::string record;
    } cases[] = {
        {"call", call_line("03/15/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "NETA") + "\n",
         "NETA             101940315/ 12:07:30To    12K     3K 960 1.5"},
        {"network of 15 characters",
         call_line("12/31/99", "23:59:59", "Fm", 31234, 1, 22, 0, 10.0, "FifteenCharsNet"),
         "FifteenCharsNet31234991231/ 23:59:59Fm     1K    22K   010.0"},
        {"line ending early", "01/02/94 10:00:00 To   7\n",
         std::string(17, ' ') + "7  940102/ 10:00:00To" + std::string(22, ' ')},
        {"date only", "1", std::string(22, ' ') + "1" + std::string(37, ' ')},
    };
    for (const auto& c : cases) {
        const std::string record = sorted_record(c.line);
        EXPECT_EQ(record, c.record) << c.name;
        EXPECT_EQ(record.size(), sorted_record_width) << c.name;
        EXPECT_EQ(record[27], ' ') << c.name;
    }
}

TEST(Normaliser, EmptyLogGivesAnEmptyFileAndOneDay) {
    int day_count = 1;
    EXPECT_EQ(make_sortnet_log(lines{}, day_count), "");
    EXPECT_EQ(day_count, 1);
}

TEST(Normaliser, OneCallIsOneDay) {
    const std::string line =
        call_line("03/15/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "NETA") + "\n";
    // Starting from 0 shows that the call sets the count itself.
    int day_count = 0;
    EXPECT_EQ(make_sortnet_log(lines{line}, day_count),
              "From: 03/15/94 12:07:30 To: 03/15/94 12:07:30 For: 1 day Nodes: ALL\n"
              "NETA             101940315/ 12:07:30To    12K     3K 960 1.5\n");
    EXPECT_EQ(day_count, 1);
}

// Both end days count, so 12/31/93 to 01/01/94 is a difference of 1 and a period of 2. From
// carries the stamp of the last line and To that of the first, whichever date is later.
TEST(Normaliser, PeriodInEitherOrderAndAcrossTheCentury) {
    const struct {
        const char* first;
        const char* last;
        int days;
    } cases[] = {
        {"12/31/93", "01/01/94", 2},   {"01/01/94", "12/31/93", 2}, {"12/31/99", "01/01/00", 2},
        {"01/01/00", "12/31/99", 2},   {"02/28/00", "03/01/00", 3}, {"11/28/94", "12/01/94", 4},
        {"01/01/94", "01/01/95", 366},
    };
    for (const auto& c : cases) {
        const lines log = {call_line(c.first, "10:00:00", "To", 1, 1, 1, 1, 1.0, "N") + "\n",
                           call_line(c.last, "11:00:00", "To", 1, 1, 1, 1, 1.0, "N") + "\n"};
        EXPECT_EQ(period_days(log), c.days) << c.first << " " << c.last;
        int day_count = 0;
        const std::string text = make_sortnet_log(log, day_count);
        EXPECT_EQ(day_count, c.days);
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  std::string("From: ") + c.last + " 11:00:00 To: " + c.first +
                      " 10:00:00 For: " + std::to_string(c.days) + " days Nodes: ALL");
    }
}

TEST(Normaliser, StampsComeFromWhateverTheFirstAndLastLinesHold) {
    const std::string call = call_line("03/15/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "NETA");
    int day_count = 0;
    // A title line supplies its first 17 characters, whatever they hold.
    const std::string text = make_sortnet_log(
        lines{"Call log of node 115/42\n", call + "\n", "-- end of the call log --\n"}, day_count);
    // The stamp is columns 0 to 16, the place of date and time. These two texts hold no date, and
    // the period is then 1 day.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "From: -- end of the cal To: Call log of node  For: 1 day Nodes: ALL\n");
    // Only the call line is written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Normaliser, ShortFirstAndLastLinesLendTheirStampsToTheNearestFullLine) {
    const std::string first = call_line("03/14/94", "08:00:00", "To", 1, 1, 1, 1, 1.0, "N");
    const std::string full_width =
        call_line("03/16/94", "12:07:30", "To", 101, 12, 3, 960, 1.5, "FifteenCharsNet");
    ASSERT_EQ(full_width.size(), 80u);
    int day_count = 0;
    // A blank line first; the last call is 80 characters long, so its newline comes alone.
    std::string text = make_sortnet_log(lines{"\n", first + "\n", full_width, "\n"}, day_count);
    // Both bare newlines are passed over, so the stamps come from the 80-character line and the
    // first call, and 14 to 16 March counts as 3 days.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "From: 03/16/94 12:07:30 To: 03/14/94 08:00:00 For: 3 days Nodes: ALL\n");
    EXPECT_EQ(day_count, 3);
    // Without any full line the stamps are the short lines' texts filled with spaces.
    text = make_sortnet_log(lines{"first\n", "end"}, day_count);
    EXPECT_EQ(text, "From: end" + std::string(14, ' ') + " To: first" + std::string(12, ' ') +
                        " For: 1 day Nodes: ALL\n");
}

// The key compares character codes: a blank sorts before letters, so Star comes before StarNet,
// and N before n, so StarNet comes before Starnet. Node numbers are right-aligned, which puts 7
// before 20. The line text starts with the month, which puts 01/05/94 before 12/30/93.
TEST(Normaliser, SortsByNetworkThenNodeThenLineText) {
    const lines log = {
        call_line("03/02/94", "10:00:00", "To", 20, 1, 1, 1, 1.0, "Starnet") + "\n",
        call_line("12/30/93", "10:00:00", "To", 5, 1, 1, 1, 1.0, "Star") + "\n",
        call_line("01/05/94", "10:00:00", "To", 5, 1, 1, 1, 1.0, "Star") + "\n",
        call_line("03/02/94", "10:00:00", "To", 20, 1, 1, 1, 1.0, "StarNet") + "\n",
        call_line("03/02/94", "09:00:00", "To", 3, 1, 1, 1, 1.0, "9Net") + "\n",
        call_line("03/02/94", "10:00:00", "To", 20, 1, 1, 1, 1.0, "StarNet") + "\n",
        call_line("03/02/94", "10:00:00", "To", 7, 1, 1, 1, 1.0, "StarNet") + "\n",
        "-- not a call --\n",
    };
    int day_count = 0;
    const std::string text = make_sortnet_log(log, day_count);
    std::vector<std::string> networks_and_nodes;
    std::size_t at = text.find('\n') + 1;
    while (at < text.size()) {
        networks_and_nodes.push_back(text.substr(at, 26));
        // Checked before at moves on by one record and its newline; with a wrong width the later
        // pieces would be cut in the wrong places.
        ASSERT_EQ(text[at + sorted_record_width], '\n');
        at += sorted_record_width + 1;
    }
    const auto head = [](const char* network, int node, const char* yymmdd) {
        char text[32];
        std::snprintf(text, sizeof text, "%-15s%5d%s", network, node, yymmdd);
        return std::string(text);
    };
    EXPECT_EQ(networks_and_nodes, (std::vector<std::string>{
                                      head("9Net", 3, "940302"),
                                      head("Star", 5, "940105"), // January 94 before
                                      head("Star", 5, "931230"), // December 93
                                      head("StarNet", 7, "940302"),
                                      head("StarNet", 20, "940302"),
                                      head("StarNet", 20, "940302"), // identical lines adjacent
                                      head("Starnet", 20, "940302"),
                                  }));
}

TEST(Normaliser, KeepsTheFirst200Lines) {
    std::string log;
    for (int i = 1; i <= 250; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "01/%02d/94", (i - 1) % 28 + 1);
        log += call_line(date, "10:00:00", "To", i, 1, 1, 1, 1.0, "N") + "\r\n";
    }
    std::FILE* file = std::tmpfile();
    std::fwrite(log.data(), 1, log.size(), file);
    std::rewind(file);
    bool more = false;
    const lines stored = read_log_lines(file, more);
    std::fclose(file);
    ASSERT_EQ(stored.size(), net_log::analysed_lines);
    EXPECT_TRUE(more);
    EXPECT_EQ(stored.back().substr(0, 8), "01/04/94"); // line 200
    EXPECT_EQ(period_days(stored), 4);

    // Exactly 200 lines: nothing is dropped.
    file = std::tmpfile();
    // The 250 lines are equally long, as their numbers are padded, so this gives the bytes of
    // exactly 200 of them.
    std::fwrite(log.data(), 1, log.size() / 250 * 200, file);
    std::rewind(file);
    EXPECT_EQ(read_log_lines(file, more).size(), net_log::analysed_lines);
    // The first reading left more true, so the second has to set it to false itself.
    EXPECT_FALSE(more);
    std::fclose(file);
}

} // namespace
} // namespace vantor
