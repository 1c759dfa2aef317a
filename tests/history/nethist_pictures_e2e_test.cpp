// End-to-end tests of nethist's pictures: the summary table with bars and the HTML page, run in a
// fresh scratch directory and compared byte for byte (stdout, stderr, exit status and every file
// left behind).
#include "e2e.h"
#include "nethist_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests build archives out of fixed-width records, put each one in a scratch directory as
// netlog.vtb, run the program there and compare what comes back. A table of run_case values drives
// the text bars and the refused command lines through one parameterised test, while two further
// tests write the page: one looks for chosen fragments, the other compares with golden files. The
// small archive of five calls is shared by the table, the fragments and three of the golden pages,
// so changing one of its records changes the expected figures in all of them.
const fs::path program = NETHIST_PATH;

// A 60-byte record: network 15, node 5, yy/mm/dd, hh:mm:ss, direction 2, K sent 7, K received 7,
// cps 4, minutes 4.
std::string record(std::string network, const char* node, const char* date, const char* time,
                   const char* direction, const char* sent, const char* received, const char* cps,
                   const char* minutes) {
    // Pads the name with spaces to its column, and would cut a longer one. The parameter is taken
    // by value, so this changes only the copy.
    network.resize(15, ' ');
    std::string r = network + node + date + time + direction + sent + received + cps + minutes;
    // The other fields are not padded, so a caller must pass them at full width:
    // 15+5+8+8+2+7+7+4+4 = 60. A field one character short would shift whatever follows it in the
    // archive. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(r.size(), 60U) << r;
    return r;
}

// Three months: two calls of a node in January, a call without any traffic from a network with
// a hostile name in February, and in March a call of more than 10,000 K.
const std::string archive =
    record("Corvanet", "00417", "94/01/10", "10:00:00", "To", "  3000K", "  1000K", "2400",
           "10.0") +
    record("Corvanet", "00417", "94/01/20", "11:00:00", "Fr", "   500K", "   500K", "2400",
           " 5.0") +
    record("<b>&\"", "00999", "94/02/02", "12:00:00", "To", "     0K", "     0K", "   0", " 0.5") +
    record("Meshlink", "00731", "94/03/03", "13:00:00", "To", " 12000K", "   345K", "9600",
           "30.0") +
    record("Tidewire", "00012", "94/03/04", "14:00:00", "Fr", "   123K", "  4567K", "1200", "20.0");

// A plain pointer, so the expected texts wrap it in std::string before adding literals to it; two
// pointers cannot be added.
const char* const header = "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n";
const char* const rule =
    "===============================================================================\n";

using history_test::run_case;

// The fixture has no state of its own and only carries the parameter. A case lists its name,
// arguments, exit status, stdout and stderr, in that order.
class NethistPictures : public testing::TestWithParam<run_case> {};

// Runs one case against the shared archive. The checks are EXPECTs, so a wrong status still shows
// the output that came with it.
TEST_P(NethistPictures, WritesExactly) {
    const run_case& c = GetParam();
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result result = e2e::run(program, c.args, dir.path());
    // The bars are part of the exact text, so this also pins their rounding. By network the
    // longest bar is Meshlink's 12345 K in 29 cells; Tidewire's 4690 K then takes 11.02, drawn as
    // 11. Its 123 K sent would be 0.29 of a cell and still gets one '#', leaving ten '='.
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    // Holds for the refused runs too: the archive must be unchanged and alone, even after --html
    // was pointed at it or at a folder that does not exist.
    EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}}));
    std::size_t line_start = 0;
    // Takes the output line by line, each ending at a newline. Output of a refused run is empty,
    // so the loop does not run at all.
    for (std::size_t end; (end = result.out.find('\n', line_start)) != std::string::npos;
         line_start = end + 1) {
        // Columns, not bytes: every block character is three bytes and one column.
        std::size_t columns = 0;
        for (std::size_t i = line_start; i < end; ++i) {
            // In UTF-8 the bytes after the first of a character have 10 as their top bits, so
            // masking with 0xC0 gives 0x80 and they are not counted. The full block is E2 96 88:
            // E2 counts one, 96 and 88 count nothing.
            columns += (static_cast<unsigned char>(result.out[i]) & 0xC0) != 0x80 ? 1 : 0;
        }
        EXPECT_LE(columns, 80U) << result.out.substr(line_start, end - line_start);
    }
}

// The two lines on stderr for a command line that is refused. A run that fails later, such as on a
// page in a missing folder, has its message without the hint, so that case spells out its own
// text.
std::string usage_error(const std::string& message) {
    return "nethist: " + message + "\nTry 'nethist --help' for more information.\n";
}

// Bars are scaled to the largest total, and the column shrinks as the label columns grow: 29 cells
// by month or network, 23 by node. By month, March's 17035 K fills 29 cells. January's 5000 K is
// 8.51 cells, and its 3500 K sent 5.96, hence six full cells, two shaded ones and a half cell.
// Days count both ends: 10 January to 4 March is 22 + 28 + 4 = 54. With nothing selected the
// totals are zero and no row stands between the rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, NethistPictures,
    testing::Values(
        run_case{
            "month_bars",
            {"--bars"},
            0,
            std::string(header) +
                "From: 1994-01-10 To: 1994-03-04 For: 54 days Network: ALL Node: ALL Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                *Data Transfer*       *Calls*\n"
                "Month            K-Sent   K-Recd   To From  Total K sent and received\n" +
                rule +
                "1994-01            3500     1500    1    1      2 ██████▒▒▌\n"
                "1994-02               0        0    1    0      1\n"
                "1994-03           12123     4912    1    1      2 "
                "█████████████████████▒▒▒▒▒▒▒▒\n" +
                rule + "Grand Totals      15623     6412    3    2      5\n" + rule +
                "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n",
            ""},
        run_case{
            "network_bars_ascii",
            {"--by", "network", "--bars", "--ascii"},
            0,
            std::string(header) +
                "From: 1994-01-10 To: 1994-03-04 For: 54 days Network: ALL Node: ALL Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                *Data Transfer*       *Calls*\n"
                "Network          K-Sent   K-Recd   To From  Total K sent and received\n" +
                rule +
                "<b>&\"                 0        0    1    0      1\n"
                "Corvanet           3500     1500    1    1      2 ########====\n"
                "Meshlink          12000      345    1    0      1 ############################=\n"
                "Tidewire            123     4567    0    1      1 #==========\n" +
                rule + "Grand Totals      15623     6412    3    2      5\n" + rule +
                "Bars: # K sent, = K received\n",
            ""},
        run_case{
            "node_bars_narrower",
            {"--by", "node", "--bars", "--ascii", "--network", "corv"},
            0,
            std::string(header) +
                "From: 1994-01-10 To: 1994-01-20 For: 11 days Network: corv* Node: ALL Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                      *Data Transfer*       *Calls*\n"
                "Node  Network          K-Sent   K-Recd   To From  Total K sent and received\n" +
                rule +
                "00417 Corvanet           3500     1500    1    1      2 "
                "################=======\n" +
                rule + "Grand Totals             3500     1500    1    1      2\n" + rule +
                "Bars: # K sent, = K received\n",
            ""},
        run_case{
            "nothing_selected",
            {"--bars", "--node", "12345"},
            0,
            std::string(header) +
                "From: none To: none For: 0 days Network: ALL Node: 12345 Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                *Data Transfer*       *Calls*\n"
                "Month            K-Sent   K-Recd   To From  Total K sent and received\n" +
                rule + rule + "Grand Totals          0        0    0    0      0\n" + rule +
                "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n",
            ""},
        run_case{
            "network_text_shown_whole",
            {"--bars", "--network", "Corvanet Harbour"},
            0,
            std::string(header) +
                "From: none To: none For: 0 days Network: Corvanet Harbour* Node: ALL Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                *Data Transfer*       *Calls*\n"
                "Month            K-Sent   K-Recd   To From  Total K sent and received\n" +
                rule + rule + "Grand Totals          0        0    0    0      0\n" + rule +
                "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n",
            ""},
        run_case{"ascii_alone", {"--ascii"}, 2, "", usage_error("--ascii goes with --bars")},
        run_case{"bars_and_list",
                 {"--bars", "--list"},
                 2,
                 "",
                 usage_error("--bars does not go with --list")},
        run_case{"bars_and_html",
                 {"--bars", "--html", "page.html"},
                 2,
                 "",
                 usage_error("--bars does not go with --html (the page has charts of its own)")},
        run_case{"html_and_csv",
                 {"--csv", "--html=page.html"},
                 2,
                 "",
                 usage_error("--html does not go with --csv")},
        run_case{"html_without_name",
                 {"--html="},
                 2,
                 "",
                 usage_error("option '--html' requires a file name")},
        run_case{"html_over_the_archive",
                 {"--html", "./netlog.vtb"},
                 2,
                 "",
                 usage_error("--html ./netlog.vtb names the file it reads; the page is never "
                             "written over it")},
        run_case{"html_in_a_missing_folder",
                 {"--html", "missing/page.html"},
                 2,
                 "",
                 "nethist: I could not create the file \"missing/page.html\"" +
                     e2e::because(e2e::reason::no_such_folder) + "\n"}),
    history_test::case_name);

// The page goes to its file alone, with the text table's figures, the archive's text escaped.
TEST(NethistPage, WritesThePageAndNothingElse) {
    // Grouping by network turns the name holding markup characters into a table row, which
    // grouping by month would not show.
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result result =
        e2e::run(program, {"--by", "network", "--html", "page.html"}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const e2e::file_map files = dir.files();
    // An ASSERT, because at() below would throw if the page were missing.
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files.at("netlog.vtb"), archive);
    const std::string page = e2e::written_text(files.at("page.html")); // CR LF on Windows
    // Searching backwards from position 0 can match only there, so this asks whether the page
    // starts with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0U);
    // The fragments take one piece from each part of the page: title, dates, the row of the
    // escaped name, a bar of each chart and the totals. The totals 15623 and 6412 are those the
    // text tables expect from the same archive.
    for (const char* part : {
             "<title>Network traffic history of netlog.vtb by network</title>",
             "<p class=\"note\">From: <span class=\"date\">1994-01-10</span> To: <span "
             "class=\"date\">1994-03-04</span> For: 54 days</p>",
             "<tr><td>&lt;b&gt;&amp;&quot;</td><td class=\"n\">0</td><td class=\"n\">0</td><td "
             "class=\"n\">0.0</td><td class=\"n\">0.5</td><td class=\"n\">0.0</td><td "
             "class=\"n\">1</td><td class=\"n\">0</td><td class=\"n\">1</td><td "
             "class=\"n\">1</td></tr>",
             "<g class=\"bar\"><title>Meshlink: K sent 12000, K received 345</title>",
             "<g class=\"bar\"><title>Tidewire: calls to 0, calls from 1</title>",
             "<tfoot>\n<tr><td>Grand Totals</td><td class=\"n\">15623</td><td "
             "class=\"n\">6412</td>",
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    // Catches the raw name anywhere else on the page, such as in a chart label, where the
    // fragments above do not look.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// GOLDEN_DIR is fixed when the test is built, so the directory the test runs from does not matter.
std::string golden(const std::string& name) {
    return e2e::read_file(fs::path(GOLDEN_DIR) / name);
}

// Empty when the texts are equal, else the first line where they differ, numbered from 1.
std::string first_difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return "";
    }
    // Both describe the line being compared: its number and the offset where it begins. They move
    // only past newlines that the two texts share, so one offset serves for both.
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0;
         i < std::min(actual.size(), expected.size()) && actual[i] == expected[i]; ++i) {
        if (actual[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // The start is never past the end of either text, so substr cannot throw. If one text ends
    // right there its line is empty, and without a further newline the rest of the text is taken.
    const auto line_at = [start](const std::string& text) {
        return text.substr(start, text.find('\n', start) - start);
    };
    return "line " + std::to_string(line) + ":\n  written: " + line_at(actual) +
           "\n  golden:  " + line_at(expected);
}

// The whole page, byte for byte, for a time, a network and a node grouping.
// 27 nodes, of which a few have the same kilobytes, and half are of a network whose name is
// the whole 15 characters: more than the chart holds, and labels longer than it shows.
std::string many_nodes_archive() {
    std::string records;
    // Since 7 and 27 share no factor, (i * 7) % 27 differs for each i. Every ninth node gets 50 K
    // instead, and node 20 reaches 50 by the formula (140 % 27 = 5), so 00109, 00118, 00120 and
    // 00127 tie and their order must be settled by something other than size.
    for (int i = 1; i <= 27; ++i) {
        char node[32];
        char sent[32];
        std::snprintf(node, sizeof node, "%05d", 100 + i);
        std::snprintf(sent, sizeof sent, "%6dK", i % 9 == 0 ? 50 : 10 * ((i * 7) % 27));
        records += record(i % 2 == 0 ? "InterzoneBackbo" : "Corvanet", node, "94/03/14", "10:00:00",
                          i % 3 == 0 ? "Fr" : "To", sent, "    20K", "2400", " 3.0");
    }
    return records;
}

// A call a day for 100 days, from 1994-01-01 on: more days than the chart draws as bars.
std::string hundred_days_archive() {
    std::string records;
    // January to April of 1994, not a leap year. The hundred days end on 10 April; the table has
    // room for 120, and a longer run would need more months here.
    const int month_days[] = {31, 28, 31, 30};
    int month = 1;
    int day = 1;
    for (int i = 0; i < 100; ++i) {
        char date[32];
        char sent[32];
        std::snprintf(date, sizeof date, "94/%02d/%02d", month, day);
        // Spreads the amounts over 0 to 499 K without repeating one: the first day has 0 K, the
        // second 37 K, the fifteenth 518 % 500 = 18 K.
        std::snprintf(sent, sizeof sent, "%6dK", (i * 37) % 500);
        records +=
            record("Corvanet", "00417", date, "10:00:00", "To", sent, "    40K", "2400", " 3.0");
        if (++day > month_days[month - 1]) {
            day = 1;
            ++month;
        }
    }
    return records;
}

// The whole page, byte for byte: a time, a network and a node grouping; more nodes than are
// charted; more days than are drawn as bars.
TEST(NethistPage, WritesTheGoldenPageOfEachKindOfSummary) {
    // Each case pairs an archive and a grouping with its golden file. A deliberate change to the
    // page or to a generator above needs the golden files concerned renewed with it.
    const struct {
        std::string archive;
        const char* by;
        const char* golden;
    } cases[] = {
        {archive, "month", "page-by-month.html"},
        {archive, "network", "page-by-network.html"},
        {archive, "node", "page-by-node.html"},
        {many_nodes_archive(), "node", "page-of-many-nodes.html"},
        {hundred_days_archive(), "day", "page-of-many-days.html"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that the count of two files below sees only this run's
        // page.
        const e2e::scratch_dir dir;
        dir.write("netlog.vtb", c.archive);
        const e2e::run_result result =
            e2e::run(program, {"--by", c.by, "--html", "p.html"}, dir.path());
        EXPECT_EQ(result.out, "") << c.golden;
        EXPECT_EQ(result.err, "") << c.golden;
        EXPECT_EQ(result.status, 0) << c.golden;
        e2e::file_map files = dir.files();
        // Guards the at() calls below. A failure here leaves the whole test, so the cases after it
        // are not run.
        ASSERT_EQ(files.size(), 2U) << c.golden;
        EXPECT_EQ(files.at("netlog.vtb"), c.archive) << c.golden;
        // Comparing the difference with an empty string makes a failure print one line of each
        // page rather than two whole pages.
        EXPECT_EQ(first_difference(e2e::written_text(files.at("p.html")), golden(c.golden)), "")
            << c.golden;
    }
}

} // namespace
