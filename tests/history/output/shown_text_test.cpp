// The names as the outputs show them: controls made visible, the names of a summary, the
// per-name forms of the call writers.
#include "output/shown_text.h"

#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nethist {
namespace {

// Every control character shows as one visible character, in every encoding; nothing else
// changes.
TEST(ShownText, EveryControlMadeVisible) {
    for (unsigned byte = 0; byte < 0x20; ++byte) {
        std::string picture;
        append_utf8(picture, 0x2400 + byte);
        for (const text_encoding e : {text_encoding::automatic, text_encoding::cp437,
                                      text_encoding::cp866, text_encoding::utf8}) {
            EXPECT_EQ(shown_text(std::string(1, static_cast<char>(byte)), e), picture) << byte;
        }
    }
    EXPECT_EQ(shown_text("\x7F", text_encoding::automatic), "\u2421");
    EXPECT_EQ(shown_text("\x7F", text_encoding::cp437), "\u2421");
    // C1 controls: from latin1 bytes, cp1252's unassigned bytes, and UTF-8.
    for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
        EXPECT_EQ(shown_text(std::string(1, static_cast<char>(byte)), text_encoding::latin1),
                  "\uFFFD")
            << byte;
    }
    EXPECT_EQ(shown_text("\x81\x8D\x8F\x90\x9D", text_encoding::cp1252),
              "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(shown_text("\x80\x9F", text_encoding::cp1252), "\u20AC\u0178");
    EXPECT_EQ(shown_text("\xC2\x9B"
                         "31m",
                         text_encoding::automatic),
              "\uFFFD31m");
    EXPECT_EQ(shown_text("\x1B]0;X\x07\x1B[31mRed", text_encoding::automatic),
              "\u241B]0;X\u2407\u241B[31mRed");
    EXPECT_EQ(shown_text("Z\x81rich\x8ENet", text_encoding::automatic), "Z\u00FCrich\u00C4Net");
    EXPECT_EQ(shown_text("Z\xC3\xBCrich", text_encoding::automatic), "Z\u00FCrich");
    EXPECT_EQ(shown_argument("z\xFF\x1B"), "z\uFFFD\u241B");
}

TEST(ShownText, SummaryNamesShownOnceEach) {
    summary s;
    s.by = grouping::network;
    s.rows.resize(2);
    s.rows[0].name = "Z\x81rich";
    s.rows[1].name = "\x1B[2J";
    show_names(s, text_encoding::automatic);
    EXPECT_EQ(s.rows[0].name, "Z\u00FCrich");
    EXPECT_EQ(s.rows[1].name, "\u241B[2J");

    s.by = grouping::node;
    s.rows[0].name = "00417";
    s.rows[0].network = "\x8C\xAE\xE1";
    s.rows[1].name = "4\x0D"
                     "17";
    show_names(s, text_encoding::cp866);
    EXPECT_EQ(s.rows[0].name, "00417");
    EXPECT_EQ(s.rows[0].network, "\u041C\u043E\u0441");
    EXPECT_EQ(s.rows[1].name, "4\u240D17");

    s.by = grouping::month; // time rows have no names to show
    s.rows[0].name = "1994-03";
    show_names(s, text_encoding::cp866);
    EXPECT_EQ(s.rows[0].name, "1994-03");
}

TEST(ShownText, FormsOfTheCallWriters) {
    shown_names names(text_encoding::automatic);
    const shown_names::forms& plain = names.of("Corvanet");
    EXPECT_EQ(plain.text, "Corvanet");
    EXPECT_EQ(plain.list_cell, "Corvanet      ");
    EXPECT_EQ(plain.csv_field, "Corvanet");
    const shown_names::forms& quoted = names.of("Z\x81,\"x\"\x0A");
    EXPECT_EQ(quoted.text, "Z\u00FC,\"x\"\u240A");
    EXPECT_EQ(quoted.csv_field, "\"Z\u00FC,\"\"x\"\"\u240A\"");
    EXPECT_EQ(quoted.list_cell, "Z\u00FC,\"x\"\u240A       ");
    EXPECT_EQ(names.of("Corvanet").text, "Corvanet"); // again, after another name
    EXPECT_EQ(names.of("InterzoneBackbo").list_cell, "InterzoneBackb");
    EXPECT_EQ(names.of("\u6771\u4EAC\u6771\u4EAC\u6771").list_cell,
              "\u6771\u4EAC\u6771\u4EAC\u6771    ");
}

// The calls' network names through the few names asked for last and the table behind them:
// more names than those few, taking turns, each still gets its own forms.
TEST(ShownText, NetworkFormsOfManyNamesTakingTurns) {
    std::vector<std::string> records;
    for (int i = 0; i < 20; ++i) {
        std::string name = "Net" + std::to_string(i) + (i % 2 == 0 ? "\x81" : "");
        name.resize(15, ' ');
        records.push_back(name + std::string(45, '0'));
    }
    shown_names names(text_encoding::automatic);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            call c;
            c.record = records[static_cast<std::size_t>(i)].data();
            const std::string expected = "Net" + std::to_string(i) + (i % 2 == 0 ? "\u00FC" : "");
            EXPECT_EQ(names.of_network(c).text, expected) << round << " " << i;
            EXPECT_EQ(names.of_network(c).text, expected) << round << " " << i;
        }
    }
}

} // namespace
} // namespace nethist
