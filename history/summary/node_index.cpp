// Numbers the distinct nodes of a summary in one shared table and in each worker's own.
#include "summary/node_index.h"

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

node_key node_index::key(std::uint32_t id) const {
    const entry& k = slots_[slot_of_id_[id]];
    node_key key{};
    std::memcpy(key.data(), &k.a, 8);
    std::memcpy(key.data() + 8, &k.b, 8);
    std::memcpy(key.data() + 16, &k.c, 4);
    return key;
}

void node_index::clear() {
    std::fill(slots_.begin(), slots_.end(), entry{});
    slot_of_id_.clear();
}

// A new key at its free slot; a table three quarters full grows first, and the key then goes
// to its free slot in the larger table.
std::uint32_t node_index::added(const packed_key& k, std::size_t slot) {
    const auto id = static_cast<std::uint32_t>(slot_of_id_.size());
    if ((slot_of_id_.size() + 1) * 4 > slots_.size() * 3) {
        grow();
        slot = slot_of(k);
        while (slots_[slot].id != 0) {
            slot = (slot + 1) & mask_;
        }
    }
    slots_[slot] = {k.a, k.b, k.c, id + 1};
    slot_of_id_.push_back(static_cast<std::uint32_t>(slot));
    return id;
}

void node_index::grow() {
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

std::vector<std::uint32_t> join_nodes(const node_index& own, node_index& shared) {
    std::vector<std::uint32_t> shared_id(own.size());
    for (std::uint32_t id = 0; id < shared_id.size(); ++id) {
        shared_id[id] = shared.id_of(own.key(id));
    }
    return shared_id;
}

} // namespace nethist
