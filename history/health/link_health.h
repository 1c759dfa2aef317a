// Link health: how long each node has been silent, against its own rhythm of calls, and the
// quality of its calls (link_quality.h); the node's state is the worse of the two.
//
// Every node with a call up to the end of the window is judged, however long ago its last call
// was: the window only sets the rhythm. A node's usual interval is the median, in days, of the
// gaps between its consecutive days with a call in the window; with fewer than 3 such days (none
// for a node silent since before the window) it is not known. Its silence is the time from its
// last call to now; a node silent for longer than the days to forget is left out. It is WARNING
// when the silence exceeds the warning limit, CRITICAL when it exceeds the critical limit,
// otherwise OK. The limits follow the node's rhythm, 2 and 4 times its usual interval but at least
// 2 and 7 days (2 and 7 days when the interval is not known), unless fixed limits are given for
// every node.
//
// Times are the archive's own (date_time): local times of the machine, ordered as they are. A
// span between two of them (a silence) is the difference of their instants under the machine's
// time zone, so that it counts the seconds that passed across a change to or from summer time; a
// local time that such a change skips or repeats is read with the offset from UTC in force before
// the change (a repeated time is its earlier instant). Days of the calendar stay calendar days.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/call_record.h"
#include "calendar/calendar.h"
#include "health/link_quality.h"

namespace nethist {

// The calls judged: from the first day's midnight up to `end`, inclusive.
struct health_window {
    int first_day = 0;
    date_time end;

    bool holds(date_time m) const {
        return m.day >= first_day && m <= end;
    }
};

// Without --from the window begins this many days up to now, today counted.
inline constexpr int default_window_days = 90;

// The window of a run at `now`: from `first_day` (or the 90 days up to now, today the last of
// them) to the end of `last_day` or to now, whichever comes first. A call after now is never
// judged: it had not been made at that moment.
health_window window_for(std::optional<int> first_day, std::optional<int> last_day, date_time now);

// The median gap between consecutive days of `call_days` (ascending, each day once); nothing for
// fewer than 3 days.
std::optional<double> usual_interval(std::span<const int> call_days);

// --warn and --crit: limits in days for every node, each replacing the one of the rhythm.
struct fixed_limits {
    std::optional<double> warning;
    std::optional<double> critical;
};

struct health_limits {
    double warning = 0; // days
    double critical = 0;
};

inline constexpr double least_warning_days = 2;
inline constexpr double least_critical_days = 7;

health_limits limits_for(std::optional<double> interval, const fixed_limits& fixed);

// The state of a node silent for `silence_seconds`: the critical limit is looked at first, so a
// fixed warning limit above the critical one leaves a node OK or CRITICAL.
link_state state_for(std::int64_t silence_seconds, const health_limits& limits);

// What a run gathered of one node's calls.
struct node_tally {
    node_key node{};
    std::vector<int> days; // days with a call in the window, ascending, each once
    date_time last;        // the last call up to the end of the window, in it or before it
    // Calls in the window.
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    // Over the whole archive up to the end of the window: counts that only grow from one run to
    // the next.
    std::uint64_t archive_calls_to = 0;
    std::uint64_t archive_calls_from = 0;
    double archive_k_sent = 0;
    double archive_k_received = 0;
    quality_slot quality; // of the calls in the window

    std::uint64_t calls() const {
        return calls_to + calls_from;
    }
    std::uint64_t archive_calls() const {
        return archive_calls_to + archive_calls_from;
    }
    // The calls of `from` counted with these (the counts and the quality: not its days nor its
    // last call).
    void add_counts(const node_tally& from);
    // The network name without the spaces after it, and the five characters of the node.
    std::string network() const;
    std::string node_text() const;
};

struct node_health {
    node_tally calls;
    std::string network; // the name as the outputs show it (UTF-8): the run decodes calls.network()
    std::string node;    // the node field as the outputs show it: the run decodes calls.node_text()
    std::optional<double> interval; // days
    std::int64_t silence_seconds = 0;
    health_limits limits;
    link_state silence_state = link_state::ok;
    node_quality quality;
    link_state state = link_state::ok; // the worst of the silence's and the quality's
    std::optional<judgement> reason;   // what set a state worse than OK

    double silence_days() const {
        return static_cast<double>(silence_seconds) / seconds_per_day;
    }
};

// The instants of local times: the Unix time of a moment of the machine's local time (daylight
// saving time as the local rules have it on that date, right to 2079 on a 32-bit system too). The
// offset from UTC of a day without a change of the clocks is worked out once, so that many nodes
// cost one lookup each.
class local_instants {
  public:
    // Nothing where the C library cannot tell.
    std::optional<std::int64_t> of(date_time m);
    // The seconds from `from` to `to`: the difference of their instants, or of their clock times
    // where an instant cannot be told.
    std::int64_t seconds_between(date_time from, date_time to);

  private:
    // Day number -> how far the local clock is ahead of UTC all that day; nothing for a day in
    // which the clocks change.
    std::map<int, std::optional<std::int64_t>> day_offsets_;
};

node_health judge_node(node_tally calls, date_time now, const fixed_limits& fixed,
                       local_instants& instants, const fixed_quality_limits& quality = {});

// --forget: a node silent for longer than this many days is left out of every output, so that a
// node gone for good stops being reported some day; 0 never forgets.
inline constexpr int default_forget_days = 365;

// True when a node silent for `silence_seconds` is forgotten after `forget_days` (0: never).
bool is_forgotten(std::int64_t silence_seconds, int forget_days);

// The local time `seconds` before `now`, counted in seconds that pass (in clock time where the
// instants cannot be told).
date_time local_time_before(date_time now, std::int64_t seconds);

// Every node judged and not forgotten, worst first: CRITICAL before WARNING before OK, the
// longest silence first within a state, then in the report's order (network name, then node).
std::vector<node_health> judge_nodes(std::vector<node_tally> nodes, date_time now,
                                     const fixed_limits& fixed,
                                     int forget_days = default_forget_days,
                                     const fixed_quality_limits& quality = {});

// The Unix time of a moment of the machine's local time, as local_instants gives it, worked out
// alone.
std::optional<std::int64_t> unix_time_of_local(date_time m);

// What the run saw of the whole archive.
struct archive_counts {
    std::uint64_t records = 0;     // whole records (sixty bytes that lost their place are none)
    std::uint64_t calls = 0;       // records that are calls with a real date and time
    std::uint64_t bad_stamps = 0;  // calls whose date or time is no real one, left out
    std::uint64_t torn_bytes = 0;  // bytes after the last whole record, left out
    std::uint64_t lost_places = 0; // stretches of sixty bytes that lost their place, left out
};

// The state that the rule `j` gives the node.
link_state state_of(const node_health& n, judgement j);

// The judgement of a run, for every output.
struct health_report {
    date_time now;
    health_window window;
    fixed_limits fixed;
    fixed_quality_limits quality_fixed;
    int forget_days = default_forget_days;
    std::vector<node_health> nodes; // worst first, none forgotten
    std::size_t forgotten = 0;      // nodes heard but left out, silent for over forget_days
    archive_counts archive;

    std::size_t count(link_state state) const;
    // The nodes that the rule `j` judges worse than OK, whatever set their state.
    std::size_t count(judgement j) const;
    link_state worst() const; // OK when there are no nodes
};

} // namespace nethist
