// Implementation details: every distinct node (network name and node number) gets a small number
// from one hash table, shared by the workers. A worker looks its calls' nodes up there while it
// reads a block, and puts a node it does not find in a small table of its own; at the end of its
// segment the new nodes join the shared table. The shared table changes only then, under an
// exclusive lock, and is read under a shared one: most segments add no node, so the workers read
// it side by side. A node's calls within one segment are always totalled in one place, the
// worker's entry for the number it found or for its own new one, so every sum comes out the same
// whatever the other workers did meanwhile.
//
// Memory grows with the number of distinct nodes (and of groups), never with the number of calls:
// a node costs its key in a table slot of 24 bytes (a slot in two to four kept free), what the
// summary keeps of it (4 to 8 bytes for the time groupings, its totals for the network and node
// groupings) and the same again in each worker for its segment.
//
// Distinct nodes per time group are counted for hours and weekdays with a bit per group for
// every node. For years, months and days each node remembers the latest group it was counted in:
// a call in a later group is a new one for that group, and netcollect appends calls in time order,
// so that is every call. A segment counts its own from its first call of each node, and where that
// call is in the group that the segments before it ended with, that group counted the node
// already. Only when a node has a call in an earlier group than its latest (an archive out of time
// order) is that not enough; then the calls are read again, in as many passes as it takes to count
// them in a bit table of at most 1 MiB: a window of groups per pass, a bit per group and node.
#include "summary/summary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

#include "archive/calendar.h"

namespace nethist {

namespace {

constexpr std::size_t recount_budget_bits = std::size_t{8} << 20;
// The workers of a summary together keep at most about this much for their numbers of the
// distinct nodes: 12 workers of a month summary up to some 20000 nodes, 2 of a node summary up
// to some 13000.
constexpr std::size_t worker_budget_bytes = std::size_t{2} << 20;

constexpr std::array<std::string_view, 8> grouping_names = {"year", "month",   "week",    "day",
                                                            "hour", "weekday", "network", "node"};

constexpr std::array<const char*, 7> weekday_names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

// Number of every distinct node key, in the order first seen. The keys are held in the slots of
// an open-addressing table themselves, as three words, so that finding a node (once for every
// call) reads one place of memory.
class node_index {
  public:
    static constexpr std::uint32_t absent = UINT32_MAX;

    // The number of the key, or absent; the table is left as it is.
    std::uint32_t find(const node_key& key) const {
        const packed_key k = packed(key);
        for (std::size_t slot = slot_of(k);; slot = (slot + 1) & mask_) {
            const entry& e = slots_[slot];
            if (e.id == 0) {
                return absent;
            }
            if (e.a == k.a && e.b == k.b && e.c == k.c) {
                return e.id - 1;
            }
        }
    }
    // The number of the key, which gets the next number when it is new.
    std::uint32_t id_of(const node_key& key) {
        const packed_key k = packed(key);
        for (std::size_t slot = slot_of(k);; slot = (slot + 1) & mask_) {
            entry& e = slots_[slot];
            if (e.id == 0) {
                return added(k, slot);
            }
            if (e.a == k.a && e.b == k.b && e.c == k.c) {
                return e.id - 1;
            }
        }
    }
    std::size_t size() const {
        return slot_of_id_.size();
    }
    bool empty() const {
        return slot_of_id_.empty();
    }
    // Memory in use, in table slots.
    std::size_t capacity() const {
        return slots_.size();
    }
    node_key key(std::uint32_t id) const {
        const entry& k = slots_[slot_of_id_[id]];
        node_key key{};
        std::memcpy(key.data(), &k.a, 8);
        std::memcpy(key.data() + 8, &k.b, 8);
        std::memcpy(key.data() + 16, &k.c, 4);
        return key;
    }

  private:
    struct packed_key {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint32_t c = 0;
    };
    struct entry {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint32_t c = 0;
        std::uint32_t id = 0; // id + 1, or 0 for a free slot
    };
    static_assert(sizeof(node_key) == 20 && sizeof(entry) == 24);

    static packed_key packed(const node_key& key) {
        packed_key k;
        std::memcpy(&k.a, key.data(), 8);
        std::memcpy(&k.b, key.data() + 8, 8);
        std::memcpy(&k.c, key.data() + 16, 4);
        return k;
    }
    template <typename Key> std::size_t slot_of(const Key& k) const {
        const std::uint64_t h =
            (k.a * 0x9E3779B97F4A7C15u) ^ ((k.b + k.c) * 0xC2B2AE3D27D4EB4Fu) ^ (k.c << 7);
        return static_cast<std::size_t>((h ^ (h >> 29)) * 0xD6E8FEB86659FD93u >> 20) & mask_;
    }
    std::uint32_t added(const packed_key& k, std::size_t slot) {
        const auto id = static_cast<std::uint32_t>(slot_of_id_.size());
        if ((slot_of_id_.size() + 1) * 4 > slots_.size() * 3) {
            grow();
            return id_of_new(k);
        }
        slots_[slot] = {k.a, k.b, k.c, id + 1};
        slot_of_id_.push_back(static_cast<std::uint32_t>(slot));
        return id;
    }

  public:
    // Empty again, keeping the table's size.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), entry{});
        slot_of_id_.clear();
    }

  private:
    std::uint32_t id_of_new(const packed_key& k) {
        std::size_t slot = slot_of(k);
        while (slots_[slot].id != 0) {
            slot = (slot + 1) & mask_;
        }
        const auto id = static_cast<std::uint32_t>(slot_of_id_.size());
        slots_[slot] = {k.a, k.b, k.c, id + 1};
        slot_of_id_.push_back(static_cast<std::uint32_t>(slot));
        return id;
    }
    void grow() {
        std::vector<entry> old(slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const entry& e : old) {
            if (e.id != 0) {
                std::size_t slot = slot_of(e);
                while (slots_[slot].id != 0) {
                    slot = (slot + 1) & mask_;
                }
                slots_[slot] = e;
                slot_of_id_[e.id - 1] = static_cast<std::uint32_t>(slot);
            }
        }
    }

    std::vector<entry> slots_ = std::vector<entry>(1024);
    std::size_t mask_ = 1023;
    std::vector<std::uint32_t> slot_of_id_; // where the key of every id is
};

struct totals {
    double k_sent = 0;
    double k_received = 0;
    double cps_sum = 0;
    double tenths_to = 0; // minutes to, in tenths
    double tenths_from = 0;
    std::uint64_t cps_calls = 0;
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    std::uint64_t nodes = 0;
    int first_day = INT_MAX;
    int last_day = INT_MIN;

    // Without a branch on the call's fields (the direction and whether it had a rate are as good
    // as random): adding 0 to a sum of tenths leaves it as it was, bit for bit, unless the sum is
    // -0, which a sum that starts at +0 and adds tenths of 0 or more never is; and any other sum
    // keeps its value, so each sum is the one adding only its own calls gives.
    void add(const call& c, double tenths) {
        k_sent += c.k_sent;
        k_received += c.k_received;
        cps_sum += c.cps;
        cps_calls += static_cast<std::uint64_t>(c.cps != 0);
        const auto to = static_cast<std::uint64_t>(c.to_call);
        tenths_to += c.to_call ? tenths : 0.0;
        tenths_from += c.to_call ? 0.0 : tenths;
        calls_to += to;
        calls_from += 1 - to;
        first_day = std::min(first_day, c.day);
        last_day = std::max(last_day, c.day);
    }
    // Everything but the distinct nodes, which do not add up.
    void add(const totals& t) {
        k_sent += t.k_sent;
        k_received += t.k_received;
        cps_sum += t.cps_sum;
        tenths_to += t.tenths_to;
        tenths_from += t.tenths_from;
        cps_calls += t.cps_calls;
        calls_to += t.calls_to;
        calls_from += t.calls_from;
        first_day = std::min(first_day, t.first_day);
        last_day = std::max(last_day, t.last_day);
    }
};

summary_row row_of(const totals& t, std::string label) {
    summary_row row;
    row.label = std::move(label);
    row.calls_to = t.calls_to;
    row.calls_from = t.calls_from;
    row.k_sent = t.k_sent;
    row.k_received = t.k_received;
    row.minutes_to = t.tenths_to / 10;
    row.minutes_from = t.tenths_from / 10;
    row.cps_average = t.cps_sum / static_cast<double>(t.cps_calls > 0 ? t.cps_calls : 1);
    row.cps_sum = t.cps_sum;
    row.rated_calls = t.cps_calls;
    row.nodes = t.nodes;
    if (t.first_day <= t.last_day) {
        row.first_date = iso_date_of_day(t.first_day);
        row.last_date = iso_date_of_day(t.last_day);
    }
    return row;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

int group_key(grouping by, const call& c) {
    switch (by) {
    case grouping::year:
        return c.date.year;
    case grouping::month:
        return c.date.year * 12 + c.date.month - 1;
    case grouping::week:
        return c.day - weekday_of_day(c.day); // its Monday
    case grouping::day:
        return c.day;
    case grouping::hour:
        return c.seconds / 3600;
    case grouping::weekday:
        return weekday_of_day(c.day);
    case grouping::network:
    case grouping::node:
        break;
    }
    return 0;
}

std::string group_label(grouping by, int key) {
    char text[32];
    switch (by) {
    case grouping::year:
        std::snprintf(text, sizeof text, "%04d", key);
        return text;
    case grouping::month:
        std::snprintf(text, sizeof text, "%04d-%02d", key / 12, key % 12 + 1);
        return text;
    case grouping::week:
        return iso_week_text(iso_week_of_day(key));
    case grouping::day:
        return iso_date_of_day(key);
    case grouping::hour:
        std::snprintf(text, sizeof text, "%02d:00-%02d:59", key, key);
        return text;
    case grouping::weekday:
        return weekday_names[static_cast<std::size_t>(key)];
    case grouping::network:
    case grouping::node:
        break;
    }
    return {};
}

bool key_less(const node_key& a, const node_key& b) {
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
}

// What a node did in one worker's segment, by years, months or days.
struct node_in_segment {
    int first = INT_MIN;  // the group of its first call; INT_MIN: no call
    int latest = INT_MIN; // the latest group it was counted in
};

// A worker's totals of its current segment, in cache lines of its own.
struct alignas(64) segment_part {
    node_index new_nodes;                    // the nodes that the shared table did not have
    std::vector<node_in_segment> known;      // by the shared table's number
    std::vector<node_in_segment> fresh;      // by the number in new_nodes
    std::vector<std::uint32_t> known_groups; // hours, weekdays: a bit for each group with a call
    std::vector<std::uint32_t> fresh_groups;
    std::vector<totals> known_totals; // network and node groupings
    std::vector<totals> fresh_totals;
    std::map<int, totals> groups; // time groupings
    totals* cached = nullptr;     // the group of the call before
    int cached_key = 0;
    bool out_of_order = false;
};

// A node's number for a call of a worker's segment: in the worker's own table of new nodes
// (`fresh`) or in the shared one. The worker holds the shared table under a shared lock, or alone
// (`alone`), when it adds the nodes it does not find to the shared table itself.
struct node_number {
    std::uint32_t id;
    bool fresh;
};

node_number number_of(segment_part& part, node_index& shared, bool alone, const node_key& key) {
    if (!part.new_nodes.empty()) {
        const std::uint32_t id = part.new_nodes.find(key);
        if (id != node_index::absent) {
            return {id, true};
        }
    }
    const std::uint32_t id = alone ? shared.id_of(key) : shared.find(key);
    if (id == node_index::absent) {
        return {part.new_nodes.id_of(key), true};
    }
    return {id, false};
}

// A call of a worker's segment, its node's number found. The grouping and the choice of minutes
// are template arguments: the work for every call has no branch on them.
template <grouping By, bool Rounded>
void add_to_part(segment_part& part, const call& c, node_number node) {
    const double tenths = Rounded ? c.rounded_minutes * 10 : c.minutes_tenths;
    const std::uint32_t id = node.id;
    const bool fresh = node.fresh;
    if constexpr (!is_time_grouping(By)) {
        std::vector<totals>& per_node = fresh ? part.fresh_totals : part.known_totals;
        if (id >= per_node.size()) {
            per_node.resize(id + 1);
        }
        per_node[id].add(c, tenths);
    } else {
        const int key = group_key(By, c);
        if (part.cached == nullptr || key != part.cached_key) {
            part.cached = &part.groups[key];
            part.cached_key = key;
        }
        part.cached->add(c, tenths);
        if constexpr (By == grouping::hour || By == grouping::weekday) {
            std::vector<std::uint32_t>& per_node = fresh ? part.fresh_groups : part.known_groups;
            if (id >= per_node.size()) {
                per_node.resize(id + 1);
            }
            per_node[id] |= std::uint32_t{1} << key;
            return;
        }
        std::vector<node_in_segment>& per_node = fresh ? part.fresh : part.known;
        if (id >= per_node.size()) {
            per_node.resize(id + 1);
        }
        node_in_segment& n = per_node[id];
        if (n.latest == INT_MIN) {
            n.first = key;
            n.latest = key;
            ++part.cached->nodes;
        } else if (key > n.latest) {
            n.latest = key;
            ++part.cached->nodes;
        } else if (key < n.latest) {
            part.out_of_order = true;
        }
    }
}

// The grouping and the choice of minutes as types, whose `value` a generic lambda reads as a
// constant.
template <grouping By> using grouping_tag = std::integral_constant<grouping, By>;

// Calls visit(grouping_tag<by>{}, std::bool_constant<rounded>{}): the work for every call is
// compiled once for each grouping and choice of minutes.
template <typename Visit> auto with_grouping(grouping by, bool rounded, Visit&& visit) {
    const auto pick = [&](auto by_tag) {
        return rounded ? visit(by_tag, std::true_type{}) : visit(by_tag, std::false_type{});
    };
    switch (by) {
    case grouping::year:
        return pick(grouping_tag<grouping::year>{});
    case grouping::month:
        return pick(grouping_tag<grouping::month>{});
    case grouping::week:
        return pick(grouping_tag<grouping::week>{});
    case grouping::day:
        return pick(grouping_tag<grouping::day>{});
    case grouping::hour:
        return pick(grouping_tag<grouping::hour>{});
    case grouping::weekday:
        return pick(grouping_tag<grouping::weekday>{});
    case grouping::network:
        return pick(grouping_tag<grouping::network>{});
    case grouping::node:
        break;
    }
    return pick(grouping_tag<grouping::node>{});
}

} // namespace

struct segmented_summary::state {
    grouping by;
    bool rounded;
    std::vector<segment_part> parts; // one for each worker

    std::shared_mutex nodes_lock; // the workers read `nodes` while end_segment adds to it
    node_index nodes;
    std::map<int, totals> groups;
    std::vector<int> latest_group;      // years, months, days: the latest group of every node
    std::vector<std::uint32_t> seen_in; // hours, weekdays: a bit per group, for every node
    std::deque<totals> per_node;        // network and node groupings; grows without copies
    bool out_of_order = false;
    std::atomic<bool> first_ended{false}; // until the first segment ends, worker 0 is alone
    std::atomic<unsigned> worker_limit{1};

    // The bytes a worker keeps for each node of the shared table.
    std::size_t worker_bytes_per_node() const {
        if (by == grouping::hour || by == grouping::weekday) {
            return sizeof(std::uint32_t);
        }
        return is_time_grouping(by) ? sizeof(node_in_segment) : sizeof(totals);
    }

    // The hours or weekdays of one node in a segment, which had the number `id` in the shared
    // table.
    void add_node(std::uint32_t id, std::uint32_t groups_of_node) {
        std::uint32_t added = groups_of_node & ~seen_in[id];
        seen_in[id] |= groups_of_node;
        for (; added != 0; added &= added - 1) {
            ++groups[std::countr_zero(added)].nodes;
        }
    }
    // The years, months or days of one node in a segment.
    void add_node(std::uint32_t id, const node_in_segment& n) {
        int& latest = latest_group[id];
        if (latest == n.first) {
            --groups[n.first].nodes; // counted in the segment before
        } else if (latest > n.first) {
            out_of_order = true;
        }
        latest = std::max(latest, n.latest);
    }

    void end_segment(segment_part& part) {
        first_ended = true;
        std::vector<std::uint32_t> shared_id(part.new_nodes.size());
        if (!part.new_nodes.empty()) {
            const std::unique_lock<std::shared_mutex> lock(nodes_lock);
            for (std::uint32_t id = 0; id < shared_id.size(); ++id) {
                shared_id[id] = nodes.id_of(part.new_nodes.key(id));
            }
        }
        for (const auto& [key, t] : part.groups) {
            totals& group = groups[key];
            group.add(t);
            group.nodes += t.nodes;
        }
        if (is_time_grouping(by)) {
            latest_group.resize(nodes.size(), INT_MIN);
            seen_in.resize(nodes.size(), 0);
            for (std::uint32_t id = 0; id < part.known.size(); ++id) {
                if (part.known[id].latest != INT_MIN) {
                    add_node(id, part.known[id]);
                }
            }
            for (std::uint32_t id = 0; id < part.fresh.size(); ++id) {
                add_node(shared_id[id], part.fresh[id]);
            }
            for (std::uint32_t id = 0; id < part.known_groups.size(); ++id) {
                if (part.known_groups[id] != 0) {
                    add_node(id, part.known_groups[id]);
                }
            }
            for (std::uint32_t id = 0; id < part.fresh_groups.size(); ++id) {
                add_node(shared_id[id], part.fresh_groups[id]);
            }
        } else {
            per_node.resize(nodes.size());
            for (std::uint32_t id = 0; id < part.known_totals.size(); ++id) {
                per_node[id].add(part.known_totals[id]);
            }
            for (std::uint32_t id = 0; id < part.fresh_totals.size(); ++id) {
                per_node[shared_id[id]].add(part.fresh_totals[id]);
            }
        }
        out_of_order = out_of_order || part.out_of_order;

        // As many workers go on as keep their numbers of the nodes within a budget; the part of
        // one that stops gives its memory back.
        const std::size_t worker_bytes =
            std::max<std::size_t>(nodes.size(), 1) * worker_bytes_per_node();
        const auto fit = static_cast<unsigned>(
            std::clamp<std::size_t>(worker_budget_bytes / worker_bytes, 1, parts.size()));
        if (fit < worker_limit) {
            worker_limit = fit;
        }
        if (static_cast<std::size_t>(&part - parts.data()) >= worker_limit) {
            part = segment_part();
            return;
        }

        // The part empty again for the worker's next segment; a table of new nodes grown large
        // (in the first segments, where every node is new) is given back.
        part.groups.clear();
        part.cached = nullptr;
        part.out_of_order = false;
        std::fill(part.known.begin(), part.known.end(), node_in_segment{});
        std::fill(part.known_groups.begin(), part.known_groups.end(), 0);
        std::fill(part.known_totals.begin(), part.known_totals.end(), totals{});
        part.fresh.clear();
        part.fresh_groups.clear();
        part.fresh_totals.clear();
        if (part.new_nodes.capacity() > 4096) {
            part.new_nodes = node_index();
            part.fresh.shrink_to_fit();
            part.fresh_groups.shrink_to_fit();
            part.fresh_totals.shrink_to_fit();
        } else {
            part.new_nodes.clear();
        }
    }

    // Counts the distinct nodes of every time group afresh, reading the calls again.
    bool recount(const call_source& source) {
        std::vector<int> keys;
        std::vector<totals*> counted;
        for (auto& [key, t] : groups) {
            keys.push_back(key);
            counted.push_back(&t);
            t.nodes = 0;
        }
        const std::size_t node_count = std::max<std::size_t>(nodes.size(), 1);
        const std::size_t window = std::max<std::size_t>(recount_budget_bits / node_count, 1);
        std::vector<std::uint64_t> bits;
        for (std::size_t first = 0; first < keys.size(); first += window) {
            const std::size_t count = std::min(window, keys.size() - first);
            bits.assign((count * node_count + 63) / 64, 0);
            const bool read = source([&](const call& c) {
                const int key = group_key(by, c);
                const auto at = std::lower_bound(keys.begin(), keys.end(), key);
                const auto index = static_cast<std::size_t>(at - keys.begin());
                if (at == keys.end() || *at != key || index < first || index >= first + count) {
                    return;
                }
                const std::uint32_t id = nodes.find(c.node);
                if (id == node_index::absent) {
                    return; // not a call of the first reading
                }
                const std::size_t bit = (index - first) * node_count + id;
                const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
                if ((bits[bit / 64] & mask) == 0) {
                    bits[bit / 64] |= mask;
                    ++counted[index]->nodes;
                }
            });
            if (!read) {
                return false;
            }
        }
        return true;
    }

    summary finish() const {
        summary result;
        result.by = by;
        result.rounded = rounded;
        totals all;
        if (is_time_grouping(by)) {
            result.rows.reserve(groups.size());
            for (const auto& [key, t] : groups) {
                result.rows.push_back(row_of(t, group_label(by, key)));
                all.add(t);
            }
        } else if (by == grouping::network) {
            std::map<std::string, totals> networks;
            for (std::uint32_t id = 0; id < per_node.size(); ++id) {
                const node_key key = nodes.key(id);
                totals& t = networks[std::string(key.data(), record_layout::network.width)];
                t.add(per_node[id]);
                ++t.nodes;
                all.add(per_node[id]);
            }
            for (const auto& [name, t] : networks) {
                result.rows.push_back(row_of(t, trimmed(name)));
            }
        } else {
            std::vector<std::uint32_t> order(per_node.size());
            for (std::uint32_t id = 0; id < order.size(); ++id) {
                order[id] = id;
                all.add(per_node[id]);
            }
            std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
                return key_less(nodes.key(a), nodes.key(b));
            });
            result.rows.reserve(order.size());
            for (const std::uint32_t id : order) {
                const node_key key = nodes.key(id);
                const std::string_view name(key.data(), record_layout::network.width);
                const std::string_view number(key.data() + record_layout::network.width,
                                              record_layout::node.width);
                summary_row row = row_of(per_node[id], std::string(number));
                row.network = trimmed(name);
                result.rows.push_back(std::move(row));
            }
        }
        all.nodes = nodes.size();
        result.totals = row_of(all, "Grand Totals");
        return result;
    }
};

segmented_summary::segmented_summary(grouping by, bool rounded, unsigned workers)
    : state_(std::make_unique<state>()) {
    state_->by = by;
    state_->rounded = rounded;
    state_->parts.resize(std::max(workers, 1u));
    state_->worker_limit = static_cast<unsigned>(state_->parts.size());
}

segmented_summary::~segmented_summary() = default;

record_tally segmented_summary::add_records(unsigned worker, std::span<const char> records,
                                            const selection& select) {
    segment_part& part = state_->parts[worker];
    const bool alone = !state_->first_ended;
    std::shared_lock<std::shared_mutex> shared_lock(state_->nodes_lock, std::defer_lock);
    std::unique_lock<std::shared_mutex> own_lock(state_->nodes_lock, std::defer_lock);
    if (alone) {
        own_lock.lock();
    } else {
        shared_lock.lock();
    }
    node_index& shared = state_->nodes;
    return with_grouping(
        state_->by, state_->rounded, [&](auto by_tag, auto rounded_tag) -> record_tally {
            constexpr grouping By = decltype(by_tag)::value;
            constexpr bool Rounded = decltype(rounded_tag)::value;
            // The numbers of the shared table's nodes all have their place before the calls.
            if constexpr (By == grouping::hour || By == grouping::weekday) {
                part.known_groups.resize(shared.size());
            } else if constexpr (is_time_grouping(By)) {
                part.known.resize(shared.size());
            } else {
                part.known_totals.resize(shared.size());
            }
            // The nodes of a batch of calls are looked up one after the other before their
            // calls are added: the lookups do not wait for one another, so that the memory
            // reads of the table (mostly misses of the cache) overlap.
            constexpr std::size_t batch_size = 32;
            std::array<call, batch_size> batch{};
            std::array<node_number, batch_size> numbers{};
            std::size_t held = 0;
            const auto add_batch = [&] {
                for (std::size_t i = 0; i < held; ++i) {
                    numbers[i] = number_of(part, shared, alone, batch[i].node);
                }
                for (std::size_t i = 0; i < held; ++i) {
                    add_to_part<By, Rounded>(part, batch[i], numbers[i]);
                }
                held = 0;
            };
            const bool every_call = selects_every_call(select);
            record_tally tally;
            for (std::size_t at = 0; at + record_layout::record_size <= records.size();
                 at += record_layout::record_size) {
                call& c = batch[held];
                const record_kind kind =
                    read_call(record_bytes(records.data() + at, record_layout::record_size), c);
                tally.count(kind, c);
                if (kind == record_kind::call && (every_call || selects(select, c)) &&
                    ++held == batch_size) {
                    add_batch();
                }
            }
            add_batch();
            return tally;
        });
}

void segmented_summary::add_call(unsigned worker, const call& c) {
    segment_part& part = state_->parts[worker];
    const std::unique_lock<std::shared_mutex> lock(state_->nodes_lock);
    with_grouping(state_->by, state_->rounded, [&](auto by_tag, auto rounded_tag) {
        constexpr grouping By = decltype(by_tag)::value;
        constexpr bool Rounded = decltype(rounded_tag)::value;
        add_to_part<By, Rounded>(part, c,
                                 number_of(part, state_->nodes, !state_->first_ended, c.node));
    });
}

void segmented_summary::end_segment(unsigned worker) {
    state_->end_segment(state_->parts[worker]);
}

const std::atomic<unsigned>& segmented_summary::worker_limit() const {
    return state_->worker_limit;
}

std::optional<summary> segmented_summary::finish(const call_source& source) {
    if (state_->out_of_order && !state_->recount(source)) {
        return std::nullopt;
    }
    return state_->finish();
}

std::optional<grouping> grouping_named(std::string_view name) {
    for (std::size_t i = 0; i < grouping_names.size(); ++i) {
        if (grouping_names[i] == name) {
            return static_cast<grouping>(i);
        }
    }
    return std::nullopt;
}

std::string_view grouping_name(grouping by) {
    return grouping_names[static_cast<std::size_t>(by)];
}

std::optional<summary> build_summary(grouping by, bool rounded, const call_source& source) {
    segmented_summary totals(by, rounded, 1);
    if (!source([&totals](const call& c) { totals.add_call(0, c); })) {
        return std::nullopt;
    }
    totals.end_segment(0);
    return totals.finish(source);
}

} // namespace nethist
