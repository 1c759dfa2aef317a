// Draws the run's key of the tables' hash.
#include "archive/keyed_hash.h"

#include <chrono>
#include <random>

namespace nethist {

namespace {

hash_key drawn_key() {
    hash_key key;
    try {
        std::random_device source;
        key.k0 = (std::uint64_t{source()} << 32) ^ source();
        key.k1 = (std::uint64_t{source()} << 32) ^ source();
    } catch (...) {
        // No source of random numbers: the clock and where this run's code and stack lie are
        // still unknown to whoever wrote the archive.
        int here = 0;
        key.k0 = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        key.k1 = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&here)) ^
                 static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&drawn_key));
    }
    return key;
}

} // namespace

const hash_key& run_key() {
    static const hash_key key = drawn_key();
    return key;
}

} // namespace nethist
