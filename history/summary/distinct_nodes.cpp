// Keeps a set of node numbers per time group and counts them, in any order of the calls.
#include "summary/distinct_nodes.h"

#include <bit>

namespace nethist {

void node_set::add(const node_set& other) {
    if (other.words_.size() > words_.size()) {
        words_.resize(other.words_.size());
    }
    for (std::size_t i = 0; i < other.words_.size(); ++i) {
        words_[i] |= other.words_[i];
    }
}

std::uint64_t node_set::size() const {
    std::uint64_t count = 0;
    for (const std::uint64_t word : words_) {
        count += static_cast<std::uint64_t>(std::popcount(word));
    }
    return count;
}

std::uint64_t group_nodes::count(int group) const {
    const auto found = groups_.find(group);
    return found == groups_.end() ? 0 : found->second.size();
}

} // namespace nethist
