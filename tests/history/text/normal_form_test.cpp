#include "text/normal_form.h"

#include <gtest/gtest.h>

#include <string>

#include "text/outside_text.h"

namespace nethist {
namespace {

std::string hex(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        char unit[12];
        std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

TEST(NormalFormC, ComposesOrdersAndLeavesAlone) {
    const struct {
        std::u32string text;
        std::u32string nfc;
    } cases[] = {
        {U"cafe\u0301", U"caf\u00E9"},            // decomposed as some systems write it
        {U"caf\u00E9", U"caf\u00E9"},             // precomposed stays
        {U"Zu\u0308rich", U"Z\u00FCrich"},        // the README's Zürich
        {U"\u212B", U"\u00C5"},                   // a singleton: the Ångström sign
        {U"A\u030A", U"\u00C5"},                  //
        {U"a\u0307\u0323", U"\u1EA1\u0307"},      // marks put in the order of their classes
        {U"a\u0323\u0307", U"\u1EA1\u0307"},      //
        {U"e\u0301\u0301", U"\u00E9\u0301"},      // the second of one class is blocked
        {U"\u1100\u1161\u11A8", U"\uAC01"},       // conjoining jamo into a syllable
        {U"\uAC00\u11A8", U"\uAC01"},             // a syllable and a trailing consonant
        {U"\u0958", U"\u0915\u093C"},             // excluded from composition
        {U"\u0301e", U"\u0301e"},                 // a mark before any starter
        {U"e\u034F\u0301", U"e\u034F\u0301"},     // the grapheme joiner blocks
        {U"\u1E9B\u0323", U"\u1E9B\u0323"},       // long s with dot above, dot below
        {U"Hello", U"Hello"},                     //
        {U"", U""},                               //
        {U"\U0001D15E", U"\U0001D157\U0001D165"}, // an excluded musical symbol
        {U"\u00C5\u0327", U"\u00C5\u0327"},       // no precomposed A ring cedilla
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(normal_form_c(c.text)), hex(c.nfc)) << hex(c.text);
    }
    EXPECT_EQ(combining_class(U'\u0301'), 230U);
    EXPECT_EQ(combining_class(U'\u0323'), 220U);
    EXPECT_EQ(combining_class(U'e'), 0U);
}

// Names that show the same are one shown text; arguments are shown as typed.
TEST(NormalFormC, ShownTextOfBothFormsIsOne) {
    EXPECT_EQ(shown_text("cafe\xcc\x81", text_encoding::utf8), "caf\xc3\xa9");
    EXPECT_EQ(shown_text("caf\xc3\xa9", text_encoding::automatic), "caf\xc3\xa9");
    EXPECT_EQ(shown_text("Zu\xcc\x88rich", text_encoding::automatic), "Z\xc3\xbcrich");
    EXPECT_EQ(shown_text("Z\x81rich", text_encoding::cp437), "Z\xc3\xbcrich");
    EXPECT_EQ(shown_argument("cafe\xcc\x81"), "cafe\xcc\x81");
    // A mark after a stand-in stays after it.
    EXPECT_EQ(shown_text("\x1b\xcc\x81", text_encoding::utf8), "\xe2\x90\x9b\xcc\x81");
}

TEST(NormalFormC, ANetworkPrefixMatchesEitherForm) {
    EXPECT_TRUE(begins_with_ignoring_case("Zu\xcc\x88rich", text_encoding::utf8, "Z\xc3\xbc"));
    EXPECT_TRUE(begins_with_ignoring_case("Z\xc3\xbcrich", text_encoding::utf8, "zu\xcc\x88"));
    EXPECT_TRUE(begins_with_ignoring_case("Z\x81rich", text_encoding::cp437, "z\xc3\x9c"));
    EXPECT_FALSE(begins_with_ignoring_case("Zu\xcc\x88rich", text_encoding::utf8, "Zu"));
    EXPECT_FALSE(begins_with_ignoring_case("Z\xc3\xbcrich", text_encoding::utf8, "Z\xff"));
}

} // namespace
} // namespace nethist
