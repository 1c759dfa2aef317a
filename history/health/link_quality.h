// Link quality: whether a node's calls still carry what they carried, beside its silence.
//
// Only the node's calls in the window count. Its recent calls are the last ten of them, by date
// and time (all of them when it has fewer). A call moved data when it sent or received more than
// 0 K; it failed when it moved nothing both ways or lasted less than a minute. Three rules judge
// a node, each against the node's own history in the window, each OK, WARNING or CRITICAL:
//
// - slow: the recent throughput, the median rate (characters per second) of the recent calls that
//   moved data and have a rate, against the usual throughput, the median rate of all the window's
//   calls that moved data and have a rate. WARNING below half the usual, CRITICAL below a
//   quarter. Judged with at least 5 such recent calls, and 10 such calls in the window for the
//   usual; fixed limits in characters per second replace the usual's.
// - failing: the share of the recent calls that failed, against the share of the window's
//   earlier calls that failed (the usual share; 0 when there are none). WARNING from the larger
//   of 50% and the usual share and 25 points, CRITICAL from the larger of 80% and the usual
//   share and 50 points (a node that usually fails most of its calls is not judged worse for
//   it); at least 3 recent calls must have failed. Fixed limits replace these shares.
// - calling: the recent calls per calling day (the recent calls over the days they fell on)
//   against the usual (the window's calls over its days with a call). WARNING above the larger
//   of 3 and 3 times the usual, CRITICAL above the larger of 6 and 6 times the usual; fixed
//   limits in calls per calling day replace these.
//
// A node with fewer than 5 calls in the window is judged by none of them. The floors keep one
// odd call from setting a state: it moves no median of ten, and is no three failed calls.
//
// The tally keeps what the window needs and no more: per node the ten recent calls, a count of
// the failed calls, and the rates as counts of each distinct rate (a rate is a whole number of
// characters per second from 0 to 9999, so a node holds 10000 counts at most however many calls
// it made); each step is n log n at most on any order of calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "archive/call_record.h"
#include "calendar/calendar.h"

namespace nethist {

enum class link_state { ok = 0, warning = 1, critical = 2 };

// "OK", "WARNING", "CRITICAL"
const char* state_name(link_state state);

// The rate of a call as the tally keeps it: its characters per second rounded to a whole number,
// 0 to 9999.
std::uint16_t rate_of(double cps);

// A multiset of rates: each value added is counted, its median taken at the end.
class rate_sample {
  public:
    void add(std::uint16_t rate);
    void join(const rate_sample& other);
    std::uint64_t size() const {
        return size_;
    }
    // The middle rate, or the mean of the middle two; nothing when empty.
    std::optional<double> median() const;

  private:
    // The pending rates sorted and counted into `counted_`.
    void compact();

    std::vector<std::pair<std::uint16_t, std::uint64_t>> counted_; // ascending rates, each once
    std::vector<std::uint16_t> pending_;                           // added since the last compact
    std::uint64_t size_ = 0;
};

// A call as the recent calls keep it.
struct recent_call {
    date_time made;
    std::uint16_t rate = 0;
    bool moved = false;  // sent or received more than 0 K
    bool failed = false; // moved nothing, or lasted less than a minute

    friend bool operator==(const recent_call&, const recent_call&) = default;
    friend bool operator<(const recent_call& a, const recent_call& b) {
        return std::tie(a.made, a.rate, a.moved, a.failed) <
               std::tie(b.made, b.rate, b.moved, b.failed);
    }
};

inline constexpr std::size_t recent_call_count = 10;

// The last `recent_call_count` calls added, by date and time: the same calls whatever order they
// came in (calls of the same second are ordered by what they hold, so that any split into
// segments keeps the same ones).
class recent_calls {
  public:
    void add(const recent_call& c);
    void join(const recent_calls& other);
    std::span<const recent_call> calls() const {
        return {kept_.data(), size_};
    }

  private:
    std::array<recent_call, recent_call_count> kept_{};
    std::uint8_t size_ = 0;
    std::uint8_t oldest_ = 0; // the least of kept_ once it is full
};

// What a node's calls in the window hold for the judgement of its quality.
struct quality_tally {
    rate_sample rates; // of the calls that moved data and have a rate
    recent_calls recent;
    std::uint64_t failed = 0;

    // A call of the node in the window.
    void add(const call& c);
    void join(const quality_tally& other);
};

// A node's quality tally, made at its first call in the window: the many nodes of a segment of
// the archive without one (a worker's segment before the window) cost a pointer each, and the
// tallies that every call walks stay close together.
class quality_slot {
  public:
    quality_slot() = default;
    quality_slot(const quality_slot& other)
        : tally_(other.tally_ ? std::make_unique<quality_tally>(*other.tally_) : nullptr) {}
    quality_slot& operator=(const quality_slot& other) {
        if (this != &other) {
            tally_ = other.tally_ ? std::make_unique<quality_tally>(*other.tally_) : nullptr;
        }
        return *this;
    }
    quality_slot(quality_slot&&) noexcept = default;
    quality_slot& operator=(quality_slot&&) noexcept = default;
    ~quality_slot() = default;

    void add(const call& c);
    void join(const quality_slot& other);
    // The tally, empty for a node without a call in the window.
    const quality_tally& tally() const;

  private:
    std::unique_ptr<quality_tally> tally_;
};

// Fixed limits by option, each replacing the one the node's history sets.
struct fixed_quality_limits {
    std::optional<double> slow_warning; // characters per second
    std::optional<double> slow_critical;
    std::optional<double> failing_warning; // shares of the recent calls, 0 to 1
    std::optional<double> failing_critical;
    std::optional<double> calling_warning; // calls per calling day
    std::optional<double> calling_critical;

    bool any() const {
        return slow_warning || slow_critical || failing_warning || failing_critical ||
               calling_warning || calling_critical;
    }
};

// The limits of one rule: for slow the rates below which, for failing the shares from which, for
// calling the calls per day above which a node is WARNING and CRITICAL.
struct quality_limits {
    double warning = 0;
    double critical = 0;
};

inline constexpr std::size_t least_judged_calls = 5;   // in the window, for any rule
inline constexpr std::size_t least_recent_rates = 5;   // recent calls with a rate, for slow
inline constexpr std::uint64_t least_usual_rates = 10; // window calls with a rate, for slow
inline constexpr std::size_t least_failed_calls = 3;   // recent failed calls, for failing
inline constexpr double slow_warning_share = 0.5;      // of the usual throughput
inline constexpr double slow_critical_share = 0.25;
inline constexpr double least_failing_warning = 0.5;
inline constexpr double least_failing_critical = 0.8;
inline constexpr double failing_warning_above_usual = 0.25;
inline constexpr double failing_critical_above_usual = 0.5;
inline constexpr double calling_warning_times = 3; // the usual calls per calling day
inline constexpr double calling_critical_times = 6;
inline constexpr double least_calling_warning = 3; // calls per calling day
inline constexpr double least_calling_critical = 6;

struct slow_judgement {
    std::optional<double> usual;  // characters per second
    std::optional<double> recent; // nothing with fewer than least_recent_rates
    std::optional<quality_limits> limits;
    link_state state = link_state::ok;
};

struct failing_judgement {
    std::size_t recent_calls = 0;
    std::size_t recent_failed = 0;
    double usual_share = 0; // of the window's calls before the recent ones
    quality_limits limits;
    link_state state = link_state::ok;

    double share() const {
        return recent_calls == 0 ? 0 : static_cast<double>(recent_failed) / recent_calls;
    }
};

struct calling_judgement {
    double usual = 0;  // calls per calling day in the window
    double recent = 0; // of the recent calls
    quality_limits limits;
    link_state state = link_state::ok;
};

struct node_quality {
    bool judged = false; // least_judged_calls calls in the window at least
    slow_judgement slow;
    failing_judgement failing;
    calling_judgement calling;

    link_state worst() const;
};

// The quality of a node with `tally`, `window_calls` calls in the window on `calling_days` days.
node_quality judge_quality(const quality_tally& tally, std::uint64_t window_calls,
                           std::size_t calling_days, const fixed_quality_limits& fixed);

slow_judgement judge_slow(const quality_tally& tally, const fixed_quality_limits& fixed);
failing_judgement judge_failing(const quality_tally& tally, std::uint64_t window_calls,
                                const fixed_quality_limits& fixed);
calling_judgement judge_calling(const quality_tally& tally, std::uint64_t window_calls,
                                std::size_t calling_days, const fixed_quality_limits& fixed);

// The judgement that set a node's state: the worst of its silence and its three rules, the first
// of them in this order where two are as bad.
enum class judgement { silence, slow, failing, calling };

// "silence", "slow", "failing", "calling"
const char* judgement_name(judgement j);

} // namespace nethist
