// Implementation details: every distinct node (network name and node number) gets a small number
// from one hash table. Memory grows with the number of distinct nodes (and of groups), never with
// the number of calls: a node costs 40 to 70 bytes for the time groupings (its key in a table
// slot of 24 bytes, a slot in two to four kept free), about 150 for the network grouping and
// about 350 for the node grouping (its totals and its row). So the summary stays under 8 MiB up
// to some 60000 distinct nodes by time, 30000 by network and 15000 by node, whatever the size
// of the archive; the 100000 node numbers of each of several networks would
// need more.
//
// Distinct nodes per time group are counted in one pass for hours and weekdays with a bit per
// group for every node. For years, months and days each node remembers the latest group it was
// counted in: a call in a later group is a new one for that group, and netcollect appends calls
// in time order, so that is every call. Only when a node has a call in an earlier group than its
// latest (an archive out of time order) is that not enough; then the calls are read again, in
// as many passes as it takes to count them in a bit table of at most 1 MiB: a window of groups
// per pass, a bit per group and node.
#include "summary.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "calendar.h"

namespace nethist {

namespace {

constexpr std::size_t recount_budget_bits = std::size_t{8} << 20;

constexpr std::array<std::string_view, 7> grouping_names = {"year",    "month",   "day", "hour",
                                                            "weekday", "network", "node"};

constexpr std::array<const char*, 7> weekday_names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

// Number of every distinct node key, in the order first seen. The keys are held in the slots of
// an open-addressing table themselves, as three words, so that finding a node (once for every
// call) reads one place of memory.
class node_index {
  public:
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
    double minutes_to = 0;
    double minutes_from = 0;
    std::uint64_t cps_calls = 0;
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    std::uint64_t nodes = 0;
    int first_day = INT_MAX;
    int last_day = INT_MIN;

    // Without a branch on the call's fields (the direction and whether it had a rate are as good
    // as random): adding 0 to a sum of minutes leaves it as it was, bit for bit, unless the sum
    // is -0, which a sum that starts at +0 and adds minutes of 0 or more never is; and any other
    // sum keeps its value, so each sum is the one adding only its own calls gives.
    void add(const call& c, double minutes) {
        k_sent += c.k_sent;
        k_received += c.k_received;
        cps_sum += c.cps;
        cps_calls += static_cast<std::uint64_t>(c.cps != 0);
        const auto to = static_cast<std::uint64_t>(c.to_call);
        minutes_to += c.to_call ? minutes : 0.0;
        minutes_from += c.to_call ? 0.0 : minutes;
        calls_to += to;
        calls_from += 1 - to;
        first_day = std::min(first_day, c.day);
        last_day = std::max(last_day, c.day);
    }
    void add(const totals& t) {
        k_sent += t.k_sent;
        k_received += t.k_received;
        cps_sum += t.cps_sum;
        minutes_to += t.minutes_to;
        minutes_from += t.minutes_from;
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
    row.minutes_to = t.minutes_to;
    row.minutes_from = t.minutes_from;
    row.cps_average = t.cps_sum / static_cast<double>(t.cps_calls > 0 ? t.cps_calls : 1);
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

class summary_builder {
  public:
    summary_builder(grouping by, bool rounded) : by_(by), rounded_(rounded) {}

    // The grouping and the choice of minutes are template arguments: the work for every call
    // has no branch on them.
    template <grouping By, bool Rounded> void add(const call& c) {
        const double minutes = Rounded ? c.rounded_minutes : c.minutes;
        all_.add(c, minutes);
        const std::uint32_t id = nodes_.id_of(c.node);
        if constexpr (!is_time_grouping(By)) {
            if (id >= per_node_.size()) {
                per_node_.resize(id + 1);
            }
            per_node_[id].add(c, minutes);
        } else {
            const int key = group_key(By, c);
            if (cached_ == nullptr || key != cached_key_) {
                cached_ = &groups_[key];
                cached_key_ = key;
            }
            cached_->add(c, minutes);
            if constexpr (By == grouping::hour || By == grouping::weekday) {
                if (id >= seen_in_.size()) {
                    seen_in_.resize(id + 1, 0);
                }
                const std::uint32_t bit = std::uint32_t{1} << key;
                if ((seen_in_[id] & bit) == 0) {
                    seen_in_[id] |= bit;
                    ++cached_->nodes;
                }
            } else {
                if (id >= latest_group_.size()) {
                    latest_group_.resize(id + 1, INT_MIN);
                }
                if (key > latest_group_[id]) {
                    latest_group_[id] = key;
                    ++cached_->nodes;
                } else if (key < latest_group_[id]) {
                    out_of_order_ = true;
                }
            }
        }
    }

    bool needs_recount() const {
        return out_of_order_;
    }

    // Counts the distinct nodes of every time group afresh, reading the calls again.
    bool recount(const call_source& source) {
        std::vector<int> keys;
        std::vector<totals*> groups;
        for (auto& [key, t] : groups_) {
            keys.push_back(key);
            groups.push_back(&t);
            t.nodes = 0;
        }
        const std::size_t node_count = std::max<std::size_t>(nodes_.size(), 1);
        const std::size_t window = std::max<std::size_t>(recount_budget_bits / node_count, 1);
        std::vector<std::uint64_t> bits;
        for (std::size_t first = 0; first < keys.size(); first += window) {
            const std::size_t count = std::min(window, keys.size() - first);
            bits.assign((count * node_count + 63) / 64, 0);
            const bool read = source([&](const call& c) {
                const int key = group_key(by_, c);
                const auto at = std::lower_bound(keys.begin(), keys.end(), key);
                const auto index = static_cast<std::size_t>(at - keys.begin());
                if (at == keys.end() || *at != key || index < first || index >= first + count) {
                    return;
                }
                const std::size_t bit = (index - first) * node_count + nodes_.id_of(c.node);
                const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
                if ((bits[bit / 64] & mask) == 0) {
                    bits[bit / 64] |= mask;
                    ++groups[index]->nodes;
                }
            });
            if (!read) {
                return false;
            }
        }
        return true;
    }

    summary finish() {
        summary result;
        result.by = by_;
        result.rounded = rounded_;
        if (is_time_grouping(by_)) {
            result.rows.reserve(groups_.size());
            for (const auto& [key, t] : groups_) {
                result.rows.push_back(row_of(t, group_label(by_, key)));
            }
        } else if (by_ == grouping::network) {
            std::map<std::string, totals> networks;
            for (std::uint32_t id = 0; id < per_node_.size(); ++id) {
                const node_key key = nodes_.key(id);
                totals& t = networks[std::string(key.data(), record_layout::network.width)];
                t.add(per_node_[id]);
                ++t.nodes;
            }
            for (const auto& [name, t] : networks) {
                result.rows.push_back(row_of(t, trimmed(name)));
            }
        } else {
            std::vector<std::uint32_t> order(per_node_.size());
            for (std::uint32_t id = 0; id < order.size(); ++id) {
                order[id] = id;
            }
            std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
                return key_less(nodes_.key(a), nodes_.key(b));
            });
            result.rows.reserve(order.size());
            for (const std::uint32_t id : order) {
                const node_key key = nodes_.key(id);
                const std::string_view name(key.data(), record_layout::network.width);
                const std::string_view number(key.data() + record_layout::network.width,
                                              record_layout::node.width);
                summary_row row = row_of(per_node_[id], std::string(number));
                row.network = trimmed(name);
                result.rows.push_back(std::move(row));
            }
        }
        totals all = all_;
        all.nodes = nodes_.size();
        result.totals = row_of(all, "Grand Totals");
        return result;
    }

  private:
    grouping by_;
    bool rounded_;
    totals all_;
    node_index nodes_;
    std::map<int, totals> groups_;
    totals* cached_ = nullptr;
    int cached_key_ = 0;
    std::vector<std::uint32_t> seen_in_; // hours or weekdays: a bit per group, for every node
    std::vector<int> latest_group_;      // years, months, days: the latest group of every node
    bool out_of_order_ = false;
    std::deque<totals> per_node_; // network and node groupings; grows without copies
};

} // namespace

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

namespace {

template <grouping By>
bool total_calls(summary_builder& builder, bool rounded, const call_source& source) {
    if (rounded) {
        return source([&builder](const call& c) { builder.add<By, true>(c); });
    }
    return source([&builder](const call& c) { builder.add<By, false>(c); });
}

bool total_calls(summary_builder& builder, grouping by, bool rounded, const call_source& source) {
    switch (by) {
    case grouping::year:
        return total_calls<grouping::year>(builder, rounded, source);
    case grouping::month:
        return total_calls<grouping::month>(builder, rounded, source);
    case grouping::day:
        return total_calls<grouping::day>(builder, rounded, source);
    case grouping::hour:
        return total_calls<grouping::hour>(builder, rounded, source);
    case grouping::weekday:
        return total_calls<grouping::weekday>(builder, rounded, source);
    case grouping::network:
        return total_calls<grouping::network>(builder, rounded, source);
    case grouping::node:
        break;
    }
    return total_calls<grouping::node>(builder, rounded, source);
}

} // namespace

std::optional<summary> build_summary(grouping by, bool rounded, const call_source& source) {
    summary_builder builder(by, rounded);
    if (!total_calls(builder, by, rounded, source)) {
        return std::nullopt;
    }
    if (builder.needs_recount() && !builder.recount(source)) {
        return std::nullopt;
    }
    return builder.finish();
}

} // namespace nethist
