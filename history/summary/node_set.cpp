// Keeps a set of node numbers for a time group and counts them, in any order of the calls.
#include "summary/node_set.h"

#include <algorithm>
#include <bit>

namespace nethist {

// Exactly the words asked for, which are those of every node known so far: the set grows again
// only for nodes found later.
void node_set::grow_to(std::size_t words) {
    words_.reserve(words);
    words_.resize(words);
}

void node_set::add(std::span<const std::uint32_t> ids, std::size_t room) {
    if (ids.empty()) {
        return;
    }
    const std::uint32_t largest = *std::max_element(ids.begin(), ids.end());
    if (largest / 64 >= words_.size()) {
        grow_to(std::max<std::size_t>(largest / 64 + 1, (room + 63) / 64));
    }
    for (const std::uint32_t id : ids) {
        words_[id / 64] |= std::uint64_t{1} << (id % 64);
    }
}

std::uint64_t node_set::size() const {
    std::uint64_t count = 0;
    for (const std::uint64_t word : words_) {
        count += static_cast<std::uint64_t>(std::popcount(word));
    }
    return count;
}

} // namespace nethist
