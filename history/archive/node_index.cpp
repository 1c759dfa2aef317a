// Numbers the distinct nodes of a summary in one shared table and in each worker's own.
#include "archive/node_index.h"

#include <algorithm>
#include <cstring>

namespace nethist {

std::uint32_t node_index::id_of(const node_key& key) {
    const packed_key k = packed(key);
    for (std::size_t slot = slot_of(k);; slot = (slot + 1) & mask_) {
        const entry& e = slots_[slot];
        if (e.id == 0) {
            return added(k, slot);
        }
        if (e.a == k.a && e.b == k.b && e.c == k.c) {
            return e.id - 1;
        }
    }
}

namespace {

template <typename Key> node_key unpacked(const Key& k) {
    node_key key{};
    std::memcpy(key.data(), &k.a, 8);
    std::memcpy(key.data() + 8, &k.b, 8);
    std::memcpy(key.data() + 16, &k.c, 4);
    return key;
}

} // namespace

node_key node_index::key(std::uint32_t id) const {
    return unpacked(slots_[slot_of_id_[id]]);
}

void node_index::clear() {
    std::fill(slots_.begin(), slots_.end(), entry{});
    slot_of_id_.clear();
    id_of_name_.clear();
    used_ = 0;
}

// The number of a new key: the next one, or with a naming that of the keys of its text, whose key
// it becomes when it is the smallest of them.
std::uint32_t node_index::number_for(const packed_key& k) {
    const auto next = static_cast<std::uint32_t>(slot_of_id_.size());
    if (!naming_) {
        return next;
    }
    const node_key key = unpacked(k);
    const auto [at, added] = id_of_name_.try_emplace(naming_(key), next);
    if (!added && std::memcmp(key.data(), this->key(at->second).data(), key.size()) < 0) {
        slot_of_id_[at->second] = UINT32_MAX; // the key's slot, once it has one
    }
    return at->second;
}

// A new key at its free slot; a table three quarters full grows first, and the key then goes
// to its free slot in the larger table.
std::uint32_t node_index::added(const packed_key& k, std::size_t slot) {
    const std::uint32_t id = number_for(k);
    if ((used_ + 1) * 4 > slots_.size() * 3) {
        grow();
        slot = slot_of(k);
        while (slots_[slot].id != 0) {
            slot = (slot + 1) & mask_;
        }
    }
    slots_[slot] = {k.a, k.b, k.c, id + 1};
    ++used_;
    if (id == slot_of_id_.size()) {
        slot_of_id_.push_back(static_cast<std::uint32_t>(slot));
    } else if (slot_of_id_[id] == UINT32_MAX) {
        slot_of_id_[id] = static_cast<std::uint32_t>(slot);
    }
    return id;
}

void node_index::grow() {
    std::vector<entry> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    std::vector<std::uint32_t> old_slot_of_id = slot_of_id_;
    for (std::size_t at = 0; at < old.size(); ++at) {
        const entry& e = old[at];
        if (e.id != 0) {
            std::size_t slot = slot_of(e);
            while (slots_[slot].id != 0) {
                slot = (slot + 1) & mask_;
            }
            slots_[slot] = e;
            if (old_slot_of_id[e.id - 1] == at) { // the key of its number
                slot_of_id_[e.id - 1] = static_cast<std::uint32_t>(slot);
            }
        }
    }
}

std::vector<std::uint32_t> join_nodes(const node_index& own, node_index& shared) {
    std::vector<std::uint32_t> shared_id(own.size());
    for (std::uint32_t id = 0; id < shared_id.size(); ++id) {
        shared_id[id] = shared.id_of(own.key(id));
    }
    return shared_id;
}

} // namespace nethist
