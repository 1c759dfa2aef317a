// A hash of the archive's bytes that chosen input cannot flood: SipHash-1-3 under a key drawn
// once per run from the system's source of random numbers.
//
// Every hash table fed by the archive (names, node keys, records, time groups) hashes with it. A
// fixed hash can be solved: names whose hashes all land in one slot turn every lookup into a walk
// over all the keys before it, and a run quadratic. Under a key the attacker does not know, the
// slots of chosen keys are as good as random. No output depends on the key: the tables number
// their keys in the order first met and are never written in the order of their slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nethist {

struct hash_key {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// The key of this run, drawn the first time it is asked for.
const hash_key& run_key();

namespace sip {

inline std::uint64_t rotate(std::uint64_t x, int by) {
    return (x << by) | (x >> (64 - by));
}

struct state {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = rotate(v1, 13) ^ v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotate(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotate(v1, 17) ^ v2;
        v2 = rotate(v2, 32);
    }
};

} // namespace sip

// SipHash-c-d of `size` bytes under `key`: c rounds for each word, d to finish.
template <int c, int d>
std::uint64_t siphash(const void* data, std::size_t size, const hash_key& key) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    sip::state s{key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
                 key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
    const auto take = [&s](std::uint64_t word) {
        s.v3 ^= word;
        for (int i = 0; i < c; ++i) {
            s.round();
        }
        s.v0 ^= word;
    };
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8); // the words little-endian, as on every target
        take(word);
    }
    std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
    for (std::size_t i = 0; at + i < size; ++i) {
        last |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    take(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < d; ++i) {
        s.round();
    }
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The hash of the tables: SipHash-1-3 under the run's key.
inline std::uint64_t keyed_hash(const void* data, std::size_t size) {
    return siphash<1, 3>(data, size, run_key());
}

// The hash of strings for the standard unordered containers.
struct keyed_string_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return static_cast<std::size_t>(keyed_hash(text.data(), text.size()));
    }
};

} // namespace nethist
