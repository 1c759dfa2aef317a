/*
 * Checks how a log is cut into lines: pieces() collects what a reader returns until it reports the
 * end, and the tests compare that list with the expected one.
 */
#include "line_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

std::vector<std::string> pieces(const std::string& bytes, std::size_t limit) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    line_reader reader(file, limit);
    std::vector<std::string> result;
    std::string line;
    while (reader.next(line)) {
        result.push_back(line);
    }
    std::fclose(file);
    return result;
}

// The limit counts characters after the translation, newline included: 79 and CR LF are 81 bytes
// but one line of 80, while 80 characters fill the limit and leave the newline for the next call.
// Only a CR right before LF is dropped.
TEST(LineReader, TranslatesDosLineEndsBeforeCountingTheLimit) {
    using list = std::vector<std::string>;
    const std::string c79(79, 'c');
    const std::string c80(80, 'c');
    const struct {
        const char* name;
        std::string bytes;
        list expected;
    } cases[] = {
        {"crlf", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
        {"lf", "ab\ncd", {"ab\n", "cd"}},
        {"lone cr is a character", "a\rb\r\n", {"a\rb\n"}},
        {"cr at end of file", "ab\r", {"ab\r"}},
        {"cr before crlf", "a\r\r\n", {"a\r\n"}},
        {"79 and crlf are one line of 80", c79 + "\r\n", {c79 + "\n"}},
        {"80 and crlf: the newline comes alone", c80 + "\r\n", {c80, "\n"}},
        {"long line in pieces",
         std::string(170, 'x') + "\n",
         {std::string(80, 'x'), std::string(80, 'x'), std::string(10, 'x') + "\n"}},
        {"nul is a character", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
        {"empty lines", "\r\n\n", {"\n", "\n"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces(c.bytes, 80), c.expected) << c.name;
    }
}

// Fixed columns can thus be read from a line that ends early: four characters from column 4 of
// "abcdef" are "ef" and two spaces.
TEST(LineReader, ColumnsPastTheEndOfTheTextAreSpaces) {
    EXPECT_EQ(line_text("abc\n"), "abc");
    EXPECT_EQ(line_text("abc"), "abc");
    EXPECT_EQ(column_text("abcdef", 4, 4), "ef  ");
    EXPECT_EQ(column_text("ab", 5, 3), "   ");
}

} // namespace
} // namespace vantor
