// Judges the quality of each node's link: its throughput, its failed calls, its calls per day.
#include "health/link_quality.h"

#include <algorithm>
#include <cmath>

namespace nethist {

namespace {

using rate_counts = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

// Two ascending lists of counted rates as one.
rate_counts merged(const rate_counts& a, const rate_counts& b) {
    // Both lists must be ascending with each rate once, and the result is too: {10×2, 20×1} and
    // {10×1} give {10×3, 20×1}.
    rate_counts out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        // Each branch makes sure a list has not run out before reading from it, so the last branch
        // is reached only when both lists stand at the same rate.
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
            out.push_back(a[i++]);
        } else if (i == a.size() || b[j].first < a[i].first) {
            out.push_back(b[j++]);
        } else {
            out.emplace_back(a[i].first, a[i].second + b[j].second);
            ++i;
            ++j;
        }
    }
    return out;
}

// The rate at place `k` (from 0) of the rates in ascending order.
double rate_at(const rate_counts& counts, std::uint64_t k) {
    // Skips whole counts until the place falls inside one: with 10 counted twice and 20 once,
    // place 1 gives 10, and place 2 becomes 0 after the first count and gives 20.
    for (const auto& [rate, count] : counts) {
        if (k < count) {
            return rate;
        }
        k -= count;
    }
    // Reached only when `k` is not below the total count, as with an empty list.
    return 0;
}

} // namespace

const char* state_name(link_state state) {
    switch (state) {
    case link_state::warning:
        return "WARNING";
    case link_state::critical:
        return "CRITICAL";
    case link_state::ok:
        break;
    }
    return "OK";
}

std::uint16_t rate_of(double cps) {
    // Written as a negation so that a NaN, which compares false with everything, gives 0 as well.
    if (!(cps > 0)) {
        return 0;
    }
    // The cap comes before the cast, so the value always fits 16 bits. A positive speed below 0.5
    // rounds to 0, which the tally then treats as having no rate.
    return static_cast<std::uint16_t>(std::min(9999.0, std::round(cps)));
}

void rate_sample::add(std::uint16_t rate) {
    if (pending_.capacity() == 0) {
        pending_.reserve(32);
    }
    pending_.push_back(rate);
    // Counts pending rates as well, so size() is right without a compact.
    ++size_;
    // Sorting the pending rates only once there are as many as counted ones keeps each rate's
    // share of the work to a logarithm, however many distinct rates there are.
    if (pending_.size() >= std::max<std::size_t>(32, counted_.size())) {
        compact();
    }
}

void rate_sample::compact() {
    // Sorting puts equal rates side by side, which the counting loop relies on, and gives merged()
    // the ascending order it needs.
    std::sort(pending_.begin(), pending_.end());
    rate_counts counts;
    for (const std::uint16_t rate : pending_) {
        if (counts.empty() || counts.back().first != rate) {
            counts.emplace_back(rate, 0);
        }
        ++counts.back().second;
    }
    pending_.clear();
    counted_ = merged(counted_, counts);
}

void rate_sample::join(const rate_sample& other) {
    // The other sample may hold rates in both of its lists: its pending ones are compacted along
    // with these, its counted ones merged after. `other` stays as it was.
    pending_.insert(pending_.end(), other.pending_.begin(), other.pending_.end());
    compact();
    counted_ = merged(counted_, other.counted_);
    size_ += other.size_;
}

std::optional<double> rate_sample::median() const {
    if (size_ == 0) {
        // Without this return, `size_ - 1` below would wrap round to a huge place.
        return std::nullopt;
    }
    // Works on a copy, since pending rates must be counted first and this method is const.
    rate_sample all = *this;
    all.compact();
    // With 5 rates both places are 2, the middle one; with 4 they are 1 and 2, whose mean is
    // taken.
    const double lower = rate_at(all.counted_, (size_ - 1) / 2);
    const double upper = rate_at(all.counted_, size_ / 2);
    return (lower + upper) / 2;
}

void recent_calls::add(const recent_call& c) {
    // Calls fill the array in the order they come, and later ones overwrite the least, so calls()
    // is not sorted by time.
    if (size_ < kept_.size()) {
        kept_[size_++] = c;
    } else if (kept_[oldest_] < c) {
        kept_[oldest_] = c;
    } else {
        return;
    }
    // `oldest_` means something only once the array is full; it is first set when the last slot
    // fills, and found again after each replacement.
    if (size_ == kept_.size()) {
        oldest_ =
            static_cast<std::uint8_t>(std::min_element(kept_.begin(), kept_.end()) - kept_.begin());
    }
}

void recent_calls::join(const recent_calls& other) {
    // A call among the last ten of both sets together is among the last ten of its own, so the
    // kept calls are enough.
    for (const recent_call& c : other.calls()) {
        add(c);
    }
}

void quality_tally::add(const call& c) {
    recent_call r;
    r.made = {c.day, c.seconds};
    r.rate = rate_of(c.cps);
    r.moved = c.k_sent > 0 || c.k_received > 0;
    r.failed = !r.moved || c.minutes < 1;
    // A call that moved data in under a minute counts as failed, yet its rate still goes into the
    // sample.
    if (r.moved && r.rate > 0) {
        rates.add(r.rate);
    }
    failed += r.failed ? 1 : 0;
    recent.add(r);
}

void quality_tally::join(const quality_tally& other) {
    rates.join(other.rates);
    recent.join(other.recent);
    failed += other.failed;
}

void quality_slot::add(const call& c) {
    if (!tally_) {
        tally_ = std::make_unique<quality_tally>();
    }
    tally_->add(c);
}

void quality_slot::join(const quality_slot& other) {
    if (!other.tally_) {
        return;
    }
    if (!tally_) {
        tally_ = std::make_unique<quality_tally>(*other.tally_);
    } else {
        tally_->join(*other.tally_);
    }
}

const quality_tally& quality_slot::tally() const {
    // One empty tally shared by every slot without its own, so the returned reference stays valid
    // and nothing is allocated.
    static const quality_tally none;
    return tally_ ? *tally_ : none;
}

slow_judgement judge_slow(const quality_tally& tally, const fixed_quality_limits& fixed) {
    slow_judgement slow;
    rate_sample recent;
    for (const recent_call& c : tally.recent.calls()) {
        if (c.moved && c.rate > 0) {
            recent.add(c.rate);
        }
    }
    if (recent.size() >= least_recent_rates) {
        slow.recent = recent.median();
    }
    if (tally.rates.size() >= least_usual_rates) {
        slow.usual = tally.rates.median();
    }
    // With neither a usual rate nor a fixed limit there is nothing to compare with: `limits` stays
    // empty and the state OK.
    if (!slow.usual && !fixed.slow_warning && !fixed.slow_critical) {
        return slow;
    }
    // A limit neither the usual nor an option sets is 0: no rate is below it.
    const double usual = slow.usual.value_or(0);
    slow.limits = quality_limits{fixed.slow_warning.value_or(usual * slow_warning_share),
                                 fixed.slow_critical.value_or(usual * slow_critical_share)};
    // Both comparisons are strict. With a usual of 800 the limits are 400 and 200: a recent median
    // of 199 is CRITICAL, 200 is WARNING and 400 is OK.
    if (slow.recent && *slow.recent < slow.limits->critical) {
        slow.state = link_state::critical;
    } else if (slow.recent && *slow.recent < slow.limits->warning) {
        slow.state = link_state::warning;
    }
    return slow;
}

failing_judgement judge_failing(const quality_tally& tally, std::uint64_t window_calls,
                                const fixed_quality_limits& fixed) {
    failing_judgement failing;
    const std::span<const recent_call> recent = tally.recent.calls();
    failing.recent_calls = recent.size();
    failing.recent_failed = static_cast<std::size_t>(
        std::count_if(recent.begin(), recent.end(), [](const recent_call& c) { return c.failed; }));
    // The usual share is that of the window's earlier calls, so that a run of failed calls does
    // not make itself the usual.
    if (window_calls > failing.recent_calls) {
        failing.usual_share = static_cast<double>(tally.failed - failing.recent_failed) /
                              static_cast<double>(window_calls - failing.recent_calls);
    }
    // With 30 calls, 12 failed, and 7 of the recent ten failed, the usual share is 5/20 = 0.25 and
    // the limits are 0.5 and 0.8, so a share of 0.7 is WARNING. A usual share above 0.5 puts the
    // critical limit above 1, where no share reaches it.
    failing.limits = {
        fixed.failing_warning.value_or(
            std::max(least_failing_warning, failing.usual_share + failing_warning_above_usual)),
        fixed.failing_critical.value_or(
            std::max(least_failing_critical, failing.usual_share + failing_critical_above_usual))};
    // This floor holds for fixed limits too: 2 failed of 10 stays OK even with a fixed limit of
    // 0.1.
    if (failing.recent_failed >= least_failed_calls) {
        if (failing.share() >= failing.limits.critical) {
            failing.state = link_state::critical;
        } else if (failing.share() >= failing.limits.warning) {
            failing.state = link_state::warning;
        }
    }
    return failing;
}

calling_judgement judge_calling(const quality_tally& tally, std::uint64_t window_calls,
                                std::size_t calling_days, const fixed_quality_limits& fixed) {
    calling_judgement calling;
    if (calling_days > 0) {
        calling.usual = static_cast<double>(window_calls) / static_cast<double>(calling_days);
    }
    const std::span<const recent_call> recent = tally.recent.calls();
    std::size_t recent_days = 0;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // A day counts only at its first appearance. All earlier calls are searched because they
        // are not in order of time, which is cheap for ten at most.
        const bool seen =
            std::any_of(recent.begin(), recent.begin() + static_cast<long>(i),
                        [&](const recent_call& c) { return c.made.day == recent[i].made.day; });
        recent_days += seen ? 0 : 1;
    }
    if (recent_days > 0) {
        calling.recent = static_cast<double>(recent.size()) / static_cast<double>(recent_days);
    }
    // With a usual of 2 calls a day the limits are 6 and 12, so ten recent calls all on one day
    // are WARNING.
    calling.limits = {fixed.calling_warning.value_or(
                          std::max(least_calling_warning, calling_warning_times * calling.usual)),
                      fixed.calling_critical.value_or(std::max(
                          least_calling_critical, calling_critical_times * calling.usual))};
    if (calling.recent > calling.limits.critical) {
        calling.state = link_state::critical;
    } else if (calling.recent > calling.limits.warning) {
        calling.state = link_state::warning;
    }
    return calling;
}

link_state node_quality::worst() const {
    // Relies on the enumerators of link_state rising from OK to CRITICAL.
    return std::max({slow.state, failing.state, calling.state});
}

node_quality judge_quality(const quality_tally& tally, std::uint64_t window_calls,
                           std::size_t calling_days, const fixed_quality_limits& fixed) {
    node_quality quality;
    quality.slow = judge_slow(tally, fixed);
    quality.failing = judge_failing(tally, window_calls, fixed);
    quality.calling = judge_calling(tally, window_calls, calling_days, fixed);
    quality.judged = window_calls >= least_judged_calls;
    // Only the states are reset; the medians, shares and limits worked out above remain in the
    // result.
    if (!quality.judged) {
        quality.slow.state = link_state::ok;
        quality.failing.state = link_state::ok;
        quality.calling.state = link_state::ok;
    }
    return quality;
}

const char* judgement_name(judgement j) {
    switch (j) {
    case judgement::slow:
        return "slow";
    case judgement::failing:
        return "failing";
    case judgement::calling:
        return "calling";
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case judgement::silence:
        break;
    }
    return "silence";
}

} // namespace nethist
