// Numbers the time groups of a summary by their keys.
#include "summary/group_index.h"

#include <algorithm>

namespace nethist {

void group_index::clear() {
    size_ = 0;
    if (++generation_ == 0) { // after four thousand million clears: every slot free again
        std::fill(slots_.begin(), slots_.end(), slot_entry{});
        generation_ = 1;
    }
}

// A new key at its free slot; a table half full grows first, and the key then goes to its free
// slot in the larger table.
std::uint32_t group_index::added(int key, std::size_t slot) {
    if ((size_ + 1) * 2 > slots_.size()) {
        grow();
        slot = slot_of(key);
        while (slots_[slot].generation == generation_) {
            slot = (slot + 1) & mask_;
        }
    }
    const auto number = static_cast<std::uint32_t>(size_++);
    slots_[slot] = {key, number, generation_};
    return number;
}

void group_index::grow() {
    std::vector<slot_entry> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const slot_entry& e : old) {
        if (e.generation == generation_) {
            std::size_t slot = slot_of(e.key);
            while (slots_[slot].generation == generation_) {
                slot = (slot + 1) & mask_;
            }
            slots_[slot] = e;
        }
    }
}

} // namespace nethist
