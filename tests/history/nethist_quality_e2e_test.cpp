// End-to-end tests of the link quality in nethist's health outputs: one archive of a node for
// each rule (a line gone slow, sessions that carry nothing, a node calling ten times a night),
// one whose single odd call must not alarm, and one with too few calls to judge, all calling
// daily for 30 days, judged at a fixed --now. Each run is compared byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::record;

// One planted archive of six nodes is rendered as a table, CSV, check line, JSON and metrics, and
// the same verdicts are expected in each. Nodes 00200, 00300 and 00400 each break one rule, while
// 00100, 00500 and 00600 stay OK. Most tests go through expect_run, which supplies the archive;
// the metrics test runs the program itself because its result is a file. The expected figures
// follow from planted_nodes, so a changed call there must be carried through the formats.
const fs::path nethist = NETHIST_PATH;
// Silences are measured up to this moment. Node 00100, last heard on 19 December at 01:00, has
// been silent for 35 hours: 126000 seconds, or 1.46 days.
const std::string now = "--now=2026-12-20T12:00";

// A good call: it moved data, at 1900 cps, for 5.8 minutes. Callers then spoil single fields, and
// their values must keep the padded widths used here, as " 300" does.
record quality_call(const char* node, const std::string& date, const char* time) {
    record r;
    r.network = "Corvanet";
    r.node = node;
    r.date = date;
    r.time = time;
    r.sent = "   304K";
    r.received = "   177K";
    r.cps = "1900";
    r.minutes = " 5.8";
    return r;
}

// 2026-11-20 to 2026-12-19, a call of each node a day, in time order.
std::vector<record> planted_nodes() {
    std::vector<record> calls;
    for (int i = 0; i < 30; ++i) {
        // Eight characters and the closing null; the two-digit fields below fill it exactly.
        char date[9];
        // The first eleven turns are 20 to 30 November, the rest 1 to 19 December: i = 10 gives
        // 11/30, i = 11 gives 12/01 and i = 29 gives 12/19.
        std::snprintf(date, sizeof date, "26/%02d/%02d", i < 11 ? 11 : 12,
                      i < 11 ? 20 + i : i - 10);
        // Ten days because the recent figures are taken over a node's last 10 calls: with a call a
        // day, the late calls fill that span with no good one among them.
        const bool late = i >= 20;                                // the last ten days
        calls.push_back(quality_call("00100", date, "01:00:00")); // steady
        record slow = quality_call("00200", date, "02:00:00");
        // The recent median becomes 300, while 20 of the 30 calls keep the usual median at 1900.
        // The limits are then 950 and 475, a half and a quarter of it, and 300 is below both.
        slow.cps = late ? " 300" : "1900";
        calls.push_back(slow);
        record failing = quality_call("00300", date, "03:00:00");
        // Only the amounts and minutes change; the cps field still reads 1900. As these calls
        // moved nothing they count for no rate, so the node has a usual rate from its first 20
        // calls but no recent one.
        if (late) {
            failing.sent = "     0K";
            failing.received = "     0K";
            failing.minutes = " 0.4";
        }
        calls.push_back(failing);
        // Nine more calls on the last night make 39 in 30 days, the usual 1.3 a day. The expected
        // limits are three and six times that, 3.9 and 7.8, and the night's 10 exceeds both. The
        // last call is at 04:45, still before the next node's 05:00, which keeps the archive in
        // time order.
        for (int k = 0; k < (i == 29 ? 10 : 1); ++k) { // ten calls the last night
            char time[9];
            std::snprintf(time, sizeof time, "04:%02d:00", k * 5);
            calls.push_back(quality_call("00400", date, time));
        }
        record odd = quality_call("00500", date, "05:00:00");
        // One failed call in the last ten is a share of 0.1, far from the 50% that warns, and the
        // cps of 0 must not pull down either median.
        if (i == 29) { // one call that moved nothing and broke off
            odd.sent = "     0K";
            odd.received = "     0K";
            odd.cps = "   0";
            odd.minutes = " 0.2";
        }
        calls.push_back(odd);
        // Turns 26 to 29, the node's only calls. All four moved nothing, so a share taken over so
        // few would be 100%; the tests expect OK, with silence still judged.
        if (i >= 26) { // four empty calls: too few to judge
            record few = quality_call("00600", date, "06:00:00");
            few.sent = "     0K";
            few.received = "     0K";
            few.minutes = " 0.1";
            calls.push_back(few);
        }
    }
    return calls;
}

// Every run gets a freshly built archive as its only input file. The expected values are exit
// status, stdout and stderr, in that order.
void expect_run(const std::vector<std::string>& args, const history_test::expected_run& expected) {
    history_test::expect_run({{"netlog.vtb", history_test::archive(planted_nodes())}}, args,
                             expected);
}

// Troubled nodes come first, then the others, each group by node number. A usual interval of one
// day gives limits of 2 and 4 days, but the floor of 7 raises the critical one. The silences of
// 1.2 to 1.5 days are therefore OK, and each CRITICAL comes from its quality rule, explained on
// the line beneath the node.
TEST(NethistQuality, TableNotesEachRuleUnderItsNode) {
    expect_run({"--health", now},
               {0,
                "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
                "Now: 2026-12-20 12:00:00 Window: 2026-09-22 to 2026-12-20 12:00:00\n"
                "Network: ALL Node: ALL Calls: ALL\n"
                "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
                "===============================================================================\n"
                "                                               *Days*\n"
                "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
                "===============================================================================\n"
                "Corvanet       00200 2026-12-19 02:00     1.4   1.0   2.0   7.0    30 CRITICAL\n"
                "  CRITICAL: slow at 300 cps against 1900 (warning below 950, critical 475)\n"
                "Corvanet       00300 2026-12-19 03:00     1.4   1.0   2.0   7.0    30 CRITICAL\n"
                "  CRITICAL: failing 10 of the last 10 calls (warning from 50%, critical 80%)\n"
                "Corvanet       00400 2026-12-19 04:45     1.3   1.0   2.0   7.0    39 CRITICAL\n"
                "  CRITICAL: calling 10.0 a day against 1.3 (warning above 3.9, critical 7.8)\n"
                "Corvanet       00100 2026-12-19 01:00     1.5   1.0   2.0   7.0    30 OK\n"
                "Corvanet       00500 2026-12-19 05:00     1.3   1.0   2.0   7.0    30 OK\n"
                "Corvanet       00600 2026-12-19 06:00     1.2   1.0   2.0   7.0     4 OK\n"
                "===============================================================================\n"
                "6 nodes: 3 CRITICAL, 0 WARNING, 3 OK\n",
                ""});
}

// A figure that could not be measured is an empty cell, not a zero: 00300 has no recent_cps, and
// 00600 leaves all nine quality cells empty though its silence_state is OK. Numbers drop trailing
// zeros, so the 31 hours and 15 minutes of 00400 are 1.3 where 00500 has 1.29.
TEST(NethistQuality, CsvSaysWhatEachRuleMeasured) {
    expect_run({"--health", "--csv", now},
               {0,
                "network,node,last_call,silence_days,usual_interval_days,warning_days,critical_"
                "days,calls,state,reason,silence_state,recent_cps,usual_cps,slow_state,recent_"
                "calls,failed_calls,failing_state,recent_calls_per_day,usual_calls_per_day,"
                "calling_state\n"
                "Corvanet,00200,2026-12-19T02:00:00,1.42,1,2,7,30,CRITICAL,slow,OK,300,1900,"
                "CRITICAL,10,0,OK,1,1,OK\n"
                "Corvanet,00300,2026-12-19T03:00:00,1.38,1,2,7,30,CRITICAL,failing,OK,,1900,OK,"
                "10,10,CRITICAL,1,1,OK\n"
                "Corvanet,00400,2026-12-19T04:45:00,1.3,1,2,7,39,CRITICAL,calling,OK,1900,1900,"
                "OK,10,0,OK,10,1.3,CRITICAL\n"
                "Corvanet,00100,2026-12-19T01:00:00,1.46,1,2,7,30,OK,,OK,1900,1900,OK,10,0,OK,1,"
                "1,OK\n"
                "Corvanet,00500,2026-12-19T05:00:00,1.29,1,2,7,30,OK,,OK,1900,1900,OK,10,1,OK,1,"
                "1,OK\n"
                "Corvanet,00600,2026-12-19T06:00:00,1.25,1,2,7,4,OK,,OK,,,,,,,,,\n",
                ""});
}

// The check names what set each state and counts the nodes of each rule; its status is that of
// the worst node, as the monitoring plugins' convention has it (0 OK, 1 WARNING, 2 CRITICAL).
TEST(NethistQuality, CheckNamesTheReasonAndCountsEachRule) {
    // The end of the first row's line only; the other rows write out their own counts.
    const std::string counts = " slow=1 failing=1 calling=1\n";
    struct row {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The longest silence covers the healthy nodes too, so in the first row it is the 126000 s of
    // 00100. In the second, 300 cps is not below 250 and 10 calls are not above 12, which leaves
    // the failing node alone. In the last, 10 lies above 9 but not above 12, so the state is
    // WARNING and the status 1.
    const row rows[] = {
        {{"--check", now},
         2,
         "NETHIST CRITICAL - 3 of 6 in trouble: Corvanet 00200 slow at 300 cps against 1900, "
         "Corvanet 00300 failing 10 of the last 10 calls, Corvanet 00400 calling 10.0 a day "
         "against 1.3 | nodes=6 ok=3 warning=0 critical=3 longest_silence=126000s" +
             counts},
        // Fixed limits that the slow line and the calls of the night stay within.
        {{"--check", now, "--slow-warn", "250", "--slow-crit", "100", "--calls-warn", "12",
          "--calls-crit", "15"},
         2,
         "NETHIST CRITICAL - 1 of 6 in trouble: Corvanet 00300 failing 10 of the last 10 calls | "
         "nodes=6 ok=5 warning=0 critical=1 longest_silence=126000s slow=0 failing=1 calling=0\n"},
        {{"--check", now, "--node", "100", "--fail-warn", "10", "--fail-crit", "20"},
         0,
         "NETHIST OK - 1 node, heard within its limits | nodes=1 ok=1 warning=0 critical=0 "
         "longest_silence=126000s slow=0 failing=0 calling=0\n"},
        // The one odd call is one failed call of ten: below the floor of three.
        {{"--check", now, "--node", "500", "--fail-warn", "5"},
         0,
         "NETHIST OK - 1 node, heard within its limits | nodes=1 ok=1 warning=0 critical=0 "
         "longest_silence=111600s slow=0 failing=0 calling=0\n"},
        {{"--check", now, "--node", "400", "--calls-warn", "9", "--calls-crit", "12"},
         1,
         "NETHIST WARNING - 1 of 1 in trouble: Corvanet 00400 calling 10.0 a day against 1.3 | "
         "nodes=1 ok=0 warning=1 critical=0 longest_silence=112500s slow=0 failing=0 "
         "calling=1\n"},
    };
    for (const row& r : rows) {
        // Names the arguments in a failure, since the rows share one line of code.
        SCOPED_TRACE(testing::PrintToString(r.args));
        expect_run(r.args, {r.status, r.out, ""});
    }
}

// The limits object holds only what was given on the command line, here 90% as 0.9, with null for
// the rest. The node's own entry shows the limits in force: the given 0.9 beside the default 0.5,
// and rates derived from its usual 1900 cps.
TEST(NethistQuality, JsonOfTheSlowLine) {
    expect_run(
        {"--health", "--json", now, "--node", "200", "--fail-crit", "90"},
        {0,
         "{\"format\":\"nethist-health/2\",\n"
         "\"file\":\"netlog.vtb\",\n"
         "\"now\":\"2026-12-20T12:00:00\",\n"
         "\"window\":{\"from\":\"2026-09-22\",\"to\":\"2026-12-20T12:00:00\"},\n"
         "\"limits\":{\"warning_days\":null,\"critical_days\":null,\"slow_warning_cps\":null,"
         "\"slow_critical_cps\":null,\"failing_warning_share\":null,\"failing_critical_share\":"
         "0.9,\"calling_warning_calls_per_day\":null,\"calling_critical_calls_per_day\":null},\n"
         "\"recent_calls\":10,\n"
         "\"nodes\":[\n"
         "{\"network\":\"Corvanet\",\"node\":\"00200\",\"last_call\":\"2026-12-19T02:00:00\","
         "\"silence_days\":1.42,\"silence_seconds\":122400,\"usual_interval_days\":1,"
         "\"warning_days\":2,\"critical_days\":7,\"calls\":30,\"state\":\"CRITICAL\","
         "\"reason\":\"slow\",\"silence_state\":\"OK\",\"quality\":{\"slow\":{\"state\":"
         "\"CRITICAL\",\"recent_cps\":300,\"usual_cps\":1900,\"warning_cps\":950,"
         "\"critical_cps\":475},\"failing\":{\"state\":\"OK\",\"recent_calls\":10,"
         "\"failed_calls\":0,\"usual_failed_share\":0,\"warning_share\":0.5,\"critical_share\":"
         "0.9},\"calling\":{\"state\":\"OK\",\"recent_calls_per_day\":1,\"usual_calls_per_day\":"
         "1,\"warning_calls_per_day\":3,\"critical_calls_per_day\":6}}}\n"
         "]\n"
         "}\n",
         ""});
}

// The order of a pair depends on which way is worse. A low rate is bad, so --slow-warn may not be
// less than --slow-crit; a high share or number of calls is bad, so there the warning may not be
// more. The last row has no health output for its limit to apply to.
TEST(NethistQuality, LimitsRefusedOutOfOrderOrOutOfRange) {
    const std::string try_help = "Try 'nethist --help' for more information.\n";
    struct row {
        std::vector<std::string> args;
        std::string err;
    };
    const row rows[] = {
        {{"--health", "--slow-warn", "300", "--slow-crit", "800"},
         "nethist: --slow-warn 300 is less than --slow-crit 800\n"},
        {{"--health", "--fail-warn", "90", "--fail-crit", "50"},
         "nethist: --fail-warn 90 is more than --fail-crit 50\n"},
        {{"--health", "--calls-warn", "8", "--calls-crit", "4"},
         "nethist: --calls-warn 8 is more than --calls-crit 4\n"},
        {{"--health", "--fail-warn", "101"},
         "nethist: invalid percentage '101' (more than 0, at most 100, such as 3 or 1.5)\n"},
        {{"--health", "--slow-crit", "0"},
         "nethist: invalid rate '0' (more than 0, at most 9999, such as 3 or 1.5)\n"},
        {{"--calls-warn", "4"},
         "nethist: --calls-warn goes with --health, --check or "
         "--prometheus\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        // Status 2 stands here for a refused command line, with nothing on stdout, and not for a
        // CRITICAL node.
        expect_run(r.args, {2, "", r.err + try_help});
    }
}

// The gauges of the quality, each with its HELP and TYPE, only for the nodes that have them.
TEST(NethistQuality, MetricsOfTheRatesAndTheFailedShare) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(planted_nodes()));
    // TZ is set so that the zone of the machine cannot affect the run. The ASSERT stops the test
    // before it reads a file that a failed run may not have written.
    ASSERT_EQ(
        e2e::run(nethist, {"--prometheus", "m.prom", now}, dir.path(), {{"TZ", "UTC0"}}).status, 0);
    const std::string metrics = e2e::read_file(dir.path() / "m.prom");
    // One unbroken block, so the order of the gauges and of their nodes is checked as well. 00300
    // is absent from the recent rate but present in the usual one, and 00600 has no sample in any
    // of the three. The ratio is a share from 0 to 1: ten failed of ten is 1, one of ten is 0.1.
    const std::string expected =
        "# HELP nethist_node_recent_rate_bytes_per_second Median characters per second of the "
        "node's last 10 calls that moved data.\n"
        "# TYPE nethist_node_recent_rate_bytes_per_second gauge\n"
        "nethist_node_recent_rate_bytes_per_second{network=\"Corvanet\",node=\"00100\"} 1900\n"
        "nethist_node_recent_rate_bytes_per_second{network=\"Corvanet\",node=\"00200\"} 300\n"
        "nethist_node_recent_rate_bytes_per_second{network=\"Corvanet\",node=\"00400\"} 1900\n"
        "nethist_node_recent_rate_bytes_per_second{network=\"Corvanet\",node=\"00500\"} 1900\n"
        "# HELP nethist_node_usual_rate_bytes_per_second Median characters per second of the "
        "node's calls in the window that moved data.\n"
        "# TYPE nethist_node_usual_rate_bytes_per_second gauge\n"
        "nethist_node_usual_rate_bytes_per_second{network=\"Corvanet\",node=\"00100\"} 1900\n"
        "nethist_node_usual_rate_bytes_per_second{network=\"Corvanet\",node=\"00200\"} 1900\n"
        "nethist_node_usual_rate_bytes_per_second{network=\"Corvanet\",node=\"00300\"} 1900\n"
        "nethist_node_usual_rate_bytes_per_second{network=\"Corvanet\",node=\"00400\"} 1900\n"
        "nethist_node_usual_rate_bytes_per_second{network=\"Corvanet\",node=\"00500\"} 1900\n"
        "# HELP nethist_node_failed_calls_ratio Share of the node's last 10 calls that moved "
        "nothing or lasted less than a minute.\n"
        "# TYPE nethist_node_failed_calls_ratio gauge\n"
        "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00100\"} 0\n"
        "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00200\"} 0\n"
        "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00300\"} 1\n"
        "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00400\"} 0\n"
        "nethist_node_failed_calls_ratio{network=\"Corvanet\",node=\"00500\"} 0.1\n";
    // A search and not a comparison, as the file holds other metrics too, among them the state
    // checked next.
    EXPECT_NE(metrics.find(expected), std::string::npos) << metrics;
    // The state gauge uses the number the check gives as its exit status, 2 for CRITICAL.
    EXPECT_NE(metrics.find("nethist_node_state{network=\"Corvanet\",node=\"00300\"} 2\n"),
              std::string::npos);
    // This comes after the checks on the text, so a machine without promtool still makes those
    // before the rest is skipped.
    const std::string promtool = e2e::program_in_path("promtool");
    if (promtool.empty()) {
        GTEST_SKIP() << "promtool is not installed (Debian: apt-get install prometheus)";
    }
    // The shell is there for the redirection, since the metrics go in on standard input. The
    // quotes keep a path with spaces in one piece.
    const e2e::run_result check =
        e2e::run("/bin/sh", {"-c", "'" + promtool + "' check metrics < m.prom"}, dir.path());
    // Both streams must be empty, so a remark from promtool fails the test even if its status is
    // 0.
    EXPECT_EQ(check.out + check.err, "");
    EXPECT_EQ(check.status, 0);
}

} // namespace
