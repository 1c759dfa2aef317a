// The numbers of the distinct nodes (network name and node number) of a summary: one table that
// the workers share, under a lock, and a small table of its own in each worker for the nodes that
// the shared one did not have when the worker found them.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/call_record.h"
#include "archive/keyed_hash.h"

namespace nethist {

// The text by which nodes are told apart (their names as the outputs show them): keys of the same
// text are one node.
using node_naming = std::function<std::string(const node_key&)>;

// Number of every distinct node key, from 0 in the order first seen. The keys are held in the
// slots of an open-addressing table themselves, as three words, so that finding a node (once for
// every call) reads one place of memory.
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
    // The number of the key, which gets the next number when it is new (or, with a naming, the
    // number of a key of the same text the table has).
    std::uint32_t id_of(const node_key& key);
    // The key of the number: with a naming, the smallest (in bytes) of the keys of its text.
    node_key key(std::uint32_t id) const;
    // Keys of the same text under `naming` get one number from now on (set on an empty table).
    void set_naming(node_naming naming) {
        naming_ = std::move(naming);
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
    // Empty again, keeping the table's size.
    void clear();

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
    // The slot of a key: the keyed hash of its twenty bytes, so that keys chosen to share a
    // slot cannot be solved.
    template <typename Key> std::size_t slot_of(const Key& k) const {
        char bytes[20];
        std::memcpy(bytes, &k.a, 8);
        std::memcpy(bytes + 8, &k.b, 8);
        std::memcpy(bytes + 16, &k.c, 4);
        return static_cast<std::size_t>(keyed_hash(bytes, sizeof bytes) >> 20) & mask_;
    }
    std::uint32_t added(const packed_key& k, std::size_t slot);
    std::uint32_t number_for(const packed_key& k);
    void grow();

    std::vector<entry> slots_ = std::vector<entry>(1024);
    std::size_t mask_ = 1023;
    std::size_t used_ = 0;                  // slots holding a key
    std::vector<std::uint32_t> slot_of_id_; // where the key of every id is
    node_naming naming_;
    std::unordered_map<std::string, std::uint32_t, keyed_string_hash> id_of_name_; // with a naming
};

// A node's number for a call of a worker's segment: in the worker's own table of new nodes
// (`fresh`), or in the shared one.
struct node_number {
    std::uint32_t id = 0;
    bool fresh = false;
};

// The shared table and the lock under which it is read (shared) and added to (exclusive).
struct shared_nodes {
    std::shared_mutex lock;
    node_index table;
};

// The number of `key` in `own` or else in `shared`, which the caller holds under a shared lock;
// or under an exclusive one (`alone`) when it adds the nodes it does not find there itself. A
// node in neither gets a number in `own`.
inline node_number number_of(node_index& own, node_index& shared, bool alone, const node_key& key) {
    if (!own.empty()) {
        const std::uint32_t id = own.find(key);
        if (id != node_index::absent) {
            return {id, true};
        }
    }
    const std::uint32_t id = alone ? shared.id_of(key) : shared.find(key);
    if (id == node_index::absent) {
        return {own.id_of(key), true};
    }
    return {id, false};
}

// The shared numbers of the nodes of `own`, which join `shared` (held under an exclusive lock).
std::vector<std::uint32_t> join_nodes(const node_index& own, node_index& shared);

} // namespace nethist
