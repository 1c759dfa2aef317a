// End-to-end tests of the built nethist: each case runs the program in a fresh scratch directory
// and compares standard output, standard error, the exit status and every file left behind, byte
// for byte. Then nethist against its peers: netcollect writes the archive, vantor reads the
// net.log lines nethist writes, and SQLite reads its CSV.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::expect_run;
using history_test::make;
using history_test::record;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path vantor = VANTOR_PATH;
// This directory holds the sample's three daily logs, which copy_examples copies into a scratch
// directory, and the sample net.log that vantor reads on its own.
const fs::path examples = EXAMPLES_DIR;

// Four calls over two months and three networks, one with 5- and 6-digit kilobytes, one without
// a rate.
const std::vector<record> small = {
    make("Tidewire", "00961", "94/03/14", "02:17:18", "To", "   304K", "   177K", "2400", " 5.8"),
    make("Meshlink", "00731", "94/03/31", "23:11:20", "Fr", "   267K", "   301K", "1200", " 7.3"),
    make("Corvanet", "00417", "94/04/01", "08:25:17", "To", " 12345K", "123456K", "1420", "17.3"),
    make("Corvanet", "  417", "94/04/02", "10:00:00", "Fr", "     9K", "    12K", "   0", " 0.4"),
};

// March adds 304+267=571 K sent and 177+301=478 K received, and its rate is (2400+1200)/2=1800.0.
// April's rate is 1420.0 and not half of it, because the call with rate 0 stays out of the
// average; the grand total is likewise (2400+1200+1420)/3=1673.3. The period counts both end days:
// 18 in March and 2 in April make 20. April has one node although its two calls spell it "00417"
// and "  417". A change to `small` has to be carried through here and into the other expected
// texts of this file.
const std::string month_table =
    "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
    "From: 1994-03-14 To: 1994-04-02 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
    "================================================Times are actual connect time==\n"
    "                   *Data Transfer*        *Minutes*         *Calls*\n"
    "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
    "===============================================================================\n"
    "1994-03             571      478 1800.0     5.8     7.3    1    1      2      2\n"
    "1994-04           12354   123468 1420.0    17.3     0.4    1    1      2      1\n"
    "===============================================================================\n"
    "Grand Totals      12925   123946 1673.3    23.1     7.7    2    2      4      3\n"
    "===============================================================================\n";

// The same table is expected with no option at all and with the group spelled out, so the default
// cannot drift away from --by month unnoticed.
TEST(NethistOutputs, MonthSummaryIsTheDefault) {
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {}, {0, month_table, ""});
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--by", "month"},
               {0, month_table, ""});
}

// Each call's minutes are rounded up before they are added. 7.3 becomes 8 and 0.4 becomes 1, so
// the From total is 9, where rounding the sum of 7.7 would give 8. The archive has another name
// here to show that the FILE argument reaches the title line.
TEST(NethistOutputs, NodeSummaryRounded) {
    expect_run(
        {{"calls.vtb", history_test::archive(small)}}, {"--by=node", "-R", "calls.vtb"},
        {0,
         "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** calls.vtb\n"
         "From: 1994-03-14 To: 1994-04-02 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
         "======================================================================Times rounded to "
         "next minute==\n"
         "                         *Data Transfer*        *Minutes*         *Calls*\n"
         "Node  Network          K-Sent   K-Recd Av.cps      To    From   To From  Total      "
         "First       Last\n"
         "=============================================================================="
         "======================\n"
         "00417 Corvanet          12354   123468 1420.0      18       1    1    1      2 "
         "1994-04-01 1994-04-02\n"
         "00731 Meshlink            267      301 1200.0       0       8    0    1      1 "
         "1994-03-31 1994-03-31\n"
         "00961 Tidewire            304      177 2400.0       6       0    1    0      1 "
         "1994-03-14 1994-03-14\n"
         "=============================================================================="
         "======================\n"
         "Grand Totals            12925   123946 1673.3      24       9    2    2      4 "
         "1994-03-14 1994-04-02\n"
         "=============================================================================="
         "======================\n",
         ""});
}

// Every filter is used at once and one call is left. "CORV" matches the start of Corvanet whatever
// the case, node 00417 matches the record that holds "  417", and --to 1994-04 reaches to the last
// day of that month. The title's From and To are the dates of the calls found, while "Dates:"
// repeats the limits asked for. With no rate in the only call, the average prints as 0.0.
TEST(NethistOutputs, WeekdaySummaryOfASelection) {
    expect_run({{"netlog.vtb", history_test::archive(small)}},
               {"--by", "weekday", "--from", "94/03/31", "--to", "1994-04", "--network", "CORV",
                "--node", "00417", "--direction", "from"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: 1994-04-02 To: 1994-04-02 For: 1 day Network: CORV* Node: 00417 Calls: From "
                "Dates: 1994-03-31 to 1994-04-30\n"
                "================================================Times are actual connect time==\n"
                "                   *Data Transfer*        *Minutes*         *Calls*\n"
                "Weekday          K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
                "===============================================================================\n"
                "Saturday              9       12    0.0     0.0     0.4    0    1      1      1\n"
                "===============================================================================\n"
                "Grand Totals          9       12    0.0     0.0     0.4    0    1      1      1\n"
                "===============================================================================\n",
                ""});
}

// A selection that matches no call is no error: the status is 0, the frame of the table stays, and
// the period reads "none" for 0 days. The year "95" as a lower limit means its first day,
// 1995-01-01.
TEST(NethistOutputs, NothingSelected) {
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--from", "95"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: none To: none For: 0 days Network: ALL Node: ALL Calls: ALL Dates: from "
                "1995-01-01\n"
                "================================================Times are actual connect time==\n"
                "                   *Data Transfer*        *Minutes*         *Calls*\n"
                "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  Nodes\n"
                "===============================================================================\n"
                "===============================================================================\n"
                "Grand Totals          0        0    0.0     0.0     0.0    0    0      0      0\n"
                "===============================================================================\n",
                ""});
}

// The list prints cleaned values: the date gets a four-digit year, "Fr" becomes "From", node "
// 417" gains its zeros and the K is dropped. The rate stays a whole number here, whereas the
// summaries show it to a tenth.
TEST(NethistOutputs, List) {
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--list"},
               {0,
                "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n"
                "1994-03-14 02:17:18 To   00961 Tidewire            304      177   2400     5.8\n"
                "1994-03-31 23:11:20 From 00731 Meshlink            267      301   1200     7.3\n"
                "1994-04-01 08:25:17 To   00417 Corvanet          12345   123456   1420    17.3\n"
                "1994-04-02 10:00:00 From 00417 Corvanet              9       12      0     0.4\n",
                ""});
}

TEST(NethistOutputs, CsvOfCallsAndOfSummaryRows) {
    // "-n t" takes only Tidewire. Corvanet ends in a "t" and is left out, so the name is matched
    // from its beginning and not anywhere within it.
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--csv", "-n", "t"},
               {0,
                "date,time,direction,node,network,k_sent,k_received,cps,minutes\n"
                "1994-03-14,02:17:18,To,00961,Tidewire,304,177,2400,5.8\n",
                ""});
    // Adding a group turns the CSV from one row for each call into one for each group. Corvanet's
    // average is 1420.0 over its one call with a rate, and there is no grand total row, which a
    // program reading the CSV would otherwise count as a group.
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"-c", "-b", "network"},
               {0,
                "network,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
                "cps_average,nodes\n"
                "Corvanet,1,1,2,12354,123468,17.3,0.4,1420.0,1\n"
                "Meshlink,0,1,1,267,301,0.0,7.3,1200.0,1\n"
                "Tidewire,1,0,1,304,177,5.8,0.0,2400.0,1\n",
                ""});
}

// As an upper limit "94/03" means the end of March, so the call of 03/31 is kept and the two of
// April are not. Dates are turned round to month/day/year, and "From" is written "Fr" here, unlike
// in the list.
TEST(NethistOutputs, NetLog) {
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--net-log", "--to", "94/03"},
               {0,
                "03/14/94 02:17:18 To 00961     304K     177K  2400 cps  5.8 min  Tidewire\n"
                "03/31/94 23:11:20 Fr 00731     267K     301K  1200 cps  7.3 min  Meshlink\n",
                ""});
}

// --now is taken by every output and changes none of the outputs that judge no time.
TEST(NethistOutputs, NowChangesNoOutputOfTheCalls) {
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(small)}};
    const std::vector<std::vector<std::string>> outputs = {
        {},        {"--by", "node", "--bars"}, {"--list"},
        {"--csv"}, {"--csv", "--by", "day"},   {"--net-log"}};
    // The run without --now supplies the expected text, so this test holds no output of its own
    // and needs no change when a layout changes. The status is asserted first, since two runs that
    // failed alike would otherwise compare equal.
    for (const std::vector<std::string>& args : outputs) {
        e2e::scratch_dir dir;
        dir.write_all(files);
        const e2e::run_result without = e2e::run(nethist, args, dir.path());
        ASSERT_EQ(without.status, 0);
        // One moment lies long after the calls in `small` and the other before the first of them,
        // 1994-03-14, so a summary that dropped calls later than "now" would show up as a
        // difference.
        for (const char* now : {"--now=2026-12-20", "--now=1994-03-01T00:00"}) {
            std::vector<std::string> with = args;
            with.emplace_back(now);
            expect_run(files, with, {without.status, without.out, without.err});
        }
    }
}

TEST(NethistOutputs, HelpAndVersion) {
    e2e::scratch_dir dir;
    const e2e::run_result help = e2e::run(nethist, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: nethist [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  -b, --by=GROUP"), std::string::npos) << help.out;
    const e2e::run_result version = e2e::run(nethist, {"-V"}, dir.path());
    EXPECT_EQ(version.out, "nethist (Vantorel) 1.3\n");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(dir.files().empty()); // netlog.vtb is not even looked for
}

// The bad-option cases below expect this line after their message. Failures to open, read or write
// a file are reported without it, as the expected texts there show.
const std::string hint = "Try 'nethist --help' for more information.\n";

TEST(NethistErrors, FilesThatCannotBeOpenedOrRead) {
    const std::string missing = e2e::because(e2e::reason::no_such_file) + "\n";
    expect_run({}, {}, {2, "", "nethist: I could not open the file \"netlog.vtb\"" + missing});
    expect_run({{"netlog.vtb", history_test::archive(small)}}, {"--list", "other.vtb"},
               {2, "", "nethist: I could not open the file \"other.vtb\"" + missing});
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only from here: Windows opens no directory as a file to read";
    }
    e2e::scratch_dir dir;
    fs::create_directory(dir.path() / "netlog.vtb");
    // Nothing at all on standard output, not even the heading of the CSV or the list.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"--csv"}, {"--list"}, {"--net-log"}}) {
        const e2e::run_result result = e2e::run(nethist, args, dir.path());
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "nethist: I could not read the file \"netlog.vtb\": Is a directory\n");
        EXPECT_EQ(result.status, 2);
    }
}

// A file of which not one stretch of 60 bytes is a record (the CSV export given back as the
// archive) is refused, with no output of it; an empty file and a torn first record are archives.
TEST(NethistErrors, AFileThatIsNoArchiveIsRefused) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(small));
    const std::string csv = e2e::run(nethist, {"--csv", "--by", "day"}, dir.path()).out;
    ASSERT_GT(csv.size(), 120U);
    const std::string no_archive =
        "nethist: \"calls.csv\" is no archive of calls: not one of its " +
        std::to_string(csv.size() / 60) +
        " records of 60 bytes has a call's date and time where "
        "netcollect writes them\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"calls.csv"},
                                               {"--list", "calls.csv"},
                                               {"--csv", "calls.csv"},
                                               {"--health", "calls.csv"}}) {
        expect_run({{"calls.csv", csv}}, args, {2, "", no_archive});
    }
    expect_run({{"netlog.vtb", ""}}, {"--list"},
               {0,
                "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n",
                ""});
}

// A network name that matches nothing as the names are read, but would in another code page,
// says which --encoding takes its calls; a name that matches nothing in any says nothing.
TEST(NethistErrors, ANameOfAnotherCodePageNamesItsEncoding) {
    // "Ørestad-Net" in cp850, which cp437 (as auto reads it) shows as "¥restad-Net".
    const std::string archive =
        history_test::archive({make("\x9Drestad-Net", "00417", "94/03/14", "02:17:18", "To",
                                    "   304K", "   177K", "2400", " 5.8")});
    const std::string heading =
        "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n";
    expect_run({{"netlog.vtb", archive}}, {"--list", "--network", "ørestad"},
               {0, heading,
                "nethist: note: --network took no call with the names read as auto; read as "
                "cp850, it takes the calls of \"Ørestad-Net\" (--encoding cp850)\n"});
    expect_run({{"netlog.vtb", archive}}, {"--list", "--network", "Ørestad", "--encoding", "cp850"},
               {0,
                heading + "1994-03-14 02:17:18 To   00417 Ørestad-Net         304      177   2400 "
                          "    5.8\n",
                ""});
    expect_run({{"netlog.vtb", archive}}, {"--list", "--network", "Oslo"}, {0, heading, ""});
}

// Standard output on a full disk: every output says so and exits 2, the help and the version
// too.
TEST(NethistErrors, OutputToAFullDisk) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: /dev/full";
    }
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(small));
    for (const char* args : {"--help", "--version", "", "--list", "--csv --by day", "--verify"}) {
        SCOPED_TRACE(args);
        const e2e::run_result result = e2e::run(
            "/bin/sh", {"-c", "exec \"$0\" " + std::string(args) + " >/dev/full", nethist.string()},
            dir.path());
        EXPECT_EQ(result.err,
                  "nethist: I could not write to standard output: No space left on device\n");
        EXPECT_EQ(result.status, 2);
    }
}

TEST(NethistErrors, BadOptionsAndDatesReadNothing) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--colour"}, "nethist: unrecognized option '--colour'\n"},
        {{"-z"}, "nethist: invalid option -- 'z'\n"},
        {{"--from", "94/02/30"},
         "nethist: invalid date '94/02/30' (yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, "
         "yy, today, yesterday, -Nd, -Nw, -Nm or -Ny, N at most 99999)\n"},
        {{"--to"}, "nethist: option '--to' requires an argument\n"},
        {{"--from", "94/04", "--to", "94/03"}, "nethist: --from 94/04 is later than --to 94/03\n"},
        {{"--list", "--net-log"},
         "nethist: --list, --csv and --net-log each choose the output: give one of them\n"},
        {{"--by", "minute"},
         "nethist: invalid group 'minute' (year, month, week, day, hour, weekday, network or "
         "node)\n"},
        {{"--node", "123456"}, "nethist: invalid node number '123456' (0 to 99999)\n"},
        // Long, but within the 32,767 characters of a Windows command line.
        {{"--from", std::string(30000, '9')},
         "nethist: invalid date '" + std::string(40, '9') +
             "...' (yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, yy, today, yesterday, "
             "-Nd, -Nw, -Nm or -Ny, N at most 99999)\n"},
        {{"--" + std::string(1000, 'x')},
         "nethist: unrecognized option '--" + std::string(40, 'x') + "...'\n"},
        {{"--now", "2026-12-20T25:00"},
         "nethist: invalid date and time '2026-12-20T25:00' (yyyy-mm-ddThh:mm, "
         "yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)\n"},
    };
    for (const auto& c : cases) {
        // No netlog.vtb: a run that read it would say so.
        expect_run({}, c.args, {2, "", c.message + hint});
    }
}

TEST(NethistWarnings, TornRecordAndRecordsWithoutARealDate) {
    std::vector<record> calls = small;
    calls.insert(calls.begin() + 1, make("Tidewire", "00961", "94/02/30", "02:17:18", "To",
                                         "   304K", "   177K", "2400", " 5.8"));
    calls.push_back(make("Tidewire", "00961", "94/04/31", "12:00:00", "To", "   304K", "   177K",
                         "2400", " 5.8"));
    calls.push_back(make("Tidewire", "00961", "94/04/30", "10:00:00", "To", "   304K", "   177K",
                         "2400", "  58")); // not a call: no warning
    const std::string torn = history_test::archive(small) + small[0].bytes().substr(0, 17);
    expect_run({{"netlog.vtb", torn}}, {},
               {0, month_table,
                "nethist: warning: \"netlog.vtb\" ends in 17 bytes that are not a whole record; "
                "they were left out\n"});
    expect_run({{"netlog.vtb", history_test::archive(calls) + "x"}}, {},
               {0, month_table,
                "nethist: warning: \"netlog.vtb\" ends in 1 byte that is not a whole record; "
                "it was left out\n"
                "nethist: warning: 2 records of \"netlog.vtb\" have no real date or time and were "
                "left out\n"});
    calls.pop_back();
    calls.pop_back();
    expect_run({{"netlog.vtb", history_test::archive(calls)}}, {"--csv", "--by", "year"},
               {0,
                "year,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
                "cps_average,nodes\n"
                "1994,2,2,4,12925,123946,23.1,7.7,1673.3,3\n",
                "nethist: warning: 1 record of \"netlog.vtb\" has no real date or time and was "
                "left out\n"});
}

TEST(NethistWarnings, MoreNetLogLinesThanVantorReads) {
    // The two counts sit on either side of the limit: 200 lines give no warning, and 201 give one.
    // In both cases every line is expected on standard output, so the limit warns and does not cut
    // the output short.
    for (const int count : {200, 201}) {
        std::vector<record> calls(static_cast<std::size_t>(count), small[0]);
        std::string expected;
        for (int i = 0; i < count; ++i) {
            expected +=
                "03/14/94 02:17:18 To 00961     304K     177K  2400 cps  5.8 min  Tidewire\n";
        }
        expect_run({{"netlog.vtb", history_test::archive(calls)}}, {"--net-log"},
                   {0, expected,
                    count == 200 ? ""
                                 : "nethist: warning: 201 net.log lines written; vantor analyses "
                                   "the first 200\n"});
    }
}

TEST(NethistWarnings, AmountsThatCannotBeRightCountAsZero) {
    // Numbers are decimal: "0x10" is 0, "-inf" and "nan" no number, so 0 as well. Negative
    // amounts and amounts beyond the field's digits (or any finite number) cannot be right: they
    // count as 0, the records that hold them in one warning.
    const std::vector<record> calls = {
        make("Tidewire", "00961", "94/03/14", "02:17:18", "To", " 1e300K", "   304K", "2400",
             " 5.8"),
        make("Tidewire", "00961", "94/03/15", "03:00:00", "Fr", "  0x10K", "    12K", "9e99",
             " 5.8"),
        make("Meshlink", "00731", "94/03/16", "04:11:20", "To", "  -infK", "   nanK", " nan",
             " 1.5"),
        make("Meshlink", "00731", "94/03/17", "05:00:00", "Fr", "    -5K", "    40K", "1200",
             "-1.5"),
        make("Corvanet", "00417", "94/04/01", "06:00:00", "To", "   100K", "   200K", "1200",
             " 2.0"),
        make("Corvanet", "00417", "94/04/02", "07:00:00", "Fr", "   300K", " 1e999K", "2400",
             " 3.0"),
    };
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(calls)}};
    const std::string warning = "nethist: warning: 4 records of \"netlog.vtb\" hold amounts that "
                                "cannot be right; they were counted as 0\n";
    const std::string head =
        "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
        "From: 1994-03-14 To: 1994-04-02 For: 20 days Network: ALL Node: ALL Calls: ALL\n"
        "================================================Times are actual connect time==\n";
    const std::string rule(79, '=');
    expect_run(
        files, {},
        {0,
         head +
             "                   *Data Transfer*        *Minutes*         *Calls*\n"
             "Month            K-Sent   K-Recd Av.cps      To    From   To From  Total  "
             "Nodes\n" +
             rule +
             "\n"
             "1994-03               0      356 1800.0     7.3     5.8    2    2      4      2\n"
             "1994-04             400      200 1800.0     2.0     3.0    1    1      2      1\n" +
             rule +
             "\n"
             "Grand Totals        400      556 1800.0     9.3     8.8    3    3      6      3\n" +
             rule + "\n",
         warning});
    // The bars of the amounts read as 0 are not the longest.
    expect_run(
        files, {"--by", "node", "--bars", "--ascii"},
        {0,
         head +
             "                      *Data Transfer*       *Calls*\n"
             "Node  Network          K-Sent   K-Recd   To From  Total K sent and received\n" +
             rule +
             "\n"
             "00417 Corvanet            400      200    1    1      2 "
             "###############========\n"
             "00731 Meshlink              0       40    1    1      2 ==\n"
             "00961 Tidewire              0      316    1    1      2 ============\n" +
             rule +
             "\n"
             "Grand Totals              400      556    3    3      6\n" +
             rule +
             "\n"
             "Bars: # K sent, = K received\n",
         warning});
    // One record with one such amount; the calls the selection leaves out are counted too.
    expect_run({{"netlog.vtb", history_test::archive({calls[4], calls[3]})}},
               {"--list", "--network", "Corvanet"},
               {0,
                "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n"
                "1994-04-01 06:00:00 To   00417 Corvanet            100      200   1200     2.0\n",
                "nethist: warning: 1 record of \"netlog.vtb\" holds an amount that cannot be "
                "right; it was counted as 0\n"});
}

TEST(NethistErrors, ThreadsSettingThatIsNoNumberOfThreads) {
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(small)}};
    // 0 and 65 lie just outside the range, 100 has a digit too many, "08a" starts like a number
    // but does not end as one, and "-1" has a sign. Each must stop the run before any output, and
    // none may quietly fall back to a default.
    for (const char* setting : {"0", "65", "x", "08a", "-1", "100"}) {
        SCOPED_TRACE(setting);
        e2e::scratch_dir dir;
        dir.write_all(files);
        const e2e::run_result result =
            e2e::run(nethist, {}, dir.path(), {{"NETHIST_THREADS", setting}});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("nethist: NETHIST_THREADS is \"") + setting +
                                  "\", not a number of threads from 1 to 64\n");
        EXPECT_EQ(result.status, 2);
    }
    // 1 and 64 are the ends of the range. "08" is accepted, so a leading zero does not make the
    // number octal, where 8 is no digit.
    for (const char* setting : {"1", "08", "64", ""}) { // set but empty: as if unset
        SCOPED_TRACE(setting);
        e2e::scratch_dir dir;
        dir.write_all(files);
        const e2e::run_result result =
            e2e::run(nethist, {}, dir.path(), {{"NETHIST_THREADS", setting}});
        EXPECT_EQ(result.out, month_table);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// An archive of 140,000 records, more than two of the segments a summary's workers total apart,
// of 3,000 nodes over twenty years: some kilobytes and minutes not whole numbers, some records
// with no real date, and a torn record at the end.
std::string large_archive() {
    static const char* const networks[] = {"Corvanet", "Meshlink", "Tide", "Tidewire"};
    std::uint32_t state = 20261222;
    // A linear congruential step in 32 unsigned bits, where overflow wraps by definition. The low
    // 8 bits are shifted out because in such a generator they repeat after very few steps, and
    // next(2) or next(4) would otherwise run in a short cycle. The result lies in 0 to below-1, so
    // `below` must not be 0.
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::string bytes;
    char text[16];
    int day = 0; // days since 1990-01-01, a while for each call
    int seconds = 0;
    for (int i = 0; i < 140000; ++i) {
        // Time only moves forward, by 4,500 seconds a call on average, and whole days are carried
        // over into `day`. 140,000 calls thus cover about 7,290 days, or some twenty of the
        // 360-day years used below.
        seconds += static_cast<int>(next(9000));
        day += seconds / 86400;
        seconds %= 86400;
        // The calendar is simplified to twelve months of 30 days. Day 59, for example, gives month
        // 59/30+1=2 and day 59%30+1=30, so February yields dates that do not exist, in addition to
        // the one in 500 put in on purpose below.
        const int year = 1990 + day / 360;
        record r;
        r.network = networks[next(4)];
        // The same node number is written at times with zeros and at times with spaces in front,
        // so calls of one node have to be brought together by number and not by spelling.
        std::snprintf(text, sizeof text, next(2) == 0 ? "%05u" : "%5u", next(3000));
        r.node = text;
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", year % 100, day % 360 / 30 + 1,
                      day % 30 + 1);
        r.date = next(500) == 0 ? "94/02/30" : text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        r.time = text;
        r.direction = next(3) == 0 ? "Fr" : "To";
        std::snprintf(text, sizeof text, "%6uK", next(200000));
        r.sent = next(100) == 0 ? "   1.5K" : text;
        std::snprintf(text, sizeof text, "%6uK", next(5000));
        r.received = text;
        std::snprintf(text, sizeof text, "%4u", next(4) * 1200);
        r.cps = text;
        // Minutes run from 0.1 to 99.9 in tenths: a draw of 5 is written " 0.5" and 999 is "99.9",
        // so the field keeps its four characters. About one call in 200 gets a negative amount
        // instead, which counts as 0 and brings in the warning about amounts.
        const std::uint32_t tenths = next(999) + 1;
        std::snprintf(text, sizeof text, "%2u.%u", tenths / 10, tenths % 10);
        r.minutes = next(200) == 0 ? "-1.5" : text;
        bytes += r.bytes();
    }
    // These 20 characters are the torn record at the end. The thread test looks for "20 bytes" in
    // the warning, so the two have to change together.
    return bytes + "Corvanet       00417";
}

TEST(NethistThreads, EveryOutputTheSameWhateverTheNumberOfThreads) {
    e2e::scratch_dir dir;
    const e2e::file_map files = {{"netlog.vtb", large_archive()}};
    dir.write_all(files);
    // The outputs cover tables, CSV, the list and net.log lines. "tide" matches both Tide and
    // Tidewire among the generated networks, so that summary has to merge a selection taken from
    // two networks.
    const std::vector<std::vector<std::string>> outputs = {
        {"--by", "month"},
        {"--by", "day", "--rounded"},
        {"--by", "hour"},
        {"--by", "weekday"},
        {"--by", "network"},
        {"--by", "node", "--network", "tide"},
        {"--csv"},
        {"--csv", "--by", "year"},
        {"--list", "--from", "95", "--to", "99/06"},
        {"--net-log", "--direction", "from"}};
    for (const std::vector<std::string>& args : outputs) {
        std::string command = "nethist";
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        SCOPED_TRACE(command);
        // The run with one thread is the reference for the others. What is tested is that the
        // result does not depend on how the work is divided; whether the figures themselves are
        // right is left to the tests with small archives.
        const e2e::run_result one = e2e::run(nethist, args, dir.path(), {{"NETHIST_THREADS", "1"}});
        EXPECT_EQ(one.status, 0);
        EXPECT_NE(one.err.find("ends in 20 bytes that are not a whole record"), std::string::npos)
            << one.err;
        // An output that was nearly empty would be the same for any number of threads, so the
        // comparison below would prove little without this floor.
        EXPECT_GT(one.out.size(), 1000u);
        for (const char* threads : {"3", "8"}) {
            SCOPED_TRACE(std::string(threads) + " threads");
            const e2e::run_result more =
                e2e::run(nethist, args, dir.path(), {{"NETHIST_THREADS", threads}});
            // EXPECT_TRUE is used on purpose: EXPECT_EQ would print both texts on a failure, and
            // with this archive they can run to tens of thousands of lines. The traces name the
            // command and the thread count instead.
            EXPECT_TRUE(more.out == one.out) << "the outputs differ";
            EXPECT_EQ(more.err, one.err);
            EXPECT_EQ(more.status, one.status);
        }
    }
    // All the runs share one directory, so this single check at the end shows that none of them
    // changed the archive or left a file beside it.
    EXPECT_EQ(dir.files(), files);
}

// --- nethist and its peers -------------------------------------------------------------------

std::string read_text(const fs::path& file) {
    return e2e::read_file(file);
}

// A carriage return at the end of a line is dropped, so texts with either kind of line ending
// compare equal. Empty lines inside the text are kept, which keeps the line numbers right, but a
// final newline does not add an empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The figures of a "Grand Totals" line, after its label.
std::vector<std::string> grand_totals(const std::string& text) {
    for (const std::string& line : lines_of(text)) {
        if (line.find("Grand Totals") != std::string::npos) {
            std::vector<std::string> words = words_of(line);
            words.erase(words.begin(), words.begin() + 2);
            return words;
        }
    }
    return {};
}

// vantor's totals (K-Sent, K-Recd, Av.cps, minutes To, From, Total, calls To, From, Total) as
// nethist shows them (the same but the minutes' total, and with the nodes after the calls).
std::vector<std::string> as_nethist_shows(std::vector<std::string> vantor_totals) {
    if (vantor_totals.size() == 9) {
        vantor_totals.erase(vantor_totals.begin() + 5);
    }
    return vantor_totals;
}

// The node count comes last in a nethist summary and vantor has nothing to match it. The test for
// empty is needed because pop_back on an empty vector is undefined.
std::vector<std::string> without_nodes(std::vector<std::string> nethist_totals) {
    if (!nethist_totals.empty()) {
        nethist_totals.pop_back();
    }
    return nethist_totals;
}

// Collects the daily logs in `dir` with netcollect.
void collect(const e2e::scratch_dir& dir) {
    const e2e::run_result collected = e2e::run(netcollect, {}, dir.path());
    ASSERT_EQ(collected.status, 0) << collected.err;
}

void copy_examples(const e2e::scratch_dir& dir) {
    for (const char* name : {"netdat2.log", "netdat1.log", "netdat0.log"}) {
        dir.write(name, read_text(examples / name));
    }
}

// The sample's daily logs, collected by netcollect and written out with --net-log, give vantor
// the report of the sample net.log, but for the period line, which in the sample comes from its
// title line.
TEST(NethistWithPeers, NetLogOfTheSampleGivesVantorTheSampleReport) {
    e2e::scratch_dir sample;
    // This directory gets only the sample's own net.log, and vantor's report of it becomes the
    // expected text. The second directory goes the long way round, from the daily logs through
    // netcollect and nethist to a net.log of its own.
    sample.write("net.log", read_text(examples / "net.log"));
    ASSERT_EQ(e2e::run(vantor, {"-A"}, sample.path()).status, 0);
    const std::vector<std::string> expected =
        lines_of(e2e::mask_clock(e2e::written_text(read_text(sample.path() / "report.net"))));

    e2e::scratch_dir dir;
    copy_examples(dir);
    collect(dir);
    const e2e::run_result net_log = e2e::run(nethist, {"--net-log"}, dir.path());
    ASSERT_EQ(net_log.status, 0);
    EXPECT_EQ(net_log.err, "");
    dir.write("net.log", net_log.out);
    ASSERT_EQ(e2e::run(vantor, {"-A"}, dir.path()).status, 0);
    std::vector<std::string> report =
        lines_of(e2e::mask_clock(e2e::written_text(read_text(dir.path() / "report.net"))));

    // The sizes are asserted first because the loop below indexes both reports by the same number.
    ASSERT_EQ(report.size(), expected.size());
    // The second line is checked against fixed text in both reports, since this is where they may
    // differ: the one made from nethist's lines ends at the earliest call, 02:17:18, the sample at
    // 00:00:02. The loop therefore skips index 1 and compares every other line.
    EXPECT_EQ(report[1], "From: 03/16/94 15:36:02 To: 03/14/94 02:17:18 For: 3 days Nodes: ALL");
    EXPECT_EQ(expected[1], "From: 03/16/94 15:36:02 To: 03/14/94 00:00:02 For: 3 days Nodes: ALL");
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(report[i], expected[i]) << "line " << i + 1;
        }
    }
}

TEST(NethistWithPeers, NetworkTotalsOfTheSampleAreVantorsGrandTotals) {
    e2e::scratch_dir sample;
    sample.write("net.log", read_text(examples / "net.log"));
    ASSERT_EQ(e2e::run(vantor, {"-A"}, sample.path()).status, 0);
    const std::vector<std::string> vantor_totals =
        as_nethist_shows(grand_totals(e2e::written_text(read_text(sample.path() / "report.net"))));

    e2e::scratch_dir dir;
    copy_examples(dir);
    collect(dir);
    const e2e::run_result by_network = e2e::run(nethist, {"--by", "network"}, dir.path());
    ASSERT_EQ(by_network.status, 0);
    EXPECT_EQ(without_nodes(grand_totals(by_network.out)), vantor_totals);
    // Besides pinning the sample's totals, the fixed figures make sure that the comparison above
    // did not pass with two empty lists. The order is K sent, K received, rate, minutes To and
    // From, then calls To, From and in total.
    EXPECT_EQ(vantor_totals, (std::vector<std::string>{"14170", "10014", "1509.1", "205.1", "111.7",
                                                       "20", "13", "33"}));
}

// Calls of 5- and 6-digit kilobytes, in actual and in rounded minutes: nethist's totals of the
// archive equal vantor's of the net.log that nethist writes from it.
TEST(NethistWithPeers, TotalsOfLargeKilobytesEqualVantorsThroughTheNetLog) {
    e2e::scratch_dir dir;
    dir.write("netdat2.log",
              e2e::crlf("Termlink 2.1  node 417\n"
                        "=03/14/94 02:17:18 To 00961   12345K     177K  2400 cps  5.8 min  "
                        "Tidewire\n"
                        "=03/14/94 04:11:20 Fr 00731     267K  123456K  1200 cps  7.3 min  "
                        "Meshlink\n"
                        "=03/15/94 08:25:17 To 00417  654321K   98765K  1420 cps 17.3 min  "
                        "Corvanet\n"
                        "=03/15/94 09:00:00 Fr 00417       9K      12K     0 cps  0.4 min  "
                        "Corvanet\n"));
    dir.write("netdat1.log", "");
    dir.write("netdat0.log", "");
    collect(dir);
    const e2e::run_result net_log = e2e::run(nethist, {"--net-log"}, dir.path());
    ASSERT_EQ(net_log.status, 0);
    dir.write("net.log", net_log.out);
    // The net.log is written once and used for both ways of counting minutes. vantor is run anew
    // in each pass, and report.net is read only after that, so the report belongs to the same
    // setting as the nethist summary it is compared with.
    for (const bool rounded : {false, true}) {
        ASSERT_EQ(e2e::run(vantor, {rounded ? "-R" : "-A"}, dir.path()).status, 0);
        const std::vector<std::string> vantor_totals =
            as_nethist_shows(grand_totals(e2e::written_text(read_text(dir.path() / "report.net"))));
        std::vector<std::string> args = {"--by", "network"};
        if (rounded) {
            args.push_back("--rounded");
        }
        const e2e::run_result summary = e2e::run(nethist, args, dir.path());
        ASSERT_EQ(summary.status, 0);
        EXPECT_EQ(without_nodes(grand_totals(summary.out)), vantor_totals) << summary.out;
        // 12345+267+654321+9=666942 K sent and 177+123456+98765+12=222410 K received. Rounding
        // touches only the minutes, so both passes expect the same kilobytes, and a 6-digit amount
        // cut short anywhere along the way would change these sums.
        EXPECT_EQ(vantor_totals[0], "666942");
        EXPECT_EQ(vantor_totals[1], "222410");
    }
}

// Splits at every comma and knows nothing of quotes, so it suits the rows by month, which hold no
// names, but not the CSV of the calls, where "Tide,wire" has a comma of its own. An empty field at
// the end of a line would be lost.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines_of(text)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

// The calls as CSV, loaded into SQLite and grouped by month in SQL, give the month summary's
// CSV rows.
TEST(NethistWithPeers, CsvGroupedByMonthInSqliteGivesTheMonthSummary) {
    const std::string sqlite = e2e::program_in_path("sqlite3");
    if (sqlite.empty()) {
        GTEST_SKIP() << "sqlite3 is not installed (Debian: apt-get install sqlite3)";
    }
    std::vector<record> calls;
    const char* networks[] = {"Corvanet", "Meshlink", "Tide,wire"};
    const char* cps[] = {"2400", "1200", "   0", "1420", " 960"};
    for (int i = 0; i < 300; ++i) {
        char date[16];
        char node[8];
        char sent[16];
        char minutes[8];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", i < 200 ? 99 : 0, 1 + i % 200 / 60 * 5,
                      1 + i % 28);
        std::snprintf(node, sizeof node, "%05d", i * 7 % 23);
        std::snprintf(sent, sizeof sent, "%6dK", i * 997 % 200000);
        std::snprintf(minutes, sizeof minutes, "%4.1f", (i * 37 % 999) / 10.0);
        calls.push_back(make(networks[i % 3], node, date, "12:00:00", i % 4 == 0 ? "Fr" : "To",
                             sent, "   177K", cps[i % 5], minutes));
    }
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(calls));
    const e2e::run_result all = e2e::run(nethist, {"--csv"}, dir.path());
    ASSERT_EQ(all.status, 0);
    dir.write("calls.csv", all.out);
    const e2e::run_result by_month = e2e::run(nethist, {"--csv", "--by", "month"}, dir.path());
    ASSERT_EQ(by_month.status, 0);

    const std::string query =
        "SELECT substr(date, 1, 7), sum(direction = 'To'), sum(direction <> 'To'), count(*), "
        "printf('%.0f', sum(k_sent)), printf('%.0f', sum(k_received)), "
        "printf('%.1f', sum(CASE WHEN direction = 'To' THEN minutes ELSE 0 END)), "
        "printf('%.1f', sum(CASE WHEN direction <> 'To' THEN minutes ELSE 0 END)), "
        "sum(cps) * 1.0 / max(sum(cps <> 0), 1), count(DISTINCT network || '/' || node) "
        "FROM calls GROUP BY 1 ORDER BY 1";
    const e2e::run_result sql = e2e::run(
        sqlite, {"-batch", "-csv", ":memory:", ".import --csv calls.csv calls", query}, dir.path());
    ASSERT_EQ(sql.status, 0) << sql.err;
    std::vector<std::vector<std::string>> expected = csv_rows(by_month.out);
    const std::vector<std::vector<std::string>> got = csv_rows(sql.out);
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin()); // the header row
    ASSERT_EQ(got.size(), expected.size()) << sql.out;
    EXPECT_EQ(got.size(), 5u);
    for (std::size_t row = 0; row < got.size(); ++row) {
        ASSERT_EQ(got[row].size(), expected[row].size()) << sql.out;
        for (std::size_t column = 0; column < got[row].size(); ++column) {
            if (column == 8) { // cps_average, to a tenth
                EXPECT_NEAR(std::stod(got[row][column]), std::stod(expected[row][column]), 0.051);
            } else {
                EXPECT_EQ(got[row][column], expected[row][column])
                    << "row " << row << ", column " << column;
            }
        }
    }
}

} // namespace
