/*
 * Checks the hash and the index built on it that choose one of several reply variants from a seed
 * text. The same seed and count must give the same index, so fixed results guard against a change
 * in the hash, the bytes fed to it or the way seeds are joined.
 */
#include "ai/text/variant_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/text/siphash.hpp"

namespace kivoro {
namespace {

TEST(SipHash13, MatchesTheReferenceVectorOfTheOneThreeVariant) {
    // Key 00 01 .. 0f, empty message; the hash is read as a little-endian word.
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    for (int i = 0; i < 8; ++i) {
        // Byte i goes to bit 8 * i, giving k0 = 0x0706050403020100 and k1 = 0x0f0e0d0c0b0a0908.
        k0 |= static_cast<std::uint64_t>(i) << (8 * i);
        k1 |= static_cast<std::uint64_t>(i + 8) << (8 * i);
    }
    EXPECT_EQ(siphash13("", k0, k1), 0xabac0158050fc4dcULL);
}

TEST(SipHash13, BlockBoundariesGiveDistinctHashes) {
    // 7, 8 and 9 bytes end the message in the last block, exactly on a block and just past it.
    const std::string base = "abcdefghi";
    EXPECT_NE(siphash13(base.substr(0, 7)), siphash13(base.substr(0, 8)));
    EXPECT_NE(siphash13(base.substr(0, 8)), siphash13(base.substr(0, 9)));
    // Both inputs are nothing but zero bytes, so the hashes can differ only through the length.
    EXPECT_NE(siphash13(std::string(8, '\0')), siphash13(std::string(16, '\0')));
}

struct IndexCase {
    const char* seed;
    std::size_t count;
    std::size_t index;
};

TEST(VariantIndex, GivesTheWorkedExamples) {
    const IndexCase cases[] = {
        {"abc", 3, 1},
        {"abc", 4, 1},
        {"abc", 5, 4},
        {"vent-en|hello|3", 4, 0},
    };
    for (const IndexCase& c : cases) {
        EXPECT_EQ(variant_index(c.seed, c.count), c.index) << c.seed << " / " << c.count;
        // Calling again shows that no state is carried from one call to the next.
        EXPECT_EQ(variant_index(c.seed, c.count), c.index) << "second call, " << c.seed;
    }
}

TEST(VariantIndex, HashesTheSeedBytesAndOneByte0xFF) {
    const std::string seed = "generic-en|hello|3";
    std::string bytes = seed;
    bytes.push_back(static_cast<char>(0xff));
    // The large modulus makes an accidental match unlikely; with a count of 3, a wrong byte layout
    // would still agree about one time in three.
    EXPECT_EQ(variant_index(seed, 1000003), siphash13(bytes) % 1000003);
}

TEST(VariantIndex, StaysBelowTheCountAndTreatsZeroAsOne) {
    for (int n = 0; n < 200; ++n) {
        const std::string seed = "seed-" + std::to_string(n);
        EXPECT_LT(variant_index(seed, 3), 3u);
        EXPECT_EQ(variant_index(seed, 1), 0u);
        // Treating zero as one avoids a remainder by zero and gives index 0.
        EXPECT_EQ(variant_index(seed, 0), 0u);
    }
}

TEST(SeedText, JoinsTagAndPartsWithBars) {
    EXPECT_EQ(seed_text("vent-en", {"hello", "3"}), "vent-en|hello|3");
    // An empty part keeps its bar, so the positions of the later parts stay distinct.
    EXPECT_EQ(seed_text("anti-mono", {"", "0", "12"}), "anti-mono||0|12");
}

}  // namespace
}  // namespace kivoro
