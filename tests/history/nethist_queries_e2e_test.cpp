// End-to-end tests of the questions users ask of the archive: summaries by ISO week, dates
// relative to now, the top groups and other orders, and every output as JSON. Each case runs the
// built nethist in a fresh scratch directory and compares standard output, standard error, the
// exit status and every file left behind, byte for byte.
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

record make(const char* network, const char* node, const char* date, const char* time,
            const char* direction, const char* sent, const char* received, const char* cps,
            const char* minutes) {
    return {network, node, date, time, direction, sent, received, cps, minutes};
}

// Four calls around a year end: the first two in the 53rd week of 2020, which ends on
// 2021-01-03, the last two in the first week of 2021.
const std::vector<record> year_end = {
    make("Tidewire", "00961", "20/12/31", "02:17:18", "To", "   304K", "   177K", "2400", " 5.8"),
    make("Meshlink", "00731", "21/01/03", "23:11:20", "Fr", "   267K", "   301K", "1200", " 7.3"),
    make("Corvanet", "00417", "21/01/04", "08:25:17", "To", " 12345K", "123456K", "1420", "17.3"),
    make("Corvanet", "  417", "21/01/10", "10:00:00", "Fr", "     9K", "    12K", "   0", " 0.4"),
};

struct expected_run {
    int status;
    std::string out;
    std::string err;
};

void expect_run(const std::vector<record>& records, const std::vector<std::string>& args,
                const expected_run& expected) {
    const e2e::file_map files = {{"netlog.vtb", history_test::archive(records)}};
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result result = e2e::run(nethist, args, dir.path());
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(dir.files(), files);
}

TEST(NethistWeeks, TableAndCsvWithTheWeekYearAtTheYearEnd) {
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
    expect_run(year_end, {"--by", "week", "--csv"},
               {0,
                "week,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,"
                "cps_average,nodes\n"
                "2020-W53,1,1,2,571,478,5.8,7.3,1800.0,2\n"
                "2021-W01,1,1,2,12354,123468,17.3,0.4,1420.0,1\n",
                ""});
}

TEST(NethistWeeks, BarsOfWeeks) {
    expect_run(year_end, {"--by", "week", "--bars", "--ascii", "--to", "2021-01-03"},
               {0,
                "    ** NETWORK TRAFFIC HISTORY ** Vantorel v1.3 ** netlog.vtb\n"
                "From: 2020-12-31 To: 2021-01-03 For: 4 days Network: ALL Node: ALL Calls: ALL\n"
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

} // namespace
