/*
 * Checks how the fields of one fixed-width record become a call. A test sets the fields of a
 * record, read() lays them out as bytes and hands these to read_call, and the record_kind it
 * returns decides whether the call's fields are looked at. field_amount, which reads one decimal
 * field under an upper bound, is tested alone first and then serves as the reference for
 * read_call's amounts. The last two tests compare read_call with slower readings on pseudo-random
 * fields from a fixed seed, so that a failure comes back on the next run.
 */
#include "archive/call_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include "decimal_number.h"
#include "records.h"

namespace nethist {
namespace {

using history_test::record;

// The caller owns the bytes, so they outlive this function and are still there while the test
// looks at the call. Each call of read() replaces them, so a call and its bytes belong together.
record_kind read(const record& r, call& c, std::string& bytes) {
    bytes = r.bytes();
    return read_call(record_bytes(bytes.data(), record_layout::record_size), c);
}

TEST(FieldAmount, ReadsDecimalNumbersAndRefusesWhatCannotBeRight) {
    // Negative amounts are refused, so -1 cannot be mistaken for a value that was read.
    constexpr double no = -1; // no amount: it cannot be right
    const struct {
        const char* text;
        // The bound is part of the case: "9999999" passes under largest_kilobytes, while "1e7K",
        // one more, is refused.
        double largest;
        double value;
    } cases[] = {
        {"  12", 9999, 12},
        {"12.5", 9999, 12.5},
        {"    ", 9999, 0},
        {"   304K", largest_kilobytes, 304},
        {" 10380K", largest_kilobytes, 10380},
        {"9999999", largest_kilobytes, 9999999},
        {"+.5 ", 9999, 0.5},
        {". 5 ", 9999, 0},
        {"1e3 ", 9999, 1000},
        {"12.5.", 9999, 12.5},
        {"\t 7K", 9999, 7},
        {"K123", 9999, 0},
        {"0x1A", 9999, 0},
        {"0x10K", largest_kilobytes, 0},
        {" inf", 9999, 0},
        {"  -infK", largest_kilobytes, 0},
        {"nanK", largest_kilobytes, 0},
        {"nan.", 9999, 0},
        {" -1.5", 9999, no},
        {"-5K", largest_kilobytes, no},
        {"-0.0", 9999, 0},
        {"1e300K", largest_kilobytes, no},
        {"1e999K", largest_kilobytes, no},
        {"9e99", largest_rate, no},
        {"1e7K", largest_kilobytes, no},
        {"99.9", largest_minutes, 99.9},
    };
    for (const auto& c : cases) {
        // Text that starts with no number counts as 0 and is not refused; only a negative or too
        // large amount gives an empty result. Reading stops at the first character that cannot
        // continue the number, so "12.5." gives 12.5 and "0x1A" gives 0, where strtod would read
        // hexadecimal 26.
        EXPECT_EQ(field_amount(c.text, c.largest).value_or(no), c.value) << c.text;
    }
    // -0.0 equals 0 in the comparison above, so the sign needs a check of its own. A refusal would
    // fail here too, as -1 has its sign bit set.
    EXPECT_FALSE(std::signbit(field_amount("-0.0", largest_minutes).value_or(no)));
}

TEST(FieldAmount, EqualsStrtodOnEveryPlainDecimal) {
    for (int i = 0; i < 100000; i += 7) {
        char text[16];
        // The last digit of i becomes the tenth: 12345 gives "1234.5" and 7 gives "   0.7". With i
        // below 100000 the text is six characters wide.
        std::snprintf(text, sizeof text, "%4d.%d", i / 10, i % 10);
        // The doubles must be equal to the last bit, with no tolerance. An empty result equals no
        // double, so a refusal fails as well.
        EXPECT_EQ(field_amount(text, largest_kilobytes), std::strtod(text, nullptr)) << text;
    }
}

TEST(ReadCall, TakesTheFieldsOfACall) {
    record r;
    r.network = "Tidewire";
    r.node = "  961";
    r.date = "94/03/16";
    r.time = "15:36:02";
    r.direction = "To";
    r.sent = "123456K";
    r.received = "  12.5K";
    r.cps = "1650";
    r.minutes = "12.1";
    std::string bytes;
    call c;
    ASSERT_EQ(read(r, c, bytes), record_kind::call);
    EXPECT_EQ(iso_date(c.date), "1994-03-16");
    // Seconds since midnight, here 56162.
    EXPECT_EQ(c.seconds, 15 * 3600 + 36 * 60 + 2);
    EXPECT_TRUE(c.to_call);
    EXPECT_EQ(c.network(), "Tidewire");
    // The text is padded with zeros to five digits although the record holds blanks, so both ways
    // of writing a node give the same text.
    EXPECT_EQ(c.node_text(), "00961");
    EXPECT_EQ(c.node_number, 961);
    EXPECT_EQ(c.k_sent, 123456);
    EXPECT_EQ(c.k_received, 12.5);
    EXPECT_EQ(c.cps, 1650);
    EXPECT_EQ(c.minutes, 12.1);
    // A started minute counts as a whole one: 12.1 becomes 13.
    EXPECT_EQ(c.rounded_minutes, 13);
}

// Years 80 to 99 fall in the 1900s and 00 to 79 in the 2000s. A month outside 1 to 12, a day
// outside 1 to 31, an impossible time or a wrong separator means the record has lost its place. A
// day that only its month lacks, such as 94/02/30, is a bad stamp instead.
TEST(ReadCall, CenturyWindowAndRealDates) {
    const struct {
        const char* date;
        const char* time;
        const char* iso; // nullptr: no real date; "": no record (no date and time by the rule)
    } cases[] = {
        {"80/01/01", "00:00:00", "1980-01-01"}, {"99/12/31", "23:59:59", "1999-12-31"},
        {"00/01/01", "00:00:00", "2000-01-01"}, {"00/02/29", "12:00:00", "2000-02-29"},
        {"79/12/31", "12:00:00", "2079-12-31"}, {"96/02/29", "12:00:00", "1996-02-29"},
        {"94/02/29", "12:00:00", nullptr},      {"94/13/01", "12:00:00", ""},
        {"94/00/10", "12:00:00", ""},           {"94/04/31", "12:00:00", nullptr},
        {"94/03/00", "12:00:00", ""},           {"9a/03/14", "12:00:00", ""},
        {"  /03/14", "12:00:00", ""},           {"94/03/14", "24:00:00", ""},
        {"94/03/14", "12:60:00", ""},           {"94/03/14", "12:00:60", ""},
        {"94/03/14", "1 :00:00", ""},           {"94-03-14", "12.00.00", ""},
        {"94/03/32", "12:00:00", ""},           {"94/02/30", "23:59:59", nullptr},
        {"94x03x05", "12:00:00", ""},           {"94/03/05", "12a00b00", ""},
    };
    for (const auto& t : cases) {
        record r;
        r.date = t.date;
        r.time = t.time;
        std::string bytes;
        call c;
        const record_kind kind = read(r, c, bytes);
        // This test must come first, since the next one dereferences the pointer.
        if (t.iso == nullptr) {
            EXPECT_EQ(kind, record_kind::bad_stamp) << t.date << " " << t.time;
        } else if (*t.iso == '\0') {
            EXPECT_EQ(kind, record_kind::lost_place) << t.date << " " << t.time;
        } else {
            ASSERT_EQ(kind, record_kind::call) << t.date << " " << t.time;
            EXPECT_EQ(iso_date(c.date), t.iso);
        }
    }
}

TEST(ReadCall, ACallHasTheDecimalPointOfItsMinutes) {
    // Only the point in the third character counts, not the characters around it: "ab.c" is a
    // call, while "5.80", with its point one place earlier, is not.
    for (const char* minutes : {" 5.8", "  .0", "-1.5", "ab.c"}) {
        record r;
        r.minutes = minutes;
        std::string bytes;
        call c;
        EXPECT_EQ(read(r, c, bytes), record_kind::call) << minutes;
    }
    for (const char* minutes : {"  58", "5.80", "    ", "5 8 "}) {
        record r;
        r.minutes = minutes;
        r.date = "94/02/30"; // no real date, not looked at: the record is no call
        std::string bytes;
        call c;
        EXPECT_EQ(read(r, c, bytes), record_kind::not_call) << minutes;
    }
}

TEST(ReadCall, DirectionToExactlyAndNodesByNumber) {
    const struct {
        const char* direction;
        bool to;
    } directions[] = {{"To", true}, {"to", false}, {"TO", false}, {"Fr", false}, {"  ", false}};
    for (const auto& d : directions) {
        record r;
        r.direction = d.direction;
        std::string bytes;
        call c;
        ASSERT_EQ(read(r, c, bytes), record_kind::call);
        EXPECT_EQ(c.to_call, d.to) << d.direction;
    }
    // Blanks around the digits do not matter, so "  417" and "417  " are one node. A blank between
    // digits or a letter makes the field no number: node_number is -1 and the text stays as it
    // stands.
    const struct {
        const char* node;
        const char* text;
        int number;
    } nodes[] = {{"00417", "00417", 417}, {"  417", "00417", 417},   {"417  ", "00417", 417},
                 {"    0", "00000", 0},   {"99999", "99999", 99999}, {" 4 17", " 4 17", -1},
                 {"ABCDE", "ABCDE", -1},  {"     ", "     ", -1}};
    for (const auto& n : nodes) {
        record r;
        r.node = n.node;
        std::string bytes;
        call c;
        ASSERT_EQ(read(r, c, bytes), record_kind::call);
        EXPECT_EQ(c.node_text(), n.text) << n.node;
        EXPECT_EQ(c.node_number, n.number) << n.node;
    }
}

} // namespace
} // namespace nethist

namespace nethist {
namespace {

// The fast readings of read_call give what the general ones give, on fields of every shape.
TEST(ReadCall, FastReadingsEqualTheGeneralOnes) {
    // The six blanks make a blank as likely as 6 in 22, so that many fields have the padding of
    // real ones.
    const std::string alphabet = "      0123456789K.-+ex";
    std::mt19937 random(1994);
    const auto field = [&](std::size_t width) {
        std::string text;
        for (std::size_t i = 0; i < width; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        history_test::record r;
        r.sent = field(7);
        // Every other record gets a plain whole number, a shape that random characters seldom
        // give.
        r.received = i % 2 == 0 ? field(7) : "  " + std::to_string(i % 100000);
        // Fills the field to its seven characters: 4321 becomes "  4321K", 19999 fills it without
        // a K, and a random field has its length already.
        r.received.resize(7, 'K');
        r.cps = field(4);
        r.minutes = field(4);
        // Without the point in this place the record would be no call and the amounts would not be
        // compared.
        r.minutes[2] = '.';
        std::string bytes;
        call c;
        ASSERT_EQ(read(r, c, bytes), record_kind::call);
        const auto sent = field_amount(r.sent, largest_kilobytes);
        const auto received = field_amount(r.received, largest_kilobytes);
        const auto cps = field_amount(r.cps, largest_rate);
        const auto minutes = field_amount(r.minutes, largest_minutes);
        // A refused amount stands as 0 in the call; only wrong_amount, checked below, tells it
        // from a real 0.
        EXPECT_EQ(c.k_sent, sent.value_or(0)) << r.sent;
        EXPECT_EQ(c.k_received, received.value_or(0)) << r.received;
        EXPECT_EQ(c.cps, cps.value_or(0)) << r.cps;
        EXPECT_EQ(c.minutes, minutes.value_or(0)) << r.minutes;
        EXPECT_EQ(c.rounded_minutes, minutes ? decimal_number::rounded_up(r.minutes) : 0)
            << r.minutes;
        EXPECT_EQ(c.wrong_amount, !sent || !received || !cps || !minutes)
            << r.sent << r.received << r.cps << r.minutes;
    }
}

// The time, the node and the end of the network name are read a word at a time; the same as reading
// them character by character, on random fields that mix digits with the characters next to them in
// ASCII.
TEST(ReadCall, WordReadingsOfTimeAndNodeEqualTheCharacterOnes) {
    const std::string alphabet = "0123456789:/ .;`";
    std::mt19937 random(1994);
    const auto field = [&](std::size_t width) {
        std::string text;
        for (std::size_t i = 0; i < width; ++i) {
            text += random() % 4 == 0 ? alphabet[random() % alphabet.size()]
                                      : static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    // The number in two digits, or -1 if either character is no digit, which then fails the range
    // checks below. The cast is needed because isdigit is undefined for negative char values.
    const auto two = [](const std::string& text, std::size_t at) {
        const bool digits = std::isdigit(static_cast<unsigned char>(text[at])) != 0 &&
                            std::isdigit(static_cast<unsigned char>(text[at + 1])) != 0;
        return digits ? (text[at] - '0') * 10 + (text[at + 1] - '0') : -1;
    };
    for (int i = 0; i < 50000; ++i) {
        record r;
        r.time = field(8);
        r.node = field(5);
        r.network = field(random() % 15);
        for (char& ch : r.network) {
            // Puts blanks inside and before the name as well as after it; only those at the end
            // may be cut.
            ch = random() % 3 == 0 ? ' ' : ch;
        }
        const int h = two(r.time, 0);
        const int m = two(r.time, 3);
        const int s = two(r.time, 6);
        const bool shaped = r.time[2] == ':' && r.time[5] == ':';
        const bool real = h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
        std::string bytes;
        call c;
        const record_kind kind = read(r, c, bytes);
        // A time that cannot be is no date and time: no record at all.
        ASSERT_EQ(kind, shaped && real ? record_kind::call : record_kind::lost_place) << r.time;
        if (!shaped || !real) {
            continue;
        }
        // A name of blanks alone has no last character and must come back empty; "  ab  " comes
        // back as "  ab".
        const std::size_t name_end = r.network.find_last_not_of(' ');
        EXPECT_EQ(c.network(),
                  name_end == std::string::npos ? "" : r.network.substr(0, name_end + 1));
        EXPECT_EQ(c.seconds, (h * 60 + m) * 60 + s) << r.time;
        const std::size_t first = r.node.find_first_not_of(' ');
        const std::size_t last = r.node.find_last_not_of(' ');
        // The field without the blanks on either side: " 42  " gives "42", which must read as node
        // 42 with the text "00042".
        const std::string inner =
            first == std::string::npos ? "" : r.node.substr(first, last - first + 1);
        if (!inner.empty() && inner.find_first_not_of("0123456789") == std::string::npos) {
            char text[8];
            std::snprintf(text, sizeof text, "%05d", std::stoi(inner));
            EXPECT_EQ(c.node_number, std::stoi(inner)) << r.node;
            EXPECT_EQ(c.node_text(), text) << r.node;
        } else {
            EXPECT_EQ(c.node_number, -1) << r.node;
            EXPECT_EQ(c.node_text(), r.node);
        }
    }
}

} // namespace
} // namespace nethist
