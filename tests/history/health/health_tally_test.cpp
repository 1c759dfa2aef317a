/*
 * Checks how health_tally turns an archive's bytes into one tally per node, and which calls count
 * for the window, for the archive's counters or for neither. The tests share one window and one
 * list of nine calls, which history_test::archive writes as 60-byte records for add_records to
 * read. lines_of then renders the nodes as text, so a whole tally is compared at once, whether it
 * was read in one pass or joined from two segments.
 */
#include "health/health_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "records.h"

namespace nethist {
namespace {

using history_test::call_at;
using history_test::record;

int day(int year, int month, int d) {
    return day_number({year, month, d});
}

// The window of 2026-12-01 to 2026-12-20 12:00.
const health_window window{day(2026, 12, 1), {day(2026, 12, 20), 12 * 3600}};

// Positions matter: the first test copies calls[2] to build its odd records. "  417" and "00417"
// must end up as one node, and the "Fr" call is the one counted as coming from it.
const std::vector<record> calls = {
    call_at("Corvanet", "00417", "26/11/30", "23:59:59"), // before the window: counters only
    call_at("Corvanet", "  417", "26/12/01", "00:00:00", "Fr"),
    call_at("Corvanet", "00417", "26/12/03", "08:00:00"),
    call_at("Meshlink", "00731", "26/12/02", "10:00:00"),
    call_at("Corvanet", "00417", "26/12/02", "09:00:00"), // out of time order
    call_at("Corvanet", "00417", "26/12/03", "07:00:00"),
    call_at("Corvanet", "00417", "26/12/20", "12:00:01"), // after the window's end: not at all
    call_at("Oldnet", "00001", "26/10/01", "10:00:00"),   // silent since before the window
    call_at("Oldnet", "00001", "26/09/30", "10:00:00"),
};

std::string node_line(const node_tally& n) {
    std::string days;
    for (const int d : n.days) {
        days += " " + iso_date_of_day(d);
    }
    return n.network() + " " + n.node_text() + days + " last " + iso_date_of_day(n.last.day) + " " +
           std::to_string(n.last.seconds) + " window " + std::to_string(n.calls_to) + "/" +
           std::to_string(n.calls_from) + " archive " + std::to_string(n.archive_calls_to) + "/" +
           std::to_string(n.archive_calls_from) + " K " + std::to_string(n.archive_k_sent);
}

std::vector<std::string> lines_of(const health_tally& t) {
    std::vector<std::string> lines;
    for (const node_tally& n : t.nodes()) {
        std::string recent;
        // The kept calls are compared as a set: a sorted copy keeps their stored order out of the
        // result.
        std::vector<recent_call> kept(n.quality.tally().recent.calls().begin(),
                                      n.quality.tally().recent.calls().end());
        std::sort(kept.begin(), kept.end());
        for (const recent_call& c : kept) {
            recent += " " + std::to_string(c.made.day) + ":" + std::to_string(c.made.seconds);
        }
        lines.push_back(node_line(n) + " recent" + recent + " rates " +
                        std::to_string(n.quality.tally().rates.size()) + " failed " +
                        std::to_string(n.quality.tally().failed));
    }
    return lines;
}

// A node is judged however long it has been silent: its last call may lie before the window,
// which holds only the days that set its rhythm.
TEST(HealthTally, GathersTheWindowAndTheArchiveUpToItsEnd) {
    std::string bytes = history_test::archive(calls);
    record not_call = calls[2];
    not_call.minutes = "  58";
    record bad = calls[2];
    bad.date = "26/02/30";
    // The first record counts as a record but not as a call, the second has a date that does not
    // exist, and the last four bytes are too short to be a record.
    bytes += not_call.bytes() + bad.bytes() + "torn";

    health_tally t(selection{}, window);
    t.add_records(bytes);
    // Corvanet has six calls in the list. The one after the end is dropped, which leaves 4 to and
    // 1 from, at 304 K each: 5 * 304 = 1520. The one of 11/30 is missing from the window's 3/1,
    // the days, the recent calls and the rates.
    EXPECT_EQ(lines_of(t),
              (std::vector<std::string>{
                  "Corvanet 00417 2026-12-01 2026-12-02 2026-12-03 last 2026-12-03 28800 window "
                  "3/1 archive 4/1 K 1520.000000 recent 20788:0 20789:32400 20790:25200 "
                  "20790:28800 rates 4 failed 0",
                  "Meshlink 00731 2026-12-02 last 2026-12-02 36000 window 1/0 archive 1/0 K "
                  "304.000000 recent 20789:36000 rates 1 failed 0",
                  "Oldnet 00001 last 2026-10-01 36000 window 0/0 archive 2/0 K 608.000000 "
                  "recent rates 0 failed 0"}));
    EXPECT_EQ(t.counts().records, 11u);
    EXPECT_EQ(t.counts().calls, 9u);
    EXPECT_EQ(t.counts().bad_stamps, 1u);
}

TEST(HealthTally, SegmentsJoinedInOrderGiveWhatOnePassGives) {
    const std::string bytes = history_test::archive(calls);
    health_tally whole(selection{}, window);
    whole.add_records(bytes);
    // Splits at each record boundary, including 0 and 9, where one of the two tallies reads
    // nothing.
    for (std::size_t split = 0; split <= calls.size(); ++split) {
        health_tally first(selection{}, window);
        health_tally second(selection{}, window);
        first.add_records(std::string_view(bytes).substr(0, split * 60));
        second.add_records(std::string_view(bytes).substr(split * 60));
        first.join(second);
        EXPECT_EQ(lines_of(first), lines_of(whole)) << split;
        EXPECT_EQ(first.counts().records, whole.counts().records);
        EXPECT_TRUE(second.nodes().empty());
    }
}

TEST(HealthTally, TakesTheSelectionButNotItsDates) {
    selection s;
    s.network_prefix = "mesh";
    s.first_day = day(2026, 12, 10); // the window stands for the dates
    s.last_day = day(2026, 12, 10);
    // The one Meshlink call is of 2026-12-02, so the node would be missing if the selection's
    // dates were applied. The prefix matches without regard to case.
    health_tally t(s, window);
    t.add_records(history_test::archive(calls));
    ASSERT_EQ(t.nodes().size(), 1u);
    EXPECT_EQ(t.nodes()[0].network(), "Meshlink");
    EXPECT_EQ(t.counts().calls, 9u); // the archive's counts are of all of it
}

} // namespace
} // namespace nethist
