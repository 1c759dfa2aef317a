// The JSON primitives: strings that are valid JSON and valid UTF-8 whatever the bytes, numbers
// that read back exactly, documents with their commas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "output/json_text.h"

namespace nethist {
namespace {

// Checks the text that the JSON functions append to a string. json_string gives append_json_string
// an empty string, so the result is one whole literal with its quotes. The number tests call
// append_json_number directly and use is_json_number as a second judge of its output. The writer
// test builds one nested document, in which the commas must follow from the order of the calls,
// since none of them asks for one.
std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonString, EscapesAsJsonRequiresAndKeepsUtf8) {
    const struct {
        std::string_view text;
        std::string_view json;
    } cases[] = {
        {"", R"("")"},
        {"Tidewire Net", R"("Tidewire Net")"},
        {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string_view("a\0b", 3), R"("a\u0000b")"},
        {"\x1b[2J\x01\x1f\x7f", R"("\u001b[2J\u0001\u001f\u007f")"},
        // Valid UTF-8 is kept: 2, 3 and 4 bytes, and the last character of all.
        {"K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\x9e \xf4\x8f\xbf\xbf",
         "\"K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\x9e \xf4\x8f\xbf\xbf\""},
        // The C1 controls, valid UTF-8 though they are, are escaped.
        {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\"\\u0080\\u009b\\u009f\xc2\xa0\""},
        // A byte outside valid UTF-8 is its Latin-1 character, escaped: a lone Latin-1 letter,
        // a stray continuation, a cut sequence, overlong forms, a surrogate, beyond U+10FFFF.
        {"M\xfcller", R"("M\u00fcller")"},
        {"\x80x", R"("\u0080x")"},
        {"\xe2\x82", R"("\u00e2\u0082")"},
        {"\xc0\xaf\xe0\x80\xaf", R"("\u00c0\u00af\u00e0\u0080\u00af")"},
        {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
        {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        {"\xf5\xff", R"("\u00f5\u00ff")"},
        // What the outputs show by a stand-in is escaped: the bidirectional controls, the
        // separators, the zero-width and other format characters, the Hangul fillers and the
        // other default-ignorable code points (past U+FFFF as a pair of surrogates).
        {"608\xe2\x80\xae", R"("608\u202e")"},
        {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x81\xa6\xe2\x80\x8b\xef\xbb\xbf",
         R"("\u2028\u2029\u2066\u200b\ufeff")"},
        {"\xe3\x85\xa4\xe1\x85\x9f\xe1\x85\xa0\xef\xbe\xa0", R"("\u3164\u115f\u1160\uffa0")"},
        {"\xf3\xa0\x80\x81\xf3\xa0\x84\x80", R"("\udb40\udc01\udb40\udd00")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_string(c.text), c.json) << c.json;
        EXPECT_LE(json_string(c.text).size(), json_string_room(c.text.size()));
    }
    // The worst case fills the room exactly.
    EXPECT_EQ(json_string("\x01\x01\x01").size(), json_string_room(3));
}

TEST(JsonNumber, ShortestDecimalThatReadsBackAndNullWhenNotFinite) {
    const struct {
        double value;
        std::string_view json;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {304, "304"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {1e20, "100000000000000000000"},
        {4294967296.0, "4294967296"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_number(out, c.value);
        EXPECT_EQ(out, c.json);
    }
    // These values are judged by reading them back, not by a fixed text. They include a sum that
    // is not exactly 0.3, the smallest subnormal and the largest finite double.
    for (const double value : {0.1 + 0.2, 1.0 / 3, 123456789.123, 5e-324, 1.7976931348623157e308,
                               -2.2250738585072014e-308}) {
        std::string out;
        append_json_number(out, value);
        // strtod accepts more than JSON does, such as a leading plus or hexadecimal, and stops
        // quietly at the first character it cannot use, so the grammar is checked separately.
        EXPECT_TRUE(is_json_number(out)) << out;
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), value) << out;
    }
    for (const double value : {std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("")}) {
        std::string out;
        append_json_number(out, value);
        EXPECT_EQ(out, "null");
    }
}

TEST(JsonNumber, Grammar) {
    // Leading zeros are allowed in an exponent, as in 1E+05, though not in the whole part, where
    // 01 is refused below.
    for (const std::string_view good :
         {"0", "-0", "12", "12.0", "0.5", "-1.25", "1e5", "1E+05", "2.5e-3"}) {
        EXPECT_TRUE(is_json_number(good)) << good;
    }
    for (const std::string_view bad : {"", "-", "01", "1.", ".5", "+1", "1e", "1e+", "nan", "inf",
                                       "-inf", "1 ", "0x10", "1,5"}) {
        EXPECT_FALSE(is_json_number(bad)) << bad;
    }
}

TEST(JsonWriter, CommasColonsNestingAndLineBreaks) {
    std::string out;
    json_writer w(out);
    w.begin_object().key("format").string("x/1").key("empty").begin_array().end_array();
    w.key("rows").begin_array();
    for (int i = 0; i < 2; ++i) {
        // The comma between rows goes before the line break: the first row follows "[" and a
        // newline, the second follows "}," and a newline. The value 2^63 is one more than a signed
        // 64-bit integer holds, so it shows that the unsigned type is kept.
        w.line_break().begin_object().key("n").number(i).key("u").number(std::uint64_t{1} << 63);
        // decimal takes a number already in text and keeps its digits, so 2.50 does not shrink to
        // 2.5; text that is no JSON number becomes null.
        w.key("d").decimal("2.50").key("bad").decimal("nan").key("x").number(0.25);
        w.key("b").boolean(i == 0).key("z").null().end_object();
    }
    // A line break before the closing bracket must bring no comma, as no further element follows.
    w.line_break().end_array().key("neg").number(-7).key("o").begin_object().end_object();
    w.end_object();
    EXPECT_EQ(out, "{\"format\":\"x/1\",\"empty\":[],\"rows\":[\n"
                   "{\"n\":0,\"u\":9223372036854775808,\"d\":2.50,\"bad\":null,\"x\":0.25,"
                   "\"b\":true,\"z\":null},\n"
                   "{\"n\":1,\"u\":9223372036854775808,\"d\":2.50,\"bad\":null,\"x\":0.25,"
                   "\"b\":false,\"z\":null}\n"
                   "],\"neg\":-7,\"o\":{}}");
}

} // namespace
} // namespace nethist
