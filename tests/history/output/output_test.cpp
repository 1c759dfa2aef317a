// The writers on single calls and summaries: columns, quoting, widths.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output/call_output.h"
#include "output/csv_field.h"
#include "output/csv_output.h"
#include "output/output_text.h"
#include "output/summary_table.h"
#include "records.h"
#include "scratch.h"

namespace nethist {
namespace {

using test_support::captured;

// The line that `write` writes into a block writer of its own.
template <typename Write> std::string one_line(Write write) {
    // The writer gets no file, so the line stays in its block until write_to hands it over; the
    // callback has only to append its text.
    block_writer lines(nullptr);
    write(lines);
    return captured([&](std::FILE* f) { lines.write_to(f); });
}

// The bytes stand beside the call read from them, and before it, so that they live at least as
// long as the call does.
struct held_call {
    std::string bytes;
    call c;
};

// The record is read out of held.bytes rather than out of the temporary that r.bytes() returns, so
// what was read is still there when the call is written. A record of another kind fails the test
// but is returned all the same, since EXPECT_EQ does not stop.
held_call call_of(const history_test::record& r) {
    held_call held{r.bytes(), {}};
    EXPECT_EQ(read_call(record_bytes(held.bytes.data(), 60), held.c), record_kind::call);
    return held;
}

TEST(Text, CsvFieldsAndPlainNumbers) {
    EXPECT_EQ(csv_field("Tidewire"), "Tidewire");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    // A lone carriage return is reason enough for quotes, as a comma or a quote is, though it is
    // kept as it stands and not doubled.
    EXPECT_EQ(csv_field("a\rb"), "\"a\rb\"");
    EXPECT_EQ(csv_field(""), "");
    EXPECT_EQ(plain_number(304), "304");
    EXPECT_EQ(plain_number(12.5), "12.5");
    EXPECT_EQ(plain_number(5.8), "5.8");
    EXPECT_EQ(plain_number(0), "0");
    // Negative zero loses its sign, while -0.5 below keeps it.
    EXPECT_EQ(plain_number(-0.0), "0");
    EXPECT_EQ(plain_number(-1.5), "-1.5");
    EXPECT_EQ(plain_number(1234567), "1234567");
    // Beyond the range of a 64-bit integer (about 1.8e19), and still written in full digits
    // without an exponent.
    EXPECT_EQ(plain_number(1e20), "100000000000000000000");
    EXPECT_EQ(plain_number(-0.5), "-0.5");
    EXPECT_EQ(plain_number(0.1), "0.1");
    EXPECT_EQ(plain_number(9.0), "9");
    EXPECT_EQ(plain_number(0.25), "0.25");
    EXPECT_EQ(plain_number(123456.7), "123456.7");
}

// Whole numbers are written digit pair by digit pair; the same text as the general conversion.
TEST(Text, WholeNumbersAsTheGeneralConversionWritesThem) {
    // A fixed seed, so that a value that fails comes up again in the next run.
    std::mt19937 random(1994);
    // The ends of each digit count (9 and 10, 99 and 100, 999999 and 1000000), the values on both
    // sides of 2^32 and of 4e9, and two that are no plain whole number: a fraction and a negative.
    std::vector<double> values = {1,
                                  9,
                                  10,
                                  99,
                                  100,
                                  101,
                                  999999,
                                  1000000,
                                  4294967295.0,
                                  4294967296.0,
                                  3999999999.0,
                                  4e9,
                                  4e9 + 1,
                                  1e14 - 1,
                                  0.5,
                                  -7};
    for (int i = 0; i < 20000; ++i) {
        // The second draw shifts the first right by 0 to 31 bits, which spreads the values over
        // all lengths from one digit to ten. Unshifted, about 98 in 100 would have nine or ten
        // digits and short numbers would hardly be tried.
        values.push_back(static_cast<double>(random() >> (random() % 32)));
    }
    for (const double value : values) {
        char text[64];
        // Fixed format without a precision gives the shortest digits that read back to the same
        // value. No terminator is written, so the text ends at end.ptr.
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        EXPECT_EQ(plain_number(value), std::string(text, end.ptr)) << value;
    }
}

TEST(NetLogLine, EveryFieldInTheColumnVantorReads) {
    history_test::record r;
    r.network = "Tidewire";
    r.node = "00961";
    r.date = "94/03/14";
    r.time = "02:17:18";
    r.direction = "Fr";
    r.sent = "123456K";
    r.received = "   177K";
    r.cps = "2400";
    r.minutes = " 5.8";
    const held_call held = call_of(r);
    const std::string line = one_line([&](block_writer& w) { write_net_log_line(w, held.c); });
    EXPECT_EQ(line, "03/14/94 02:17:18 Fr 00961  123456K     177K  2400 cps  5.8 min  Tidewire\n");
    // The line again, field by field, so that a shifted column shows by its offset. Sent and
    // received are seven wide and keep the spaces they are padded with: received starts at 37 with
    // three of them.
    EXPECT_EQ(line.substr(0, 8), "03/14/94");
    EXPECT_EQ(line.substr(9, 8), "02:17:18");
    EXPECT_EQ(line.substr(18, 2), "Fr");
    EXPECT_EQ(line.substr(21, 5), "00961");
    EXPECT_EQ(line.substr(28, 7), "123456K");
    EXPECT_EQ(line.substr(37, 7), "   177K");
    EXPECT_EQ(line.substr(46, 4), "2400");
    EXPECT_EQ(line.substr(55, 4), " 5.8");
    // The minutes start at 55 and their point is the third character of the field, hence 57.
    EXPECT_EQ(line[57], '.');
    EXPECT_EQ(line.substr(65), "Tidewire\n");

    r.network = "InterzoneBackb"; // 14 characters: the line is 79 long, within vantor's 80
    const held_call longest = call_of(r);
    const std::string long_line =
        one_line([&](block_writer& w) { write_net_log_line(w, longest.c); });
    // The 80 counts the newline: 65 columns before the name, 14 of the name and one for the line's
    // end.
    EXPECT_EQ(long_line.size(), 80u);
}

// A control byte anywhere in the record, in any word, reaches the net.log line as a space: the
// line stays one line, the line of the record with a space there.
TEST(NetLogLine, ControlBytesAnywhereWrittenAsSpaces) {
    history_test::record r;
    r.network = "Tide\x81wire";
    const auto line_of = [](const std::string& bytes) {
        held_call held{bytes, {}};
        // A record that no longer reads as a call gives an empty line, which the loop below takes
        // as nothing to compare.
        if (read_call(record_bytes(held.bytes.data(), 60), held.c) != record_kind::call) {
            return std::string(); // a date, a time or the minutes' point no longer read
        }
        std::string line = one_line([&](block_writer& w) { write_net_log_line(w, held.c); });
        line.pop_back(); // the newline, then the spaces before it
        // Spaces at the end are cut from both lines, since a control byte written as a space may
        // end the line where a space in the record leaves nothing. With nothing but spaces, npos +
        // 1 is 0 and the result is empty.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    int calls = 0;
    for (std::size_t place = 0; place < 60; ++place) {
        for (const char control : {'\x00', '\x0A', '\x0D', '\x1A', '\x1B', '\x1F', '\x7F'}) {
            std::string bytes = r.bytes();
            // The space goes in first to get the expected line, then the control byte takes the
            // same place.
            bytes[place] = ' ';
            const std::string expected = line_of(bytes);
            bytes[place] = control;
            const std::string line = line_of(bytes);
            if (!line.empty()) {
                ++calls;
                EXPECT_EQ(line, expected) << "record byte " << place;
            }
        }
    }
    // Of 60 places by 7 control bytes, 420 records, more than 280 must have been read and
    // compared; otherwise the loop could pass by skipping them.
    EXPECT_GT(calls, 7 * 40);
}

TEST(ListAndCsv, OneCall) {
    history_test::record r;
    r.network = "Net,work";
    r.node = "  417";
    r.date = "00/02/29";
    r.time = "23:59:59";
    // In small letters this is not taken for To: the lines below show From.
    r.direction = "to";
    r.sent = "  12.5K";
    r.received = " 10380K";
    r.cps = "   0";
    // Rounded minutes go up to the next whole minute, not to the nearest: 12.1 becomes 13.
    r.minutes = "12.1";
    const held_call held = call_of(r);
    shown_names names(text_encoding::automatic);
    EXPECT_EQ(one_line([&](block_writer& w) { write_list_line(w, held.c, false, names); }),
              "2000-02-29 23:59:59 From 00417 Net,work           12.5    10380      0    12.1\n");
    EXPECT_EQ(one_line([&](block_writer& w) { write_list_line(w, held.c, true, names); }),
              "2000-02-29 23:59:59 From 00417 Net,work           12.5    10380      0      13\n");
    EXPECT_EQ(one_line([&](block_writer& w) { write_csv_call(w, held.c, false, names); }),
              "2000-02-29,23:59:59,From,00417,\"Net,work\",12.5,10380,0,12.1\n");
    EXPECT_EQ(one_line([&](block_writer& w) { write_csv_call(w, held.c, true, names); }),
              "2000-02-29,23:59:59,From,00417,\"Net,work\",12.5,10380,0,13\n");
}

// A run gathers the lines in blocks: the same bytes as the lines written one by one, across the
// ends of the blocks, for calls of every field shape.
TEST(ListAndCsv, BlocksOfLinesEqualTheLinesOneByOne) {
    std::mt19937 random(1994);
    // Three of the 21 characters are spaces, so about one in seven drawn is blank. The rest make
    // numbers whole, broken or signed, and the comma and the quote make names that CSV must quote.
    const std::string alphabet = "   0123456789K.-+e,\"x";
    const auto field = [&](std::size_t width) {
        std::string text;
        for (std::size_t i = 0; i < width; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        return text;
    };
    std::vector<held_call> calls;
    for (int i = 0; i < 3000; ++i) {
        history_test::record r;
        r.network = i % 3 == 0 ? field(14) : "Corvanet";
        r.node = i % 5 == 0 ? field(5) : std::to_string(10000 + i);
        r.direction = i % 2 == 0 ? "To" : "Fr";
        r.sent = field(7);
        r.received = "  " + std::to_string(random() % 100000);
        // Brings the field to its seven characters: 417 becomes two spaces, 417 and KK, while
        // 12345 fills the field and has no K at all.
        r.received.resize(7, 'K');
        r.cps = field(4);
        r.minutes = field(4);
        // call_of expects every record to read as a call, and the minutes need their point in this
        // place for that, so it is set over whatever was drawn.
        r.minutes[2] = '.';
        calls.push_back(call_of(r));
    }
    shown_names names(text_encoding::automatic);
    for (const bool rounded : {false, true}) {
        const std::string one_by_one = captured([&](std::FILE* f) {
            for (const held_call& held : calls) {
                block_writer line(f); // a block of its own for each line
                write_csv_call(line, held.c, rounded, names);
            }
        });
        const std::string in_blocks = captured([&](std::FILE* f) {
            // Nothing calls write_to here: what the writer still holds reaches f when it goes out
            // of scope, at the end of this function.
            block_writer lines(f);
            for (const held_call& held : calls) {
                write_csv_call(lines, held.c, rounded, names);
            }
        });
        // Guards the test itself: the text must pass 65536 bytes, about 22 a line for 3000 calls,
        // or it would say little about the ends of blocks.
        EXPECT_GT(one_by_one.size(), std::size_t{64} << 10);
        EXPECT_EQ(in_blocks, one_by_one);

        std::string list_one_by_one;
        for (const held_call& held : calls) {
            const std::string line =
                one_line([&](block_writer& w) { write_list_line(w, held.c, rounded, names); });
            list_one_by_one += line;
            // The minutes as printf writes them, whatever their shape.
            char minutes[64];
            std::snprintf(minutes, sizeof minutes, rounded ? " %7.0f\n" : " %7.1f\n",
                          rounded ? held.c.rounded_minutes : held.c.minutes);
            // Without this, a line shorter than the minutes would make the subtraction below wrap
            // round and substr throw.
            ASSERT_GE(line.size(), std::strlen(minutes));
            // The 7 in the format is a least width, so the end of the line is measured from the
            // printed text: nine characters for 12.1, with the leading space and the newline, and
            // more for a longer number.
            EXPECT_EQ(line.substr(line.size() - std::strlen(minutes)), minutes) << line;
        }
        const std::string list_in_blocks = captured([&](std::FILE* f) {
            block_writer lines(f);
            for (const held_call& held : calls) {
                write_list_line(lines, held.c, rounded, names);
            }
        });
        EXPECT_EQ(list_in_blocks, list_one_by_one);
    }
}

// A summary of a single row, which serves as the totals too, so a table shows the same figures in
// the row and in Grand Totals.
summary sample_summary(grouping by) {
    summary s;
    s.by = by;
    summary_row row;
    // Months counted through the years with January as 0: 1994 * 12 + 2 = 23930 is March 1994, as
    // the name of the month row says.
    row.group = 1994 * 12 + 2;
    row.name = by == grouping::node ? "00417" : "1994-03"; // node or network rows
    row.network = by == grouping::node ? "InterzoneBackb" : "";
    row.calls_to = 20;
    row.calls_from = 13;
    row.k_sent = 14170;
    row.k_received = 10014;
    row.minutes_to = 205.1;
    row.minutes_from = 111.7;
    row.cps_average = 1509.0909;
    row.nodes = 12;
    row.first_day = day_number({1994, 3, 14});
    // Both days count: the 14th to the 16th is shown as 3 days.
    row.last_day = day_number({1994, 3, 16});
    s.rows = {row};
    s.totals = row;
    return s;
}

TEST(SummaryTable, LinesStayWithinTheirWidth) {
    for (const grouping by : {grouping::month, grouping::node}) {
        const std::string table = captured(
            [&](std::FILE* f) { write_summary_table(f, sample_summary(by), "netlog.vtb", {}); });
        const std::size_t width = by == grouping::node ? 100 : 79;
        std::size_t start = 0;
        int lines = 0;
        while (start < table.size()) {
            const std::size_t end = table.find('\n', start);
            EXPECT_LE(end - start, width) << table.substr(start, end - start);
            start = end + 1;
            ++lines;
        }
        // Six lines of heading, the one row, a rule, the totals and the closing rule.
        EXPECT_EQ(lines, 10);
    }
}

TEST(SummaryTable, ColumnsUnderTheirHeadings) {
    const std::string table = captured([](std::FILE* f) {
        // The selection only fills the second heading line here. The summary is not filtered by
        // it, so the 13 calls From still stand in the table under "Calls: To".
        selection s;
        s.network_prefix = "Cor";
        s.node_number = 417;
        s.direction = direction_choice::to;
        write_summary_table(f, sample_summary(grouping::month), "netlog.vtb", s);
    });
    EXPECT_EQ(table,
              "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
              "From: 1994-03-14 To: 1994-03-16 For: 3 days Network: Cor* Node: 00417 Calls: To\n"
              "================================================Times are actual connect time==\n"
              "                   *Data Transfer*        *Minutes*         *Calls*\n"
              "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
              "===============================================================================\n"
              "1994-03           14170    10014 1509.1   205.1   111.7   20   13     33     12\n"
              "===============================================================================\n"
              "Grand Totals      14170    10014 1509.1   205.1   111.7   20   13     33     12\n"
              "===============================================================================\n");
}

TEST(SummaryCsv, HeadingsAndRows) {
    EXPECT_EQ(captured([](std::FILE* f) { write_summary_csv(f, sample_summary(grouping::month)); }),
              "month,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
              "cps_average,nodes\n"
              "1994-03,20,13,33,14170,10014,205.1,111.7,1509.1,12\n");
    summary rounded = sample_summary(grouping::node);
    // The sums of minutes are rounded to the nearest whole, 205.1 to 205 and 111.7 to 112, unlike
    // the minutes of a single call, which go up.
    rounded.rounded = true;
    EXPECT_EQ(captured([&](std::FILE* f) { write_summary_csv(f, rounded); }),
              "node,network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
              "cps_average,first_date,last_date\n"
              "00417,InterzoneBackb,20,13,33,14170,10014,205,112,1509.1,1994-03-14,1994-03-16\n");
}

} // namespace
} // namespace nethist
