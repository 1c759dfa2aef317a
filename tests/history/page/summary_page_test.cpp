// The charts of the summary page: how many groups they draw, which ones, and as what.
#include "page/summary_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "scratch.h"

namespace nethist {
namespace {

// The page with its charts at the wide size only: the narrow ones draw the same groups.
std::string page_of(const summary& s) {
    std::string text = test_support::captured(
        [&](std::FILE* file) { write_summary_page(file, s, "netlog.vtb", {}); });
    for (std::size_t at; (at = text.find(" narrow\" viewBox=")) != std::string::npos;) {
        const std::size_t start = text.rfind("<svg ", at);
        text.erase(start, text.find("</svg>\n", at) + 7 - start);
    }
    return text;
}

// A summary of one row per kilobytes figure: sent is the figure, received 1, one call to.
summary summary_of(grouping by, const std::vector<double>& kilobytes) {
    summary s;
    s.by = by;
    for (std::size_t i = 0; i < kilobytes.size(); ++i) {
        summary_row row;
        char label[16];
        std::snprintf(label, sizeof label, by == grouping::node ? "%05zu" : "G%03zu", i);
        row.name = label;                        // network and node rows
        row.group = 24000 + static_cast<int>(i); // time rows
        row.network = by == grouping::node ? "Corvanet" : "";
        row.k_sent = kilobytes[i];
        row.k_received = 1;
        row.calls_to = 1;
        s.rows.push_back(row);
    }
    return s;
}

// The titles of the bars of the chart of kilobytes, then the note under it ("" for none).
std::vector<std::string> kilobyte_bars(const std::string& page, std::string& note) {
    const std::size_t start = page.find("<section class=\"kilobytes\">");
    const std::size_t end = page.find("</section>", start);
    const std::string chart = page.substr(start, end - start);
    static const std::regex bar("<g class=\"bar( cut)?\"><title>([^<]*): K sent");
    std::vector<std::string> titles;
    for (auto it = std::sregex_iterator(chart.begin(), chart.end(), bar);
         it != std::sregex_iterator(); ++it) {
        titles.push_back((*it)[2]);
    }
    static const std::regex note_line("</svg>\n<p class=\"note\">([^<]*)</p>\n$");
    std::smatch found;
    note = std::regex_search(chart, found, note_line) ? std::string(found[1]) : "";
    return titles;
}

// "G<first>" to "G<last>", then `then` where it is not empty.
std::vector<std::string> groups(int first, int last, const char* then = "others") {
    std::vector<std::string> result;
    for (int n = first; n <= last; ++n) {
        char label[16];
        std::snprintf(label, sizeof label, "G%03d", n);
        result.push_back(label);
    }
    if (*then != '\0') {
        result.push_back(then);
    }
    return result;
}

std::size_t count_of(const std::string& page, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = page.find(part, at)) != std::string::npos; at += part.size()) {
        ++count;
    }
    return count;
}

TEST(SummaryPage, ChartsAtMost25GroupsOfANetworkOrNodeSummary) {
    std::vector<double> ramp; // 0, 1, ..., 29: the last 24 are the largest
    for (int i = 0; i < 30; ++i) {
        ramp.push_back(i);
    }
    std::vector<double> equal(30, 100.0);
    std::vector<double> equal_but_one = equal;
    equal_but_one[27] = 500;
    std::vector<double> damaged = ramp;
    damaged[29] = std::nan("");
    std::vector<std::string> first_23_and_27 = groups(0, 22, "G027");
    first_23_and_27.push_back("others");
    const struct {
        const char* name;
        std::vector<double> kilobytes;
        std::vector<std::string> charted;
        const char* note;
    } cases[] = {
        {"25 rows: all", std::vector<double>(ramp.begin(), ramp.begin() + 25), groups(0, 24, ""),
         ""},
        {"30 rows: the largest 24, in the table's order", ramp, groups(6, 29),
         "Charted: the 24 networks of most kilobytes sent and received, and the other 6 together "
         "as &quot;others&quot;; the table lists every one."},
        {"ties: the first in the table", equal, groups(0, 23), nullptr},
        {"ties and a larger one after them", equal_but_one, first_23_and_27, nullptr},
        {"a figure that is not a number is the least", damaged, groups(5, 28), nullptr},
    };
    for (const auto& c : cases) {
        const std::string page = page_of(summary_of(grouping::network, c.kilobytes));
        std::string note;
        EXPECT_EQ(kilobyte_bars(page, note), c.charted) << c.name;
        if (c.note != nullptr) {
            EXPECT_EQ(note, c.note) << c.name;
        }
        // The table keeps every row.
        const std::size_t body = page.find("<tbody>");
        const std::string rows = page.substr(body, page.find("</tbody>") - body);
        EXPECT_EQ(count_of(rows, "<tr><td>G"), c.kilobytes.size()) << c.name;
    }
}

// The group "others" holds the figures of every row not charted, as the table writes figures.
TEST(SummaryPage, OthersHoldTheRestOfANodeSummary) {
    std::vector<double> kilobytes;
    for (int i = 0; i < 300; ++i) {
        kilobytes.push_back(1000 + i);
    }
    summary s = summary_of(grouping::node, kilobytes);
    s.rows[3].calls_from = 7;
    const std::string page = page_of(s);
    // Rows 276-299 are charted; rows 0-275 are the others: 276 calls to, 7 from, K sent
    // 1000 * 276 + (0 + ... + 275), K received 276.
    EXPECT_NE(
        page.find("<g class=\"bar\"><title>00299 Corvanet: K sent 1299, K received 1</title>"),
        std::string::npos);
    EXPECT_NE(
        page.find("<g class=\"bar cut\"><title>others: K sent 313950, K received 276</title>"),
        std::string::npos);
    EXPECT_NE(page.find("<g class=\"bar cut\"><title>others: calls to 276, calls from 7</title>"),
              std::string::npos);
    EXPECT_NE(page.find("the 24 nodes of most kilobytes sent and received, and the other 276"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>00000</td><td>Corvanet</td><td class=\"n\">1000</td>"),
              std::string::npos);
}

// A summary cut to its top rows ends in a row of others: charted as it is when the chart has
// room, else added to the page's own others, and never charted beside them.
TEST(SummaryPage, TheSummarysOwnOthersRowJoinsTheOthers) {
    for (const std::size_t top : {10, 30}) {
        std::vector<double> kilobytes;
        for (std::size_t i = 0; i < top; ++i) {
            kilobytes.push_back(static_cast<double>(100 + i));
        }
        kilobytes.push_back(100000); // the others: more than any one row
        summary s = summary_of(grouping::network, kilobytes);
        s.rows.back().others = true;
        const std::string page = page_of(s);
        std::string note;
        const std::vector<std::string> charted = kilobyte_bars(page, note);
        std::vector<std::string> expected =
            top == 10 ? groups(0, 9)
                      : groups(static_cast<int>(top) - 24, static_cast<int>(top) - 1);
        EXPECT_EQ(charted, expected) << top;
        EXPECT_EQ(count_of(page, "<title>others: "), 2U) << top;
        if (top == 30) {
            // 100 + ... + 105 of the six smallest, and the summary's others.
            EXPECT_NE(page.find("<title>others: K sent 100615, K received 7</title>"),
                      std::string::npos);
            EXPECT_EQ(note, "Charted: the 24 networks of most kilobytes sent and received, and "
                            "the rest together as &quot;others&quot;; the table lists every one.");
        } else {
            EXPECT_NE(page.find("<title>others: K sent 100000, K received 1</title>"),
                      std::string::npos);
            EXPECT_EQ(note, "");
        }
    }
}

// Time keeps every group: bars up to 92 of them, areas beyond.
TEST(SummaryPage, TimeSummariesKeepEveryGroupAndLongOnesAreAreas) {
    const struct {
        grouping by;
        std::size_t rows;
        bool areas;
    } cases[] = {
        {grouping::month, 30, false}, {grouping::day, 92, false},     {grouping::day, 93, true},
        {grouping::month, 400, true}, {grouping::network, 93, false}, // folded instead
    };
    for (const auto& c : cases) {
        const std::string page = page_of(summary_of(c.by, std::vector<double>(c.rows, 5)));
        const std::size_t charted = c.by == grouping::network ? 25 : c.rows;
        EXPECT_EQ(count_of(page, "<g class=\"bar"), c.areas ? 0 : 2 * charted) << c.rows;
        EXPECT_EQ(count_of(page, "<g class=\"point\">"), c.areas ? 2 * charted : 0) << c.rows;
        EXPECT_EQ(count_of(page, " area\" d=\"M"), c.areas ? 4U : 0U) << c.rows;
        EXPECT_EQ(count_of(page, "<title>others: "), c.by == grouping::network ? 2U : 0U) << c.rows;
    }
}

} // namespace
} // namespace nethist
