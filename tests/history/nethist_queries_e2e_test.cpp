// End-to-end tests of the questions users ask of the archive: summaries by ISO week, dates
// relative to now, the top groups and other orders, and every output as JSON. Each case runs the
// built nethist in a fresh scratch directory and compares standard output, standard error, the
// exit status and every file left behind, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::make;
using history_test::record;

// NETHIST_PATH is a macro the build must define, or this does not compile. Among the tests below,
// only the relative date cases use the path directly, because they look at part of the output; the
// others go through expect_run.
const fs::path nethist = NETHIST_PATH;

// Runs nethist on an archive of the records and checks what it printed and that it changed no
// file.
void expect_run(const std::vector<record>& records, const std::vector<std::string>& args,
                const history_test::expected_run& expected) {
    // The archive is encoded from the records on each call and is always named netlog.vtb. That
    // name comes back in the expected titles and in the file member of the JSON summaries, so a
    // rename here has to be made in those texts too. The history_test:: prefix selects the shared
    // helper, which takes files where this one takes records.
    history_test::expect_run({{"netlog.vtb", history_test::archive(records)}}, args, expected);
}

// Four calls around a year end: the first two in the 53rd week of 2020, which ends on
// 2021-01-03, the last two in the first week of 2021.
const std::vector<record> year_end = {
    make("Tidewire", "00961", "20/12/31", "02:17:18", "To", "   304K", "   177K", "2400", " 5.8"),
    make("Meshlink", "00731", "21/01/03", "23:11:20", "Fr", "   267K", "   301K", "1200", " 7.3"),
    make("Corvanet", "00417", "21/01/04", "08:25:17", "To", " 12345K", "123456K", "1420", "17.3"),
    make("Corvanet", "  417", "21/01/10", "10:00:00", "Fr", "     9K", "    12K", "   0", " 0.4"),
};

// The week's year can differ from the date's: 2021-01-03 is a Sunday and closes 2020-W53, and
// Monday 2021-01-04 opens 2021-W01. Nodes are counted by number, not by the text of the field:
// 00417 and the blank-padded 417 make one node in 2021-W01, so the grand total is 3 and not 4.
TEST(NethistWeeks, TableAndCsvWithTheWeekYearAtTheYearEnd) {
    // A rate of 0 is left out of an average: the first week has (2400 + 1200) / 2 = 1800.0, the
    // second keeps the 1420.0 of its one measured call. The grand average is taken over calls, not
    // over weeks: (2400 + 1200 + 1420) / 3 = 1673.3. Both end dates count, so 2020-12-31 to
    // 2021-01-10 is 11 days.
    expect_run(year_end, {"--by", "week"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: 2020-12-31 To: 2021-01-10 For: 11 days Network: ALL Node: ALL Calls: ALL\n"
                "================================================Times are actual connect time==\n"
                "                   *Data Transfer*        *Minutes*         *Calls*\n"
                "Week             K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
                "===============================================================================\n"
                "2020-W53            571      478 1800.0     5.8     7.3    1    1      2      2\n"
                "2021-W01          12354   123468 1420.0    17.3     0.4    1    1      2      1\n"
                "===============================================================================\n"
                "Grand Totals      12925   123946 1673.3    23.1     7.7    2    2      4      3\n"
                "===============================================================================\n",
                ""});
    // The CSV has the same groups and figures but no totals row, so adding up a column counts each
    // call once.
    expect_run(year_end, {"--by", "week", "--csv"},
               {0,
                "week,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
                "cps_average,nodes\n"
                "2020-W53,1,1,2,571,478,5.8,7.3,1800.0,2\n"
                "2021-W01,1,1,2,12354,123468,17.3,0.4,1420.0,1\n",
                ""});
}

// The day given to --to counts in full: the call at 23:11:20 on 2021-01-03 is still in.
TEST(NethistWeeks, BarsOfWeeks) {
    // Bars take the place of the rate, minutes and nodes columns. The group with the most
    // kilobytes, here 571 + 478 = 1049, fills the 29 cells left on the line: K sent gets 571 /
    // 1049 * 29 = 15.8, drawn as 16 marks, and K received the other 13.
    expect_run(year_end, {"--by", "week", "--bars", "--ascii", "--to", "2021-01-03"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: 2020-12-31 To: 2021-01-03 For: 4 days Network: ALL Node: ALL Calls: ALL "
                "Dates: to 2021-01-03\n"
                "================================================Times are actual connect time==\n"
                "                *Data Transfer*       *Calls*\n"
                "Week             K-Sent   K-Recd   To From  Total K sent and received\n"
                "===============================================================================\n"
                "2020-W53            571      478    1    1      2 ################=============\n"
                "===============================================================================\n"
                "Grand Totals        571      478    1    1      2\n"
                "===============================================================================\n"
                "Bars: # K sent, = K received\n",
                ""});
}

// Six calls of five nodes in December 2026: 00002 and 00003 (and the networks Corvanet and Grid)
// have as many kilobytes, Corvanet and Meshlink as many minutes, four nodes one call each.
const std::vector<record> ties = {
    make("Corvanet", "00001", "26/12/01", "10:00:00", "To", "   100K", "   100K", "2400", " 1.0"),
    make("Corvanet", "00002", "26/12/02", "10:00:00", "To", "   300K", "     0K", "2400", " 2.0"),
    make("Meshlink", "00003", "26/12/03", "10:00:00", "Fr", "     0K", "   300K", "1200", " 3.0"),
    make("Tidewire", "00004", "26/12/04", "10:00:00", "To", "    50K", "    50K", "   0", " 9.0"),
    make("Tidewire", "00004", "26/12/05", "10:00:00", "Fr", "    50K", "    50K", "1200", " 1.5"),
    make("Grid", "00005", "26/12/06", "10:00:00", "To", "   500K", "     0K", "1650", " 0.5"),
};

// Groups are ranked by K sent plus K received: 00005 has 500, 00002 and 00003 have 300, 00001 and
// 00004 have 200. The three nodes not kept are folded into the others row: 100 + 0 + 100 = 200 K
// sent, 100 + 300 + 100 = 500 K received, and (2400 + 1200 + 1200) / 3 = 1600.0 cps. The grand
// totals still cover all six calls.
TEST(NethistTop, TheTopNodesThenOthersAndTheSameTotals) {
    // 00002 and 00003 tie on kilobytes: the one first by network name is kept. The others' rate
    // is the average of their three calls that had one.
    expect_run(
        ties, {"--by", "node", "--top", "2"},
        {0,
         "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
         "From: 2026-12-01 To: 2026-12-06 For: 6 days Network: ALL Node: ALL Calls: ALL\n"
         "=====================================================================Times are "
         "actual connect time==\n"
         "                         *Data Transfer*        *Minutes*         *Calls*\n"
         "Node  Network          K-Sent   K-Recd Av.cps      To    From   To From  Total      "
         "First       Last\n"
         "=============================================================================="
         "======================\n"
         "00005 Grid                500        0 1650.0     0.5     0.0    1    0      1 "
         "2026-12-06 2026-12-06\n"
         "00002 Corvanet            300        0 2400.0     2.0     0.0    1    0      1 "
         "2026-12-02 2026-12-02\n"
         "others                    200      500 1600.0    10.0     4.5    2    2      4 "
         "2026-12-01 2026-12-05\n"
         "=============================================================================="
         "======================\n"
         "Grand Totals             1000      500 1770.0    12.5     4.5    4    2      6 "
         "2026-12-01 2026-12-06\n"
         "=============================================================================="
         "======================\n",
         ""});
}

// Equal groups fall back to the network name and then the node, which keeps each order repeatable.
// By calls, 00004 leads with two and the nodes with one call follow from Corvanet to Meshlink. By
// minutes, Tidewire leads with 9.0 + 1.5 = 10.5, then Corvanet and Meshlink tie at 3.0.
TEST(NethistTop, OrdersAndTopsInCsvTheOthersWithAnEmptyKey) {
    // With --sort name, --top still picks by kilobytes: Corvanet and Grid have 500 each, while a
    // pick by calls would have kept Tidewire, which has two, over Grid. The others row stays last,
    // outside the name order, although its key is empty.
    const struct {
        std::vector<std::string> args;
        // In the rounded case the others' minutes add up calls already rounded: 9.0 and 0.5 give 9
        // + 1 = 10, 3.0 and 1.5 give 3 + 2 = 5. When --top covers every group, the others column
        // remains, with 0 in each row.
        const char* csv;
    } cases[] = {
        {{"--by", "node", "--sort", "calls"},
         "node,network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
         "cps_average,first_date,last_date\n"
         "00004,Tidewire,1,1,2,100,100,9.0,1.5,1200.0,2026-12-04,2026-12-05\n"
         "00001,Corvanet,1,0,1,100,100,1.0,0.0,2400.0,2026-12-01,2026-12-01\n"
         "00002,Corvanet,1,0,1,300,0,2.0,0.0,2400.0,2026-12-02,2026-12-02\n"
         "00005,Grid,1,0,1,500,0,0.5,0.0,1650.0,2026-12-06,2026-12-06\n"
         "00003,Meshlink,0,1,1,0,300,0.0,3.0,1200.0,2026-12-03,2026-12-03\n"},
        // The top two by kilobytes (a tie kept in name order), shown in name order.
        // With --top a last column tells the others row from a network of a blank name.
        {{"--by", "network", "--top", "2", "--sort", "name"},
         "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
         "cps_average,nodes,others\n"
         "Corvanet,2,0,2,400,100,3.0,0.0,2400.0,2,0\n"
         "Grid,1,0,1,500,0,0.5,0.0,1650.0,1,0\n"
         ",1,2,3,100,400,9.0,4.5,1200.0,2,1\n"},
        {{"--by", "network", "--sort", "minutes"},
         "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
         "cps_average,nodes\n"
         "Tidewire,1,1,2,100,100,9.0,1.5,1200.0,1\n"
         "Corvanet,2,0,2,400,100,3.0,0.0,2400.0,2\n"
         "Meshlink,0,1,1,0,300,0.0,3.0,1200.0,1\n"
         "Grid,1,0,1,500,0,0.5,0.0,1650.0,1\n"},
        // The top by calls, minutes rounded per call; then more groups asked for than there are:
        // no others row.
        {{"--by", "network", "--top", "1", "--sort", "calls", "--rounded"},
         "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
         "cps_average,nodes,others\n"
         "Corvanet,2,0,2,400,100,3,0,2400.0,2,0\n"
         ",2,2,4,600,400,10,5,1350.0,3,1\n"},
        {{"--by", "network", "--top", "4", "--sort", "kilobytes"},
         "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
         "cps_average,nodes,others\n"
         "Corvanet,2,0,2,400,100,3.0,0.0,2400.0,2,0\n"
         "Grid,1,0,1,500,0,0.5,0.0,1650.0,1,0\n"
         "Meshlink,0,1,1,0,300,0.0,3.0,1200.0,1,0\n"
         "Tidewire,1,1,2,100,100,9.0,1.5,1200.0,1,0\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--csv");
        expect_run(ties, args, {0, c.csv, ""});
    }
}

// The title shows the dates that the relative ones came to, not the words typed. --now pins the
// clock, so the result does not change with the day the test is run.
TEST(NethistRelativeDates, JudgedAgainstNowAndShownAsDates) {
    // A month before 2021-01-04 is 2020-12-04; yesterday is the last day of the 53rd week.
    expect_run(year_end,
               {"--by", "week", "--from", "-1m", "--to=yesterday", "--now", "2021-01-04T23:59"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: 2020-12-31 To: 2021-01-03 For: 4 days Network: ALL Node: ALL Calls: ALL "
                "Dates: 2020-12-04 to 2021-01-03\n"
                "================================================Times are actual connect time==\n"
                "                   *Data Transfer*        *Minutes*         *Calls*\n"
                "Week             K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
                "===============================================================================\n"
                "2020-W53            571      478 1800.0     5.8     7.3    1    1      2      2\n"
                "===============================================================================\n"
                "Grand Totals        571      478 1800.0     5.8     7.3    1    1      2      2\n"
                "===============================================================================\n",
                ""});
    // Each case gives the date and time of the calls that must remain. Bounds are whole days and
    // inclusive: a week before 2021-01-10 is 2021-01-03, whose call at 23:11:20 is in whether that
    // day is the start or the end. A year before 2021-12-31 as both bounds leaves the single day
    // 2020-12-31. In -f-7d the value is attached to the short option.
    const struct {
        std::vector<std::string> args;
        const char* csv;
    } cases[] = {
        {{"-f-7d", "--now", "2021-01-10"},
         "2021-01-03,23:11:20\n2021-01-04,08:25:17\n2021-01-10,10:00:00\n"},
        {{"--from", "today", "--now", "2021-01-10T12:00"}, "2021-01-10,10:00:00\n"},
        {{"--to", "-1w", "--now", "2021-01-10"}, "2020-12-31,02:17:18\n2021-01-03,23:11:20\n"},
        {{"--from", "-1y", "--to", "-1y", "--now", "2021-12-31"}, "2020-12-31,02:17:18\n"},
        {{"--from", "-1d", "--now", "2026-12-20"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--csv", "--rounded"});
        std::string csv = "date,time,direction,node,network,k_sent,k_received,cps,minutes\n";
        // Only the date and time of each call matter here.
        e2e::scratch_dir dir;
        dir.write_all({{"netlog.vtb", history_test::archive(year_end)}});
        const e2e::run_result result = e2e::run(nethist, args, dir.path());
        std::string stamps;
        // Takes the front of each row: a date of 10 characters, a comma and a time of 8 make 19.
        // When no call is selected the output ends with the header, the loop does not run and
        // stamps stays empty, as the last case expects.
        for (std::size_t at = csv.size(); at < result.out.size();) {
            const std::size_t end = result.out.find('\n', at);
            stamps += result.out.substr(at, 19) + "\n";
            at = end + 1;
        }
        EXPECT_EQ(result.out.substr(0, csv.size()), csv);
        EXPECT_EQ(stamps, c.csv) << args[0];
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// A week before 2026-12-07 is 2026-11-30, so the date drops no call; --direction to leaves four of
// the six. Corvanet and Grid tie at 500 K and Corvanet is kept by name. The second row adds up
// Grid and Tidewire: 500 + 50 = 550 K sent, and 1650.0 cps because the Tidewire call has a rate of
// 0. Its network is null, which tells it from a network of a blank name. The totals average three
// rates: (2400 + 2400 + 1650) / 3 = 2150.0.
TEST(NethistJson, SummaryDocumentWithTheSelectionAndTheOthersRow) {
    expect_run(
        ties,
        {"--json", "--by", "network", "--top", "1", "--from", "-1w", "--now", "2026-12-07T09:00",
         "--direction", "to"},
        {0,
         "{\"format\":\"nethist-summary/1\",\"file\":\"netlog.vtb\",\"by\":\"network\","
         "\"rounded\":false,\n"
         "\"selection\":{\"from\":\"2026-11-30\",\"to\":null,\"network\":null,\"node\":null,"
         "\"direction\":\"to\"},\n"
         "\"rows\":[\n"
         "{\"network\":\"Corvanet\",\"calls_to\":2,\"calls_from\":0,\"calls\":2,\"k_sent\":400,"
         "\"k_received\":100,\"minutes_to\":3.0,\"minutes_from\":0.0,\"cps_average\":2400.0,"
         "\"nodes\":2},\n"
         "{\"network\":null,\"calls_to\":2,\"calls_from\":0,\"calls\":2,\"k_sent\":550,"
         "\"k_received\":50,\"minutes_to\":9.5,\"minutes_from\":0.0,\"cps_average\":1650.0,"
         "\"nodes\":2}\n"
         "],\n"
         "\"totals\":{\"calls_to\":4,\"calls_from\":0,\"calls\":4,\"k_sent\":950,"
         "\"k_received\":150,\"minutes_to\":12.5,\"minutes_from\":0.0,\"cps_average\":2150.0,"
         "\"nodes\":4,\"first_date\":\"2026-12-01\",\"last_date\":\"2026-12-06\"}}\n",
         ""});
    // Nothing selected: no rows, the totals' dates null.
    expect_run(ties, {"--json", "--by", "node", "--network", "x", "--node", "7", "--rounded"},
               {0,
                "{\"format\":\"nethist-summary/1\",\"file\":\"netlog.vtb\",\"by\":\"node\","
                "\"rounded\":true,\n"
                "\"selection\":{\"from\":null,\"to\":null,\"network\":\"x\",\"node\":\"00007\","
                "\"direction\":null},\n"
                "\"rows\":[\n"
                "],\n"
                "\"totals\":{\"calls_to\":0,\"calls_from\":0,\"calls\":0,\"k_sent\":0,"
                "\"k_received\":0,\"minutes_to\":0,\"minutes_from\":0,\"cps_average\":0.0,"
                "\"nodes\":0,\"first_date\":null,\"last_date\":null}}\n",
                ""});
}

TEST(NethistJson, CallsAsJsonLinesWithNamesEscaped) {
    // The first name holds a quote and a backslash, which JSON requires to be escaped. The second
    // holds byte 07, shown as U+2407, and byte FC, which is never valid in UTF-8 and is U+207F in
    // code page 437. Each call is one line with its own format member, so the lines can be read
    // one at a time.
    const std::vector<record> names = {
        make("Say \"hi\"\\", "00961", "20/12/31", "02:17:18", "To", "   304K", "   177K", "2400",
             " 5.8"),
        make("Bell\x07 M\xfc", "  417", "21/01/03", "23:11:20", "Fr", "     9K", "    12K", "   0",
             " 0.4"),
    };
    // Names as every output shows them (the control as its picture, the byte in cp437), then
    // escaped as JSON requires.
    expect_run(names, {"--list", "--json"},
               {0,
                "{\"format\":\"nethist-call/1\","
                "\"date\":\"2020-12-31\",\"time\":\"02:17:18\",\"direction\":\"To\",\"node\":"
                "\"00961\",\"network\":\"Say \\\"hi\\\"\\\\\",\"k_sent\":304,\"k_received\":177,"
                "\"cps\":2400,\"minutes\":5.8}\n"
                "{\"format\":\"nethist-call/1\","
                "\"date\":\"2021-01-03\",\"time\":\"23:11:20\",\"direction\":\"From\",\"node\":"
                "\"00417\",\"network\":\"Bell\xE2\x90\x87 M\xE2\x81\xBF\",\"k_sent\":9,"
                "\"k_received\":12,\"cps\":0,\"minutes\":0.4}\n",
                ""});
    // Read as Latin-1, byte FC becomes U+00FC, while the control keeps its picture. --rounded
    // turns 0.4 minutes into 1, written without a decimal, and --direction from leaves only the
    // second call.
    expect_run(names,
               {"--list", "--json", "--rounded", "--direction", "from", "--encoding", "latin1"},
               {0,
                "{\"format\":\"nethist-call/1\","
                "\"date\":\"2021-01-03\",\"time\":\"23:11:20\",\"direction\":\"From\",\"node\":"
                "\"00417\",\"network\":\"Bell\xE2\x90\x87 M\xC3\xBC\",\"k_sent\":9,"
                "\"k_received\":12,\"cps\":0,\"minutes\":1}\n",
                ""});
}

// A refused command line gives status 2, nothing on standard output, and one message with the help
// hint on standard error, and leaves the archive as it was.
TEST(NethistQueries, OptionsThatDoNotGoTogether) {
    // -3 and -1d are taken as the values of the options before them, not as options. -3 then fails
    // the range check, and -7 fails for want of a unit. In the last case each date is valid alone:
    // they are compared once resolved, so the message gives both what was typed and the date it
    // came to.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--top", "2"}, "--top goes with --by network or --by node"},
        {{"--by", "week", "--sort", "calls"}, "--sort goes with --by network or --by node"},
        {{"--by", "node", "--top", "0"}, "invalid number of groups '0' (1 to 999999999)"},
        {{"--by", "node", "--top", "-3"}, "invalid number of groups '-3' (1 to 999999999)"},
        {{"--by", "node", "--sort", "size"},
         "invalid order 'size' (kilobytes, calls, minutes or name)"},
        {{"--json", "--csv"}, "--json does not go with --csv"},
        {{"--json", "--net-log"}, "--json does not go with --net-log"},
        {{"--json", "--html", "a.html"}, "--json does not go with --html"},
        {{"--json", "--bars"}, "--json does not go with --bars"},
        {{"--from", "-7"},
         "invalid date '-7' (yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, yy, today, "
         "yesterday, -Nd, -Nw, -Nm or -Ny, N at most 99999)"},
        {{"--from", "today", "--to", "-1d", "--now", "2021-01-01"},
         "--from today (2021-01-01) is later than --to -1d (2020-12-31)"},
    };
    for (const auto& c : cases) {
        // The std::string is needed because two C strings cannot be joined with +.
        expect_run(ties, c.args,
                   {2, "",
                    std::string("nethist: ") + c.message +
                        "\nTry 'nethist --help' for more information.\n"});
    }
}

} // namespace
