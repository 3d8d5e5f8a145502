#include "battle_core/control/MT19937.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using Modules::BattleCore::MT19937;

namespace {

// The published reference generator, written out, to pin the stream independently of the library.
struct ReferenceMt {
    explicit ReferenceMt(std::uint32_t seed) {
        mt[0] = seed;
        for (std::uint32_t i = 1; i < 624; ++i) {
            mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
        }
    }
    std::uint32_t Next() {
        static const std::uint32_t mag01[2] = {0u, 0x9908B0DFu};
        if (mti >= 624) {
            int kk = 0;
            for (; kk < 624 - 397; ++kk) {
                std::uint32_t y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 1u];
            }
            for (; kk < 623; ++kk) {
                std::uint32_t y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1u];
            }
            std::uint32_t y = (mt[623] & 0x80000000u) | (mt[0] & 0x7FFFFFFFu);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 1u];
            mti = 0;
        }
        std::uint32_t y = mt[mti++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
    std::uint32_t mt[624];
    int mti = 624;
};

// maxValue above every 32-bit word: Get returns the raw value.
constexpr std::int32_t Whole = 0x7FFFFFFF;

}  // namespace

TEST(MT19937, MatchesTheReferenceStreamInBatchesOfTen) {
    for (std::uint32_t seed : {5489u, 106u, 0u, 0xFFFFFFFFu}) {
        MT19937 random(seed);
        ReferenceMt reference(seed);
        // 70 turns cross the 624-word twist boundary.
        for (int turn = 0; turn < 70; ++turn) {
            for (int i = 0; i < 10; ++i) {
                const std::uint32_t expected = reference.Next();
                ASSERT_EQ(random.Get(Whole), static_cast<std::int32_t>(expected % 0x7FFFFFFFu)) << seed << " " << turn;
            }
            random.UpdateTurn();
        }
    }
    MT19937 published(5489u);
    EXPECT_EQ(published.Get(Whole), static_cast<std::int32_t>(3499211612u % 0x7FFFFFFFu));
}

TEST(MT19937, EleventhDrawRepeatsTheFirstAndEveryTurnSpendsTen) {
    MT19937 random(42);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 11; ++i) {
        first.push_back(random.Get(1000));
    }
    EXPECT_EQ(first[10], first[0]);

    // Drawing nothing in a turn still moves the stream on by ten values.
    MT19937 used(42);
    MT19937 unused(42);
    used.Get(5);
    used.Get(5);
    used.UpdateTurn();
    unused.UpdateTurn();
    EXPECT_EQ(used.Get(Whole), unused.Get(Whole));

    ReferenceMt reference(42);
    for (int i = 0; i < 11; ++i) {
        reference.Next();
    }
    EXPECT_EQ(unused.Get(Whole), static_cast<std::int32_t>(reference.Next() % 0x7FFFFFFFu));
}

TEST(MT19937, ResetRestartsFromTheSeed) {
    MT19937 random(7);
    const std::int32_t a = random.Get(Whole);
    random.UpdateTurn();
    random.UpdateTurn();
    random.Reset();
    EXPECT_EQ(random.Get(Whole), a);
}

TEST(MT19937, DrawOverNoValuesIsAnError) {
    MT19937 random(1);
    EXPECT_THROW(random.Get(0), std::invalid_argument);
    // The failed draw consumed nothing.
    MT19937 fresh(1);
    EXPECT_EQ(random.Get(Whole), fresh.Get(Whole));
    EXPECT_EQ(random.Get(1), 0);
}
