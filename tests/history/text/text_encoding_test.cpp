// The archive's text read in each code page: every byte of every single-byte page against the
// system's iconv, UTF-8 read strictly, the automatic choice, case folding for --network.
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/utf8.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define NETHIST_TEST_ICONV 1
#endif

namespace nethist {
namespace {

#ifdef NETHIST_TEST_ICONV
// The character iconv reads `byte` as in `page`; nothing when iconv takes the byte for none.
std::optional<char32_t> iconv_character(const char* page, unsigned char byte) {
    const iconv_t converter = iconv_open("UTF-32LE", page);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert from " << page;
        return std::nullopt;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || sizeof out - out_left != 4) {
        return std::nullopt;
    }
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                 static_cast<std::uint32_t>(out[3]) << 24);
}
#endif

TEST(TextEncoding, EveryByteOfEveryPageAsIconvReadsIt) {
#ifndef NETHIST_TEST_ICONV
    GTEST_SKIP() << "no iconv on this system to compare the code pages with";
#else
    // The C library of a cross build run under an emulator may have no conversion modules.
    const iconv_t probe = iconv_open("UTF-32LE", "CP437");
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "this system's iconv has no code pages to compare with";
    }
    iconv_close(probe);
    const struct {
        text_encoding encoding;
        const char* iconv_name;
    } pages[] = {
        {text_encoding::cp437, "CP437"},       {text_encoding::cp850, "CP850"},
        {text_encoding::cp866, "CP866"},       {text_encoding::cp1252, "CP1252"},
        {text_encoding::latin1, "ISO-8859-1"},
    };
    for (const auto& page : pages) {
        int unassigned = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::u32string ours =
                decoded_text(std::string(1, static_cast<char>(byte)), page.encoding);
            ASSERT_EQ(ours.size(), 1u);
            const std::optional<char32_t> theirs =
                iconv_character(page.iconv_name, static_cast<unsigned char>(byte));
            if (theirs) {
                EXPECT_EQ(static_cast<std::uint32_t>(ours[0]), static_cast<std::uint32_t>(*theirs))
                    << page.iconv_name << " byte " << byte;
            } else {
                // A byte of no character is the C1 control of its number.
                ++unassigned;
                EXPECT_EQ(static_cast<std::uint32_t>(ours[0]), byte)
                    << page.iconv_name << " byte " << byte;
                EXPECT_TRUE(byte >= 0x80 && byte <= 0x9F) << page.iconv_name << " byte " << byte;
            }
        }
        EXPECT_EQ(unassigned, page.encoding == text_encoding::cp1252 ? 5 : 0) << page.iconv_name;
    }
#endif
}

TEST(TextEncoding, Utf8ReadStrictly) {
    const struct {
        const char* bytes;
        std::u32string characters;
        bool well_formed;
    } cases[] = {
        {"Z\xC3\xBCrich", U"Z\u00FCrich", true},
        {"\xE6\x9D\xB1", U"\u6771", true},
        {"\xF0\x9F\x93\x9E", U"\U0001F4DE", true},
        {"\xC3", U"\uFFFD", false},                               // cut short
        {"\xE6\x9D", U"\uFFFD\uFFFD", false},                     // cut short: each byte its own
        {"\xC0\xAF", U"\uFFFD\uFFFD", false},                     // overlong
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},           // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false}, // beyond U+10FFFF
        {"a\x81z", U"a\uFFFDz", false},
        {"\x1B[31m", U"\x1B[31m", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoded_text(c.bytes, text_encoding::utf8), c.characters) << c.bytes;
        EXPECT_EQ(is_utf8(c.bytes), c.well_formed) << c.bytes;
    }
}

// auto: UTF-8 where the whole name is well-formed UTF-8, code page 437 for any other.
TEST(TextEncoding, AutomaticChoicePerName) {
    EXPECT_EQ(decoded_text("Z\xC3\xBCrich", text_encoding::automatic), U"Z\u00FCrich");
    EXPECT_EQ(decoded_text("Z\x81rich\x8ENet", text_encoding::automatic), U"Z\u00FCrich\u00C4Net");
    // One byte that is no UTF-8 makes the whole name code page 437, the UTF-8 letter too.
    EXPECT_EQ(decoded_text("\xC3\xBC\x81", text_encoding::automatic), U"\u251C\u255D\u00FC");
    EXPECT_EQ(decoded_text("Corvanet", text_encoding::automatic), U"Corvanet");
    EXPECT_EQ(decoded_text("\x8C\xAE\xE1\xAA\xA2\xA0", text_encoding::cp866),
              U"\u041C\u043E\u0441\u043A\u0432\u0430");
}

TEST(TextEncoding, Names) {
    EXPECT_EQ(encoding_named("auto"), text_encoding::automatic);
    EXPECT_EQ(encoding_named("CP437"), text_encoding::cp437);
    EXPECT_EQ(encoding_named("cp850"), text_encoding::cp850);
    EXPECT_EQ(encoding_named("cp866"), text_encoding::cp866);
    EXPECT_EQ(encoding_named("cp1252"), text_encoding::cp1252);
    EXPECT_EQ(encoding_named("latin1"), text_encoding::latin1);
    EXPECT_EQ(encoding_named("ISO-8859-1"), text_encoding::latin1);
    EXPECT_EQ(encoding_named("UTF-8"), text_encoding::utf8);
    EXPECT_EQ(encoding_named("utf8"), text_encoding::utf8);
    for (const char* other : {"", "cp", "cp4370", "utf-16", "ascii", "auto "}) {
        EXPECT_FALSE(encoding_named(other)) << other;
    }
}

// Every capital letter of every page folds to its small letter where the page has one; the
// folding is its own inverse's left side: folding twice changes nothing.
TEST(TextEncoding, CaseFoldingOfTheLettersOfEveryPage) {
    const struct {
        char32_t capital;
        char32_t small;
    } pairs[] = {
        {U'A', U'a'},           {U'Z', U'z'},           {U'\u00C4', U'\u00E4'},
        {U'\u00DC', U'\u00FC'}, {U'\u00C7', U'\u00E7'}, {U'\u00D8', U'\u00F8'},
        {U'\u00DE', U'\u00FE'}, {U'\u0178', U'\u00FF'}, {U'\u0160', U'\u0161'},
        {U'\u0152', U'\u0153'}, {U'\u017D', U'\u017E'}, {U'\u0191', U'\u0192'},
        {U'\u0393', U'\u03B3'}, {U'\u03A3', U'\u03C3'}, {U'\u03C2', U'\u03C3'},
        {U'\u03A6', U'\u03C6'}, {U'\u00B5', U'\u03BC'}, {U'\u0410', U'\u0430'},
        {U'\u0414', U'\u0434'}, {U'\u042F', U'\u044F'}, {U'\u0401', U'\u0451'},
        {U'\u0404', U'\u0454'}, {U'\u0407', U'\u0457'}, {U'\u040E', U'\u045E'},
        {U'\u0139', U'\u013A'}, {U'\u0100', U'\u0101'},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(static_cast<std::uint32_t>(folded_case(p.capital)),
                  static_cast<std::uint32_t>(p.small))
            << static_cast<std::uint32_t>(p.capital);
        EXPECT_EQ(folded_case(p.small), folded_case(p.capital));
    }
    // Not letters, or letters without a capital in these pages: unchanged.
    for (const char32_t c : {U'\u00D7', U'\u00DF', U'\u00F7', U'\u0131', U'\u2592', U'1', U'@'}) {
        EXPECT_EQ(folded_case(c), c) << static_cast<std::uint32_t>(c);
    }
}

TEST(TextEncoding, BeginsWithIgnoringCase) {
    const struct {
        const char* name;
        text_encoding encoding;
        const char* prefix;
        bool begins;
    } cases[] = {
        {"Z\x81rich\x8ENet", text_encoding::automatic, "z\xC3\xBC", true},             // zü
        {"Z\x81rich\x8ENet", text_encoding::automatic, "Z\xC3\x9CRICH\xC3\xA4", true}, // ZÜRICHä
        {"Z\xC3\xBCrich", text_encoding::automatic, "Z\xC3\x9C", true},                // ZÜ
        {"Z\xC3\xBCrich", text_encoding::cp437, "Z\xC3\x9C", false},      // read as two letters
        {"\x8C\xAE\xE1", text_encoding::cp866, "\xD0\xBC\xD0\x9E", true}, // мО
        {"\x8C\xAE\xE1", text_encoding::automatic, "\xD0\xBC", false},
        {"Corvanet", text_encoding::automatic, "CORV", true},
        {"Corvanet", text_encoding::automatic, "Corvanets", false},
        {"Corvanet", text_encoding::automatic, "", true},
        {"Co\xFFvanet", text_encoding::latin1, "CO\xC3\xBF", true}, // ÿ itself
        {"Corvanet", text_encoding::automatic, "Co\xFF", false},    // a typed byte of no UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(begins_with_ignoring_case(c.name, c.encoding, c.prefix), c.begins)
            << c.name << " / " << c.prefix;
    }
}

} // namespace
} // namespace nethist
