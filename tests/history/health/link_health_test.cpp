#include "health/link_health.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace nethist {
namespace {

int day(int year, int month, int d) {
    return day_number({year, month, d});
}

// Turns gaps into day numbers, one more day than there are gaps; the days ascend as long as no gap
// is negative.
std::vector<int> days_from(int first, const std::vector<int>& gaps) {
    std::vector<int> days{first};
    for (const int gap : gaps) {
        days.push_back(days.back() + gap);
    }
    return days;
}

// At least two gaps, that is three days, are needed for an interval. For {2, 1, 5, 3} the sorted
// gaps are 1, 2, 3, 5, and the middle two average to 2.5.
TEST(UsualInterval, IsTheMedianGapBetweenDaysWithACall) {
    struct row {
        std::vector<int> gaps;
        std::optional<double> interval;
    };
    const row rows[] = {
        {{}, std::nullopt},    // one day
        {{1}, std::nullopt},   // two days: not enough
        {{1, 1}, 1},           // three days, daily
        {{1, 3}, 2},           // an even number of gaps: the middle two averaged
        {{7, 7, 7, 1}, 7},     // weekly, with one extra call
        {{1, 1, 1, 1, 30}, 1}, // a long break does not move the median
        {{2, 1, 5, 3}, 2.5},   // the gaps sorted before the middle is taken
        {{1, 2, 1, 2, 1, 2}, 1.5},
    };
    for (const row& r : rows) {
        const std::vector<int> days = days_from(day(2026, 12, 1), r.gaps);
        // Comparing doubles exactly is fine here: a median of whole days is a whole number or a
        // half, and both are exact in binary.
        EXPECT_EQ(usual_interval(days), r.interval) << testing::PrintToString(r.gaps);
    }
}

// The rows fit a warning at twice the interval, at least 2 days, and a critical limit at four
// times, at least 7. An interval of 1.5 gives 3 for the warning, but 6 for the critical limit,
// which the floor lifts to 7. A fixed limit is taken as given, even below the floor, as 1.5 shows.
TEST(Limits, FollowTheRhythmAboveTheFloorsUnlessFixed) {
    struct row {
        std::optional<double> interval;
        fixed_limits fixed;
        double warning;
        double critical;
    };
    const row rows[] = {
        {std::nullopt, {}, 2, 7}, // not known: the floors
        {1, {}, 2, 7},            // daily: both floors
        {0.5, {}, 2, 7},          // never below them
        {1.5, {}, 3, 7},          // the warning limit above its floor first
        {2, {}, 4, 8},            // then both
        {7, {}, 14, 28},          // weekly
        {std::nullopt, {3, 10}, 3, 10},
        {7, {3, 10}, 3, 10},               // fixed limits for every node, whatever its rhythm
        {7, {1.5, std::nullopt}, 1.5, 28}, // each one replaces its own only
        {7, {std::nullopt, 5}, 14, 5},
    };
    for (const row& r : rows) {
        const health_limits limits = limits_for(r.interval, r.fixed);
        // The -1 only labels a failing row whose interval is not known.
        EXPECT_EQ(limits.warning, r.warning) << r.interval.value_or(-1);
        EXPECT_EQ(limits.critical, r.critical) << r.interval.value_or(-1);
    }
}

// The limits are in days and the silence in seconds, so the border is exact to the second: 172800
// seconds are 2 days and still OK, 172801 are a WARNING.
TEST(State, ChangesOnlyWhenTheSilenceExceedsALimit) {
    const health_limits limits{2, 7};
    struct row {
        std::int64_t silence;
        link_state state;
    };
    const row rows[] = {
        {0, link_state::ok},
        {2 * seconds_per_day, link_state::ok}, // at the limit is within it
        {2 * seconds_per_day + 1, link_state::warning},
        {7 * seconds_per_day, link_state::warning},
        {7 * seconds_per_day + 1, link_state::critical},
        {400 * seconds_per_day, link_state::critical},
    };
    for (const row& r : rows) {
        EXPECT_EQ(state_for(r.silence, limits), r.state) << r.silence;
    }
    // A warning limit above the critical one: never WARNING.
    EXPECT_EQ(state_for(6 * seconds_per_day, {8, 5}), link_state::critical);
    // With the limits the wrong way round the critical one decides alone: 6 days are over 5 and so
    // CRITICAL although the warning limit of 8 is not reached, while 4 days are within both.
    EXPECT_EQ(state_for(4 * seconds_per_day, {8, 5}), link_state::ok);
}

TEST(Window, IsTheNinetyDaysUpToNowUnlessGiven) {
    const date_time now{day(2026, 12, 20), 12 * 3600};
    struct row {
        std::optional<int> from;
        std::optional<int> to;
        int first_day;
        date_time end;
    };
    const row rows[] = {
        {std::nullopt, std::nullopt, day(2026, 9, 22), now}, // 90 days, the 20th the last
        {day(2026, 12, 1), std::nullopt, day(2026, 12, 1), now},
        {std::nullopt, day(2026, 12, 10), day(2026, 9, 22), {day(2026, 12, 10), 86399}},
        {std::nullopt, day(2026, 12, 20), day(2026, 9, 22), now}, // today ends at now
        {std::nullopt, day(2027, 1, 31), day(2026, 9, 22), now},  // never after now
    };
    for (const row& r : rows) {
        const health_window w = window_for(r.from, r.to, now);
        EXPECT_EQ(w.first_day, r.first_day);
        EXPECT_EQ(w.end.day, r.end.day);
        EXPECT_EQ(w.end.seconds, r.end.seconds);
    }
    const health_window w = window_for(std::nullopt, std::nullopt, now);
    EXPECT_EQ(w.end.day - w.first_day + 1, 90);
    EXPECT_TRUE(w.holds({day(2026, 9, 22), 0}));
    EXPECT_FALSE(w.holds({day(2026, 9, 21), 86399}));
    EXPECT_TRUE(w.holds(now));
    EXPECT_FALSE(w.holds({now.day, now.seconds + 1}));
}

// Builds a tally from a name laid out as in the archive: the network padded with blanks to 15
// characters, then the five digits of the node.
node_tally node_with(const char* name, std::vector<int> days, date_time last) {
    node_tally n;
    std::string key = name;
    // Brings the key to exactly the size of the array, so the copy below cannot run past its end;
    // a longer name would be cut.
    key.resize(n.node.size(), ' ');
    std::copy(key.begin(), key.end(), n.node.begin());
    n.days = std::move(days);
    n.last = last;
    // One call for each day. The count is taken from the member because the parameter has been
    // moved from by now.
    n.calls_to = n.days.size();
    return n;
}

// The nodes go in unsorted. Corvanet 00417 and 00002 are both silent for 10 days, so the name
// decides between them, and 00417 is listed first here to show that the input order does not.
TEST(JudgeNodes, WorstFirstThenLongestSilenceThenByName) {
    const int today = day(2026, 12, 20);
    const date_time now{today, 12 * 3600};
    // Ten days in a row ending on last_day, which gives an interval of 1 and so the limits of 2
    // and 7 days.
    const auto daily_until = [&](int last_day) {
        return days_from(last_day - 9, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    };
    std::vector<node_tally> nodes = {
        node_with("Tidewire       00961", daily_until(today), {today, 3600}),
        node_with("Corvanet       00417", daily_until(today - 10), {today - 10, 12 * 3600}),
        node_with("Meshlink       00731", daily_until(today - 3), {today - 3, 0}),
        node_with("Corvanet       00003", days_from(today - 63, {7, 7, 7, 7, 7, 7, 7, 7}),
                  {today - 7, 12 * 3600}), // weekly, a week ago: fine
        node_with("Alderlink      00001", {today - 30},
                  {today - 30, 12 * 3600}), // interval unknown
        node_with("Corvanet       00002", daily_until(today - 10), {today - 10, 12 * 3600}),
    };
    const std::vector<node_health> judged = judge_nodes(nodes, now, {});
    std::vector<std::string> order;
    for (const node_health& n : judged) {
        order.push_back(n.network + " " + n.calls.node_text() + " " + state_name(n.state));
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Alderlink 00001 CRITICAL", "Corvanet 00002 CRITICAL",
                                        "Corvanet 00417 CRITICAL", "Meshlink 00731 WARNING",
                                        "Corvanet 00003 OK", "Tidewire 00961 OK"}));
    EXPECT_EQ(judged[1].silence_seconds, 10 * seconds_per_day);
    EXPECT_EQ(judged[1].silence_days(), 10);
    // From midnight three days ago to noon today: the fraction is kept, not rounded to whole days.
    EXPECT_EQ(judged[3].silence_days(), 3.5);
    EXPECT_EQ(judged[4].interval, 7);
    // Twice the weekly interval, which is why 7 days of silence are OK for this node when 10 are
    // CRITICAL for a daily one.
    EXPECT_EQ(judged[4].limits.warning, 14);
    EXPECT_FALSE(judged[0].interval);
}

// A node is judged however long it has been silent, until it is silent for longer than the days
// to forget; 0 never forgets.
TEST(JudgeNodes, LeavesOutOnlyTheNodesSilentLongerThanTheDaysToForget) {
    const date_time now{day(2026, 12, 20), 12 * 3600};
    // Goes back from now by the given seconds and splits the moment into day and second of the day
    // again. The node has no days in the window, so its interval is unknown and the floors apply.
    const auto silent_for = [&](std::int64_t seconds) {
        const std::int64_t last = seconds_of(now) - seconds;
        return node_with(
            "Oldnet         00001", {},
            {static_cast<int>(last / seconds_per_day), static_cast<int>(last % seconds_per_day)});
    };
    const std::int64_t year = 365 * std::int64_t{seconds_per_day};
    struct row {
        std::int64_t silence;
        int forget_days;
        bool judged;
    };
    const row rows[] = {
        {year, 365, true}, // at the limit is within it
        {year + 1, 365, false}, {year + 1, 0, true},
        {40 * year, 0, true},   {2 * std::int64_t{seconds_per_day}, 1, false},
    };
    for (const row& r : rows) {
        const std::vector<node_health> judged =
            judge_nodes({silent_for(r.silence)}, now, {}, r.forget_days);
        // The size is asserted first because the checks below index the first element.
        ASSERT_EQ(judged.size(), r.judged ? 1u : 0u) << r.silence << " " << r.forget_days;
        if (r.judged) {
            EXPECT_EQ(judged[0].state, link_state::critical);
            EXPECT_EQ(judged[0].silence_seconds, r.silence);
            EXPECT_FALSE(judged[0].interval);
        }
    }
    EXPECT_EQ(judge_nodes({silent_for(year + 1)}, now, {}).size(), 0u); // 365 days by default
}

// The state is the worst of the four judgements, and the first of them that is that bad says
// why: silence, then slow, failing, calling.
TEST(JudgeNodes, TheWorstJudgementSetsTheStateAndSaysWhy) {
    const int today = day(2026, 12, 20);
    const date_time now{today, 12 * 3600};
    // Daily calls until `last_day` at 1900 cps, the last `bad` of them at `cps` moving `k` K.
    const auto node = [&](const char* name, int last_day, int bad, double cps, double k) {
        std::vector<int> days;
        for (int d = last_day - 29; d <= last_day; ++d) {
            days.push_back(d);
        }
        node_tally n = node_with(name, days, {last_day, 3600});
        for (const int d : days) {
            call c;
            c.day = d;
            c.seconds = 3600;
            const bool is_bad = d > last_day - bad;
            c.cps = is_bad ? cps : 1900;
            c.k_sent = is_bad ? k : 100;
            c.minutes = 5;
            n.quality.add(c);
        }
        return n;
    };
    const std::vector<node_health> judged = judge_nodes(
        {node("Corvanet       00001", today, 0, 0, 0),           // fine
         node("Corvanet       00002", today, 10, 300, 100),      // slow
         node("Corvanet       00003", today, 10, 0, 0),          // failing, and no rate to be slow
         node("Corvanet       00004", today - 10, 10, 300, 100), // silent and slow
         node("Corvanet       00005", today, 10, 800, 100)},     // a little slow
        now, {});
    std::vector<std::string> seen;
    seen.reserve(judged.size());
    for (const node_health& n : judged) {
        seen.push_back(n.calls.node_text() + " " + state_name(n.state) + " " +
                       (n.reason ? judgement_name(*n.reason) : "-") + " " +
                       state_name(n.silence_state));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"00004 CRITICAL silence CRITICAL",
                                              "00002 CRITICAL slow OK", "00003 CRITICAL failing OK",
                                              "00005 WARNING slow OK", "00001 OK - OK"}));
    EXPECT_EQ(judged[0].quality.slow.state, link_state::critical);
}

} // namespace
} // namespace nethist
