// The distinct nodes of a time group: a set of node numbers, as a bit for each number, which
// comes out the same whatever the order in which the numbers are added.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nethist {

// A set of node numbers: bit n of the words for node n, as many words as its largest number
// needs.
class node_set {
  public:
    // Adds the numbers of `ids`, in any order, each as often as it comes. A set that grows takes
    // room for the numbers below `room` at once.
    void add(std::span<const std::uint32_t> ids, std::size_t room = 0);
    std::uint64_t size() const;
    std::size_t bytes() const {
        return words_.capacity() * sizeof(std::uint64_t);
    }

  private:
    void grow_to(std::size_t words);

    std::vector<std::uint64_t> words_;
};

} // namespace nethist
