// Keeps a set of node numbers for a time group and counts them, in any order of the calls.
#include "summary/node_set.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace nethist {

namespace {

// The words of bits for the numbers up to `largest`, and whether they take no more memory than
// a list of `count` numbers.
std::size_t words_for(std::uint32_t largest) {
    return std::size_t{largest} / 64 + 1;
}
bool bits_pay(std::size_t words, std::uint64_t count) {
    return words * sizeof(std::uint64_t) <= count * sizeof(std::uint32_t);
}
// Bits once taken are kept up to twice the list's memory, so that a set whose numbers grow in
// turns sparse and dense changes its form only each time its numbers have doubled.
bool bits_still_pay(std::size_t words, std::uint64_t count) {
    return words * sizeof(std::uint64_t) <= 2 * count * sizeof(std::uint32_t);
}

} // namespace

// The list's numbers as bits, in exactly the words asked for: the set grows again only for nodes
// found later.
void node_set::make_bits(std::size_t words) {
    words_.reserve(words);
    words_.resize(words);
    for (const std::uint32_t id : list_) {
        words_[id / 64] |= std::uint64_t{1} << (id % 64);
    }
    std::vector<std::uint32_t>().swap(list_);
}

void node_set::make_list() {
    list_.reserve(count_);
    for (std::size_t w = 0; w < words_.size(); ++w) {
        for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
            list_.push_back(static_cast<std::uint32_t>(w * 64) +
                            static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
    }
    std::vector<std::uint64_t>().swap(words_);
}

void node_set::add_to_list(std::span<const std::uint32_t> ids) {
    std::vector<std::uint32_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::uint32_t> joined;
    joined.reserve(list_.size() + sorted.size());
    std::set_union(list_.begin(), list_.end(), sorted.begin(), sorted.end(),
                   std::back_inserter(joined));
    list_ = std::move(joined);
    count_ = list_.size();
}

// The words for numbers up to `largest`, or room for the numbers below `room` where that pays
// too, for a set of at most `count` numbers.
std::size_t node_set::words_wanted(std::uint32_t largest, std::size_t room, std::uint64_t count) {
    const std::size_t roomy = std::max(words_for(largest), (room + 63) / 64);
    return bits_pay(roomy, count) ? roomy : words_for(largest);
}

// The form is chosen for the most numbers the set can then hold (those it has and every one
// added, as though none were there already): bits where they pay for that many, so that the
// common case of a group of many calls of a few nodes adds bits alone.
void node_set::add(std::span<const std::uint32_t> ids, std::size_t room) {
    if (ids.empty()) {
        return;
    }
    std::uint32_t largest = *std::max_element(ids.begin(), ids.end());
    const std::uint64_t most = count_ + ids.size();
    if (words_.empty()) {
        largest = list_.empty() ? largest : std::max(largest, list_.back());
        if (!bits_pay(words_for(largest), most)) {
            add_to_list(ids);
            return;
        }
        make_bits(words_wanted(largest, room, most));
    } else if (words_for(largest) > words_.size()) {
        if (!bits_still_pay(words_for(largest), most)) {
            make_list();
            add_to_list(ids);
            return;
        }
        const std::size_t words = words_wanted(largest, room, most);
        words_.reserve(words);
        words_.resize(words);
    }
    for (const std::uint32_t id : ids) {
        std::uint64_t& word = words_[id / 64];
        const std::uint64_t bit = std::uint64_t{1} << (id % 64);
        count_ += (word & bit) == 0 ? 1 : 0;
        word |= bit;
    }
}

} // namespace nethist
