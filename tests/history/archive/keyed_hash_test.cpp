#include "archive/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace nethist {
namespace {

// The reference vectors of SipHash-2-4: key 00 01 ... 0f, message 00 01 ... of each length.
// The tables use SipHash-1-3, the same code with fewer rounds.
TEST(KeyedHash, SipHashReferenceVectors) {
    const hash_key key{0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
    unsigned char message[16];
    for (int i = 0; i < 16; ++i) {
        message[i] = static_cast<unsigned char>(i);
    }
    const struct {
        std::size_t size;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726FDB47DD0E0E31u},
        {1, 0x74F839C593DC67FDu},
        {8, 0x93F5F5799A932462u},
        {15, 0xA129CA6149BE45E5u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((siphash<2, 4>(message, c.size, key)), c.hash) << c.size;
    }
}

TEST(KeyedHash, TheKeyChangesEveryHash) {
    const hash_key one{1, 2};
    const hash_key other{1, 3};
    const std::string text = "Corvanet       00417";
    EXPECT_EQ((siphash<1, 3>(text.data(), text.size(), one)),
              (siphash<1, 3>(text.data(), text.size(), one)));
    EXPECT_NE((siphash<1, 3>(text.data(), text.size(), one)),
              (siphash<1, 3>(text.data(), text.size(), other)));
    // The run's key is drawn once: the same text hashes the same all the run.
    EXPECT_EQ(keyed_hash(text.data(), text.size()), keyed_hash(text.data(), text.size()));
    EXPECT_EQ(&run_key(), &run_key());
}

// Keys that differ in a byte or in their length hash apart.
TEST(KeyedHash, NearKeysHashApart) {
    std::set<std::uint64_t> hashes;
    std::string text(24, 'a');
    for (std::size_t size = 0; size <= text.size(); ++size) {
        hashes.insert(keyed_hash(text.data(), size));
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = 'b';
        hashes.insert(keyed_hash(changed.data(), changed.size()));
    }
    EXPECT_EQ(hashes.size(), 2 * text.size() + 1);
    std::unordered_map<std::string, int, keyed_string_hash> table;
    table["café"] = 1;
    EXPECT_EQ(table.count("café"), 1u);
}

} // namespace
} // namespace nethist
