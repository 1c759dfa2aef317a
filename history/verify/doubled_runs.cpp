// Finds runs of records identical to a run earlier in the archive.
//
// Implementation details: the finder keeps the records of the last `window` slots (3.75 MiB for
// 65,536) and a table (4 MiB) from a hash of each to the newest of them with that hash. The bytes
// themselves are compared, so a hash that two records share finds nothing wrong; under the run's
// key two records of a window share one with a chance of about 1 in 2^64 for each pair.
#include "verify/doubled_runs.h"

#include <cstring>

#include "archive/keyed_hash.h"
#include "archive/record_places.h"
#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;

// The hash of the sixty bytes of a record, under the run's key: records chosen to share a slot
// of the table would make every lookup walk all of them.
std::uint64_t hash_of(const char* record) {
    return keyed_hash(record, record_size);
}

// The newest record held for each hash: an open-addressed table of four times the window, probed
// linearly, whose entries are removed exactly (the entries after a removed one shifted back), so
// that it never fills and never forgets a record still in the window.
class record_index {
  public:
    explicit record_index(std::uint64_t window) : slots_(4 * window, slot{0, empty}) {}

    std::optional<std::uint64_t> find(std::uint64_t hash) const {
        for (std::size_t at = home(hash); slots_[at].index != empty; at = next(at)) {
            if (slots_[at].hash == hash) {
                return slots_[at].index;
            }
        }
        return std::nullopt;
    }
    void set(std::uint64_t hash, std::uint64_t index) {
        std::size_t at = home(hash);
        while (slots_[at].index != empty && slots_[at].hash != hash) {
            at = next(at);
        }
        slots_[at] = {hash, index};
    }
    // Removes the entry of `hash` if it is still that of `index`.
    void remove(std::uint64_t hash, std::uint64_t index);
    // The first entry where `hash` is looked for.
    std::uint64_t first_entry(std::uint64_t hash) const {
        return slots_[home(hash)].index;
    }

  private:
    static constexpr std::uint64_t empty = UINT64_MAX;
    struct slot {
        std::uint64_t hash;
        std::uint64_t index;
    };
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> 20) & (slots_.size() - 1);
    }
    std::size_t next(std::size_t at) const {
        return (at + 1) & (slots_.size() - 1);
    }

    std::vector<slot> slots_;
};

void record_index::remove(std::uint64_t hash, std::uint64_t index) {
    std::size_t at = home(hash);
    while (slots_[at].index != empty && slots_[at].hash != hash) {
        at = next(at);
    }
    if (slots_[at].index != index) {
        return;
    }
    // Each later entry of the probe run moves into the hole unless its home lies after the hole
    // (cyclically, up to its own place).
    std::size_t hole = at;
    for (std::size_t later = next(hole); slots_[later].index != empty; later = next(later)) {
        const std::size_t own = home(slots_[later].hash);
        const bool stays =
            hole <= later ? (own > hole && own <= later) : (own > hole || own <= later);
        if (!stays) {
            slots_[hole] = slots_[later];
            hole = later;
        }
    }
    slots_[hole] = {0, empty};
}

} // namespace

struct doubled_run_finder::tables {
    explicit tables(std::uint64_t window)
        : records(window * record_size), slots(window, no_slot), hashes(window), newest(window) {}
    static constexpr std::uint64_t no_slot = UINT64_MAX;
    std::vector<char> records;
    std::vector<std::uint64_t> slots;  // the slot of each record held, or no_slot
    std::vector<std::uint64_t> hashes; // the hash of each record held
    record_index newest;               // hash -> newest slot held
};

doubled_run_finder::doubled_run_finder(std::uint64_t window)
    : window_(window), tables_(std::make_unique<tables>(window)) {}

doubled_run_finder::~doubled_run_finder() = default;

void doubled_run_finder::reset() {
    for (std::uint64_t at = 0; at < window_; ++at) {
        if (tables_->slots[at] != tables::no_slot) {
            tables_->newest.remove(tables_->hashes[at], tables_->slots[at]);
            tables_->slots[at] = tables::no_slot;
        }
    }
    runs = {};
    records = 0;
    next_slot_ = 0;
    state_ = {};
}

const char* doubled_run_finder::held(std::uint64_t slot) const {
    const std::size_t at = slot % window_;
    return tables_->slots[at] == slot && slot + window_ > next_slot_ && slot < next_slot_
               ? tables_->records.data() + at * record_size
               : nullptr;
}

void doubled_run_finder::keep(const char* record, std::uint64_t slot, std::uint64_t hash) {
    const std::size_t at = slot % window_;
    if (tables_->slots[at] != tables::no_slot) {
        tables_->newest.remove(tables_->hashes[at], tables_->slots[at]);
    }
    std::memcpy(tables_->records.data() + at * record_size, record, record_size);
    tables_->slots[at] = slot;
    tables_->hashes[at] = hash;
    tables_->newest.set(hash, slot);
    next_slot_ = slot + 1;
}

void doubled_run_finder::hold(const char* record, std::uint64_t offset) {
    const std::uint64_t slot = place_at(offset).record - 1;
    next_slot_ = slot;
    keep(record, slot, hash_of(record));
    state_.next_offset = offset + record_size;
}

void doubled_run_finder::add(const char* record, std::uint64_t offset) {
    add_hashed(record, offset, hash_of(record));
}

void doubled_run_finder::touch(std::uint64_t hash, std::uint64_t slot) {
    const std::size_t at = slot % window_;
    touched_ +=
        tables_->newest.first_entry(hash) + tables_->newest.first_entry(tables_->hashes[at]);
}

void doubled_run_finder::add_all(std::span<const char> records, std::uint64_t offset) {
    constexpr std::size_t ahead = 8;
    const std::size_t count = records.size() / record_size;
    hashes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        hashes_[i] = hash_of(records.data() + i * record_size);
    }
    const std::uint64_t first_slot = place_at(offset).record - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            touch(hashes_[i + ahead], first_slot + i + ahead);
        }
        add_hashed(records.data() + i * record_size, offset + i * record_size, hashes_[i]);
    }
}

void doubled_run_finder::add_hashed(const char* record, std::uint64_t offset, std::uint64_t hash) {
    const record_place at = place_at(offset);
    const std::uint64_t slot = at.record - 1;
    next_slot_ = slot;
    const auto equal_back = [&](std::uint64_t distance) {
        const char* earlier = distance == 0 || distance > slot ? nullptr : held(slot - distance);
        return earlier != nullptr && std::memcmp(earlier, record, record_size) == 0;
    };
    if (state_.run && offset == state_.next_offset && equal_back(state_.distance)) {
        ++state_.run->records;
    } else {
        finish();
        const std::optional<std::uint64_t> found = tables_->newest.find(hash);
        if (found && equal_back(slot - *found)) {
            state_.distance = slot - *found;
            state_.run = doubled_run{at, 1, *found + 1};
        }
    }
    keep(record, slot, hash);
    state_.next_offset = offset + record_size;
}

void doubled_run_finder::finish() {
    if (state_.run && state_.run->copy_of < copies_before_) {
        records += state_.run->records;
        runs.add(*state_.run);
    }
    state_.run.reset();
}

doubled_state doubled_run_finder::state() const {
    return state_;
}

void doubled_run_finder::go_on_from(const doubled_state& state) {
    state_ = state;
}

} // namespace nethist
