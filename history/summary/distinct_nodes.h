// The distinct nodes of every time group: a set of node numbers per group, as a bit for each
// number, which come out the same whatever the order in which the calls are added.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace nethist {

// A set of node numbers: bit n of the words for node n, as many words as its largest number
// needs.
class node_set {
  public:
    void insert(std::uint32_t id) {
        const std::size_t word = id / 64;
        if (word >= words_.size()) {
            words_.resize(word + 1);
        }
        words_[word] |= std::uint64_t{1} << (id % 64);
    }
    // Room for the numbers below `ids` without growing.
    void reserve(std::size_t ids) {
        words_.reserve((ids + 63) / 64);
    }
    // Adds the numbers of `other`.
    void add(const node_set& other);
    std::uint64_t size() const;
    std::size_t bytes() const {
        return words_.capacity() * sizeof(std::uint64_t);
    }

  private:
    std::vector<std::uint64_t> words_;
};

// The nodes of every group, by the group's number.
class group_nodes {
  public:
    void add(int group, const node_set& nodes) {
        groups_[group].add(nodes);
    }
    void add(int group, std::uint32_t id) {
        groups_[group].insert(id);
    }
    // The number of distinct nodes of the group.
    std::uint64_t count(int group) const;

  private:
    std::map<int, node_set> groups_;
};

} // namespace nethist
