// End-to-end tests of nethist's link health outputs: the table, its CSV, the monitoring check and
// the Prometheus metrics, on one archive of nodes that call daily, weekly, that went silent and
// that are late, judged at a fixed --now. Each run is compared byte for byte: standard output,
// standard error, the exit status and every file it leaves.
#include "e2e.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;
using history_test::record;

// NETHIST_PATH has to be defined by the build. The unnamed namespace is closed and reopened
// several times below, but within one source file it stays the same namespace, so this path, the
// nodes, now and expect_run can be used in the later blocks too.
const fs::path nethist = NETHIST_PATH;

// Judged at 2026-12-20 12:00.
const std::vector<record> nodes = {
    call_at("Oldnet", "00001", "26/08/01", "10:00:00"), // silent since before the 90 days
    call_at("Corvanet", "00003", "26/11/22", "08:00:00"),
    call_at("Corvanet", "00003", "26/11/29", "08:00:00", "Fr"),
    call_at("Corvanet", "00417", "26/12/05", "20:00:00"),
    call_at("Corvanet", "00417", "26/12/06", "20:00:00", "Fr"),
    call_at("Corvanet", "00003", "26/12/06", "08:00:00"),
    call_at("Corvanet", "00417", "26/12/07", "20:00:00"),
    call_at("Corvanet", "00417", "26/12/08", "20:00:00"),
    call_at("Corvanet", "00417", "26/12/09", "20:00:00"), // daily, then silent
    call_at("Corvanet", "00003", "26/12/13", "08:00:00"), // weekly, a week ago: fine
    call_at("Meshlink", "00731", "26/12/13", "04:00:00"),
    call_at("Meshlink", "00731", "26/12/14", "04:00:00"),
    call_at("Meshlink", "00731", "26/12/15", "04:00:00", "Fr"),
    call_at("Meshlink", "00731", "26/12/16", "04:00:00"),
    call_at("Meshlink", "00731", "26/12/17", "04:00:00"), // daily, late by a day
    call_at("Tidewire", "00961", "26/12/17", "02:17:18"),
    call_at("Tidewire", "00961", "26/12/18", "02:17:18"),
    call_at("Tidewire", "00961", "26/12/19", "02:17:18"),
    call_at("Meshlink", "02007", "26/12/19", "23:00:00", "Fr"), // its first call
    call_at("Tidewire", "00961", "26/12/20", "02:17:18"),       // daily
    call_at("Tidewire", "00961", "26/12/20", "13:00:00"),       // after now: not judged
};

// Written as one word with "=", so it is a single element wherever it stands in an argument list.
// Noon falls between the two Tidewire calls of that day: the one at 02:17:18 counts, the one at
// 13:00 lies in the future. A change of this moment changes the silences, states and windows of
// nearly all the expected texts below.
const std::string now = "--now=2026-12-20T12:00";

// Runs nethist on the archive of the nodes (or other files) and checks what it printed and that
// it changed no file.
void expect_run(const std::vector<std::string>& args, const history_test::expected_run& expected,
                const e2e::file_map& files = {{"netlog.vtb", history_test::archive(nodes)}}) {
    // The namesake takes the files first; here they come last so that they can default to the
    // shared archive. The qualified name keeps the two apart. No time zone is passed, so texts
    // that hold Unix times are tested with e2e::run and a fixed zone instead.
    history_test::expect_run(files, args, expected);
}

const std::string table =
    "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
    "Now: 2026-12-20 12:00:00 Window: 2026-09-22 to 2026-12-20 12:00:00\n"
    "Network: ALL Node: ALL Calls: ALL\n"
    "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
    "===============================================================================\n"
    "                                               *Days*\n"
    "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
    "===============================================================================\n"
    "Oldnet         00001 2026-08-01 10:00   141.1     -   2.0   7.0     0 CRITICAL\n"
    "Corvanet       00417 2026-12-09 20:00    10.7   1.0   2.0   7.0     5 CRITICAL\n"
    "Meshlink       00731 2026-12-17 04:00     3.3   1.0   2.0   7.0     5 WARNING\n"
    "Corvanet       00003 2026-12-13 08:00     7.2   7.0  14.0  28.0     4 OK\n"
    "Meshlink       02007 2026-12-19 23:00     0.5     -   2.0   7.0     1 OK\n"
    "Tidewire       00961 2026-12-20 02:17     0.4   1.0   2.0   7.0     4 OK\n"
    "===============================================================================\n"
    "6 nodes: 2 CRITICAL, 1 WARNING, 3 OK\n";

TEST(NethistHealth, TableWorstFirst) {
    // The exit status is 0 although two nodes are CRITICAL: the table reports, and it is --check
    // that turns the worst state into an exit status.
    expect_run({"--health", now}, {0, table, ""});
}

// The widest figures the options allow keep their columns: a silence from the first day of the
// century window to the last moment --now takes, never forgotten, and a usual interval and limits
// of decades. The page gives the days of silence the room of the widest.
TEST(NethistHealth, TheWidestFiguresKeepTheirColumns) {
    // Two-digit years from 80 on belong to the 1900s and those up to 79 to the 2000s, so
    // "80/01/01" and "79/12/31" are the two ends of the century window. Farnet's three calls are
    // 18263 and 18261 days apart, which gives the usual interval of 18262.0 days in the second
    // table.
    const e2e::file_map files = {
        {"netlog.vtb", history_test::archive({
                           call_at("Oldnet", "00001", "80/01/01", "00:00:00"),
                           call_at("Farnet", "00002", "80/01/01", "00:00:00"),
                           call_at("Farnet", "00002", "30/01/01", "00:00:00"),
                           call_at("Farnet", "00002", "79/12/31", "00:00:00"),
                       })}};
    // Neither node has a call in the last 90 days of 9999, so both show 0 calls, no usual interval
    // and the least limits. --forget 0 is needed, as the default of 365 days would drop both. The
    // figure 2929245.0 has nine characters where the column usually has seven, so the rules and
    // the headings after it move by two.
    expect_run(
        {"--health", "--forget", "0", "--now", "9999-12-31T23:59:59"},
        {0,
         "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
         "Now: 9999-12-31 23:59:59 Window: 9999-10-03 to 9999-12-31 23:59:59\n"
         "Network: ALL Node: ALL Calls: ALL\n"
         "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
         "=================================================================================\n"
         "                                                *Days*\n"
         "Network        Node  Last call          Silence Usual  Warn  Crit Calls State\n"
         "=================================================================================\n"
         "Oldnet         00001 1980-01-01 00:00 2929245.0     -   2.0   7.0     0 CRITICAL\n"
         "Farnet         00002 2079-12-31 00:00 2892721.0     -   2.0   7.0     0 CRITICAL\n"
         "=================================================================================\n"
         "2 nodes: 2 CRITICAL, 0 WARNING, 0 OK\n",
         ""},
        files);
    // With --from at the first day, the old calls lie inside the window and the usual interval is
    // known: 18262 days, warning at 36524 and critical at 73048. These three columns grow from
    // five to seven characters each. The silence of Oldnet is one second short of 36525 days and
    // rounds to 36525.0, which still fits its usual seven characters.
    expect_run(
        {"--health", "--forget", "0", "--from", "1980-01-01", "--now", "2079-12-31T23:59:59"},
        {0,
         "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
         "Now: 2079-12-31 23:59:59 Window: 1980-01-01 to 2079-12-31 23:59:59\n"
         "Network: ALL Node: ALL Calls: ALL\n"
         "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
         "=====================================================================================\n"
         "                                                  *Days*\n"
         "Network        Node  Last call        Silence   Usual    Warn    Crit Calls State\n"
         "=====================================================================================\n"
         "Oldnet         00001 1980-01-01 00:00 36525.0       -     2.0     7.0     1 CRITICAL\n"
         "Farnet         00002 2079-12-31 00:00     1.0 18262.0 36524.0 73048.0     3 OK\n"
         "=====================================================================================\n"
         "2 nodes: 1 CRITICAL, 0 WARNING, 1 OK\n",
         ""},
        files);
    // expect_run compares a run that leaves its files as they were; this one creates a page, so it
    // gets a scratch directory of its own.
    e2e::scratch_dir dir;
    dir.write_all(files);
    // An ASSERT, since without a page the search below would say nothing about the column.
    ASSERT_EQ(e2e::run(nethist,
                       {"--health", "--html", "page.html", "--forget", "0", "--now",
                        "9999-12-31T23:59:59"},
                       dir.path())
                  .status,
              0);
    // 9ch is the room for the nine characters of 2929245.0, the longest silence on this page. The
    // rule is looked up by its exact text, so a change in the page's style sheet has to be made
    // here as well.
    EXPECT_NE(e2e::read_file(dir.path() / "page.html")
                  .find(".silence-days { min-width: 9ch; font-variant-numeric: tabular-nums; }"),
              std::string::npos);
}

TEST(NethistHealth, NowTakesADateTimeWithOrWithoutSecondsOrADate) {
    // The same table as for the shared now, which leaves the seconds out: missing seconds count as
    // zero. The option and its value are two words here and one word elsewhere, and both forms
    // have to work.
    expect_run({"--health", "--now", "2026-12-20T12:00:00"}, {0, table, ""});
    // A date is its midnight: the call at 02:17 that day is after it.
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(nodes));
    const e2e::run_result midnight =
        e2e::run(nethist, {"--csv", "--health", "--now", "2026-12-20"}, dir.path());
    // Twelve hours earlier than the noon table, so each silence is half a day shorter, except
    // Tidewire's: its call of 2026-12-20 has not happened yet, and the silence runs from the day
    // before, 21:42:42 or 0.9 days, with 3 calls instead of 4. That puts Tidewire above Meshlink
    // 02007, which has been silent for an hour (0.04 days); at noon the two stand the other way
    // round.
    EXPECT_EQ(midnight.out,
              "network,node,last_call,silence_days,usual_interval_days,warning_days,critical_"
              "days,calls,state,reason,silence_state,recent_cps,usual_cps,slow_state,recent_calls,"
              "failed_calls,failing_state,recent_calls_per_day,usual_calls_per_day,calling_state\n"
              "Oldnet,00001,2026-08-01T10:00:00,140.58,,2,7,0,CRITICAL,silence,CRITICAL,,,,,,,,,\n"
              "Corvanet,00417,2026-12-09T20:00:00,10.17,1,2,7,5,CRITICAL,silence,CRITICAL,2400,,OK,"
              "5,0,OK,1,1,OK\n"
              "Meshlink,00731,2026-12-17T04:00:00,2.83,1,2,7,5,WARNING,silence,WARNING,2400,,OK,5,"
              "0,OK,1,1,OK\n"
              "Corvanet,00003,2026-12-13T08:00:00,6.67,7,14,28,4,OK,,OK,,,,,,,,,\n"
              "Tidewire,00961,2026-12-19T02:17:18,0.9,1,2,7,3,OK,,OK,,,,,,,,,\n"
              "Meshlink,02007,2026-12-19T23:00:00,0.04,,2,7,1,OK,,OK,,,,,,,,,\n");
    EXPECT_EQ(midnight.err, "");
    EXPECT_EQ(midnight.status, 0);
    // Compares two runs with each other rather than with a fixed text, so it holds whatever the
    // table looks like: a bare date and its T00:00 must mean the same moment.
    EXPECT_EQ(e2e::run(nethist, {"--health", "--now", "2026-12-20T00:00"}, dir.path()).out,
              e2e::run(nethist, {"--health", "--now", "2026-12-20"}, dir.path()).out);
}

TEST(NethistHealth, CsvRows) {
    // The rows come in the order of the table. Days have up to two decimals with the trailing
    // zeros dropped: 0.4, 7, 141.08. What is not known is an empty field where the table prints
    // "-". The columns after silence_state are filled for the two nodes with five calls in the
    // window and stay empty for those with four or fewer, though the commas remain, so each row
    // has the same number of fields.
    expect_run(
        {"--health", "--csv", now},
        {0,
         "network,node,last_call,silence_days,usual_interval_days,warning_days,critical_"
         "days,calls,state,reason,silence_state,recent_cps,usual_cps,slow_state,recent_calls,"
         "failed_calls,failing_state,recent_calls_per_day,usual_calls_per_day,calling_state\n"
         "Oldnet,00001,2026-08-01T10:00:00,141.08,,2,7,0,CRITICAL,silence,CRITICAL,,,,,,,,,\n"
         "Corvanet,00417,2026-12-09T20:00:00,10.67,1,2,7,5,CRITICAL,silence,CRITICAL,2400,,OK,5,0,"
         "OK,1,1,OK\n"
         "Meshlink,00731,2026-12-17T04:00:00,3.33,1,2,7,5,WARNING,silence,WARNING,2400,,OK,5,0,OK,"
         "1,1,OK\n"
         "Corvanet,00003,2026-12-13T08:00:00,7.17,7,14,28,4,OK,,OK,,,,,,,,,\n"
         "Meshlink,02007,2026-12-19T23:00:00,0.54,,2,7,1,OK,,OK,,,,,,,,,\n"
         "Tidewire,00961,2026-12-20T02:17:18,0.4,1,2,7,4,OK,,OK,,,,,,,,,\n",
         ""});
}

TEST(NethistHealth, FixedLimitsAndASelection) {
    // Given limits replace the ones worked out from the interval, minimums included: Meshlink
    // 00731 still shows its usual 1.0 but is judged by 0.5 and 7.5. Meshlink 02007, silent for 13
    // hours or 0.54 days, becomes a WARNING although it has called just once. The network is
    // matched by its beginning without regard to case, as "mesh*" in the heading says. --from cuts
    // off the call of 2026-12-13, which leaves 4 calls of 5.
    expect_run({"--health", now, "--warn", "0.5", "--crit=7.5", "--network", "mesh", "--from",
                "2026-12-14"},
               {0,
                "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
                "Now: 2026-12-20 12:00:00 Window: 2026-12-14 to 2026-12-20 12:00:00\n"
                "Network: mesh* Node: ALL Calls: ALL\n"
                "Limits: warning after 0.5 days, critical after 7.5 days\n"
                "===============================================================================\n"
                "                                               *Days*\n"
                "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
                "===============================================================================\n"
                "Meshlink       00731 2026-12-17 04:00     3.3   1.0   0.5   7.5     4 WARNING\n"
                "Meshlink       02007 2026-12-19 23:00     0.5     -   0.5   7.5     1 WARNING\n"
                "===============================================================================\n"
                "2 nodes: 0 CRITICAL, 2 WARNING, 0 OK\n",
                ""});
}

TEST(NethistHealth, ChecksOfEachState) {
    // The cases move one limit at a time on the same archive. With --crit 150 the two CRITICAL
    // nodes fall back to WARNING, as their warning limits are still worked out. With both at 150
    // nobody is late. With --warn 0.1 all six are late, but the critical limits stay: Corvanet
    // 00003 at 7.2 days is below its 28 and so counts among the 4 warnings. For a node that does
    // not exist the answer is UNKNOWN rather than OK, so that a mistyped selection does not pass
    // as healthy.
    const struct {
        std::vector<std::string> args;
        // The exit statuses of monitoring plugins: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN. It has
        // to agree with the word after NETHIST in the status line.
        int status;
        // One line: the text for people, then "|" and the figures for the monitoring system. The
        // text names at most three late nodes, worst first, and counts the others ("and 3 more").
        // The longest silence is in whole seconds and covers the nodes that are OK too: 34962 is
        // 9:42:42, from 02:17:18 to noon.
        const char* out;
    } cases[] = {
        {{"--check", now},
         2,
         "NETHIST CRITICAL - 3 of 6 silent: Oldnet 00001 for 141.1 days, Corvanet 00417 for 10.7 "
         "days, Meshlink 00731 for 3.3 days | nodes=6 ok=3 warning=1 critical=2 "
         "longest_silence=12189600s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--network", "Mesh"},
         1,
         "NETHIST WARNING - 1 of 2 silent: Meshlink 00731 for 3.3 days | nodes=2 ok=1 "
         "warning=1 critical=0 longest_silence=288000s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--network", "Tidewire"},
         0,
         "NETHIST OK - 1 node, heard within its limits | nodes=1 ok=1 warning=0 critical=0 "
         "longest_silence=34962s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--crit", "150"},
         1,
         "NETHIST WARNING - 3 of 6 silent: Oldnet 00001 for 141.1 days, Corvanet 00417 for 10.7 "
         "days, Meshlink 00731 for 3.3 days | nodes=6 ok=3 warning=3 critical=0 "
         "longest_silence=12189600s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--warn", "150", "--crit", "150"},
         0,
         "NETHIST OK - 6 nodes, all heard within their limits | nodes=6 ok=6 warning=0 "
         "critical=0 longest_silence=12189600s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--warn=0.1"},
         2,
         "NETHIST CRITICAL - 6 of 6 silent: Oldnet 00001 for 141.1 days, Corvanet 00417 for "
         "10.7 days, Corvanet 00003 for 7.2 days and 3 more | nodes=6 ok=0 warning=4 critical=2 "
         "longest_silence=12189600s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--node", "5"},
         3,
         "NETHIST UNKNOWN - no node made or received a call from 2025-12-20 12:00:00 to "
         "2026-12-20 12:00:00\n"},
        {{"--check", now, "--node", "5", "--forget", "0"},
         3,
         "NETHIST UNKNOWN - no node made or received a call up to 2026-12-20 12:00:00\n"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its arguments, since all of them fail at the same line of the
        // loop.
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Standard error has to stay empty even when the status is not 0: a late or unknown node
        // is an answer, not a failure of the program.
        expect_run(c.args, {c.status, c.out, ""});
    }
}

// A check that cannot judge is UNKNOWN, exit status 3, in its status line; the message of what
// went wrong is on standard error as for every output.
TEST(NethistHealth, CheckThatCannotJudgeIsUnknown) {
    // The message appears twice on purpose: in the status line for the monitoring system, which
    // reads standard output, and on standard error after the program's name. The reason comes from
    // e2e::because, as its wording depends on the system.
    expect_run({"--check", now, "missing.vtb"},
               {3,
                "NETHIST UNKNOWN - I could not open the file \"missing.vtb\"" +
                    e2e::because(e2e::reason::no_such_file) + "\n",
                "nethist: I could not open the file \"missing.vtb\"" +
                    e2e::because(e2e::reason::no_such_file) + "\n"});
    // The bad value comes before --che, a shortened --check, and still the run has to answer as a
    // check. So the choice between exit status 3 with a status line and the plain usage error with
    // 2 cannot depend on how far the options were read. The hint to --help goes to standard error
    // alone, which keeps the status line to one line.
    expect_run(
        {"--warn", "0", "--che", now},
        {3,
         "NETHIST UNKNOWN - invalid number of days '0' (more than 0, at most 36500, such as 3 or "
         "1.5)\n",
         "nethist: invalid number of days '0' (more than 0, at most 36500, such as 3 or 1.5)\n"
         "Try 'nethist --help' for more information.\n"});
    // No --now here: the two options are refused together before the time could matter.
    expect_run({"--check", "--by", "node"}, {3, "NETHIST UNKNOWN - --check does not go with --by\n",
                                             "nethist: --check does not go with --by\n"
                                             "Try 'nethist --help' for more information.\n"});
    // The day is checked against the calendar, not just for two digits: December has no 32nd.
    expect_run({"--check", "--now", "2026-12-32"},
               {3,
                "NETHIST UNKNOWN - invalid date and time '2026-12-32' (yyyy-mm-ddThh:mm, "
                "yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)\n",
                "nethist: invalid date and time '2026-12-32' (yyyy-mm-ddThh:mm, "
                "yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)\n"
                "Try 'nethist --help' for more information.\n"});
    // The same bad option for another output is a usage error as always.
    expect_run({"--health", "--by", "node"}, {2, "",
                                              "nethist: --health does not go with --by\n"
                                              "Try 'nethist --help' for more information.\n"});
    // A torn tail is told on standard error; the check judges the whole records.
    const std::string torn = history_test::archive(nodes) + "Tidewire";
    // The warning leaves the exit status at 0 and the status line as it is for a whole archive.
    // The 8 bytes are the letters of "Tidewire", the start of a record that was not finished. The
    // files are passed here because the default archive has no torn tail.
    expect_run({"--check", now, "--network", "Tide"},
               {0,
                "NETHIST OK - 1 node, heard within its limits | nodes=1 ok=1 warning=0 "
                "critical=0 longest_silence=34962s slow=0 failing=0 calling=0\n",
                "nethist: warning: \"netlog.vtb\" ends in 8 bytes that are not a whole record; "
                "they were left out\n"},
               {{"netlog.vtb", torn}});
}

} // namespace

namespace {

// The clock masked by a fixed zone: the archive's local times are then UTC.
const e2e::environment utc = {{"TZ", "UTC0"}};

// Nodes are sorted by network and number, not by state as in the table. The rate and the share of
// failed calls have lines for just the two nodes with five calls; for the others the line is left
// out rather than set to 0. Bytes are the K of the records times 1024: one call sends 304 x 1024 =
// 311296, five send 1556480. Oldnet counts its one call although it lies before the window, and
// Tidewire counts 4, without the call after now, while the archive's gauges count all 21 records.
const std::string metrics =
    "# HELP nethist_node_last_call_timestamp_seconds Unix time of the last call made to or "
    "received from the node.\n"
    "# TYPE nethist_node_last_call_timestamp_seconds gauge\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Corvanet\",node=\"00003\"} 1797148800\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Corvanet\",node=\"00417\"} 1796846400\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Meshlink\",node=\"00731\"} 1797480000\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Meshlink\",node=\"02007\"} 1797721200\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Oldnet\",node=\"00001\"} 1785578400\n"
    "nethist_node_last_call_timestamp_seconds{network=\"Tidewire\",node=\"00961\"} 1797733038\n"
    "# HELP nethist_node_state Link state of the node: 0 OK, 1 WARNING, 2 CRITICAL.\n"
    "# TYPE nethist_node_state gauge\n"
    "nethist_node_state{network=\"Corvanet\",node=\"00003\"} 0\n"
    "nethist_node_state{network=\"Corvanet\",node=\"00417\"} 2\n"
    "nethist_node_state{network=\"Meshlink\",node=\"00731\"} 1\n"
    "nethist_node_state{network=\"Meshlink\",node=\"02007\"} 0\n"
    "nethist_node_state{network=\"Oldnet\",node=\"00001\"} 2\n"
    "nethist_node_state{network=\"Tidewire\",node=\"00961\"} 0\n"
    "# HELP nethist_node_recent_rate_bytes_per_second Median characters per second of the node's "
    "last 10 calls that moved data.\n"
    "# TYPE nethist_node_recent_rate_bytes_per_second gauge\n"
    "nethist_node_recent_rate_bytes_per_second{network=\"Corvanet\",node=\"00417\"} 2400\n"
    "nethist_node_recent_rate_bytes_per_second{network=\"Meshlink\",node=\"00731\"} 2400\n"
    "# HELP nethist_node_failed_calls_ratio Share of the node's last 10 calls that moved nothing "
    "or lasted less than a minute.\n"
    "# TYPE nethist_node_failed_calls_ratio gauge\n"
    "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00417\"} 0\n"
    "nethist_node_failed_calls_ratio{network=\"Meshlink\",node=\"00731\"} 0\n"
    "# HELP nethist_node_calls_total Calls made to (to) or received from (from) the node.\n"
    "# TYPE nethist_node_calls_total counter\n"
    "nethist_node_calls_total{network=\"Corvanet\",node=\"00003\",direction=\"to\"} 3\n"
    "nethist_node_calls_total{network=\"Corvanet\",node=\"00003\",direction=\"from\"} 1\n"
    "nethist_node_calls_total{network=\"Corvanet\",node=\"00417\",direction=\"to\"} 4\n"
    "nethist_node_calls_total{network=\"Corvanet\",node=\"00417\",direction=\"from\"} 1\n"
    "nethist_node_calls_total{network=\"Meshlink\",node=\"00731\",direction=\"to\"} 4\n"
    "nethist_node_calls_total{network=\"Meshlink\",node=\"00731\",direction=\"from\"} 1\n"
    "nethist_node_calls_total{network=\"Meshlink\",node=\"02007\",direction=\"to\"} 0\n"
    "nethist_node_calls_total{network=\"Meshlink\",node=\"02007\",direction=\"from\"} 1\n"
    "nethist_node_calls_total{network=\"Oldnet\",node=\"00001\",direction=\"to\"} 1\n"
    "nethist_node_calls_total{network=\"Oldnet\",node=\"00001\",direction=\"from\"} 0\n"
    "nethist_node_calls_total{network=\"Tidewire\",node=\"00961\",direction=\"to\"} 4\n"
    "nethist_node_calls_total{network=\"Tidewire\",node=\"00961\",direction=\"from\"} 0\n"
    "# HELP nethist_node_sent_bytes_total Bytes sent to the node.\n"
    "# TYPE nethist_node_sent_bytes_total counter\n"
    "nethist_node_sent_bytes_total{network=\"Corvanet\",node=\"00003\"} 1245184\n"
    "nethist_node_sent_bytes_total{network=\"Corvanet\",node=\"00417\"} 1556480\n"
    "nethist_node_sent_bytes_total{network=\"Meshlink\",node=\"00731\"} 1556480\n"
    "nethist_node_sent_bytes_total{network=\"Meshlink\",node=\"02007\"} 311296\n"
    "nethist_node_sent_bytes_total{network=\"Oldnet\",node=\"00001\"} 311296\n"
    "nethist_node_sent_bytes_total{network=\"Tidewire\",node=\"00961\"} 1245184\n"
    "# HELP nethist_node_received_bytes_total Bytes received from the node.\n"
    "# TYPE nethist_node_received_bytes_total counter\n"
    "nethist_node_received_bytes_total{network=\"Corvanet\",node=\"00003\"} 724992\n"
    "nethist_node_received_bytes_total{network=\"Corvanet\",node=\"00417\"} 906240\n"
    "nethist_node_received_bytes_total{network=\"Meshlink\",node=\"00731\"} 906240\n"
    "nethist_node_received_bytes_total{network=\"Meshlink\",node=\"02007\"} 181248\n"
    "nethist_node_received_bytes_total{network=\"Oldnet\",node=\"00001\"} 181248\n"
    "nethist_node_received_bytes_total{network=\"Tidewire\",node=\"00961\"} 724992\n"
    "# HELP nethist_archive_records Whole records in the archive.\n"
    "# TYPE nethist_archive_records gauge\n"
    "nethist_archive_records 21\n"
    "# HELP nethist_archive_calls Records of the archive that are calls.\n"
    "# TYPE nethist_archive_calls gauge\n"
    "nethist_archive_calls 21\n"
    "# HELP nethist_archive_torn_tail_bytes Bytes after the last whole record of the archive, "
    "left out.\n"
    "# TYPE nethist_archive_torn_tail_bytes gauge\n"
    "nethist_archive_torn_tail_bytes 0\n"
    "# HELP nethist_archive_undated_records Calls of the archive with no real date or time, "
    "left out.\n"
    "# TYPE nethist_archive_undated_records gauge\n"
    "nethist_archive_undated_records 0\n"
    "# HELP nethist_archive_lost_place_records Stretches of 60 bytes of the archive that lost "
    "their place, left out.\n"
    "# TYPE nethist_archive_lost_place_records gauge\n"
    "nethist_archive_lost_place_records 0\n";

// The metrics replace the file of that name, print nothing, and leave nothing else beside it.
TEST(NethistMetrics, WrittenOverTheFileAndNothingElse) {
    e2e::scratch_dir dir;
    const std::string archive = history_test::archive(nodes);
    dir.write("netlog.vtb", archive);
    // Longer or shorter than the new text, the old one must be gone completely: neither kept in
    // front of the metrics nor left as a rest behind them.
    dir.write("nethist.prom", "old metrics\n");
    // The archive holds local times without a zone, and the metrics hold Unix times. With another
    // zone all six timestamps would be shifted, so the run gets UTC instead of the zone of the
    // machine.
    const e2e::run_result result =
        e2e::run(nethist, {"--prometheus", "nethist.prom", now}, dir.path(), utc);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Compared as raw bytes, without the e2e::written_text used for the HTML page, so the line
    // ends are expected to be a bare LF on each system. The map covers the whole directory, which
    // would also show a temporary file that stayed behind.
    EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}, {"nethist.prom", metrics}}));
}

// Counters count the node's calls of the whole archive up to now; the archive's gauges count
// what was left out.
TEST(NethistMetrics, CountersOfTheWholeArchiveAndWhatWasLeftOut) {
    // Dated 2026-01-01, this node has been silent for 353.5 days at the fixed now: outside the
    // window, but within the 365 days after which a node is forgotten. A date more than 365 days
    // back would drop it from the metrics and break the check of its state. Being the oldest call,
    // it goes first to keep the archive in order of time.
    std::vector<record> calls = {call_at("Tide\"wire\\", "00961", "26/01/01", "00:00:00")};
    calls.insert(calls.end(), nodes.begin(), nodes.end());
    // A copy of the last call, so that its date is the one thing wrong with it: February has no
    // 30th.
    record undated = calls.back();
    undated.date = "26/02/30";
    calls.push_back(undated);
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(calls) + "12345");
    // Both selections are narrower than what is counted. "tide" takes in Tidewire and the node
    // with the quote, and --from leaves two of Tidewire's calls in the window, yet its counter
    // below is 4.
    const e2e::run_result result =
        e2e::run(nethist, {"--prometheus=m.prom", now, "--network", "tide", "--from", "2026-12-19"},
                 dir.path(), utc);
    EXPECT_EQ(result.status, 0);
    // Two warnings and still exit status 0: the metrics are written from what could be read. The
    // torn tail is told first, then the undated record.
    EXPECT_EQ(result.err,
              "nethist: warning: \"netlog.vtb\" ends in 5 bytes that are not a whole record; "
              "they were left out\n"
              "nethist: warning: 1 record of \"netlog.vtb\" has no real date or time and was left "
              "out\n");
    const std::string written = e2e::read_file(dir.path() / "m.prom");
    // Looks for a whole line, with the line end before and after it. Without them
    // "nethist_archive_records 2" would be found inside "nethist_archive_records 23". The first
    // line of the file has no line end before it and cannot be found this way.
    const auto has = [&](const std::string& line) {
        return written.find("\n" + line + "\n") != std::string::npos;
    };
    // The node with a quote and a backslash, silent since before the window, is judged.
    EXPECT_TRUE(has("nethist_node_state{network=\"Tide\\\"wire\\\\\",node=\"00961\"} 2"));
    EXPECT_TRUE(has("nethist_node_state{network=\"Tidewire\",node=\"00961\"} 0"));
    // Calls of 17, 18, 19 and 20 December. The one at 13:00 on the 20th is after now and stays
    // out. A counter that followed --from would be 2 here and would fall whenever the window
    // moved, which Prometheus takes for a restart of the counter.
    EXPECT_TRUE(
        has("nethist_node_calls_total{network=\"Tidewire\",node=\"00961\",direction=\"to\"} 4"));
    // 23 is one added node, the 21 shared records and the undated one; the 5 loose bytes are no
    // record. The network chosen does not narrow the archive's own gauges.
    EXPECT_TRUE(has("nethist_archive_records 23"));
    // One fewer than the records: the undated one is not counted as a call but has a gauge of its
    // own below.
    EXPECT_TRUE(has("nethist_archive_calls 22"));
    EXPECT_TRUE(has("nethist_archive_torn_tail_bytes 5"));
    EXPECT_TRUE(has("nethist_archive_undated_records 1"));
}

// Both runs end with status 2 and nothing on standard output; the status line and the 3 belong to
// --check. The second name is spelled "./netlog.vtb", so comparing the two names letter by letter
// would not find that they are one file. expect_run also checks that the archive is still as it
// was.
TEST(NethistMetrics, AFileThatCannotBeWrittenIsReported) {
    expect_run({"--prometheus", "no/such/dir/m.prom", now},
               {2, "",
                "nethist: I could not create the file \"no/such/dir/m.prom\"" +
                    e2e::because(e2e::reason::no_such_folder) + "\n"});
    // Never over the archive, by whatever name.
    expect_run({"--prometheus", "./netlog.vtb", now},
               {2, "",
                "nethist: --prometheus ./netlog.vtb names the file it reads; the metrics are "
                "never written over it\n"
                "Try 'nethist --help' for more information.\n"});
}

// Prometheus' own checker reads the file without a complaint, names with quotes, backslashes
// and characters beyond ASCII in it too.
TEST(NethistMetrics, PromtoolFindsNothingToMend) {
    const std::string promtool = e2e::program_in_path("promtool");
    // An empty path means that the program was not found. The test is then skipped with a hint,
    // not failed, since promtool is no part of nethist.
    if (promtool.empty()) {
        GTEST_SKIP() << "promtool is not installed (Debian: apt-get install prometheus)";
    }
    // A copy, as the shared nodes are constant and the other expected texts rest on them.
    std::vector<record> calls = nodes;
    calls.push_back(call_at("Tide\"wire\\", "00961", "26/12/19", "00:00:00"));
    // The two bytes are the UTF-8 form of a u with two dots. Together with the quote and the
    // backslash of the node before, this covers what a label value must escape and what it may
    // hold as it is.
    calls.push_back(call_at("Gr\xC3\xBCnnetz", "00042", "26/12/19", "00:00:00"));
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(calls));
    ASSERT_EQ(e2e::run(nethist, {"--prometheus", "m.prom", now}, dir.path(), utc).status, 0);
    // promtool reads the metrics from its standard input, and the redirection needs a shell. The
    // single quotes keep a path with spaces in one piece.
    const e2e::run_result check =
        e2e::run("/bin/sh", {"-c", "'" + promtool + "' check metrics < m.prom"}, dir.path());
    // Both streams are joined, so a complaint on either one fails the test and is shown in full.
    EXPECT_EQ(check.out + check.err, "");
    EXPECT_EQ(check.status, 0);
}

} // namespace

namespace {

// An archive of `count` nodes, one call each on 2026-12-19: metrics of some megabytes.
std::string archive_of_nodes(int count) {
    // A hundred nodes share a network: node 250 is "Net00002", "00250", and 20000 nodes make 200
    // networks. The remainder keeps the number at the five digits of the field. From 100000 on the
    // numbers would start again, but under other networks, so each pair of network and node stays
    // different and no two calls fall on one node.
    std::vector<record> calls;
    for (int i = 0; i < count; ++i) {
        char network[16];
        char node[8];
        std::snprintf(network, sizeof network, "Net%05d", i / 100);
        std::snprintf(node, sizeof node, "%05d", i % 100000);
        calls.push_back(call_at(network, node, "26/12/19", "12:00:00"));
    }
    return history_test::archive(calls);
}

// While nethist replaces the metrics, a reader reading the file over and over sees the old
// file or the new one, whole, never a part of either.
TEST(NethistMetrics, AReaderSeesTheOldFileOrTheNewNeverAPart) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive_of_nodes(20000));
    // The two moments have to give different files. Each node called once, on 2026-12-19 at 12:00,
    // and so has the least limits of 2 and 7 days. At the first moment it has been silent for half
    // a day, state 0; at the second for 10.5 days, state 2. That changes the state line of each of
    // the 20000 nodes.
    const std::vector<std::string> nows = {"--now=2026-12-20", "--now=2026-12-30"};
    std::vector<std::string> contents;
    // Both files are first written with nobody reading, to learn what a whole one looks like.
    // After the loop m.prom holds the second of them.
    for (const std::string& at : nows) {
        ASSERT_EQ(e2e::run(nethist, {"--prometheus", "m.prom", at}, dir.path(), utc).status, 0);
        contents.push_back(e2e::read_file(dir.path() / "m.prom"));
    }
    // Were the two equal, a mixture of them could not be told from a whole file, and the rounds
    // below would prove nothing.
    ASSERT_NE(contents[0], contents[1]);
    // More than a megabyte, so that writing takes long enough for a reader to come upon a file
    // half done. A small one could go out in a single write.
    ASSERT_GT(contents[0].size(), std::size_t{1} << 20);
    for (int round = 0; round < 4; ++round) {
        // Round 0 writes the first content over the second that the loop above left, round 1 the
        // second over the first, and so on: each round really changes the file.
        const std::size_t next = round % 2 == 0 ? 0 : 1; // m.prom holds the other one
        // Set by this thread while the reader tests it, so it has to be atomic. The two counters
        // are plain: the reader alone changes them, and they are looked at after join, which makes
        // its last values visible here.
        std::atomic<bool> done = false;
        std::uint64_t reads = 0;
        std::uint64_t parts = 0;
        std::thread reader([&] {
            while (!done) {
                const std::string seen = e2e::read_file(dir.path() / "m.prom");
                ++reads;
                // Whatever equals neither file counts as a part, and so does an empty read, as
                // would come from a moment in which the name is missing or the file has just been
                // cut to nothing.
                parts += seen == contents[0] || seen == contents[1] ? 0 : 1;
            }
        });
        const e2e::run_result result =
            e2e::run(nethist, {"--prometheus", "m.prom", nows[next]}, dir.path(), utc);
        // Must come before join, or the reader would loop for ever and join would wait for it. The
        // checks stand after join for a like reason: an ASSERT that left the test while the thread
        // still ran would destroy a joinable std::thread, which ends the whole program.
        done = true;
        reader.join();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(parts, 0u) << "of " << reads << " reads";
        // The last word on each round: the new file has to be in place, as a reader that saw
        // nothing but the old one would find no parts either.
        EXPECT_EQ(e2e::read_file(dir.path() / "m.prom"), contents[next]);
    }
    // Nothing is left beside the metrics.
    EXPECT_EQ(dir.files().size(), 2u);
}

} // namespace

namespace {

// Names from the archive are decoded (here from code page 437) and their control characters
// shown: the check line keeps its one "|", the table its columns, the labels their quotes.
TEST(NethistHealthNames, DecodedAndVisibleInEveryOutput) {
    // Byte 81 is a u with two dots in code page 437, and 1b with "[2J" is the sequence that clears
    // a terminal. The name also holds "|", which separates the figures in a check line, and a
    // quote, which ends a label value.
    const e2e::file_map files = {
        {"netlog.vtb",
         history_test::archive({call_at("Gr\x81n|\x1b[2J\"", "00001", "26/12/10", "12:00:00")})}};
    // Here "|" is shown as the broken bar (C2 A6), since a second "|" would start the figures too
    // early. The escape byte becomes its visible picture (E2 90 9B), and the "[2J" after it is
    // harmless text.
    expect_run({"--check", now},
               {2,
                "NETHIST CRITICAL - 1 of 1 silent: Gr\xC3\xBCn\xC2\xA6\xE2\x90\x9B[2J\" 00001 for "
                "10.0 days | nodes=1 ok=0 warning=0 critical=1 longest_silence=864000s slow=0 "
                "failing=0 calling=0\n",
                ""},
               files);
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result table = e2e::run(nethist, {"--health", now}, dir.path());
    // The table keeps the "|" as it is. The name is ten characters but thirteen bytes long, and
    // five spaces fill it up to the fifteen places before the node: the columns are filled by
    // characters, not by bytes.
    EXPECT_NE(table.out.find("\nGr\xC3\xBCn|\xE2\x90\x9B[2J\"     00001 2026-12-10 12:00    10.0"),
              std::string::npos)
        << table.out;
    ASSERT_EQ(e2e::run(nethist, {"--prometheus", "m.prom", now}, dir.path(), utc).status, 0);
    // In a label the "|" may stay, but the quote is written as a backslash and a quote, or it
    // would end the value. The search begins and ends with a line end, so the whole line has to
    // fit.
    EXPECT_NE(e2e::read_file(dir.path() / "m.prom")
                  .find("\nnethist_node_state{network=\"Gr\xC3\xBCn|\xE2\x90\x9B[2J\\\"\","
                        "node=\"00001\"} 2\n"),
              std::string::npos);
}

// A node field holding control bytes keeps the table's columns: its pictures take a column each,
// as in --list and --by node.
TEST(NethistHealthNames, NodeFieldOfControlPicturesKeepsTheColumns) {
    // The literal is split after \x07 because a hexadecimal escape takes all the digits that
    // follow: "\x071" would be the one character 71 and not a bell and a "1". The field is five
    // characters: 0, escape, [, bell, 1.
    const e2e::file_map files = {
        {"netlog.vtb", history_test::archive({call_at("Corvanet",
                                                      "0\x1b[\x07"
                                                      "1",
                                                      "26/12/10", "12:00:00")})}};
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result table = e2e::run(nethist, {"--health", now}, dir.path());
    // Two of the five characters are pictures of three bytes each, nine bytes in all, and a single
    // space follows as after an ordinary node number. The literal is split before the "1" for the
    // same reason as above.
    EXPECT_NE(table.out.find("\nCorvanet       0\xE2\x90\x9B[\xE2\x90\x87"
                             "1 2026-12-10 12:00    10.0"),
              std::string::npos)
        << table.out;
}

} // namespace

namespace {

// The page of link health, byte for byte: it replaces the file of that name, prints nothing, and
// leaves nothing else beside it.
TEST(NethistHealthPage, WritesTheGoldenPageAndNothingElse) {
    e2e::scratch_dir dir;
    const std::string archive = history_test::archive(nodes);
    dir.write("netlog.vtb", archive);
    dir.write("health.html", "yesterday's page\n");
    const e2e::run_result result =
        e2e::run(nethist, {"--health", "--html", "health.html", now}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const e2e::file_map files = dir.files();
    // An ASSERT, because at() throws for a name that is missing. The count of two also shows that
    // no temporary file was left.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("netlog.vtb"), archive);
    // The golden page is kept with LF line ends, and written_text brings the written page to the
    // same form. A wanted change of the page, its styles included, has to be made in
    // health-page.html too, or this comparison fails.
    EXPECT_EQ(e2e::written_text(files.at("health.html")), // CR LF on Windows
              e2e::read_file(fs::path(GOLDEN_DIR) / "health-page.html"));
}

TEST(NethistHealthPage, WhatCannotBeWrittenOrDoesNotGoIsReported) {
    // The first two cases fail on the file, the others on the options. The same kind of refusal
    // ends in 3 with a status line under --check and in 2 with an empty standard output elsewhere.
    // "-1" is taken as the value of --forget and refused as a number, not read as an option of its
    // own.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--health", "--html", "no/such/dir/p.html", now},
         2,
         "",
         "nethist: I could not create the file \"no/such/dir/p.html\"" +
             e2e::because(e2e::reason::no_such_folder) + "\n"},
        {{"--health", "--html", "./netlog.vtb", now},
         2,
         "",
         "nethist: --html ./netlog.vtb names the file it reads; the page is never written over "
         "it\nTry 'nethist --help' for more information.\n"},
        {{"--check", "--html", "p.html"},
         3,
         "NETHIST UNKNOWN - --check does not go with --html\n",
         "nethist: --check does not go with --html\nTry 'nethist --help' for more information.\n"},
        {{"--html", "p.html", "--forget", "30"},
         2,
         "",
         "nethist: --forget goes with --health, --check or --prometheus\nTry 'nethist --help' "
         "for more information.\n"},
        {{"--health", "--forget", "-1"},
         2,
         "",
         "nethist: invalid number of days '-1' (0 to 36524)\nTry 'nethist --help' for more "
         "information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_run(c.args, {c.status, c.out, c.err});
    }
}

// The node silent since 2026-08-01 10:00 stays CRITICAL in the table, the check and the metrics
// for the days to forget (365 by default, or --forget; 0 never forgets), and then leaves all
// three.
TEST(NethistHealthForgotten, CriticalUntilSilentLongerThanTheDaysToForget) {
    // The whole line with both its line ends, so that neither another node nor another state can
    // match.
    const std::string state = "\nnethist_node_state{network=\"Oldnet\",node=\"00001\"} 2\n";
    // The limit is passed when the silence is longer, not when it is equal. On 2027-08-01 at 10:00
    // it is exactly 365 days, 31536000 seconds, and the node is still judged; a minute later it is
    // gone. Likewise 141 days and 2 hours stay under --forget 142 and go under --forget 141. With
    // --forget 0 the node is still there after twenty years, 7305 days.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string check;
        // Empty where the node is forgotten. At most seven characters, as the padding of the row
        // is worked out from its length.
        std::string silence; // in the table's row
    } cases[] = {
        {{"--now", "2027-08-01T10:00"},
         2,
         "NETHIST CRITICAL - 1 of 1 silent: Oldnet 00001 for 365.0 days | nodes=1 ok=0 "
         "warning=0 critical=1 longest_silence=31536000s slow=0 failing=0 calling=0\n",
         "365.0"},
        // The last node forgotten: the check says so, apart from a selection matching nothing.
        {{"--now", "2027-08-01T10:01"},
         3,
         "NETHIST UNKNOWN - every node heard is forgotten: 1 node silent for more than 365 days, "
         "left out (--forget 0 keeps them)\n",
         ""},
        {{"--now", "2027-08-01T10:01", "--forget", "0"},
         2,
         "NETHIST CRITICAL - 1 of 1 silent: Oldnet 00001 for 365.0 days | nodes=1 ok=0 "
         "warning=0 critical=1 longest_silence=31536060s slow=0 failing=0 calling=0\n",
         "365.0"},
        {{"--now", "2046-08-01T10:01", "--forget=0"},
         2,
         "NETHIST CRITICAL - 1 of 1 silent: Oldnet 00001 for 7305.0 days | nodes=1 ok=0 "
         "warning=0 critical=1 longest_silence=631152060s slow=0 failing=0 calling=0\n",
         "7305.0"},
        {{now, "--forget", "142"},
         2,
         "NETHIST CRITICAL - 1 of 1 silent: Oldnet 00001 for 141.1 days | nodes=1 ok=0 "
         "warning=0 critical=1 longest_silence=12189600s slow=0 failing=0 calling=0\n",
         "141.1"},
        {{now, "--forget", "141"},
         3,
         "NETHIST UNKNOWN - every node heard is forgotten: 1 node silent for more than 141 days, "
         "left out (--forget 0 keeps them)\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        // Narrows each run to Oldnet, so that the check reads "1 of 1" and forgetting it leaves no
        // node at all. It has to go in before the output option, which stays the last argument and
        // is exchanged below.
        args.insert(args.end(), {"--network", "Old"});
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", history_test::archive(nodes));
        // Status 3 stands for the forgotten node in these cases, and the one flag then says for
        // all three outputs whether it must be there or must be gone.
        const bool judged = c.status != 3;
        // The silence is set to the right in seven places: "365.0" gets two spaces before it. For
        // a forgotten node the row is built with blanks and is expected not to be found. The 0
        // calls are those in the window, which starts long after the call of 2026-08-01.
        const std::string row = "\nOldnet         00001 2026-08-01 10:00 " +
                                std::string(7 - c.silence.size(), ' ') + c.silence +
                                "     -   2.0   7.0     0 CRITICAL\n";
        args.push_back("--check");
        const e2e::run_result check = e2e::run(nethist, args, dir.path());
        EXPECT_EQ(check.out, c.check);
        EXPECT_EQ(check.status, c.status);
        // The same arguments with another output: the three have to agree on the node at the same
        // moment.
        args.back() = "--health";
        const e2e::run_result table = e2e::run(nethist, args, dir.path());
        EXPECT_EQ(table.out.find(row) != std::string::npos, judged) << table.out;
        // A table with every node forgotten is still printed, with its summary line of 0 nodes.
        EXPECT_NE(table.out.find(judged ? "\n1 node: 1 CRITICAL" : "\n0 nodes: 0 CRITICAL"),
                  std::string::npos)
            << table.out;
        args.back() = "--prometheus=m.prom";
        // Status 0 is asked for in each case: where the check answers UNKNOWN, the metrics are
        // still written, just without the node.
        ASSERT_EQ(e2e::run(nethist, args, dir.path(), utc).status, 0);
        // Hides the constant of the same name, the expected metrics of all nodes, until the end of
        // the loop body.
        const std::string metrics = e2e::read_file(dir.path() / "m.prom");
        EXPECT_EQ(metrics.find(state) != std::string::npos, judged) << metrics;
        // Searches for the bare name as well, since the state line could be gone while a timestamp
        // or a counter of the node stayed behind.
        EXPECT_EQ(metrics.find("Oldnet") != std::string::npos, judged) << metrics;
    }
}

// The JSON document holds the CSV's rows, with the silence to the second and null for what is
// not known or not fixed.
TEST(NethistHealth, JsonDocument) {
    // The limits at the top hold what the options fixed, here 9 critical days; the others are null
    // because they are worked out for each node. So a node shows warning_days 2, from its interval
    // or the least limit, beside the fixed 9. The silence comes rounded and exact: 3.33 days and
    // 288000 seconds. Meshlink 02007 with its single call has null for the whole quality object,
    // where the CSV has empty fields.
    expect_run(
        {"--health", "--json", now, "--network", "Mesh", "--crit", "9"},
        {0,
         "{\"format\":\"nethist-health/2\",\n"
         "\"file\":\"netlog.vtb\",\n"
         "\"now\":\"2026-12-20T12:00:00\",\n"
         "\"window\":{\"from\":\"2026-09-22\",\"to\":\"2026-12-20T12:00:00\"},\n"
         "\"limits\":{\"warning_days\":null,\"critical_days\":9,\"slow_warning_cps\":null,"
         "\"slow_critical_cps\":null,\"failing_warning_share\":null,\"failing_critical_share\":"
         "null,\"calling_warning_calls_per_day\":null,\"calling_critical_calls_per_day\":null},\n"
         "\"recent_calls\":10,\n"
         "\"nodes\":[\n"
         "{\"network\":\"Meshlink\",\"node\":\"00731\",\"last_call\":\"2026-12-17T04:00:00\","
         "\"silence_days\":3.33,\"silence_seconds\":288000,\"usual_interval_days\":1,"
         "\"warning_days\":2,\"critical_days\":9,\"calls\":5,\"state\":\"WARNING\","
         "\"reason\":\"silence\",\"silence_state\":\"WARNING\",\"quality\":{\"slow\":{"
         "\"state\":\"OK\",\"recent_cps\":2400,\"usual_cps\":null,\"warning_cps\":null,"
         "\"critical_cps\":null},\"failing\":{\"state\":\"OK\",\"recent_calls\":5,"
         "\"failed_calls\":0,\"usual_failed_share\":0,\"warning_share\":0.5,"
         "\"critical_share\":0.8},\"calling\":{\"state\":\"OK\",\"recent_calls_per_day\":1,"
         "\"usual_calls_per_day\":1,\"warning_calls_per_day\":3,\"critical_calls_per_day\":6}}},"
         "\n"
         "{\"network\":\"Meshlink\",\"node\":\"02007\",\"last_call\":\"2026-12-19T23:00:00\","
         "\"silence_days\":0.54,\"silence_seconds\":46800,\"usual_interval_days\":null,"
         "\"warning_days\":2,\"critical_days\":9,\"calls\":1,\"state\":\"OK\","
         "\"reason\":null,\"silence_state\":\"OK\",\"quality\":null}\n"
         "]\n"
         "}\n",
         ""});
    // The check has a form of its own and takes no other. The refusal still comes as a status line
    // with exit status 3, not as a JSON document.
    expect_run({"--check", "--json"}, {3, "NETHIST UNKNOWN - --check does not go with --json\n",
                                       "nethist: --check does not go with --json\n"
                                       "Try 'nethist --help' for more information.\n"});
}

} // namespace
