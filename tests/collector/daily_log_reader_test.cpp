#include "daily_log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace netcollect {
namespace {

using pieces = std::vector<std::string>;

// A temporary file holding `bytes`, positioned at its start.
struct temp_log {
    explicit temp_log(const std::string& bytes) : file(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~temp_log() {
        std::fclose(file);
    }
    std::FILE* file;
};

pieces read_all(const std::string& bytes, std::size_t block_size = default_block_size) {
    temp_log log(bytes);
    daily_log_reader reader(log.file, block_size);
    pieces result;
    while (const auto piece = reader.next()) {
        result.emplace_back(*piece);
    }
    return result;
}

// The reading the reader must reproduce, one character at a time: drop a CR directly before an
// LF, then cut after each newline and after every 80th character of a line.
pieces reference_pieces(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            text += bytes[i];
        }
    }
    pieces result;
    std::string piece;
    for (const char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == piece_limit) {
            result.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) {
        result.push_back(piece);
    }
    return result;
}

struct reader_case {
    const char* name;
    std::string bytes;
    pieces expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const reader_case& c, std::ostream* os) {
    *os << c.name;
}

const std::string x79(79, 'x');
const std::string x80(80, 'x');

const reader_case reader_cases[] = {
    {"empty_file", "", {}},
    {"lf_lines", "ab\n\ncd\n", {"ab\n", "\n", "cd\n"}},
    {"crlf_lines", "ab\r\n\r\ncd\r\n", {"ab\n", "\n", "cd\n"}},
    {"last_line_without_newline", "ab\ncd", {"ab\n", "cd"}},
    {"lone_cr_is_ordinary", "a\rb\r\r\n", {"a\rb\r\n"}},
    {"cr_at_end_of_file_is_ordinary", "ab\r", {"ab\r"}},
    {"nul_is_ordinary", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    {"79_characters_and_lf_are_one_piece", x79 + "\n", {x79 + "\n"}},
    {"79_characters_and_crlf_are_one_piece", x79 + "\r\n", {x79 + "\n"}},
    {"80_characters_and_lf_are_two_pieces", x80 + "\n", {x80, "\n"}},
    {"80_characters_and_crlf_are_two_pieces", x80 + "\r\n", {x80, "\n"}},
    {"80_characters_and_cr_are_two_pieces", x80 + "\r", {x80, "\r"}},
    {"long_line_in_pieces", x80 + x80 + "=ab\r\n", {x80, x80, "=ab\n"}},
};

class reader_table : public ::testing::TestWithParam<reader_case> {};

TEST_P(reader_table, delivers_pieces_as_a_dos_text_read_does) {
    const reader_case& c = GetParam();
    EXPECT_EQ(read_all(c.bytes), c.expected);
    EXPECT_EQ(reference_pieces(c.bytes), c.expected) << "the reference model disagrees";
}

INSTANTIATE_TEST_SUITE_P(cases, reader_table, ::testing::ValuesIn(reader_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of every length around the piece limit, with CR, LF and CR LF line ends, read with
// blocks of every small size so that each block boundary falls everywhere, also between the CR
// and the LF of a pair.
TEST(daily_log_reader, every_block_size_gives_the_same_pieces) {
    std::mt19937 random(4);
    std::string bytes;
    const char alphabet[] = {'a', '=', ' ', '\r', '\0'};
    const char* const ends[] = {"\n", "\r\n", "\r\r\n", "\r", ""};
    for (int line = 0; line < 400; ++line) {
        const std::size_t length = (line % 5 == 0) ? 75 + random() % 12 : random() % 200;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += alphabet[random() % sizeof alphabet];
        }
        bytes += ends[random() % 5];
    }
    bytes += "tail\r";
    const pieces expected = reference_pieces(bytes);
    for (std::size_t block = 1; block <= 200; ++block) {
        ASSERT_EQ(read_all(bytes, block), expected) << "block size " << block;
    }
    EXPECT_EQ(read_all(bytes), expected);
}

} // namespace
} // namespace netcollect
