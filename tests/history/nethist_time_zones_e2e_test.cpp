// End-to-end tests of the link health across the changes to and from summer time, in
// Europe/Berlin, America/New_York and Australia/Lord_Howe (whose clocks move by 30 minutes): a
// call inside the hour the change skips or repeats, one just before the change, and one about a
// week before, whose state the hour decides. The monitoring check, the table, CSV and JSON of
// --health and the metrics must all give the seconds that passed, as Python's zoneinfo counts
// them (a skipped or repeated local time read with fold=0, the offset before the change); the
// expected instants were worked out with it once:
//   int(datetime.fromisoformat("2026-03-29T02:30").replace(tzinfo=ZoneInfo("Europe/Berlin"))
//       .timestamp())
#include "e2e.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;

const fs::path nethist = NETHIST_PATH;

struct node_case {
    const char* network;
    const char* node;
    const char* date; // yy/mm/dd
    const char* time;
    std::int64_t last_call; // its Unix time
    std::int64_t silence;   // seconds from it to now
    const char* state;
};

struct zone_case {
    const char* zone;
    const char* now;
    std::vector<node_case> nodes;
    std::string check; // the line of --check
};

const zone_case cases[] = {
    {"Europe/Berlin",
     "2026-03-29T04:00",
     {{"Skipped", "00001", "26/03/29", "02:30:00", 1774747800, 1800, "OK"},
      {"Before", "00002", "26/03/29", "01:30:00", 1774744200, 5400, "OK"},
      {"Week", "00003", "26/03/22", "03:30:00", 1774146600, 603000, "WARNING"}},
     "NETHIST WARNING - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=1 "
     "critical=0 longest_silence=603000s slow=0 failing=0 calling=0"},
    {"Europe/Berlin",
     "2026-10-25T04:00",
     {{"Repeated", "00001", "26/10/25", "02:30:00", 1792888200, 9000, "OK"},
      {"Before", "00002", "26/10/25", "00:30:00", 1792881000, 16200, "OK"},
      {"Week", "00003", "26/10/18", "04:30:00", 1792290600, 606600, "CRITICAL"}},
     "NETHIST CRITICAL - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=0 "
     "critical=1 longest_silence=606600s slow=0 failing=0 calling=0"},
    {"America/New_York",
     "2026-03-08T04:00",
     {{"Skipped", "00001", "26/03/08", "02:30:00", 1772955000, 1800, "OK"},
      {"Before", "00002", "26/03/08", "01:30:00", 1772951400, 5400, "OK"},
      {"Week", "00003", "26/03/01", "03:30:00", 1772353800, 603000, "WARNING"}},
     "NETHIST WARNING - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=1 "
     "critical=0 longest_silence=603000s slow=0 failing=0 calling=0"},
    {"America/New_York",
     "2026-11-01T04:00",
     {{"Repeated", "00001", "26/11/01", "01:30:00", 1793511000, 12600, "OK"},
      {"Before", "00002", "26/11/01", "00:30:00", 1793507400, 16200, "OK"},
      {"Week", "00003", "26/10/25", "04:30:00", 1792917000, 606600, "CRITICAL"}},
     "NETHIST CRITICAL - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=0 "
     "critical=1 longest_silence=606600s slow=0 failing=0 calling=0"},
    {"Australia/Lord_Howe",
     "2026-10-04T04:00",
     {{"Skipped", "00001", "26/10/04", "02:15:00", 1791042300, 4500, "OK"},
      {"Before", "00002", "26/10/04", "01:45:00", 1791040500, 6300, "OK"},
      {"Week", "00003", "26/09/27", "03:45:00", 1790442900, 603900, "WARNING"}},
     "NETHIST WARNING - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=1 "
     "critical=0 longest_silence=603900s slow=0 failing=0 calling=0"},
    {"Australia/Lord_Howe",
     "2026-04-05T04:00",
     {{"Repeated", "00001", "26/04/05", "01:45:00", 1775313900, 9900, "OK"},
      {"Before", "00002", "26/04/05", "00:30:00", 1775309400, 14400, "OK"},
      {"Week", "00003", "26/03/29", "04:15:00", 1774718100, 605700, "CRITICAL"}},
     "NETHIST CRITICAL - 1 of 3 silent: Week 00003 for 7.0 days | nodes=3 ok=2 warning=0 "
     "critical=1 longest_silence=605700s slow=0 failing=0 calling=0"},
};

// The line of `text` that holds `part`; empty when none does.
std::string line_with(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = text.rfind('\n', at) + 1; // npos + 1 is 0
    return text.substr(begin, text.find('\n', at) - begin);
}

// The number that follows `after` in `line`; NaN when it is not there.
double number_after(const std::string& line, const std::string& after) {
    const std::size_t at = line.find(after);
    return at == std::string::npos ? std::nan("") : std::stod(line.substr(at + after.size()));
}

// The field of a CSV line without quotes, counted from 0.
std::string csv_field(const std::string& line, int field) {
    std::size_t begin = 0;
    for (int i = 0; i < field; ++i) {
        begin = line.find(',', begin) + 1;
    }
    return line.substr(begin, line.find(',', begin) - begin);
}

e2e::run_result run(const zone_case& c, const std::vector<std::string>& args,
                    const e2e::scratch_dir& dir) {
    std::vector<std::string> all = args;
    all.push_back(std::string("--now=") + c.now);
    return e2e::run(nethist, all, dir.path(), {{"TZ", c.zone}});
}

TEST(NethistTimeZones, EveryOutputCountsTheSecondsThatPassedAcrossAChangeOfTheClocks) {
    if (!fs::exists("/usr/share/zoneinfo/Australia/Lord_Howe")) {
        GTEST_SKIP() << "the time zone database is not installed (Debian: tzdata)";
    }
    for (const zone_case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now);
        std::vector<history_test::record> calls;
        for (const node_case& n : c.nodes) {
            calls.push_back(call_at(n.network, n.node, n.date, n.time));
        }
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", history_test::archive(calls));
        const e2e::run_result check = run(c, {"--check"}, dir);
        EXPECT_EQ(check.out, c.check + "\n");
        const e2e::run_result table = run(c, {"--health"}, dir);
        const e2e::run_result csv = run(c, {"--health", "--csv"}, dir);
        const e2e::run_result json = run(c, {"--health", "--json"}, dir);
        const e2e::run_result metrics_run = run(c, {"--prometheus", "m.prom"}, dir);
        for (const e2e::run_result* r : {&check, &table, &csv, &json, &metrics_run}) {
            EXPECT_EQ(r->err, "");
        }
        const std::string metrics = e2e::read_file(dir.path() / "m.prom");
        for (const node_case& n : c.nodes) {
            SCOPED_TRACE(n.network);
            const double days = static_cast<double>(n.silence) / 86400;
            const std::string row = line_with(table.out, std::string(n.network) + " ");
            EXPECT_NEAR(std::stod(row.substr(37, 8)), days, 0.05) << row;
            EXPECT_EQ(row.substr(row.rfind(' ') + 1), n.state) << row;
            const std::string csv_row = line_with(csv.out, std::string(n.network) + ",");
            EXPECT_NEAR(std::stod(csv_field(csv_row, 3)), days, 0.005) << csv_row;
            EXPECT_EQ(csv_field(csv_row, 8), n.state) << csv_row;
            const std::string object =
                line_with(json.out, std::string("\"network\":\"") + n.network + "\"");
            EXPECT_EQ(number_after(object, "\"silence_seconds\":"), n.silence) << object;
            EXPECT_NE(object.find(std::string("\"state\":\"") + n.state + "\""), std::string::npos)
                << object;
            const std::string labels =
                std::string("{network=\"") + n.network + "\",node=\"" + n.node + "\"} ";
            EXPECT_EQ(number_after(metrics, "nethist_node_last_call_timestamp_seconds" + labels),
                      n.last_call);
        }
    }
}

} // namespace
