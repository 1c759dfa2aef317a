// The numbers of the time groups a summary has met, by their keys: an open-addressing table from
// a group's key (a year, month, week, day, hour or weekday number) to the number it was given,
// from 0 in the order the groups were first met.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/keyed_hash.h"

namespace nethist {

class group_index {
  public:
    // The number of the group `key`; a new key gets the next number, size() before the call.
    std::uint32_t number_of(int key) {
        for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask_) {
            slot_entry& e = slots_[slot];
            if (e.generation != generation_) {
                return added(key, slot);
            }
            if (e.key == key) {
                return e.number;
            }
        }
    }
    std::size_t size() const {
        return size_;
    }
    // Empty again, keeping the table's size: the slots of an earlier generation count as free.
    void clear();

  private:
    struct slot_entry {
        int key = 0;
        std::uint32_t number = 0;
        std::uint32_t generation = 0; // free unless it is the table's
    };

    // The keyed hash of the key: the keys come from the archive's dates, which can be chosen.
    std::size_t slot_of(int key) const {
        return static_cast<std::size_t>(keyed_hash(&key, sizeof key) >> 20) & mask_;
    }
    std::uint32_t added(int key, std::size_t slot);
    void grow();

    std::vector<slot_entry> slots_ = std::vector<slot_entry>(64);
    std::size_t mask_ = 63;
    std::size_t size_ = 0;
    std::uint32_t generation_ = 1;
};

} // namespace nethist
