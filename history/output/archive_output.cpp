// Implementation details: the sort is of one 64-bit number per record, its key above its number
// in the order read, so that an unstable sort of distinct numbers keeps the records of a second
// in the order read. The records of one second are compared for doubles among themselves only:
// a few of them one by one, many (a second an attacker filled) by sorting their bytes, so that
// no second turns the run quadratic.
#include "output/archive_output.h"

#include <algorithm>
#include <cstring>

#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
// Records of one second compared one by one up to this many; sorted by their bytes beyond.
constexpr std::size_t few_in_a_second = 16;

unsigned two_digits(const char* at) {
    return static_cast<unsigned>(at[0] - '0') * 10 + static_cast<unsigned>(at[1] - '0');
}

std::uint32_t key_of(unsigned window_year, unsigned month, unsigned day, unsigned seconds) {
    return (((window_year * 13) + month) * 32 + day) * 86400 + seconds;
}

// The records of one second, numbered in the order read: which of them are doubles.
std::vector<bool> doubles_of(const std::vector<std::uint32_t>& second, const auto& bytes_of) {
    std::vector<bool> twice(second.size(), false);
    const auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(bytes_of(second[a]), bytes_of(second[b]), record_size) == 0;
    };
    if (second.size() <= few_in_a_second) {
        for (std::size_t i = 1; i < second.size(); ++i) {
            for (std::size_t j = 0; j < i && !twice[i]; ++j) {
                twice[i] = !twice[j] && same(i, j);
            }
        }
        return twice;
    }
    std::vector<std::size_t> by_bytes(second.size());
    for (std::size_t i = 0; i < by_bytes.size(); ++i) {
        by_bytes[i] = i;
    }
    std::sort(by_bytes.begin(), by_bytes.end(), [&](std::size_t a, std::size_t b) {
        const int order = std::memcmp(bytes_of(second[a]), bytes_of(second[b]), record_size);
        return order != 0 ? order < 0 : a < b;
    });
    for (std::size_t i = 1; i < by_bytes.size(); ++i) {
        twice[by_bytes[i]] = same(by_bytes[i], by_bytes[i - 1]);
    }
    return twice;
}

} // namespace

std::uint32_t record_key(const char* record) {
    const char* stamp = record + record_layout::key.offset;
    const unsigned year = two_digits(stamp);
    const unsigned window_year = year >= 80 ? year - 80 : year + 20;
    const unsigned seconds =
        two_digits(stamp + 8) * 3600 + two_digits(stamp + 11) * 60 + two_digits(stamp + 14);
    return key_of(window_year, two_digits(stamp + 3), two_digits(stamp + 6), seconds);
}

std::uint32_t date_key(int year, int month, int day, int seconds) {
    if (year < 1980) {
        return 0;
    }
    if (year > 2079) {
        return UINT32_MAX;
    }
    return key_of(static_cast<unsigned>(year - 1980), static_cast<unsigned>(month),
                  static_cast<unsigned>(day), static_cast<unsigned>(seconds));
}

bool archive_records::add(std::span<const char> records) {
    const std::uint64_t more = records.size() / record_size;
    if (count_ + more > most_records) {
        return false;
    }
    for (std::uint64_t i = 0; i < more; ++i, ++count_) {
        if (count_ % block_records == 0) {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_records * record_size));
        }
        std::memcpy(blocks_.back().get() + (count_ % block_records) * record_size,
                    records.data() + i * record_size, record_size);
    }
    return true;
}

const char* archive_records::at(std::uint64_t number) const {
    return blocks_[number / block_records].get() + (number % block_records) * record_size;
}

archive_records::written archive_records::write(std::FILE* out) const {
    std::vector<std::uint64_t> order(count_);
    for (std::uint64_t i = 0; i < count_; ++i) {
        order[i] = (std::uint64_t{record_key(at(i))} << 32) | i;
    }
    std::sort(order.begin(), order.end());
    written result;
    const auto bytes_of = [&](std::uint32_t number) { return at(number); };
    std::vector<std::uint32_t> second;
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from + 1;
        while (to < order.size() && (order[to] >> 32) == (order[from] >> 32)) {
            ++to;
        }
        second.clear();
        for (std::size_t i = from; i < to; ++i) {
            second.push_back(static_cast<std::uint32_t>(order[i] & UINT32_MAX));
        }
        const std::vector<bool> twice = doubles_of(second, bytes_of);
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (twice[i]) {
                ++result.doubles;
            } else if (std::fwrite(at(second[i]), 1, record_size, out) == record_size) {
                ++result.records;
            } else {
                result.ok = false;
                return result;
            }
        }
        from = to;
    }
    return result;
}

} // namespace nethist
