#include "battle_core/control/MT19937.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

using Modules::BattleCore::MT19937;

namespace {

// maxValue above every 32-bit word: Get returns the word modulo 0x7FFFFFFF.
constexpr std::int32_t Whole = 0x7FFFFFFF;

constexpr std::int32_t AsDrawn(std::uint32_t word) { return static_cast<std::int32_t>(word % 0x7FFFFFFFu); }

// Known answers of the 32-bit reference generator: the stream's words 0-2 and 620-629 (across
// the first 624-word twist) for several seeds.
struct KnownWords {
    std::uint32_t Seed;
    std::array<std::uint32_t, 3> First;
    std::array<std::uint32_t, 10> From620;
};

const KnownWords Known[] = {
    {5489u,
     {3499211612u, 581869302u, 3890346734u},
     {2832983005u, 1813414171u, 2227348307u, 4020325887u, 4178893912u, 610818241u, 2787397224u, 2762441380u,
      3437393657u, 2030369078u}},
    {106u,
     {36785518u, 2983142362u, 4098715943u},
     {486763197u, 3258082448u, 2480273331u, 58297299u, 2077515103u, 4025949506u, 2808920030u, 2178753072u,
      2813979726u, 3181888226u}},
    {0u,
     {2357136044u, 2546248239u, 3071714933u},
     {3309619115u, 1308169859u, 631131020u, 3791854820u, 341544762u, 1076416385u, 384842097u, 2909461632u,
      2886423335u, 3480744984u}},
    {0xFFFFFFFFu,
     {419326371u, 479346978u, 3918654476u},
     {194249753u, 2027836416u, 1222270187u, 1027084080u, 3860652269u, 657474326u, 948840071u, 4178390586u,
      293166381u, 523477919u}},
};

}  // namespace

TEST(MT19937, DrawsTheReferenceStreamInBatchesOfTen) {
    for (const KnownWords& known : Known) {
        MT19937 random(known.Seed);
        for (std::size_t i = 0; i < known.First.size(); ++i) {
            EXPECT_EQ(random.Get(Whole), AsDrawn(known.First[i])) << known.Seed << " word " << i;
        }
        // Turn 62 draws words 620-629.
        for (int turn = 0; turn < 62; ++turn) {
            random.UpdateTurn();
        }
        for (std::size_t i = 0; i < known.From620.size(); ++i) {
            EXPECT_EQ(random.Get(Whole), AsDrawn(known.From620[i])) << known.Seed << " word " << 620 + i;
        }
    }
}

TEST(MT19937, TenThousandthWordOfTheDefaultSeed) {
    MT19937 random(5489u);
    // The batch of turn 0 already holds words 0-9.
    for (int i = 10; i < 9999; ++i) {
        random.Next();
    }
    EXPECT_EQ(random.Next(), 4123659995u);
}

TEST(MT19937, EleventhDrawRepeatsTheFirstAndEveryTurnSpendsTen) {
    MT19937 random(42);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 11; ++i) {
        first.push_back(random.Get(1000));
    }
    EXPECT_EQ(first[10], first[0]);
    EXPECT_EQ(first[0], static_cast<std::int32_t>(1608637542u % 1000u));

    // Drawing nothing in a turn still moves the stream on by ten values.
    MT19937 used(42);
    MT19937 unused(42);
    used.Get(5);
    used.Get(5);
    used.UpdateTurn();
    unused.UpdateTurn();
    EXPECT_EQ(used.Get(Whole), unused.Get(Whole));
    // Seed 42's word 11.
    EXPECT_EQ(unused.Get(Whole), AsDrawn(429389014u));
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

// Batches are read only when drawn from: turns that draw nothing, a few values or more than ten
// still see words 10t .. 10t + 9 of the engine's stream, across several twists.
TEST(MT19937, TurnsThatDrawNothingStillSpendTheirTenWords) {
    MT19937 random(2024);
    MT19937::Engine reference(2024);
    std::vector<std::uint32_t> words(10 * 400);
    for (std::uint32_t& word : words) {
        word = static_cast<std::uint32_t>(reference());
    }
    for (std::size_t turn = 0; turn < 400; ++turn) {
        if (turn > 0) {
            random.UpdateTurn();
        }
        // No draw in most turns, one to thirteen in the others.
        const std::size_t draws = turn % 7 == 3 ? turn % 13 + 1 : 0;
        for (std::size_t k = 0; k < draws; ++k) {
            ASSERT_EQ(random.Get(Whole), AsDrawn(words[10 * turn + k % 10])) << "turn " << turn << " draw " << k;
        }
    }
}

// The battle's own engine against the standard library's: words and skips across many twists.
TEST(MT19937, EngineMatchesTheStandardGeneratorWordForWordAndOverSkips) {
    for (const std::uint32_t seed : {0u, 1u, 5489u, 20240601u, 0x80000000u, 0xFFFFFFFFu}) {
        MT19937::Engine engine;
        engine.seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(engine(), reference()) << seed << " word " << i;
        }
        // Skips short and long, ending inside a twist, on its edge and across several.
        for (const std::uint64_t skip : {0u, 1u, 9u, 623u, 624u, 625u, 1248u, 5000u, 77777u}) {
            engine.discard(skip);
            reference.discard(skip);
            for (int i = 0; i < 700; ++i) {
                ASSERT_EQ(engine(), reference()) << seed << " after skip " << skip << " word " << i;
            }
        }
    }
}
