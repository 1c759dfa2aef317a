/*
 * Checks how one log line, possibly cut short, becomes a 60-byte record and a 16-byte key, and how
 * that key decides whether a call is newer than a stored one. One table pairs input text with the
 * record expected from it, and its test also holds the separately built key to the matching slice
 * of that record. A second table feeds hand-written keys to a filter made from the stored key, so
 * ordering is tested without parsing a line.
 */
#include "cumulative_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace netcollect {
namespace {

std::string record_of(const std::string& piece) {
    cumulative_record record;
    build_cumulative_record(piece, record);
    // The explicit length keeps a NUL inside the record; building from the pointer alone would
    // stop there and hide it.
    return std::string(record.data(), record.size());
}

std::string key_of(const std::string& piece) {
    const call_key key = build_call_key(piece);
    return std::string(key.data(), key.size());
}

//                     0         1         2         3         4         5         6         7
//                     0123456789012345678901234567890123456789012345678901234567890123456789012
const std::string line =
    "=03/15/94 12:07:30 To 00417     12.5      3.0  2400 cps 12.5 min  Arcnet\n";

struct record_case {
    const char* name;
    std::string piece;
    std::string record;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const record_case& c, std::ostream* os) {
    *os << c.name;
}

// Fields are taken by column, and columns past the line ending come out as spaces: cutting the
// line at 58 characters leaves "12" of the minutes, stored as "12  ". The date turns from 03/15/94
// into 94/03/15, which makes byte order follow time order within a century. The widths add up to
// 20 + 8 + 8 + 2 + 7 + 7 + 4 + 4 = 60.
const record_case record_cases[] = {
    {"full_line", line,
     "Arcnet         00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12.5"},
    {"four_character_network_name", line.substr(0, 66) + "Grid\n",
     "Grid           00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12.5"},
    {"80_characters_give_columns_66_to_79_and_a_space", line.substr(0, 66) + "InterzoneBackb",
     "InterzoneBackb 00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12.5"},
    {"line_ending_after_the_time", "=03/15/94 12:07:30\n",
     "                    "
     "94/03/15"
     "12:07:30"
     "  "
     "       "
     "       "
     "    "
     "    "},
    {"line_ending_inside_the_minutes", line.substr(0, 58),
     "               00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12  "},
    {"lone_cr_copied_nul_a_space", line.substr(0, 66) + std::string("A\r\0c\n", 5),
     std::string("A\r c           00417") + "94/03/15"
                                            "12:07:30"
                                            "To"
                                            "   12.5"
                                            "    3.0"
                                            "2400"
                                            "12.5"},
};

class record_table : public ::testing::TestWithParam<record_case> {};

TEST_P(record_table, builds_the_60_bytes_and_the_key) {
    const record_case& c = GetParam();
    const std::string record = record_of(c.piece);
    EXPECT_EQ(record, c.record);
    // The slice comes from the record just built, not from the table, so this fails whenever the
    // two builders disagree.
    EXPECT_EQ(key_of(c.piece), record.substr(key_first_byte, key_size));
}

// GoogleTest builds test names from these, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(cases, record_table, ::testing::ValuesIn(record_cases),
                         [](const auto& info) { return std::string(info.param.name); });

call_key key(const std::string& text) {
    call_key result;
    // Copies at most the key's size and adds no terminator. Table keys need all 16 characters,
    // since a shorter text would leave the tail unwritten.
    text.copy(result.data(), result.size());
    return result;
}

struct newer_case {
    const char* name;
    std::string key;
    // No value means nothing is stored, which differs from a stored key of sixteen zero bytes.
    std::optional<std::string> stored;
    bool newer;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const newer_case& c, std::ostream* os) {
    *os << c.name;
}

// Years 00 to 79 rank as 2000s and 80 to 99 as 1900s, so 79/12/31 beats 00/01/02 while 80/01/01
// loses to 79/12/31. An equal key is not newer.
const newer_case newer_cases[] = {
    {"nothing_stored", "94/03/1512:07:30", std::nullopt, true},
    {"nothing_stored_and_a_blank_key", "                ", std::nullopt, true},
    {"equal", "94/03/1512:07:30", "94/03/1512:07:30", false},
    {"one_second_later", "94/03/1512:07:31", "94/03/1512:07:30", true},
    {"one_second_earlier", "94/03/1512:07:29", "94/03/1512:07:30", false},
    {"2000_after_1999", "00/01/0200:00:00", "99/12/3123:59:59", true},
    {"1999_before_2000", "99/12/3123:59:59", "00/01/0200:00:00", false},
    {"2079_after_2000", "79/12/3100:00:00", "00/01/0200:00:00", true},
    {"1980_before_2079", "80/01/0100:00:00", "79/12/3100:00:00", false},
    {"1980_before_1999", "80/01/0100:00:00", "99/01/0100:00:00", false},
    {"non_digit_year_counts_as_1900s", "7a/01/0100:00:00", "00/01/0100:00:00", false},
    {"bytes_compare_unsigned",
     "94/03/15\xe9"
     "2:07:30",
     "94/03/1512:07:30", true},
    {"zero_bytes_stored", "94/03/1512:07:30", std::string(16, '\0'), true},
};

class newer_table : public ::testing::TestWithParam<newer_case> {};

TEST_P(newer_table, compares_by_century_then_bytes) {
    const newer_case& c = GetParam();
    const std::optional<call_key> stored =
        c.stored ? std::optional<call_key>(key(*c.stored)) : std::nullopt;
    EXPECT_EQ(call_filter(stored).is_newer(key(c.key)), c.newer);
}

INSTANTIATE_TEST_SUITE_P(cases, newer_table, ::testing::ValuesIn(newer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace netcollect
