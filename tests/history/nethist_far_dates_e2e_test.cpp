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
using history_test::record;

const fs::path nethist = NETHIST_PATH;

record call(const char* network, const char* node, const char* date, const char* time,
            const char* direction = "To") {
    record r;
    r.network = network;
    r.node = node;
    r.date = date;
    r.time = time;
    r.direction = direction;
    return r;
}

// Daily calls in February 2040, in summer 2079 and at the end of 2079.
const std::vector<record> calls = {
    call("Corvanet", "00417", "40/02/07", "10:00:00"),
    call("Corvanet", "00417", "40/02/08", "10:00:00"),
    call("Corvanet", "00417", "40/02/09", "10:00:00"),
    call("Corvanet", "00417", "40/02/10", "10:00:00", "Fr"),
    call("Tidewire", "00961", "79/07/01", "12:00:00"),
    call("Tidewire", "00961", "79/07/02", "12:00:00"),
    call("Tidewire", "00961", "79/07/03", "12:00:00"),
    call("Tidewire", "00961", "79/07/04", "12:00:00"),
    call("Meshlink", "00731", "79/12/28", "23:00:00"),
    call("Meshlink", "00731", "79/12/29", "23:00:00"),
    call("Meshlink", "00731", "79/12/30", "23:00:00"),
    call("Meshlink", "00731", "79/12/31", "23:00:00"),
};

const e2e::environment utc = {{"TZ", "UTC0"}};

// One hour east of UTC, two in summer (the last Sunday of March to the last of October).
const e2e::environment summer_time = {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}};

const char* const at_the_end = "--now=2079-12-31T23:59:59";

std::string metrics(const std::string& corvanet, const std::string& meshlink,
                    const std::string& tidewire) {
    const auto by_node = [](const std::string& name, const std::string& corvanet_value,
                            const std::string& meshlink_value, const std::string& tidewire_value) {
        return name + "{network=\"Corvanet\",node=\"00417\"} " + corvanet_value + "\n" + name +
               "{network=\"Meshlink\",node=\"00731\"} " + meshlink_value + "\n" + name +
               "{network=\"Tidewire\",node=\"00961\"} " + tidewire_value + "\n";
    };
    const auto calls_total = [](const char* network, const char* node, const char* to,
                                const char* from) {
        const std::string labels = std::string("{network=\"") + network + "\",node=\"" + node;
        return "nethist_node_calls_total" + labels + "\",direction=\"to\"} " + to + "\n" +
               "nethist_node_calls_total" + labels + "\",direction=\"from\"} " + from + "\n";
    };
    return "# HELP nethist_node_last_call_timestamp_seconds Unix time of the last call made to "
           "or received from the node.\n"
           "# TYPE nethist_node_last_call_timestamp_seconds gauge\n" +
           by_node("nethist_node_last_call_timestamp_seconds", corvanet, meshlink, tidewire) +
           "# HELP nethist_node_state Link state of the node: 0 OK, 1 WARNING, 2 CRITICAL.\n"
           "# TYPE nethist_node_state gauge\n" +
           by_node("nethist_node_state", "2", "0", "2") +
           "# HELP nethist_node_calls_total Calls made to (to) or received from (from) the "
           "node.\n"
           "# TYPE nethist_node_calls_total counter\n" +
           calls_total("Corvanet", "00417", "3", "1") + calls_total("Meshlink", "00731", "4", "0") +
           calls_total("Tidewire", "00961", "4", "0") +
           "# HELP nethist_node_sent_bytes_total Bytes sent to the node.\n"
           "# TYPE nethist_node_sent_bytes_total counter\n" +
           by_node("nethist_node_sent_bytes_total", "1245184", "1245184", "1245184") +
           "# HELP nethist_node_received_bytes_total Bytes received from the node.\n"
           "# TYPE nethist_node_received_bytes_total counter\n" +
           by_node("nethist_node_received_bytes_total", "724992", "724992", "724992") +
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

// The Unix times of the last calls: 2040-02-10 10:00, 2079-12-31 23:00 and, in summer time in the
// zone that has it, 2079-07-04 12:00, local time.
TEST(NethistFarDates, MetricsHoldTheUnixTimesOfCallsIn2040And2079) {
    const struct {
        const char* zone;
        const e2e::environment& environment;
        std::string metrics;
    } cases[] = {
        {"UTC", utc, metrics("2212480800", "3471289200", "3455697600")},
        {"summer time", summer_time, metrics("2212477200", "3471285600", "3455690400")},
    };
    for (const auto& c : cases) {
        if (e2e::windows_programs() && &c.environment == &summer_time) {
            continue; // the Windows C library takes no rule of summer time from TZ
        }
        e2e::scratch_dir dir;
        const std::string archive = history_test::archive(calls);
        dir.write("netlog.vtb", archive);
        const e2e::run_result result =
            e2e::run(nethist, {"--prometheus", "m.prom", at_the_end, "--from", "2040-01-01"},
                     dir.path(), c.environment);
        EXPECT_EQ(result.out, "") << c.zone;
        EXPECT_EQ(result.err, "") << c.zone;
        EXPECT_EQ(result.status, 0) << c.zone;
        EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}, {"m.prom", c.metrics}}))
            << c.zone;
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

// Forty years of silence in seconds: 2040-02-10 10:00 to 2079-12-31 23:59:59.
const std::string check_in_2079 =
    "NETHIST CRITICAL - 2 of 3 silent: Corvanet 00417 for 14569.6 days, Tidewire 00961 for "
    "180.5 days | nodes=3 ok=1 warning=0 critical=2 longest_silence=1258811999s\n";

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
        {{"--check", at_the_end, "--from", "2040-01-01"}, 2, check_in_2079},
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
