// End-to-end tests of nethist on calls and a --now past 2038, to the end of the archive's century
// window in 2079: the Unix times of the metrics, in UTC and in a zone with summer time, the
// silences of the link health, and the dates of the selection. Each run is compared byte for
// byte: standard output, standard error, the exit status and every file it leaves. On a 32-bit
// system these times do not fit a 32-bit time_t.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;
using history_test::record;

const fs::path nethist = NETHIST_PATH;

// Daily calls in February 2040, in summer 2079 and at the end of 2079.
const std::vector<record> calls = {
    call_at("Corvanet", "00417", "40/02/07", "10:00:00"),
    call_at("Corvanet", "00417", "40/02/08", "10:00:00"),
    call_at("Corvanet", "00417", "40/02/09", "10:00:00"),
    call_at("Corvanet", "00417", "40/02/10", "10:00:00", "Fr"),
    call_at("Tidewire", "00961", "79/07/01", "12:00:00"),
    call_at("Tidewire", "00961", "79/07/02", "12:00:00"),
    call_at("Tidewire", "00961", "79/07/03", "12:00:00"),
    call_at("Tidewire", "00961", "79/07/04", "12:00:00"),
    call_at("Meshlink", "00731", "79/12/28", "23:00:00"),
    call_at("Meshlink", "00731", "79/12/29", "23:00:00"),
    call_at("Meshlink", "00731", "79/12/30", "23:00:00"),
    call_at("Meshlink", "00731", "79/12/31", "23:00:00"),
};

const e2e::environment utc = {{"TZ", "UTC0"}};

// One hour east of UTC, two in summer (the last Sunday of March to the last of October).
const e2e::environment summer_time = {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}};

const char* const at_the_end = "--now=2079-12-31T23:59:59";

// A judged node's line in the metrics; each calls four times, 304K sent and 177K received.
struct node_metrics {
    const char* network;
    const char* node;
    const char* last_call; // Unix time
    const char* state;
    const char* calls_to;
    const char* calls_from;
};

std::string metrics(const std::vector<node_metrics>& nodes) {
    const auto lines = [&](const std::string& name, auto value) {
        std::string text;
        for (const node_metrics& n : nodes) {
            text += name + "{network=\"" + n.network + "\",node=\"" + n.node + "\"" + value(n);
        }
        return text;
    };
    const auto plain = [](const char* node_metrics::*field) {
        return [field](const node_metrics& n) { return std::string("} ") + n.*field + "\n"; };
    };
    return "# HELP nethist_node_last_call_timestamp_seconds Unix time of the last call made to "
           "or received from the node.\n"
           "# TYPE nethist_node_last_call_timestamp_seconds gauge\n" +
           lines("nethist_node_last_call_timestamp_seconds", plain(&node_metrics::last_call)) +
           "# HELP nethist_node_state Link state of the node: 0 OK, 1 WARNING, 2 CRITICAL.\n"
           "# TYPE nethist_node_state gauge\n" +
           lines("nethist_node_state", plain(&node_metrics::state)) +
           "# HELP nethist_node_calls_total Calls made to (to) or received from (from) the "
           "node.\n"
           "# TYPE nethist_node_calls_total counter\n" +
           lines("nethist_node_calls_total",
                 [](const node_metrics& n) {
                     return std::string(",direction=\"to\"} ") + n.calls_to + "\n" +
                            "nethist_node_calls_total{network=\"" + n.network + "\",node=\"" +
                            n.node + "\",direction=\"from\"} " + n.calls_from + "\n";
                 }) +
           "# HELP nethist_node_sent_bytes_total Bytes sent to the node.\n"
           "# TYPE nethist_node_sent_bytes_total counter\n" +
           lines("nethist_node_sent_bytes_total",
                 [](const node_metrics&) { return std::string("} 1245184\n"); }) +
           "# HELP nethist_node_received_bytes_total Bytes received from the node.\n"
           "# TYPE nethist_node_received_bytes_total counter\n" +
           lines("nethist_node_received_bytes_total",
                 [](const node_metrics&) { return std::string("} 724992\n"); }) +
           "# HELP nethist_archive_records Whole records in the archive.\n"
           "# TYPE nethist_archive_records gauge\n"
           "nethist_archive_records 12\n"
           "# HELP nethist_archive_calls Records of the archive that are calls.\n"
           "# TYPE nethist_archive_calls gauge\n"
           "nethist_archive_calls 12\n"
           "# HELP nethist_archive_torn_tail_bytes Bytes after the last whole record of the "
           "archive, left out.\n"
           "# TYPE nethist_archive_torn_tail_bytes gauge\n"
           "nethist_archive_torn_tail_bytes 0\n"
           "# HELP nethist_archive_undated_records Calls of the archive with no real date or "
           "time, left out.\n"
           "# TYPE nethist_archive_undated_records gauge\n"
           "nethist_archive_undated_records 0\n"
           "# HELP nethist_archive_lost_place_records Stretches of 60 bytes of the archive that "
           "lost their place, left out.\n"
           "# TYPE nethist_archive_lost_place_records gauge\n"
           "nethist_archive_lost_place_records 0\n";
}

// The Unix times of the last calls, 2040-02-10 10:00, 2079-12-31 23:00 and 2079-07-04 12:00 local
// time (summer time in the zone that has it), judged at a --now in 2040 (the calls of 2079 come
// after it) and at the last second of 2079 (the node silent since 2040 is forgotten by then).
TEST(NethistFarDates, MetricsHoldTheUnixTimesOfCallsIn2040And2079) {
    const struct {
        const e2e::environment& zone;
        const char* now;
        std::string metrics;
    } cases[] = {
        {utc, "--now=2040-02-11T10:00",
         metrics({{"Corvanet", "00417", "2212480800", "0", "3", "1"}})},
        {utc, at_the_end,
         metrics({{"Meshlink", "00731", "3471289200", "0", "4", "0"},
                  {"Tidewire", "00961", "3455697600", "2", "4", "0"}})},
        {summer_time, "--now=2040-02-11T10:00",
         metrics({{"Corvanet", "00417", "2212477200", "0", "3", "1"}})},
        {summer_time, at_the_end,
         metrics({{"Meshlink", "00731", "3471285600", "0", "4", "0"},
                  {"Tidewire", "00961", "3455690400", "2", "4", "0"}})},
    };
    for (const auto& c : cases) {
        const std::string zone = c.zone.at("TZ");
        if (e2e::windows_programs() && &c.zone == &summer_time) {
            continue; // the Windows C library takes no rule of summer time from TZ
        }
        e2e::scratch_dir dir;
        const std::string archive = history_test::archive(calls);
        dir.write("netlog.vtb", archive);
        const e2e::run_result result =
            e2e::run(nethist, {"--prometheus", "m.prom", c.now}, dir.path(), c.zone);
        EXPECT_EQ(result.out, "") << zone << " " << c.now;
        EXPECT_EQ(result.err, "") << zone << " " << c.now;
        EXPECT_EQ(result.status, 0) << zone << " " << c.now;
        EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}, {"m.prom", c.metrics}}))
            << zone << " " << c.now;
    }
}

const std::string health_in_2040 =
    "    ** LINK HEALTH ** Vantorel v1.3 ** netlog.vtb\n"
    "Now: 2040-02-11 10:00:00 Window: 2040-01-01 to 2040-02-11 10:00:00\n"
    "Network: ALL Node: ALL Calls: ALL\n"
    "Limits: 2 and 4 times the usual interval, at least 2 and 7 days\n"
    "===============================================================================\n"
    "                                               *Days*\n"
    "Network        Node  Last call        Silence Usual  Warn  Crit Calls State\n"
    "===============================================================================\n"
    "Corvanet       00417 2040-02-10 10:00     1.0   1.0   2.0   7.0     4 OK\n"
    "===============================================================================\n"
    "1 node: 0 CRITICAL, 0 WARNING, 1 OK\n";

// Half a year of silence in seconds: 2079-07-04 12:00 to 2079-12-31 23:59:59.
const std::string check_in_2079 =
    "NETHIST CRITICAL - 1 of 2 silent: Tidewire 00961 for 180.5 days | nodes=2 ok=1 warning=0 "
    "critical=1 longest_silence=15595199s slow=0 failing=0 calling=0\n";

const std::string calls_of_the_last_year =
    "date,time,direction,node,network,k_sent,k_received,cps,minutes\n"
    "2079-07-01,12:00:00,To,00961,Tidewire,304,177,2400,5.8\n"
    "2079-07-02,12:00:00,To,00961,Tidewire,304,177,2400,5.8\n"
    "2079-07-03,12:00:00,To,00961,Tidewire,304,177,2400,5.8\n"
    "2079-07-04,12:00:00,To,00961,Tidewire,304,177,2400,5.8\n"
    "2079-12-28,23:00:00,To,00731,Meshlink,304,177,2400,5.8\n"
    "2079-12-29,23:00:00,To,00731,Meshlink,304,177,2400,5.8\n"
    "2079-12-30,23:00:00,To,00731,Meshlink,304,177,2400,5.8\n"
    "2079-12-31,23:00:00,To,00731,Meshlink,304,177,2400,5.8\n";

// The link health judged at a --now in 2040 and at the last second of 2079, and the calls of the
// year before a --now in 2079.
TEST(NethistFarDates, HealthAndSelectionJudgedAtNowIn2040And2079) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--health", "--now", "2040-02-11T10:00", "--from", "2040-01-01"}, 0, health_in_2040},
        {{"--check", at_the_end}, 2, check_in_2079},
        {{"--csv", "--from", "-1y", "--now", "2079-12-31"}, 0, calls_of_the_last_year},
    };
    for (const auto& c : cases) {
        e2e::scratch_dir dir;
        const std::string archive = history_test::archive(calls);
        dir.write("netlog.vtb", archive);
        const e2e::run_result result = e2e::run(nethist, c.args, dir.path(), utc);
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
        EXPECT_EQ(result.status, c.status) << c.args[0];
        EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}})) << c.args[0];
    }
}

} // namespace
