// The distinct nodes of a time group: a set of node numbers, which comes out the same whatever
// the order in which the numbers are added.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nethist {

// A set of node numbers, in whichever of two forms takes less memory: a sorted list of the
// numbers (four bytes each) while they are few among the numbers up to the largest, else bit n of
// the words for node n, as many words as its largest number needs. A set thus takes no more than
// about eight bytes for each number added to it: a day of a few calls of nodes of large numbers
// (an archive of very many nodes, or one written so) costs no more than its calls.
class node_set {
  public:
    // Adds the numbers of `ids`, in any order, each as often as it comes. A set of bits that grows
    // takes room for the numbers below `room` at once, where that room is no more than its
    // numbers' worth.
    void add(std::span<const std::uint32_t> ids, std::size_t room = 0);
    std::uint64_t size() const {
        return count_;
    }
    std::size_t bytes() const {
        return words_.capacity() * sizeof(std::uint64_t) + list_.capacity() * sizeof(std::uint32_t);
    }

  private:
    void add_to_list(std::span<const std::uint32_t> ids);
    static std::size_t words_wanted(std::uint32_t largest, std::size_t room, std::uint64_t count);
    void make_bits(std::size_t words);
    void make_list();

    std::vector<std::uint64_t> words_; // the bits, once they take less than the list
    std::vector<std::uint32_t> list_;  // sorted, each number once, while there are no words
    std::uint64_t count_ = 0;
};

} // namespace nethist
