/*
 * Checks the measurements behind a node's quality and the judgements made from them. The first
 * tests cover the parts: the median of rates, the rounding of a rate and the last ten calls, with
 * the collections also filled in two halves and joined, since a split must not change the result.
 * The later ones build a history from stretches of days with node_of, pass its tally, calls and
 * days to judge_quality, and compare the states, limits and measured values for slow, failing and
 * calling.
 */
#include "health/link_quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace nethist {
namespace {

// The defaults, 100 K in 5 minutes, make a session that does not count as failed, so a test names
// k and minutes just where it wants a failure.
call a_call(int day, int seconds, double cps, double k = 100, double minutes = 5) {
    call c;
    c.day = day;
    c.seconds = seconds;
    c.cps = cps;
    c.k_sent = k;
    c.minutes = minutes;
    return c;
}

TEST(RateSample, MedianOfAnyOrderAndAnySplit) {
    struct row {
        std::vector<std::uint16_t> rates;
        std::optional<double> median;
    };
    const row rows[] = {
        {{}, std::nullopt},
        {{1900}, 1900},
        {{300, 1900}, 1100}, // the middle two averaged
        {{2400, 960, 1200}, 1200},
        {{960, 960, 960, 2400}, 960},
        {{1, 9999, 9999, 5, 9999}, 9999},
    };
    for (const row& r : rows) {
        rate_sample whole;
        rate_sample first;
        rate_sample second;
        // Alternate rates go to the two halves, so neither holds a sorted or contiguous part of
        // the input. With no rates both are empty, and with one rate the second is, which covers
        // joining an empty sample.
        for (std::size_t i = 0; i < r.rates.size(); ++i) {
            whole.add(r.rates[i]);
            (i % 2 == 0 ? first : second).add(r.rates[i]);
        }
        first.join(second);
        EXPECT_EQ(whole.median(), r.median) << testing::PrintToString(r.rates);
        EXPECT_EQ(first.median(), r.median) << testing::PrintToString(r.rates);
        EXPECT_EQ(first.size(), r.rates.size());
    }
}

// Every rate distinct, in the order that makes each new one the least so far: the counts stay
// sorted by merges, and the median is that of the sorted rates.
TEST(RateSample, HostileOrderOfDistinctRates) {
    rate_sample sample;
    std::vector<std::uint16_t> rates;
    // The first round adds 9999 new rates, and the next two repeat them, so both inserting and
    // counting up are exercised. Of the 29997 sorted values the middle one, at index 14998, is
    // 5000.
    for (int round = 0; round < 3; ++round) {
        for (int rate = 9999; rate >= 1; --rate) {
            sample.add(static_cast<std::uint16_t>(rate));
            rates.push_back(static_cast<std::uint16_t>(rate));
        }
    }
    std::sort(rates.begin(), rates.end());
    // For an odd size both indexes are the same element, for an even one they are the middle two.
    // Dividing by 2.0 keeps a half that integer division would drop.
    const double expected = (rates[(rates.size() - 1) / 2] + rates[rates.size() / 2]) / 2.0;
    EXPECT_EQ(sample.median(), expected);
    EXPECT_EQ(sample.size(), rates.size());
}

// Zero and negative speeds give 0, fractions round to the nearest whole number, and 9999 is the
// ceiling.
TEST(RateOf, WholeCharactersPerSecondWithinTheField) {
    EXPECT_EQ(rate_of(0), 0);
    EXPECT_EQ(rate_of(-5), 0);
    EXPECT_EQ(rate_of(1419.6), 1420);
    EXPECT_EQ(rate_of(0.4), 0);
    EXPECT_EQ(rate_of(1e9), 9999);
}

std::vector<recent_call> sorted(std::span<const recent_call> calls) {
    std::vector<recent_call> v(calls.begin(), calls.end());
    std::sort(v.begin(), v.end());
    return v;
}

// The last ten by date and time, whatever the order they came in and however they were split.
TEST(RecentCalls, TheLastTenInAnyOrder) {
    std::vector<recent_call> calls;
    calls.reserve(41);
    for (int i = 0; i < 40; ++i) {
        // Three calls a day with rising seconds, so the list is built in time order and its tail
        // is the expected answer.
        calls.push_back({{1000 + i / 3, i * 100}, static_cast<std::uint16_t>(i), true, false});
    }
    calls.push_back(calls.back()); // the same second twice
    // Taken before any shuffle. It holds the calls 31 to 39 and the copy of 39, so a collection
    // that merged equal calls would fail here.
    std::vector<recent_call> last(calls.end() - 10, calls.end());
    // The fixed seed makes a failing order come back on the next run.
    std::mt19937 shuffle(7);
    for (int round = 0; round < 5; ++round) {
        recent_calls whole;
        recent_calls first;
        recent_calls second;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            whole.add(calls[i]);
            (i < calls.size() / 3 ? first : second).add(calls[i]);
        }
        first.join(second);
        EXPECT_EQ(sorted(whole.calls()), last);
        EXPECT_EQ(sorted(first.calls()), last);
        // Shuffling at the end of the round leaves the first round in time order.
        std::shuffle(calls.begin(), calls.end(), shuffle);
    }
}

// A node's calls: `days` days of `per_day` calls at `cps` each, moving `k` K each in `minutes`.
struct stretch {
    int days;
    int per_day;
    double cps;
    double k = 100;
    double minutes = 5;
};

// The tally with the two totals that judge_quality takes beside it.
struct judged_node {
    quality_tally tally;
    std::uint64_t calls = 0;
    std::size_t days = 0;
};

judged_node node_of(const std::vector<stretch>& history) {
    judged_node n;
    // The day runs on from one stretch to the next, so the last stretch in the list is the most
    // recent. Calls of one day start at 01:00, a minute apart.
    int day = day_number({2026, 9, 1});
    for (const stretch& s : history) {
        for (int d = 0; d < s.days; ++d, ++day) {
            for (int i = 0; i < s.per_day; ++i) {
                n.tally.add(a_call(day, 3600 + i * 60, s.cps, s.k, s.minutes));
                ++n.calls;
            }
            // A day without calls moves the date on but is not counted among the days with a call.
            n.days += s.per_day > 0 ? 1 : 0;
        }
    }
    return n;
}

// Limits with one of them fixed.
fixed_quality_limits fixed(std::optional<double> fixed_quality_limits::*limit, double value) {
    fixed_quality_limits limits;
    // The other limits stay unset, so their rules still follow the node's own history.
    limits.*limit = value;
    return limits;
}

TEST(Quality, EachRuleOnItsCases) {
    using enum link_state;
    struct row {
        const char* name;
        std::vector<stretch> history;
        fixed_quality_limits fixed;
        link_state slow, failing, calling;
    };
    const stretch usual{60, 1, 1900};
    std::vector<stretch> half_empty;
    // Good and empty calls alternate, so five of the last ten failed, the same share as in the
    // fifty before them: a node that has long been like this is not failing.
    for (int i = 0; i < 30; ++i) {
        half_empty.push_back({1, 1, 1900});
        half_empty.push_back({1, 1, 1900, 0});
    }
    // Most rows put a short change after sixty daily calls at 1900 cps. That usual speed gives
    // slow limits of 950 and 475, so 800 is a warning and 300 is critical. Four slow calls of ten
    // leave the median at 1900, hence ok. For failing, six of ten is above 0.5 and ten of ten
    // above 0.8. The rows "as always" show that a constant habit raises no alarm until a fixed
    // limit is given.
    const row rows[] = {
        {"steady", {usual, {10, 1, 1900}}, {}, ok, ok, ok},
        {"slow line below half", {usual, {10, 1, 800}}, {}, warning, ok, ok},
        {"slow line below a quarter", {usual, {10, 1, 300}}, {}, critical, ok, ok},
        {"one odd slow call", {usual, {1, 1, 300}}, {}, ok, ok, ok},
        {"four slow calls of ten", {usual, {4, 1, 300}}, {}, ok, ok, ok},
        {"slow against a fixed limit",
         {usual},
         fixed(&fixed_quality_limits::slow_warning, 2000),
         warning,
         ok,
         ok},
        {"slow since the window began", {{70, 1, 300}}, {}, ok, ok, ok},
        {"sessions that move nothing", {usual, {10, 1, 1900, 0}}, {}, ok, critical, ok},
        {"sessions broken off", {usual, {6, 1, 1900, 100, 0.5}}, {}, ok, warning, ok},
        {"two odd empty calls", {usual, {2, 1, 1900, 0}}, {}, ok, ok, ok},
        {"empty polls as always", {{70, 1, 0, 0, 0.3}}, {}, ok, ok, ok},
        {"half the calls empty, as always", half_empty, {}, ok, ok, ok},
        {"empty polls, a fixed limit",
         {{70, 1, 0, 0, 0.3}},
         fixed(&fixed_quality_limits::failing_critical, 0.9),
         ok,
         critical,
         ok},
        {"ten calls a night", {usual, {1, 10, 1900}}, {}, ok, ok, critical},
        {"five calls a day", {usual, {2, 5, 1900}}, {}, ok, ok, warning},
        {"one day of three calls", {usual, {1, 3, 1900}}, {}, ok, ok, ok},
        {"eight a day as always", {{30, 8, 1900}}, {}, ok, ok, ok},
        {"calling against a fixed limit",
         {{30, 8, 1900}},
         fixed(&fixed_quality_limits::calling_warning, 4),
         ok,
         ok,
         warning},
        {"too few calls to judge",
         {{4, 1, 0, 0}},
         fixed(&fixed_quality_limits::slow_warning, 2000),
         ok,
         ok,
         ok},
    };
    for (const row& r : rows) {
        const judged_node n = node_of(r.history);
        const node_quality q = judge_quality(n.tally, n.calls, n.days, r.fixed);
        EXPECT_EQ(q.slow.state, r.slow) << r.name;
        EXPECT_EQ(q.failing.state, r.failing) << r.name;
        EXPECT_EQ(q.calling.state, r.calling) << r.name;
        // std::max compares the enumerators, so link_state must be declared from best to worst.
        EXPECT_EQ(q.worst(), std::max({r.slow, r.failing, r.calling})) << r.name;
    }
}

TEST(Quality, WhatEachRuleMeasured) {
    // The last ten calls are the eight slow ones and the two empty ones, so each rule measures a
    // different part of the same history.
    const judged_node n = node_of({{60, 1, 1900}, {8, 1, 300}, {2, 1, 1900, 0}});
    const node_quality q = judge_quality(n.tally, n.calls, n.days, {});
    EXPECT_TRUE(q.judged);
    EXPECT_EQ(q.slow.usual, 1900);
    EXPECT_EQ(q.slow.recent, 300); // the two empty calls have no rate that counts
    ASSERT_TRUE(q.slow.limits);
    // Half and a quarter of the usual 1900.
    EXPECT_EQ(q.slow.limits->warning, 950);
    EXPECT_EQ(q.slow.limits->critical, 475);
    EXPECT_EQ(q.failing.recent_calls, 10U);
    EXPECT_EQ(q.failing.recent_failed, 2U);
    EXPECT_DOUBLE_EQ(q.failing.usual_share, 0); // of the 60 calls before the last ten
    EXPECT_DOUBLE_EQ(q.failing.limits.warning, 0.5);
    EXPECT_DOUBLE_EQ(q.failing.limits.critical, 0.8);
    EXPECT_EQ(q.calling.usual, 1);
    EXPECT_EQ(q.calling.recent, 1);
    EXPECT_EQ(q.calling.limits.warning, 3);
    EXPECT_EQ(q.calling.limits.critical, 6);

    // Four calls are too few to judge: the speeds are left without a value, which is not the same
    // as a speed of 0.
    const judged_node few = node_of({{4, 1, 1900}});
    const node_quality f = judge_quality(few.tally, few.calls, few.days, {});
    EXPECT_FALSE(f.judged);
    EXPECT_FALSE(f.slow.recent);
    EXPECT_FALSE(f.slow.usual);
}

TEST(Quality, JudgementNames) {
    // EXPECT_STREQ compares the characters, where EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(judgement_name(judgement::silence), "silence");
    EXPECT_STREQ(judgement_name(judgement::slow), "slow");
    EXPECT_STREQ(judgement_name(judgement::failing), "failing");
    EXPECT_STREQ(judgement_name(judgement::calling), "calling");
}

} // namespace
} // namespace nethist
