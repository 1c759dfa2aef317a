// End-to-end tests of the archive's text in every output of the built nethist: one archive whose
// names are in code page 437, UTF-8 and code page 866, one that holds terminal escape sequences
// and one that holds a carriage return and a line feed. Each run is compared byte for byte
// (stdout, stderr, exit status, every file left behind); the CSV is read back by SQLite.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::make;
using history_test::record;

// The nethist program that every test here runs. Like VANTOR_PATH below, the macro has to come
// from the build.
const fs::path nethist = NETHIST_PATH;
// The program that reads the net.log format back. Only the last of the tests with peers runs it.
const fs::path vantor = VANTOR_PATH;

// "ZürichÄNet" in code page 437, "Zürich" in UTF-8, "Москва" in code page 866, a name that
// would retitle the terminal and colour it red, a name with a CR and an LF.
const std::string names_archive = history_test::archive({
    make("Z\x81rich\x8ENet", "00417", "94/03/14", "02:17:18", "To", "   304K", "   177K", "2400",
         " 5.8"),
    make("Z\xC3\xBCrich", "00731", "94/03/15", "23:11:20", "Fr", "   267K", "   301K", "1200",
         " 7.3"),
    make("\x8C\xAE\xE1\xAA\xA2\xA0", "00961", "94/03/16", "08:25:17", "To", "    12K", "    45K",
         "1420", "17.3"),
    make("\x1B]0;X\x07\x1B[31mRed", "00100", "94/03/16", "10:00:00", "Fr", "     9K", "    12K",
         "   0", " 0.4"),
    make("Cr\rLf\nNet", "00200", "94/03/17", "11:00:00", "To", "   100K", "    50K", "2400",
         " 1.0"),
});

using history_test::run_case;

// The fixture holds no state of its own. Each run_case supplies a test name, the arguments, the
// expected exit status, standard output and standard error, in that order, so a new output of the
// same archive needs only a new entry in the list below.
class NethistText : public testing::TestWithParam<run_case> {};

// One body serves all the cases: it writes the archive, runs nethist on it, then compares the
// streams, the status and the directory. The checks are EXPECT and not ASSERT, so a failing case
// reports all its differences in one run.
TEST_P(NethistText, WritesExactly) {
    const run_case& c = GetParam();
    // A new directory for each case, so that no file of one run can be seen by the next or upset
    // the file check at the end.
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", names_archive);
    const e2e::run_result result = e2e::run(nethist, c.args, dir.path());
    // The comparison is of bytes. The expected texts are written as UTF-8 characters in this
    // source, so the file has to be saved and compiled as UTF-8. The net_log case is the
    // exception: it expects the names in the archive's own bytes, given as hex escapes, since that
    // format is not decoded.
    EXPECT_EQ(result.out, c.out);
    // Only the unknown_encoding case expects text here; a name that needs decoding or holds
    // controls causes no warning.
    EXPECT_EQ(result.err, c.err);
    // Two cases expect a status other than 0: unknown_encoding gives 2, and check gives 1 for a
    // WARNING. Its longest silence runs from 1994-03-14 02:17:18 to 1994-03-20 00:00:00, which is
    // 5 days and 78162 seconds, or 510162 seconds, shown as 5.9 days. A node with one call has no
    // usual interval, so the lower limits of 2 and 7 days apply and 5.9 is a warning. The health
    // case shows the same state but still exits with 0.
    EXPECT_EQ(result.status, c.status);
    // The archive must be unchanged and the only file there, so a run that printed the right text
    // but left something behind fails as well.
    EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", names_archive}}));
}

// The opening of the tables that cover the whole archive, with both end dates counted in the 4
// days. A case with a selection has to spell out its own: network_in_the_selection_line finds no
// call, so its dates are none and its days 0.
const std::string title = "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                          "From: 1994-03-14 To: 1994-03-17 For: 4 days Network: ALL Node: ALL "
                          "Calls: ALL\n"
                          "================================================Times are actual "
                          "connect time==\n";
// Drawn under the column names and on both sides of the grand totals. With no rows, the first two
// of these lines meet, as in network_in_the_selection_line.
const std::string rule =
    "===============================================================================\n";

// Networks appear in the order of their bytes in the archive, not of the decoded text: byte 81
// puts ZürichÄNet before Zürich, whose second byte is C3, although Zürich is the shorter. The
// grand average leaves out the rate of 0: (2400 + 1200 + 1420 + 2400) / 4 = 1855.0. Bars are drawn
// to an eighth of a cell: 00731 has the most with 568 K and fills 23 cells, so 00417 with 481 K
// gets 19.5, which is 12 cells sent, 7 received and a half. --network matches the start of a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NethistText,
    testing::Values(
        run_case{"network_table",
                 {"--by", "network"},
                 0,
                 title +
                     "                   *Data Transfer*        *Minutes*         *Calls*\n"
                     "Network          K-Sent   K-Recd Av.cps      To    From   To From  Total  "
                     "Nodes\n" +
                     rule +
                     "␛]0;X␇␛[31mRed        9       12    0.0     0.0     0.4    0    1      1  "
                     "    1\n"
                     "Cr␍Lf␊Net           100       50 2400.0     1.0     0.0    1    0      1  "
                     "    1\n"
                     "ZürichÄNet          304      177 2400.0     5.8     0.0    1    0      1  "
                     "    1\n"
                     "Zürich              267      301 1200.0     0.0     7.3    0    1      1  "
                     "    1\n"
                     "î«ß¬óá               12       45 1420.0    17.3     0.0    1    0      1  "
                     "    1\n" +
                     rule +
                     "Grand Totals        692      585 1855.0    24.1     7.7    3    2      5  "
                     "    5\n" +
                     rule,
                 ""},
        run_case{"node_table_with_bars",
                 {"--by", "node", "--bars"},
                 0,
                 title +
                     "                      *Data Transfer*       *Calls*\n"
                     "Node  Network          K-Sent   K-Recd   To From  Total K sent and "
                     "received\n" +
                     rule +
                     "00100 ␛]0;X␇␛[31mRed        9       12    0    1      1 ▉\n"
                     "00200 Cr␍Lf␊Net           100       50    1    0      1 ████▒▒▏\n"
                     "00417 ZürichÄNet          304      177    1    0      1 "
                     "████████████▒▒▒▒▒▒▒▌\n"
                     "00731 Zürich              267      301    0    1      1 "
                     "███████████▒▒▒▒▒▒▒▒▒▒▒▒\n"
                     "00961 î«ß¬óá               12       45    1    0      1 █▒▎\n" +
                     rule + "Grand Totals              692      585    3    2      5\n" + rule +
                     "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n",
                 ""},
        run_case{"list",
                 {"--list"},
                 0,
                 "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps "
                 "Minutes\n"
                 "1994-03-14 02:17:18 To   00417 ZürichÄNet          304      177   2400     "
                 "5.8\n"
                 "1994-03-15 23:11:20 From 00731 Zürich              267      301   1200     "
                 "7.3\n"
                 "1994-03-16 08:25:17 To   00961 î«ß¬óá               12       45   1420    "
                 "17.3\n"
                 "1994-03-16 10:00:00 From 00100 ␛]0;X␇␛[31mRed        9       12      0     "
                 "0.4\n"
                 "1994-03-17 11:00:00 To   00200 Cr␍Lf␊Net           100       50   2400     "
                 "1.0\n",
                 ""},
        run_case{"calls_csv",
                 {"--csv"},
                 0,
                 "date,time,direction,node,network,k_sent,k_received,cps,minutes\n"
                 "1994-03-14,02:17:18,To,00417,ZürichÄNet,304,177,2400,5.8\n"
                 "1994-03-15,23:11:20,From,00731,Zürich,267,301,1200,7.3\n"
                 "1994-03-16,08:25:17,To,00961,î«ß¬óá,12,45,1420,17.3\n"
                 "1994-03-16,10:00:00,From,00100,␛]0;X␇␛[31mRed,9,12,0,0.4\n"
                 "1994-03-17,11:00:00,To,00200,Cr␍Lf␊Net,100,50,2400,1\n",
                 ""},
        run_case{"node_csv",
                 {"--by", "node", "--csv"},
                 0,
                 "node,network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_"
                 "from,cps_average,first_date,last_date\n"
                 "00100,␛]0;X␇␛[31mRed,0,1,1,9,12,0.0,0.4,0.0,1994-03-16,1994-03-16\n"
                 "00200,Cr␍Lf␊Net,1,0,1,100,50,1.0,0.0,2400.0,1994-03-17,1994-03-17\n"
                 "00417,ZürichÄNet,1,0,1,304,177,5.8,0.0,2400.0,1994-03-14,1994-03-14\n"
                 "00731,Zürich,0,1,1,267,301,0.0,7.3,1200.0,1994-03-15,1994-03-15\n"
                 "00961,î«ß¬óá,1,0,1,12,45,17.3,0.0,1420.0,1994-03-16,1994-03-16\n",
                 ""},
        // The record's own bytes for vantor, each control byte a space: one line per call.
        run_case{"net_log",
                 {"--net-log"},
                 0,
                 "03/14/94 02:17:18 To 00417     304K     177K  2400 cps  5.8 min  "
                 "Z\x81rich\x8ENet\n"
                 "03/15/94 23:11:20 Fr 00731     267K     301K  1200 cps  7.3 min  "
                 "Z\xC3\xBCrich\n"
                 "03/16/94 08:25:17 To 00961      12K      45K  1420 cps 17.3 min  "
                 "\x8C\xAE\xE1\xAA\xA2\xA0\n"
                 "03/16/94 10:00:00 Fr 00100       9K      12K     0 cps  0.4 min   ]0;X  "
                 "[31mRed\n"
                 "03/17/94 11:00:00 To 00200     100K      50K  2400 cps  1.0 min  Cr Lf Net\n",
                 ""},
        run_case{"code_page_866",
                 {"--encoding", "cp866", "--by", "network", "--csv"},
                 0,
                 "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
                 "cps_average,nodes\n"
                 "␛]0;X␇␛[31mRed,0,1,1,9,12,0.0,0.4,0.0,1\n"
                 "Cr␍Lf␊Net,1,0,1,100,50,1.0,0.0,2400.0,1\n"
                 "ZБrichОNet,1,0,1,304,177,5.8,0.0,2400.0,1\n"
                 "Z├╝rich,0,1,1,267,301,0.0,7.3,1200.0,1\n"
                 "Москва,1,0,1,12,45,17.3,0.0,1420.0,1\n",
                 ""},
        // The code page 437 name and the UTF-8 one, whatever the case typed.
        run_case{"network_ignoring_case",
                 {"--network", "ZÜR", "--list"},
                 0,
                 "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps "
                 "Minutes\n"
                 "1994-03-14 02:17:18 To   00417 ZürichÄNet          304      177   2400     "
                 "5.8\n"
                 "1994-03-15 23:11:20 From 00731 Zürich              267      301   1200     "
                 "7.3\n",
                 ""},
        run_case{"network_in_the_selection_line",
                 {"--network", "zür\x1B"},
                 0,
                 "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                 "From: none To: none For: 0 days Network: zür␛* Node: ALL Calls: ALL\n"
                 "================================================Times are actual connect "
                 "time==\n"
                 "                   *Data Transfer*        *Minutes*         *Calls*\n"
                 "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  "
                 "Nodes\n" +
                     rule + rule +
                     "Grand Totals          0        0    0.0     0.0     0.0    0    0      0  "
                     "    0\n" +
                     rule,
                 ""},
        run_case{"cyrillic_network_in_code_page_866",
                 {"--encoding=CP866", "--network", "мОс", "--csv"},
                 0,
                 "date,time,direction,node,network,k_sent,k_received,cps,minutes\n"
                 "1994-03-16,08:25:17,To,00961,Москва,12,45,1420,17.3\n",
                 ""},
        run_case{"json_network",
                 {"--json", "--by", "network"},
                 0,
                 "{\"format\":\"nethist-summary/"
                 "1\",\"file\":\"netlog.vtb\",\"by\":\"network\",\"rounded\":false,\n"
                 "\"selection\":{\"from\":null,\"to\":null,\"network\":null,\"node\":null,"
                 "\"direction\":null},\n"
                 "\"rows\":[\n"
                 "{\"network\":\"␛]0;X␇␛[31mRed\",\"calls_to\":0,\"calls_from\":1,\"calls\":1,\"k_"
                 "sent\":9,\"k_received\":12,\"minutes_to\":0.0,\"minutes_from\":0.4,\"cps_"
                 "average\":0.0,\"nodes\":1},\n"
                 "{\"network\":\"Cr␍Lf␊Net\",\"calls_to\":1,\"calls_from\":0,\"calls\":1,\"k_"
                 "sent\":100,\"k_received\":50,\"minutes_to\":1.0,\"minutes_from\":0.0,\"cps_"
                 "average\":2400.0,\"nodes\":1},\n"
                 "{\"network\":\"ZürichÄNet\",\"calls_to\":1,\"calls_from\":0,\"calls\":1,\"k_"
                 "sent\":304,\"k_received\":177,\"minutes_to\":5.8,\"minutes_from\":0.0,\"cps_"
                 "average\":2400.0,\"nodes\":1},\n"
                 "{\"network\":\"Zürich\",\"calls_to\":0,\"calls_from\":1,\"calls\":1,\"k_sent\":"
                 "267,\"k_received\":301,\"minutes_to\":0.0,\"minutes_from\":7.3,\"cps_average\":"
                 "1200.0,\"nodes\":1},\n"
                 "{\"network\":\"î«ß¬óá\",\"calls_to\":1,\"calls_from\":0,\"calls\":1,\"k_sent\":"
                 "12,\"k_received\":45,\"minutes_to\":17.3,\"minutes_from\":0.0,\"cps_average\":"
                 "1420.0,\"nodes\":1}\n"
                 "],\n"
                 "\"totals\":{\"calls_to\":3,\"calls_from\":2,\"calls\":5,\"k_sent\":692,\"k_"
                 "received\":585,\"minutes_to\":24.1,\"minutes_from\":7.7,\"cps_average\":1855.0,"
                 "\"nodes\":5,\"first_date\":\"1994-03-14\",\"last_date\":\"1994-03-17\"}}\n",
                 ""},
        run_case{"json_calls",
                 {"--json", "--list"},
                 0,
                 "{\"format\":\"nethist-call/1\","
                 "\"date\":\"1994-03-14\",\"time\":\"02:17:18\",\"direction\":\"To\",\"node\":"
                 "\"00417\",\"network\":\"ZürichÄNet\",\"k_sent\":304,\"k_received\":177,\"cps\":"
                 "2400,\"minutes\":5.8}\n"
                 "{\"format\":\"nethist-call/1\","
                 "\"date\":\"1994-03-15\",\"time\":\"23:11:20\",\"direction\":\"From\",\"node\":"
                 "\"00731\",\"network\":\"Zürich\",\"k_sent\":267,\"k_received\":301,\"cps\":1200,"
                 "\"minutes\":7.3}\n"
                 "{\"format\":\"nethist-call/1\","
                 "\"date\":\"1994-03-16\",\"time\":\"08:25:17\",\"direction\":\"To\",\"node\":"
                 "\"00961\",\"network\":\"î«ß¬óá\",\"k_sent\":12,\"k_received\":45,\"cps\":1420,"
                 "\"minutes\":17.3}\n"
                 "{\"format\":\"nethist-call/1\","
                 "\"date\":\"1994-03-16\",\"time\":\"10:00:00\",\"direction\":\"From\",\"node\":"
                 "\"00100\",\"network\":\"␛]0;X␇␛[31mRed\",\"k_sent\":9,\"k_received\":12,\"cps\":"
                 "0,\"minutes\":0.4}\n"
                 "{\"format\":\"nethist-call/1\","
                 "\"date\":\"1994-03-17\",\"time\":\"11:00:00\",\"direction\":\"To\",\"node\":"
                 "\"00200\",\"network\":\"Cr␍Lf␊Net\",\"k_sent\":100,\"k_received\":50,\"cps\":"
                 "2400,\"minutes\":1}\n",
                 ""},
        run_case{"health",
                 {"--health", "--now", "1994-03-20"},
                 0,
                 "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
                 "Now: 1994-03-20 00:00:00 Window: 1993-12-21 to 1994-03-20 00:00:00\n"
                 "Network: ALL Node: ALL Calls: ALL\n"
                 "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
                 "===============================================================================\n"
                 "                                               *Days*\n"
                 "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
                 "===============================================================================\n"
                 "ZürichÄNet     00417 1994-03-14 02:17     5.9     -   2.0   7.0     1 WARNING\n"
                 "Zürich         00731 1994-03-15 23:11     4.0     -   2.0   7.0     1 WARNING\n"
                 "î«ß¬óá         00961 1994-03-16 08:25     3.6     -   2.0   7.0     1 WARNING\n"
                 "␛]0;X␇␛[31mRed 00100 1994-03-16 10:00     3.6     -   2.0   7.0     1 WARNING\n"
                 "Cr␍Lf␊Net      00200 1994-03-17 11:00     2.5     -   2.0   7.0     1 WARNING\n"
                 "===============================================================================\n"
                 "5 nodes: 0 CRITICAL, 5 WARNING, 0 OK\n",
                 ""},
        run_case{"check",
                 {"--check", "--now", "1994-03-20"},
                 1,
                 "NETHIST WARNING - 5 of 5 silent: ZürichÄNet 00417 for 5.9 days, Zürich 00731 "
                 "for 4.0 days, î«ß¬óá 00961 for 3.6 days and 2 more | nodes=5 ok=0 warning=5 "
                 "critical=0 longest_silence=510162s slow=0 failing=0 calling=0\n",
                 ""},
        run_case{"unknown_encoding",
                 {"--encoding", "ebcdic"},
                 2,
                 "",
                 "nethist: invalid encoding 'ebcdic' (auto, cp437, cp850, cp866, cp1252, latin1 "
                 "or utf-8)\nTry 'nethist --help' for more information.\n"}),
    history_test::case_name);

// The metrics label the nodes with the decoded names.
TEST(NethistTextPage, DecodedNamesInTheMetrics) {
    // The metrics go to a file, so this run cannot use the case list above, which allows no file
    // but the archive.
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", names_archive);
    // The file name is relative and the program runs in the scratch directory, so nodes.prom is
    // created there. --now keeps the run independent of the clock.
    const e2e::run_result result =
        e2e::run(nethist, {"--prometheus", "nodes.prom", "--now", "1994-03-20"}, dir.path());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const std::string metrics = e2e::written_text(e2e::read_file(dir.path() / "nodes.prom"));
    // Only the label sets are searched for, not the metric names or values, so this test holds
    // when a metric is added. Each pair ties a decoded name to its own node.
    for (const char* part :
         {"{network=\"ZürichÄNet\",node=\"00417\"}", "{network=\"Zürich\",node=\"00731\"}",
          "{network=\"î«ß¬óá\",node=\"00961\"}", "{network=\"␛]0;X␇␛[31mRed\",node=\"00100\"}",
          "{network=\"Cr␍Lf␊Net\",node=\"00200\"}"}) {
        EXPECT_NE(metrics.find(part), std::string::npos) << part << "\n" << metrics;
    }
    // The line feed is not in this list because the text has line ends of its own; the search for
    // Cr␍Lf␊Net above covers the one inside a name. The cast prints the control as a number, such
    // as 27, and keeps the raw byte out of the test's own output.
    for (const char control : {'\x1B', '\x07', '\r'}) {
        EXPECT_EQ(metrics.find(control), std::string::npos) << static_cast<int>(control);
    }
}

// The page shows the decoded names, the controls as their pictures, and no control byte.
TEST(NethistTextPage, DecodedNamesOnThePage) {
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", names_archive);
    const e2e::run_result result =
        e2e::run(nethist, {"--by", "network", "--html", "page.html"}, dir.path());
    // With --html the summary goes to the page alone and standard output stays empty.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const e2e::file_map files = dir.files();
    // ASSERT and not EXPECT: with a file missing, the calls of at below would throw instead of
    // giving a clear failure. The two files are the archive and the page.
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files.at("netlog.vtb"), names_archive);
    const std::string page = e2e::written_text(files.at("page.html"));
    // The cell tags are part of each search, so a name has to fill its cell exactly, with nothing
    // before or after it.
    for (const char* part : {"<td>ZürichÄNet</td>", "<td>Zürich</td>", "<td>î«ß¬óá</td>",
                             "<td>␛]0;X␇␛[31mRed</td>", "<td>Cr␍Lf␊Net</td>"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    for (const char control : {'\x1B', '\x07', '\r'}) {
        EXPECT_EQ(page.find(control), std::string::npos) << static_cast<int>(control);
    }
    // U+FFFD is the character a decoder puts in place of bytes it cannot read, here looked for as
    // its three UTF-8 bytes.
    EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos); // no name lost to U+FFFD
}

// The CSV in SQLite: queries in UTF-8 find every name, and the escape sequence is text.
TEST(NethistTextWithPeers, SqliteKeepsTheNames) {
    // An empty path means the program was not found. The test is then skipped and not failed,
    // since sqlite3 is a tool of the machine and not part of the build.
    const std::string sqlite = e2e::program_in_path("sqlite3");
    if (sqlite.empty()) {
        GTEST_SKIP() << "sqlite3 is not installed (Debian: apt-get install sqlite3)";
    }
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", names_archive);
    // Without --encoding, the name in UTF-8 is still read as UTF-8 and the others as code page
    // 437, so this one file has to give back both forms of Zürich.
    const e2e::run_result in_437 = e2e::run(nethist, {"--csv"}, dir.path());
    // ASSERT stops the test here, as importing the output of a failed run would only hide the
    // first cause.
    ASSERT_EQ(in_437.status, 0);
    dir.write("calls.csv", in_437.out);
    // The same archive read as code page 866, where the name of node 00961 becomes Москва. Both
    // files are needed because one run applies one choice of encoding.
    const e2e::run_result in_866 = e2e::run(nethist, {"--csv", "--encoding", "cp866"}, dir.path());
    ASSERT_EQ(in_866.status, 0);
    dir.write("calls866.csv", in_866.out);
    // SQLite takes the arguments after the database name in order, so both imports come before the
    // queries. The database is in memory and leaves no file, and the relative CSV names are found
    // because the program runs in the scratch directory.
    const e2e::run_result sql = e2e::run(
        sqlite,
        {"-batch", "-csv", ":memory:", ".import --csv calls.csv calls",
         ".import --csv calls866.csv calls866",
         "SELECT node FROM calls WHERE network IN ('ZürichÄNet', 'Zürich', '␛]0;X␇␛[31mRed', "
         "'Cr␍Lf␊Net') ORDER BY node",
         "SELECT node, length(network) FROM calls866 WHERE network = 'Москва'",
         "SELECT count(*) FROM calls WHERE network LIKE '%' || char(27) || '%'"},
        dir.path());
    EXPECT_EQ(sql.err, "");
    EXPECT_EQ(sql.status, 0);
    // Four nodes come from the first query, their leading zeros kept because the import makes text
    // columns. In 00961,6 the 6 is the length in characters, where the bytes would be 12, so the
    // name was read as UTF-8 and not byte by byte. The final 0 says that no name holds a raw
    // escape character.
    EXPECT_EQ(sql.out, "00100\n00200\n00417\n00731\n00961,6\n0\n");
}

// vantor reads the net.log lines of the archive as one call each, the name of the call with a CR
// and an LF whole on its line: the totals of all five calls.
TEST(NethistTextWithPeers, VantorCountsEveryCallOfTheNetLog) {
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", names_archive);
    const e2e::run_result net_log = e2e::run(nethist, {"--net-log"}, dir.path());
    ASSERT_EQ(net_log.status, 0);
    // The output is stored under the name net.log for vantor, which runs in the same directory and
    // leaves its result there as report.net.
    dir.write("net.log", net_log.out);
    ASSERT_EQ(e2e::run(vantor, {"-A"}, dir.path()).status, 0);
    const std::string text = e2e::written_text(e2e::read_file(dir.path() / "report.net"));
    // The CR and the LF have each become one space. A raw line feed would have cut the line in
    // two, and the rest of the name would not stand on the row of 00200.
    EXPECT_NE(text.find("\n 00200  Cr Lf Net        100     50 2400.0"), std::string::npos) << text;
    std::istringstream report(text);
    std::vector<std::string> totals;
    // Collects the words after the label on the totals line, so the check does not depend on the
    // spacing of the columns. A second line with that label would add its words too and make the
    // comparison fail.
    for (std::string line; std::getline(report, line);) {
        if (line.find("Grand Totals") != std::string::npos) {
            // 12 is the length of the label Grand Totals itself; it has to change with the label.
            std::istringstream words(line.substr(line.find("Grand Totals") + 12));
            for (std::string word; words >> word;) {
                totals.push_back(word);
            }
        }
    }
    // The first five figures and the last three agree with the grand totals of the network table
    // above: K sent, K received, average rate, minutes to and from, then calls to, from and in
    // all. The 31.8 between them is the sum of the minutes, 24.1 + 7.7. A call lost or split on
    // the way through net.log would change the counts.
    EXPECT_EQ(totals, (std::vector<std::string>{"692", "585", "1855.0", "24.1", "7.7", "31.8", "3",
                                                "2", "5"}));
}

} // namespace

// A node field that is no number may hold any byte: an escape sequence there reaches no output
// raw either, and is shown as the network names are.
TEST(NethistTextNode, EscapeSequenceInTheNodeFieldIsShown) {
    // The network name is plain text, so an escape sequence or its picture in an output can only
    // come from the node field.
    const std::string archive = history_test::archive({
        make("Corvanet", "\x1B[31m", "94/03/14", "02:17:18", "To", "   304K", "   177K", "2400",
             " 5.8"),
    });
    // One run for each kind of output that shows the node: list, CSV, JSON lines, node table, the
    // three forms of the health report, and the check line. --now is given wherever silence is
    // measured, to keep those runs independent of the clock.
    const std::vector<std::vector<std::string>> runs = {
        {"--list"},
        {"--csv"},
        {"--list", "--json"},
        {"--by", "node"},
        {"--health", "--now", "1994-03-20"},
        {"--health", "--csv", "--now", "1994-03-20"},
        {"--health", "--json", "--now", "1994-03-20"},
        {"--check", "--now", "1994-03-20"},
    };
    for (const std::vector<std::string>& args : runs) {
        const e2e::scratch_dir dir;
        dir.write("netlog.vtb", archive);
        const e2e::run_result result = e2e::run(nethist, args, dir.path());
        // The exit status is left out because it differs between the runs: --check reports a
        // silent node through its status, while a list does not.
        EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << args[0] << ": " << result.out;
        // Needed beside the check above, which an empty output would pass: the field has to be
        // there, with the escape character replaced by its picture and the characters after it
        // kept.
        EXPECT_NE(result.out.find("␛[31m"), std::string::npos) << args[0] << ": " << result.out;
        EXPECT_EQ(result.err, "") << args[0];
    }
}
