// Finds and keeps the time groups of a summary.
#include "summary/time_groups.h"

#include <algorithm>

namespace nethist {

// Appends to groups one pointer per key, in the order of keys, without clearing it first; a
// repeated key gives the same pointer again.
void time_groups::find(std::span<const int> keys, std::vector<time_group*>& groups) {
    const std::lock_guard<std::mutex> held(lock_);
    for (const int key : keys) {
        const std::uint32_t number = index_.number_of(key);
        // A new key gets the next free number, so its group must be appended at once to keep
        // numbers and positions in step.
        if (number == groups_.size()) {
            groups_.emplace_back(key);
        }
        groups.push_back(&groups_[number]);
    }
}

// Takes no lock, so no find may run meanwhile.
std::vector<const time_group*> time_groups::in_order() const {
    std::vector<const time_group*> result;
    result.reserve(groups_.size());
    for (const time_group& g : groups_) {
        result.push_back(&g);
    }
    std::sort(result.begin(), result.end(),
              [](const time_group* a, const time_group* b) { return a->key < b->key; });
    return result;
}

} // namespace nethist
