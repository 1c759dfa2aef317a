// End-to-end tests of outside text that is hostile, run through every output byte for byte: an
// archive named to retitle the terminal (ESC ] 0 ; PWN BEL), a network name holding a right-to-left
// override before digits, the same name in code page 437 and in UTF-8 under one node number (one
// node, since they show the same), a node field `"\,|` that is no number, and a network whose name
// is blank beside the others row of --top. Standard output, standard error, the exit status and
// every file left behind are compared; the metrics of names that show the same are read by
// promtool, and each of their label sets must occur once; a dangling link as the page's or the
// metrics' file has its file created. Names written precomposed and decomposed (café, Zürich)
// and names holding the Hangul fillers or other invisible characters are one node in every
// output, the invisible characters shown as stand-ins; the JSON of --verify holds none of them
// raw.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::record;

// Each run of the program under test starts from this path, as a process of its own, so the tests
// see just what a user would: the two output streams, the exit status and the files.
const fs::path nethist = NETHIST_PATH;

// Fills a record field by field in the order the type declares. The texts go in unchanged, blanks
// included, so a caller pads them to the column width, as "   304K" is padded to seven characters.
// The network alone is a std::string, as a name may hold a NUL byte, at which a plain C string
// would end.
record call(std::string network, const char* node, const char* date, const char* time,
            const char* direction, const char* sent, const char* received, const char* cps,
            const char* minutes) {
    // The braces fill the members by position. As nearly all of them are texts, two swapped
    // arguments would still compile and show up only as wrong expected output.
    return {std::move(network), node, date, time, direction, sent, received, cps, minutes};
}

const std::string hostile_archive = history_test::archive({
    call("Z\x81rich", "00417", "26/12/01", "10:00:00", "To", "   304K", "   177K", "2400", " 5.8"),
    call("Net\u202E608", "00608", "26/12/10", "09:00:00", "To", "    12K", "    45K", "1420",
         "17.3"),
    call("Corvanet", "\"\\,|1", "26/12/15", "08:00:00", "Fr", "     9K", "    12K", "   0", " 0.4"),
    call("", "00001", "26/12/18", "07:00:00", "To", "     1K", "     2K", "1200", " 1.0"),
    call("Z\xC3\xBCrich", "00417", "26/12/20", "11:00:00", "Fr", "   267K", "   301K", "1200",
         " 7.3"),
});

// The archive's name, and the name as the outputs show it. A Windows file name holds no control
// character: the Windows programs read an archive of a plain name.
std::string archive_name() {
    // The choice is made while the tests run, so this is a function and not a constant. The name
    // given to the program and the key expected in the directory both come from here and cannot
    // drift apart.
    return e2e::windows_programs() ? "netlog.vtb" : "x\x1B]0;PWN\x07.vtb";
}
// Must follow the same condition as archive_name(), since one is what goes in and the other is
// what is expected to come out.
std::string shown_archive_name() {
    // A control character is shown as the Unicode picture at U+2400 plus its code: ESC is 1B and
    // gives U+241B, BEL is 07 and gives U+2407. The rest of the name stays as it is.
    return e2e::windows_programs() ? "netlog.vtb" : "x\u241B]0;PWN\u2407.vtb";
}

// `text` with @FILE@ replaced by the shown name of the archive.
std::string with_file(std::string text) {
    // The expected texts can be written once for both kinds of archive name because of this mark.
    // The shown name holds no quote and no backslash, so it fits inside the expected JSON strings
    // without escaping.
    const std::string mark = "@FILE@";
    // The search goes on from the start of the name just put in, not from behind it. The loop
    // still ends, as neither shown name holds the mark. A text without the mark, such as the CSV
    // tables, comes back unchanged.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), shown_archive_name());
    }
    return text;
}

using history_test::run_case;

// Holds no state; it only ties the table of cases to the test body. The plain tests further down
// use the same suite name without a clash, because the cases of the table are registered as
// Outputs/NethistHostileText. A filter of NethistHostileText.* therefore leaves the table out,
// while *NethistHostileText* takes in both.
class NethistHostileText : public testing::TestWithParam<run_case> {};

// Runs one row of the table below. To cover another output that goes to standard output, add a row
// with its arguments and its exact text; an option that writes a file needs a test of its own,
// because of the last comparison here.
TEST_P(NethistHostileText, WritesExactly) {
    const run_case& c = GetParam();
    // A directory for this case alone, so that the list of files at the end shows what this one
    // run left behind.
    const e2e::scratch_dir dir;
    dir.write(archive_name(), hostile_archive);
    // The row is const and shared, so the arguments are copied before the archive's name is put
    // after them. The name is relative and is found because the program runs in the scratch
    // directory.
    std::vector<std::string> args = c.args;
    args.push_back(archive_name());
    const e2e::run_result result = e2e::run(nethist, args, dir.path());
    // Bytes are compared, not characters. The net_log row expects the names in the archive's own
    // bytes, so Z\x81rich stays in code page 437 there, while the rows for reading show it as
    // Zürich. The check row expects the bar in the node field as a broken bar, since a bar in a
    // monitoring check's line begins the performance data.
    EXPECT_EQ(result.out, with_file(c.out));
    EXPECT_EQ(result.err, with_file(c.err));
    // The status carries meaning of its own. The check row expects 2, as two nodes are CRITICAL:
    // the call of 2026-12-10 09:00 lies 13.625 days or 1177200 seconds before the given time, past
    // the limit of 7 days. The verify rows expect 1 for the gaps of 8 and 4 days; the breaks of 2
    // days and of 1 day later on are within the 3 allowed. The health rows expect 0 in spite of
    // their critical nodes.
    EXPECT_EQ(result.status, c.status);
    // The archive must be there with its bytes unchanged and nothing beside it, so a run that
    // rewrote its input or left a temporary file would fail here.
    EXPECT_EQ(dir.files(), (e2e::file_map{{archive_name(), hostile_archive}}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, NethistHostileText, testing::Values(
    run_case{"summary", {}, 0,
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** @FILE@\n"
    "From: 2026-12-01 To: 2026-12-20 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
    "================================================Times are actual connect time==\n"
    "                   *Data Transfer*        *Minutes*         *Calls*\n"
    "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
    "===============================================================================\n"
    "2026-12             593      537 1555.0    24.1     7.7    3    2      5      4\n"
    "===============================================================================\n"
    "Grand Totals        593      537 1555.0    24.1     7.7    3    2      5      4\n"
    "===============================================================================\n",
    ""},
    run_case{"networks_with_bars", {"--by", "network", "--bars"}, 0,
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** @FILE@\n"
    "From: 2026-12-01 To: 2026-12-20 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
    "================================================Times are actual connect time==\n"
    "                *Data Transfer*       *Calls*\n"
    "Network          K-Sent   K-Recd   To From  Total K sent and received\n"
    "===============================================================================\n"
    "                      1        2    1    0      1 ▏\n"
    "Corvanet              9       12    0    1      1 ▋\n"
    "Net�608              12       45    1    0      1 █▋\n"
    "Zürich              571      478    1    1      2 ████████████████▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
    "===============================================================================\n"
    "Grand Totals        593      537    3    2      5\n"
    "===============================================================================\n"
    "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n",
    ""},
    run_case{"nodes", {"--by", "node"}, 0,
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** @FILE@\n"
    "From: 2026-12-01 To: 2026-12-20 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
    "=====================================================================Times are actual connect time==\n"
    "                         *Data Transfer*        *Minutes*         *Calls*\n"
    "Node  Network          K-Sent   K-Recd Av.cps      To    From   To From  Total      First       Last\n"
    "====================================================================================================\n"
    "00001                       1        2 1200.0     1.0     0.0    1    0      1 2026-12-18 2026-12-18\n"
    "\"\\,|1 Corvanet              9       12    0.0     0.0     0.4    0    1      1 2026-12-15 2026-12-15\n"
    "00608 Net�608              12       45 1420.0    17.3     0.0    1    0      1 2026-12-10 2026-12-10\n"
    "00417 Zürich              571      478 1800.0     5.8     7.3    1    1      2 2026-12-01 2026-12-20\n"
    "====================================================================================================\n"
    "Grand Totals              593      537 1555.0    24.1     7.7    3    2      5 2026-12-01 2026-12-20\n"
    "====================================================================================================\n",
    ""},
    run_case{"list", {"--list"}, 0,
    "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n"
    "2026-12-01 10:00:00 To   00417 Zürich              304      177   2400     5.8\n"
    "2026-12-10 09:00:00 To   00608 Net�608              12       45   1420    17.3\n"
    "2026-12-15 08:00:00 From \"\\,|1 Corvanet              9       12      0     0.4\n"
    "2026-12-18 07:00:00 To   00001                       1        2   1200     1.0\n"
    "2026-12-20 11:00:00 From 00417 Zürich              267      301   1200     7.3\n",
    ""},
    run_case{"list_json", {"--list", "--json"}, 0,
    "{\"format\":\"nethist-call/1\",\"date\":\"2026-12-01\",\"time\":\"10:00:00\",\"direction\":\"To\",\"node\":\"00417\",\"network\":\"Zürich\",\"k_sent\":304,\"k_received\":177,\"cps\":2400,\"minutes\":5.8}\n"
    "{\"format\":\"nethist-call/1\",\"date\":\"2026-12-10\",\"time\":\"09:00:00\",\"direction\":\"To\",\"node\":\"00608\",\"network\":\"Net�608\",\"k_sent\":12,\"k_received\":45,\"cps\":1420,\"minutes\":17.3}\n"
    "{\"format\":\"nethist-call/1\",\"date\":\"2026-12-15\",\"time\":\"08:00:00\",\"direction\":\"From\",\"node\":\"\\\"\\\\,|1\",\"network\":\"Corvanet\",\"k_sent\":9,\"k_received\":12,\"cps\":0,\"minutes\":0.4}\n"
    "{\"format\":\"nethist-call/1\",\"date\":\"2026-12-18\",\"time\":\"07:00:00\",\"direction\":\"To\",\"node\":\"00001\",\"network\":\"\",\"k_sent\":1,\"k_received\":2,\"cps\":1200,\"minutes\":1}\n"
    "{\"format\":\"nethist-call/1\",\"date\":\"2026-12-20\",\"time\":\"11:00:00\",\"direction\":\"From\",\"node\":\"00417\",\"network\":\"Zürich\",\"k_sent\":267,\"k_received\":301,\"cps\":1200,\"minutes\":7.3}\n",
    ""},
    run_case{"calls_csv", {"--csv"}, 0,
    "date,time,direction,node,network,k_sent,k_received,cps,minutes\n"
    "2026-12-01,10:00:00,To,00417,Zürich,304,177,2400,5.8\n"
    "2026-12-10,09:00:00,To,00608,Net�608,12,45,1420,17.3\n"
    "2026-12-15,08:00:00,From,\"\"\"\\,|1\",Corvanet,9,12,0,0.4\n"
    "2026-12-18,07:00:00,To,00001,,1,2,1200,1\n"
    "2026-12-20,11:00:00,From,00417,Zürich,267,301,1200,7.3\n",
    ""},
    run_case{"nodes_csv", {"--by", "node", "--csv"}, 0,
    "node,network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,cps_average,first_date,last_date\n"
    "00001,,1,0,1,1,2,1.0,0.0,1200.0,2026-12-18,2026-12-18\n"
    "\"\"\"\\,|1\",Corvanet,0,1,1,9,12,0.0,0.4,0.0,2026-12-15,2026-12-15\n"
    "00608,Net�608,1,0,1,12,45,17.3,0.0,1420.0,2026-12-10,2026-12-10\n"
    "00417,Zürich,1,1,2,571,478,5.8,7.3,1800.0,2026-12-01,2026-12-20\n",
    ""},
    run_case{"top_csv", {"--by", "network", "--top", "2", "--csv"}, 0,
    "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,cps_average,nodes,others\n"
    "Zürich,1,1,2,571,478,5.8,7.3,1800.0,1,0\n"
    "Net�608,1,0,1,12,45,17.3,0.0,1420.0,1,0\n"
    ",1,1,2,10,14,1.0,0.4,1200.0,2,1\n",
    ""},
    run_case{"nodes_json", {"--by", "node", "--json"}, 0,
    "{\"format\":\"nethist-summary/1\",\"file\":\"@FILE@\",\"by\":\"node\",\"rounded\":false,\n"
    "\"selection\":{\"from\":null,\"to\":null,\"network\":null,\"node\":null,\"direction\":null},\n"
    "\"rows\":[\n"
    "{\"node\":\"00001\",\"network\":\"\",\"calls_to\":1,\"calls_from\":0,\"calls\":1,\"k_sent\":1,\"k_received\":2,\"minutes_to\":1.0,\"minutes_from\":0.0,\"cps_average\":1200.0,\"first_date\":\"2026-12-18\",\"last_date\":\"2026-12-18\"},\n"
    "{\"node\":\"\\\"\\\\,|1\",\"network\":\"Corvanet\",\"calls_to\":0,\"calls_from\":1,\"calls\":1,\"k_sent\":9,\"k_received\":12,\"minutes_to\":0.0,\"minutes_from\":0.4,\"cps_average\":0.0,\"first_date\":\"2026-12-15\",\"last_date\":\"2026-12-15\"},\n"
    "{\"node\":\"00608\",\"network\":\"Net�608\",\"calls_to\":1,\"calls_from\":0,\"calls\":1,\"k_sent\":12,\"k_received\":45,\"minutes_to\":17.3,\"minutes_from\":0.0,\"cps_average\":1420.0,\"first_date\":\"2026-12-10\",\"last_date\":\"2026-12-10\"},\n"
    "{\"node\":\"00417\",\"network\":\"Zürich\",\"calls_to\":1,\"calls_from\":1,\"calls\":2,\"k_sent\":571,\"k_received\":478,\"minutes_to\":5.8,\"minutes_from\":7.3,\"cps_average\":1800.0,\"first_date\":\"2026-12-01\",\"last_date\":\"2026-12-20\"}\n"
    "],\n"
    "\"totals\":{\"calls_to\":3,\"calls_from\":2,\"calls\":5,\"k_sent\":593,\"k_received\":537,\"minutes_to\":24.1,\"minutes_from\":7.7,\"cps_average\":1555.0,\"nodes\":4,\"first_date\":\"2026-12-01\",\"last_date\":\"2026-12-20\"}}\n",
    ""},
    run_case{"net_log", {"--net-log"}, 0,
    "12/01/26 10:00:00 To 00417     304K     177K  2400 cps  5.8 min  Z\x81rich\n"
    "12/10/26 09:00:00 To 00608      12K      45K  1420 cps 17.3 min  Net\u202E608\n"
    "12/15/26 08:00:00 Fr \"\\,|1       9K      12K     0 cps  0.4 min  Corvanet\n"
    "12/18/26 07:00:00 To 00001       1K       2K  1200 cps  1.0 min  \n"
    "12/20/26 11:00:00 Fr 00417     267K     301K  1200 cps  7.3 min  Zürich\n",
    ""},
    run_case{"health", {"--health", "--now", "2026-12-24"}, 0,
    "    ** LINK HEALTH ** Vantorel v1.3 ** @FILE@\n"
    "Now: 2026-12-24 00:00:00 Window: 2026-09-26 to 2026-12-24 00:00:00\n"
    "Network: ALL Node: ALL Calls: ALL\n"
    "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
    "===============================================================================\n"
    "                                               *Days*\n"
    "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
    "===============================================================================\n"
    "Net�608        00608 2026-12-10 09:00    13.6     -   2.0   7.0     1 CRITICAL\n"
    "Corvanet       \"\\,|1 2026-12-15 08:00     8.7     -   2.0   7.0     1 CRITICAL\n"
    "               00001 2026-12-18 07:00     5.7     -   2.0   7.0     1 WARNING\n"
    "Zürich         00417 2026-12-20 11:00     3.5     -   2.0   7.0     2 WARNING\n"
    "===============================================================================\n"
    "4 nodes: 2 CRITICAL, 2 WARNING, 0 OK\n",
    ""},
    run_case{"health_csv", {"--health", "--csv", "--now", "2026-12-24"}, 0,
    "network,node,last_call,silence_days,usual_interval_days,warning_days,critical_days,calls,state,reason,silence_state,recent_cps,usual_cps,slow_state,recent_calls,failed_calls,failing_state,recent_calls_per_day,usual_calls_per_day,calling_state\n"
    "Net�608,00608,2026-12-10T09:00:00,13.63,,2,7,1,CRITICAL,silence,CRITICAL,,,,,,,,,\n"
    "Corvanet,\"\"\"\\,|1\",2026-12-15T08:00:00,8.67,,2,7,1,CRITICAL,silence,CRITICAL,,,,,,,,,\n"
    ",00001,2026-12-18T07:00:00,5.71,,2,7,1,WARNING,silence,WARNING,,,,,,,,,\n"
    "Zürich,00417,2026-12-20T11:00:00,3.54,,2,7,2,WARNING,silence,WARNING,,,,,,,,,\n",
    ""},
    run_case{"health_json", {"--health", "--json", "--now", "2026-12-24"}, 0,
    "{\"format\":\"nethist-health/2\",\n"
    "\"file\":\"@FILE@\",\n"
    "\"now\":\"2026-12-24T00:00:00\",\n"
    "\"window\":{\"from\":\"2026-09-26\",\"to\":\"2026-12-24T00:00:00\"},\n"
    "\"limits\":{\"warning_days\":null,\"critical_days\":null,\"slow_warning_cps\":null,\"slow_critical_cps\":null,\"failing_warning_share\":null,\"failing_critical_share\":null,\"calling_warning_calls_per_day\":null,\"calling_critical_calls_per_day\":null},\n"
    "\"recent_calls\":10,\n"
    "\"nodes\":[\n"
    "{\"network\":\"Net�608\",\"node\":\"00608\",\"last_call\":\"2026-12-10T09:00:00\",\"silence_days\":13.63,\"silence_seconds\":1177200,\"usual_interval_days\":null,\"warning_days\":2,\"critical_days\":7,\"calls\":1,\"state\":\"CRITICAL\",\"reason\":\"silence\",\"silence_state\":\"CRITICAL\",\"quality\":null},\n"
    "{\"network\":\"Corvanet\",\"node\":\"\\\"\\\\,|1\",\"last_call\":\"2026-12-15T08:00:00\",\"silence_days\":8.67,\"silence_seconds\":748800,\"usual_interval_days\":null,\"warning_days\":2,\"critical_days\":7,\"calls\":1,\"state\":\"CRITICAL\",\"reason\":\"silence\",\"silence_state\":\"CRITICAL\",\"quality\":null},\n"
    "{\"network\":\"\",\"node\":\"00001\",\"last_call\":\"2026-12-18T07:00:00\",\"silence_days\":5.71,\"silence_seconds\":493200,\"usual_interval_days\":null,\"warning_days\":2,\"critical_days\":7,\"calls\":1,\"state\":\"WARNING\",\"reason\":\"silence\",\"silence_state\":\"WARNING\",\"quality\":null},\n"
    "{\"network\":\"Zürich\",\"node\":\"00417\",\"last_call\":\"2026-12-20T11:00:00\",\"silence_days\":3.54,\"silence_seconds\":306000,\"usual_interval_days\":null,\"warning_days\":2,\"critical_days\":7,\"calls\":2,\"state\":\"WARNING\",\"reason\":\"silence\",\"silence_state\":\"WARNING\",\"quality\":null}\n"
    "]\n"
    "}\n",
    ""},
    run_case{"check", {"--check", "--now", "2026-12-24"}, 2,
    "NETHIST CRITICAL - 4 of 4 silent: Net�608 00608 for 13.6 days, Corvanet \"\\,¦1 for 8.7 days,  00001 for 5.7 days and 1 more | nodes=4 ok=0 warning=2 critical=2 longest_silence=1177200s slow=0 failing=0 calling=0\n",
    ""},
    run_case{"verify", {"--verify"}, 1,
    "\"@FILE@\": 5 records of 60 bytes, 5 calls from 2026-12-01 to 2026-12-20\n"
    "gaps of more than 3 days: 2\n"
    "  2026-12-02 to 2026-12-09 (8 days without a call)\n"
    "  2026-12-11 to 2026-12-14 (4 days without a call)\n"
    "damage of 1 kind found\n",
    ""},
    run_case{"verify_json", {"--verify", "--json"}, 1,
    "{\"format\":\"nethist-verify/2\",\n"
    "\"file\":\"@FILE@\",\"bytes\":300,\"records\":5,\"calls\":5,\"first_date\":\"2026-12-01\",\"last_date\":\"2026-12-20\",\"clean\":false,\n"
    "\"shifts\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
    "\"zero_runs\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
    "\"damaged_stamps\":{\"count\":0,\"listed\":[],\"records\":0},\n"
    "\"torn_tail\":null,\n"
    "\"bad_stamps\":{\"count\":0,\"listed\":[]},\n"
    "\"unreadable_fields\":{\"count\":0,\"listed\":[]},\n"
    "\"wrong_amounts\":{\"count\":0,\"listed\":[]},\n"
    "\"doubled_runs\":{\"count\":0,\"listed\":[],\"records\":0},\n"
    "\"out_of_order\":{\"count\":0,\"listed\":[],\"largest_step_back\":null},\n"
    "\"gaps\":{\"count\":2,\"listed\":[{\"first_date\":\"2026-12-02\",\"last_date\":\"2026-12-09\",\"days\":8},{\"first_date\":\"2026-12-11\",\"last_date\":\"2026-12-14\",\"days\":4}],\"more_than_days\":3}\n"
    "}\n",
    ""}),
    history_test::case_name);
// clang-format on

// The pages of the summary and of the link health, byte for byte (the names escaped as HTML
// escapes them, the charts' labels among them).
TEST(NethistHostileText, PagesAreTheGoldenOnes) {
    // Both pages are written under the same name, p.html, which the checks below rely on. The
    // health page also needs a fixed --now, as its days of silence would otherwise grow with each
    // day the test is run.
    const struct {
        std::vector<std::string> args;
        // The name of a file in GOLDEN_DIR, also printed with a failure to tell the two cases
        // apart.
        const char* golden;
    } cases[] = {
        {{"--by", "node", "--html", "p.html"}, "page-of-hostile-names.html"},
        {{"--health", "--now", "2026-12-24", "--html", "p.html"},
         "health-page-of-hostile-names.html"},
    };
    for (const auto& c : cases) {
        const e2e::scratch_dir dir;
        dir.write(archive_name(), hostile_archive);
        std::vector<std::string> args = c.args;
        args.push_back(archive_name());
        const e2e::run_result result = e2e::run(nethist, args, dir.path());
        // The streams are joined so that one comparison proves both empty: with --html the page
        // goes to the file and nothing is printed.
        EXPECT_EQ(result.out + result.err, "") << c.golden;
        EXPECT_EQ(result.status, 0) << c.golden;
        // A copy that is not const, since looking up the page with square brackets below needs
        // one.
        e2e::file_map files = dir.files();
        // The archive and the page, and no third file. This is an ASSERT because the next step
        // reads the page; when it fails it leaves the whole test, so the case after it is not run.
        ASSERT_EQ(files.size(), 2U) << c.golden;
        // The golden page holds the mark where the archive's name belongs, so it goes through
        // with_file() just as the texts of the table do.
        EXPECT_EQ(e2e::written_text(files["p.html"]),
                  with_file(e2e::read_file(fs::path(GOLDEN_DIR) / c.golden)))
            << c.golden;
    }
}

// A zone named UTC with offset 0 in the POSIX form. The archive's stamps carry no zone, so their
// Unix times depend on this setting: 2026-12-20 11:00:00 becomes 1797764400 here and would be 3600
// less in a zone one hour ahead.
const e2e::environment utc = {{"TZ", "UTC0"}};

// The whole metrics file, byte for byte. Amounts are given in bytes, 1024 to a K: the 571 K sent
// to node 00417 become 584704. In a label the quote and the backslash of the hostile node field
// are escaped, while its comma and bar stay as they are.
TEST(NethistHostileText, MetricsAreExact) {
    const e2e::scratch_dir dir;
    dir.write(archive_name(), hostile_archive);
    // The state of a node depends on the current time, so --now fixes it. Node 00001 has then been
    // silent for 5.7 days, between its limits of 2 and 7 days, which makes the expected state 1.
    const e2e::run_result result =
        e2e::run(nethist, {"--prometheus", "m.prom", "--now", "2026-12-24", archive_name()},
                 dir.path(), utc);
    EXPECT_EQ(result.out + result.err, "");
    // Writing metrics succeeds although two nodes are in state 2; the states are told in the file
    // and not by the exit status.
    EXPECT_EQ(result.status, 0);
    // clang-format off
    EXPECT_EQ(dir.files(), (e2e::file_map{{archive_name(), hostile_archive}, {"m.prom",
        "# HELP nethist_node_last_call_timestamp_seconds Unix time of the last call made to or received from the node.\n"
        "# TYPE nethist_node_last_call_timestamp_seconds gauge\n"
        "nethist_node_last_call_timestamp_seconds{network=\"\",node=\"00001\"} 1797577200\n"
        "nethist_node_last_call_timestamp_seconds{network=\"Corvanet\",node=\"\\\"\\\\,|1\"} 1797321600\n"
        "nethist_node_last_call_timestamp_seconds{network=\"Net�608\",node=\"00608\"} 1796893200\n"
        "nethist_node_last_call_timestamp_seconds{network=\"Zürich\",node=\"00417\"} 1797764400\n"
        "# HELP nethist_node_state Link state of the node: 0 OK, 1 WARNING, 2 CRITICAL.\n"
        "# TYPE nethist_node_state gauge\n"
        "nethist_node_state{network=\"\",node=\"00001\"} 1\n"
        "nethist_node_state{network=\"Corvanet\",node=\"\\\"\\\\,|1\"} 2\n"
        "nethist_node_state{network=\"Net�608\",node=\"00608\"} 2\n"
        "nethist_node_state{network=\"Zürich\",node=\"00417\"} 1\n"
        "# HELP nethist_node_calls_total Calls made to (to) or received from (from) the node.\n"
        "# TYPE nethist_node_calls_total counter\n"
        "nethist_node_calls_total{network=\"\",node=\"00001\",direction=\"to\"} 1\n"
        "nethist_node_calls_total{network=\"\",node=\"00001\",direction=\"from\"} 0\n"
        "nethist_node_calls_total{network=\"Corvanet\",node=\"\\\"\\\\,|1\",direction=\"to\"} 0\n"
        "nethist_node_calls_total{network=\"Corvanet\",node=\"\\\"\\\\,|1\",direction=\"from\"} 1\n"
        "nethist_node_calls_total{network=\"Net�608\",node=\"00608\",direction=\"to\"} 1\n"
        "nethist_node_calls_total{network=\"Net�608\",node=\"00608\",direction=\"from\"} 0\n"
        "nethist_node_calls_total{network=\"Zürich\",node=\"00417\",direction=\"to\"} 1\n"
        "nethist_node_calls_total{network=\"Zürich\",node=\"00417\",direction=\"from\"} 1\n"
        "# HELP nethist_node_sent_bytes_total Bytes sent to the node.\n"
        "# TYPE nethist_node_sent_bytes_total counter\n"
        "nethist_node_sent_bytes_total{network=\"\",node=\"00001\"} 1024\n"
        "nethist_node_sent_bytes_total{network=\"Corvanet\",node=\"\\\"\\\\,|1\"} 9216\n"
        "nethist_node_sent_bytes_total{network=\"Net�608\",node=\"00608\"} 12288\n"
        "nethist_node_sent_bytes_total{network=\"Zürich\",node=\"00417\"} 584704\n"
        "# HELP nethist_node_received_bytes_total Bytes received from the node.\n"
        "# TYPE nethist_node_received_bytes_total counter\n"
        "nethist_node_received_bytes_total{network=\"\",node=\"00001\"} 2048\n"
        "nethist_node_received_bytes_total{network=\"Corvanet\",node=\"\\\"\\\\,|1\"} 12288\n"
        "nethist_node_received_bytes_total{network=\"Net�608\",node=\"00608\"} 46080\n"
        "nethist_node_received_bytes_total{network=\"Zürich\",node=\"00417\"} 489472\n"
        "# HELP nethist_archive_records Whole records in the archive.\n"
        "# TYPE nethist_archive_records gauge\n"
        "nethist_archive_records 5\n"
        "# HELP nethist_archive_calls Records of the archive that are calls.\n"
        "# TYPE nethist_archive_calls gauge\n"
        "nethist_archive_calls 5\n"
        "# HELP nethist_archive_torn_tail_bytes Bytes after the last whole record of the archive, left out.\n"
        "# TYPE nethist_archive_torn_tail_bytes gauge\n"
        "nethist_archive_torn_tail_bytes 0\n"
        "# HELP nethist_archive_undated_records Calls of the archive with no real date or time, left out.\n"
        "# TYPE nethist_archive_undated_records gauge\n"
        "nethist_archive_undated_records 0\n"
        "# HELP nethist_archive_lost_place_records Stretches of 60 bytes of the archive that lost their place, left out.\n"
        "# TYPE nethist_archive_lost_place_records gauge\n"
        "nethist_archive_lost_place_records 0\n"}}));
    // clang-format on
}

// Names that differ in their bytes but show the same: a name in code page 437 and in UTF-8, a NUL
// byte and a literal U+2400, two C1 controls (both U+FFFD), each pair under one node number. The
// metrics pass promtool, and each label set occurs once (a duplicate, which promtool lets pass,
// makes the node exporter drop a series).
TEST(NethistHostileText, NamesThatShowTheSameAreOneSeries) {
    // An empty path means that the program was not found.
    const std::string promtool = e2e::program_in_path("promtool");
    if (promtool.empty()) {
        // Leaves the test at once, so the count of label sets further down runs only where
        // promtool is present.
        GTEST_SKIP() << "promtool is not installed (Debian: apt-get install prometheus)";
    }
    // Time, direction, amounts and speed are the same for all calls, so the two of a pair differ
    // in nothing but the bytes of the name and the day. The name is a std::string so that a NUL
    // byte gets through.
    const auto at = [](std::string network, const char* node, const char* day) {
        return call(std::move(network), node, day, "12:00:00", "To", "    10K", "    20K", "2400",
                    " 1.0");
    };
    // Three pairs, each under one node number and each on two days. The name with the NUL byte is
    // built with an explicit length of 4, as a string made from the bare literal would end before
    // that byte and be just "Nul". The last pair holds U+0085 and U+009B, which differ as
    // characters and are alike only once they are shown.
    const std::string colliding = history_test::archive({
        at("Z\x81rich", "00417", "26/12/01"),
        at("Z\xC3\xBCrich", "00417", "26/12/02"),
        at(std::string("Nul\0", 4), "00002", "26/12/03"),
        at("Nul\xE2\x90\x80", "00002", "26/12/04"),
        at("C1\xC2\x85", "00003", "26/12/05"),
        at("C1\xC2\x9B", "00003", "26/12/06"),
    });
    const e2e::scratch_dir dir;
    // The runs in this test name no archive: netlog.vtb in the working directory is what the
    // program reads when it is given none. Another file name here would have to be added to the
    // arguments.
    dir.write("netlog.vtb", colliding);
    // An ASSERT, since without the metrics file the checks that follow would have nothing to read.
    ASSERT_EQ(e2e::run(nethist, {"--prometheus", "m.prom", "--now", "2026-12-24"}, dir.path(), utc)
                  .status,
              0);
    // promtool takes the metrics on standard input, so a shell is needed for the redirection. The
    // single quotes keep a path with blanks in one piece, and m.prom is found because the shell
    // runs in the scratch directory.
    const e2e::run_result check =
        e2e::run("/bin/sh", {"-c", "'" + promtool + "' check metrics < m.prom"}, dir.path());
    // promtool prints what it finds fault with, so the text must be empty as well as the status 0.
    EXPECT_EQ(check.out + check.err, "");
    EXPECT_EQ(check.status, 0);
    std::istringstream metrics(e2e::read_file(dir.path() / "m.prom"));
    std::set<std::string> series;
    // Counted apart from the set, which would swallow a repeated entry and so give too low a
    // number.
    std::size_t samples = 0;
    for (std::string line; std::getline(metrics, line);) {
        // Skips the HELP and TYPE lines, which begin with #, and leaves the samples.
        if (!line.empty() && line[0] != '#') {
            ++samples;
            // Cuts the value off at the last blank, so blanks inside a label do no harm: a line
            // ending in node="00003"} 1 is kept up to the closing brace. This relies on the
            // samples carrying no time after the value. The insertion reports false for a label
            // set seen before, even if its value differs.
            EXPECT_TRUE(series.insert(line.substr(0, line.rfind(' '))).second) << line;
        }
    }
    // Three nodes: five series each (two of calls), and the five of the archive.
    EXPECT_EQ(samples, 3U * 6 + 5);
    // The counts alone would also hold if the names came out wrong but alike, so each pair is
    // looked up under the form it must be shown in: the letter itself, the picture of NUL, and the
    // replacement character for the C1 controls.
    EXPECT_NE(series.count("nethist_node_state{network=\"Z\u00FCrich\",node=\"00417\"}"), 0U);
    EXPECT_NE(series.count("nethist_node_state{network=\"Nul\u2400\",node=\"00002\"}"), 0U);
    EXPECT_NE(series.count("nethist_node_state{network=\"C1\uFFFD\",node=\"00003\"}"), 0U);
}

// Gives an empty text for a count of zero or less. It repeats whole characters, which matters for
// the wide one used below: U+6771 takes three bytes but two columns, so 20 of the 30 fill the 40
// columns at which the message cuts, and the dots come after them.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// One run and all that it must print. The cases are filled by position, so a new member in the
// middle would shift the values of each case.
struct message_case {
    // Printed with a failure, as all cases run in one loop inside a single test.
    const char* name;
    std::vector<std::string> args; // the archive's name after them
    // Environment variables for this run; empty where the case is about an argument.
    e2e::environment settings;
    int status;
    // The expected texts are strings and not literals, because most are put together from the
    // shared parts in the test.
    std::string out;
    std::string err;
};

// Arguments and settings echoed in messages are shown as the outputs show outside text, and the
// messages state the limits that the checks use.
TEST(NethistHostileText, MessagesShowWhatTheyEchoAndTheRealLimits) {
    // The list of forms that follows each refused date. It names 99999 as the largest N, and the
    // case with -1000000d lies beyond it, so the message and the check are held to the same limit.
    const std::string dates = "(yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, yy, today, "
                              "yesterday, -Nd, -Nw, -Nm or -Ny, N at most 99999)";
    // Ends the message for a wrong argument. The threads case goes without it, as there the fault
    // lies in a setting and not on the command line.
    const std::string help = "Try 'nethist --help' for more information.\n";
    // Each value lies outside the range its message states: 36524 days against 36500, and
    // 99999999999 groups against 999999999. The status is 2 for a usage error but 3 under --check,
    // which is UNKNOWN in the convention for monitoring checks, where 2 would mean CRITICAL. That
    // case also expects a line on standard output, where monitoring looks for it.
    const message_case cases[] = {
        {"bad_date",
         {"--from", "\u202E-7d\x1B[31m"},
         {},
         2,
         "",
         "nethist: invalid date '\uFFFD-7d\u241B[31m' " + dates + "\n" + help},
        // The check line holds no bar and no control; standard error holds no control.
        {"check_bad_date",
         {"--check", "--from", "a|b\x1B"},
         {},
         3,
         "NETHIST UNKNOWN - invalid date 'a\u00A6b\u241B' " + dates + "\n",
         "nethist: invalid date 'a|b\u241B' " + dates + "\n" + help},
        {"threads",
         {},
         {{"NETHIST_THREADS", "\x1B]0;PWN\x07"}},
         2,
         "",
         "nethist: NETHIST_THREADS is \"\u241B]0;PWN\u2407\", not a number of threads from 1 to "
         "64\n"},
        {"top",
         {"--by", "node", "--top", "99999999999"},
         {},
         2,
         "",
         "nethist: invalid number of groups '99999999999' (1 to 999999999)\n" + help},
        {"warn",
         {"--health", "--warn", "36524"},
         {},
         2,
         "",
         "nethist: invalid number of days '36524' (more than 0, at most 36500, such as 3 or "
         "1.5)\n" +
             help},
        {"relative",
         {"--from", "-1000000d"},
         {},
         2,
         "",
         "nethist: invalid date '-1000000d' " + dates + "\n" + help},
        // Cut at 40 columns, between characters.
        {"long_wide",
         {"--by", repeated("\u6771", 30)},
         {},
         2,
         "",
         "nethist: invalid group '" + repeated("\u6771", 20) +
             "...' (year, month, week, day, hour, weekday, network or node)\n" + help},
    };
    for (const message_case& c : cases) {
        const e2e::scratch_dir dir;
        // A readable archive is present in each run, so the message can come only from the
        // argument or the setting under test.
        dir.write(archive_name(), hostile_archive);
        std::vector<std::string> args = c.args;
        args.push_back(archive_name());
        // The settings go to this run alone, so the thread count of one case cannot reach the
        // next.
        const e2e::run_result result = e2e::run(nethist, args, dir.path(), c.settings);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
    // A file that cannot be opened is named as the outputs show names.
    const e2e::scratch_dir dir;
    const e2e::run_result missing = e2e::run(nethist, {"x\x1B]0;PWN\x07\u202E.vtb"}, dir.path());
    EXPECT_EQ(missing.out, "");
    // Windows takes no control character in a file's name.
    const std::string why =
        e2e::windows_programs() ? ": Invalid name" : e2e::because(e2e::reason::no_such_file);
    // The name must be shown in safe form here too, since a file name can come from outside just
    // as a network name can. Only the reason at the end differs between systems.
    EXPECT_EQ(missing.err,
              "nethist: I could not open the file \"x\u241B]0;PWN\u2407\uFFFD.vtb\"" + why + "\n");
    EXPECT_EQ(missing.status, 2);
}

// A link given as the page's or the metrics' file that leads to no file yet: the file it leads to
// is created, and the link stays a link.
TEST(NethistHostileText, ADanglingLinkHasItsFileCreated) {
    // Asks about the programs under test and not about the system the test itself was built for.
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: a link made here is no link to the Windows programs";
    }
    // One case for each option that writes a file. Both give the link as the file to write, and
    // neither names an archive, so netlog.vtb is read by default.
    const struct {
        std::vector<std::string> args;
        const char* target;
        // Only the beginning is compared, which is enough to tell that the right kind of output
        // went through the link; the full texts are checked in the tests above.
        const char* begins;
    } cases[] = {
        {{"--html", "link"}, "page.html", "<!DOCTYPE html>"},
        {{"--prometheus", "link", "--now", "2026-12-24"}, "m.prom", "# HELP"},
    };
    for (const auto& c : cases) {
        const e2e::scratch_dir dir;
        dir.write("netlog.vtb", hostile_archive);
        // The target is a relative path, which is resolved from the directory of the link, so the
        // file must appear beside it. Making a link to a file that does not exist is no error.
        fs::create_symlink(c.target, dir.path() / "link");
        const e2e::run_result result = e2e::run(nethist, c.args, dir.path(), utc);
        EXPECT_EQ(result.out + result.err, "") << c.target;
        EXPECT_EQ(result.status, 0) << c.target;
        e2e::file_map files = dir.files();
        // The archive, the link and the file it leads to. A temporary file left over would make
        // four, and a link replaced by a plain file would leave two.
        EXPECT_EQ(files.size(), 3U) << c.target;
        // The listing gives a link as an arrow and its target. Had the program replaced the link
        // by a file of its own, the page or the metrics would stand here instead.
        EXPECT_EQ(files["link"], std::string("-> ") + c.target);
        // A prefix test: searching backwards from position 0 can match only at the very start, so
        // the result is 0 or not found.
        EXPECT_EQ(files[c.target].rfind(c.begins, 0), 0U) << c.target;
    }
}

// The same calls under names that show the same, written once in mixed forms (decomposed as
// some systems write them, holding invisible characters) and once in the one form the outputs
// show: every output of the two archives is the same, byte for byte, files included.
TEST(NethistHostileText, NamesOfOneNormalFormAreOneNodeInEveryOutput) {
    // The amount sent differs from call to call, so a call counted under the wrong node changes
    // the sums and not just the number of calls.
    const auto at = [](std::string network, const char* node, const char* day, const char* sent) {
        return call(std::move(network), node, day, "12:00:00", "To", sent, "    20K", "2400",
                    " 1.0");
    };
    // Builds both archives from one list, so days, nodes and amounts cannot differ between them.
    // Where a name has a choice, the mixed archive gets the odd form and the other gets what the
    // outputs show for it; an entry without a choice is the same in both, the code page 437 Zürich
    // among them.
    const auto calls = [&](bool mixed) {
        // In both archives node 00417 must gather three calls, 12 + 13 + 14 = 39 K sent. The two
        // calls of "Grid" with an invisible character give 16 + 17 = 33 K under one shown name,
        // kept apart from the 18 K of the plain "Grid", since the invisible character is shown and
        // not dropped.
        return history_test::archive({
            at(mixed ? "cafe\xCC\x81" : "caf\xC3\xA9", "00001", "26/12/01", "    10K"),
            at("caf\xC3\xA9", "00001", "26/12/02", "    11K"),
            at(mixed ? "Zu\xCC\x88rich" : "Z\xC3\xBCrich", "00417", "26/12/03", "    12K"),
            at("Z\xC3\xBCrich", "00417", "26/12/05", "    13K"),
            at("Z\x81rich", "00417", "26/12/07", "    14K"),
            // The Hangul fillers and a variation selector: a name that would look blank, and one
            // that would look like "Grid".
            at(mixed ? "\xE3\x85\xA4\xE1\x85\x9F" : "\xEF\xBF\xBD\xEF\xBF\xBD", "00002", "26/12/04",
               "    15K"),
            at(mixed ? "Grid\xEF\xBE\xA0" : "Grid\xEF\xBF\xBD", "00003", "26/12/06", "    16K"),
            at(mixed ? "Grid\xEF\xB8\x8F" : "Grid\xEF\xBF\xBD", "00003", "26/12/08", "    17K"),
            at("Grid", "00003", "26/12/09", "    18K"),
        });
    };
    // Fixes the time for the outputs that depend on it; without it the two runs of a pair could
    // fall on different moments and differ for that reason alone.
    const char* now = "2026-12-24";
    // Each list is a full command line without an archive, so netlog.vtb is read. --net-log is not
    // among them: it writes the names in the archive's own bytes, which differ between the two
    // archives.
    const std::vector<std::vector<std::string>> outputs = {
        {"--by", "node"},
        {"--by", "network", "--bars"},
        {"--by", "node", "--csv"},
        {"--by", "network", "--json"},
        {"--by", "node", "--json"},
        {"--by", "node", "--top", "2"},
        {"--by", "node", "--html", "page.html"},
        {"--list"},
        {"--csv"},
        {"--list", "--json"},
        {"--health", "--now", now},
        {"--health", "--csv", "--now", now},
        {"--health", "--json", "--now", now},
        {"--health", "--html", "page.html", "--now", now},
        {"--prometheus", "m.prom", "--now", now},
        {"--check", "--now", now},
    };
    for (const std::vector<std::string>& args : outputs) {
        std::vector<e2e::run_result> results;
        std::vector<e2e::file_map> files;
        // The order matters below: index 0 is the mixed archive and index 1 the one in the shown
        // form.
        for (const bool mixed : {true, false}) {
            // A new directory for each run, so a page or metrics file of the first cannot be taken
            // for one of the second. The archive has the same name in both, as some outputs print
            // it.
            const e2e::scratch_dir dir;
            dir.write("netlog.vtb", calls(mixed));
            results.push_back(e2e::run(nethist, args, dir.path(), utc));
            e2e::file_map left = dir.files();
            // The two archives differ by design and must not be compared. What stays is the page
            // or the metrics file, or nothing for the options that only print.
            left.erase("netlog.vtb");
            files.push_back(left);
        }
        // Joins the arguments so that a failure names the command line it belongs to.
        std::string shown;
        for (const std::string& arg : args) {
            shown += arg + " ";
        }
        EXPECT_EQ(results[0].out, results[1].out) << shown;
        EXPECT_EQ(results[0].err, results[1].err) << shown;
        EXPECT_EQ(results[0].status, results[1].status) << shown;
        // For the options that write a file this is the comparison that counts, as the standard
        // output of such a run is empty on both sides.
        EXPECT_EQ(files[0], files[1]) << shown;
        // Equal outputs could still both be wrong, so the decomposed form is ruled out by itself.
        // Looking at one output is enough, as the two have been compared above.
        EXPECT_EQ(results[1].out.find("cafe\xCC\x81"), std::string::npos) << shown;
    }
    // The node table: one row for each of the four nodes, of all their calls.
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", calls(true));
    // Taken from the mixed archive, so that what is found below is the work of the program and not
    // the form in which the names were written.
    const std::string table = e2e::run(nethist, {"--by", "node"}, dir.path(), utc).out;
    // The blank after the name is part of the search: it is the padding of the column and proves
    // that the name ends there, with nothing left behind the last letter.
    EXPECT_NE(table.find("00001 caf\xC3\xA9 "), std::string::npos) << table;
    EXPECT_NE(table.find("00417 Z\xC3\xBCrich "), std::string::npos) << table;
    EXPECT_NE(table.find("00002 \xEF\xBF\xBD\xEF\xBF\xBD "), std::string::npos) << table;
    EXPECT_NE(table.find("00003 Grid "), std::string::npos) << table;
    EXPECT_NE(table.find("00003 Grid\xEF\xBF\xBD "), std::string::npos) << table;
    EXPECT_EQ(table.find("\xE3\x85\xA4"), std::string::npos) << table;
}

// The field texts of --verify --json hold the characters that the rule shows as stand-ins
// escaped, never raw: a right-to-left override, a line separator, a zero-width space and a
// Hangul filler in amounts that are no numbers.
TEST(NethistHostileText, VerifyJsonHoldsNoRawInvisibleCharacter) {
    // Both amounts are seven bytes long, two characters of three bytes and the K, which is the
    // width of a field such as "   304K". They fill the column exactly without padding, and as
    // they hold no digits they are reported as unreadable, which brings their text into the
    // output.
    const std::string archive = history_test::archive({
        call("Corvanet", "00001", "26/12/01", "10:00:00", "To", "\xE2\x80\xAE\xE3\x85\xA4K",
             "\xE2\x80\xA8\xE2\x80\x8BK", "2400", " 1.0"),
    });
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result result = e2e::run(nethist, {"--verify", "--json"}, dir.path(), utc);
    // 1 is the status for damage found, here the amounts that cannot be read.
    EXPECT_EQ(result.status, 1);
    // The UTF-8 bytes of the four characters, each searched for in the whole output and not just
    // in the field where it was put.
    for (const char* raw : {"\xE2\x80\xAE", "\xE3\x85\xA4", "\xE2\x80\xA8", "\xE2\x80\x8B"}) {
        EXPECT_EQ(result.out.find(raw), std::string::npos) << raw << "\n" << result.out;
    }
    // The doubled backslash puts a real backslash and the letter u into the search text; with a
    // single one the compiler would make the character itself. The hexadecimal digits must be in
    // lower case, and the K at the end shows that the field's text was written to its end.
    for (const char* escaped : {"\\u202e\\u3164K", "\\u2028\\u200bK"}) {
        EXPECT_NE(result.out.find(escaped), std::string::npos) << escaped << "\n" << result.out;
    }
}

} // namespace
