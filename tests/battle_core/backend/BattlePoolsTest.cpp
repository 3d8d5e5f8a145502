#include "battle_core/backend/BattlePools.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

#include "battle_core/units/CardStateCore.h"
#include "battle_interface/BackEndMessages.h"

namespace {

using Modules::BattleCore::BattlePools;
using Modules::BattleCore::PooledIntArray;
namespace M = Modules::BattleInterface::BackEndMessages;

// Cores, the building and tower states, the five moving unit states, bullets, bowls and effects,
// spells, the unit action kinds, the spell action kinds and the movement algorithms, besides the
// message kinds.
constexpr int BattleObjectPoolCount = 1 + 4 + 5 + 3 + 1 + 16 + 3 + 7;

TEST(BattlePools, AllocateMakesEveryPoolWithItsCreationCount) {
    BattlePools pools;
    // Earlier battles of this process may have raised the high-water marks; the counts are the floor.
    pools.SetStartFromHighWater(false);
    EXPECT_FALSE(pools.IsAllocated());
    pools.Allocate();
    EXPECT_TRUE(pools.IsAllocated());
    EXPECT_EQ(pools.PoolCount(), M::KindCount + BattleObjectPoolCount);
    // Cores are made on demand.
    EXPECT_EQ(pools.Pool<Modules::BattleCore::CardStateCore>().GetCount(), 0);
    EXPECT_EQ(pools.Pool<M::CreateUnit>().GetCount(), 10);
    EXPECT_EQ(pools.Pool<M::InvokeSpell>().GetCount(), 5);
    EXPECT_EQ(pools.Pool<M::BattleRemainingSec>().GetCount(), 1);
    EXPECT_NO_THROW(pools.IntArrayPool());
    EXPECT_NO_THROW(pools.IntListPool());
}

TEST(BattlePools, ReleaseDropsEveryPoolAndAllocateStartsAfresh) {
    BattlePools pools;
    pools.Allocate();
    {
        std::vector<Modules::BattleInterface::BackEndMessagePtr> held;
        for (int i = 0; i < 12; ++i) {
            held.push_back(M::Moving::Create(pools, i, 1, 10, {}, {}, false, true, false));
        }
    }
    EXPECT_EQ(pools.Pool<M::Moving>().GetCount(), 12);
    // A consumer that keeps a message without giving it back leaks nothing: the pool frees it.
    [[maybe_unused]] M::Stay* kept = M::Stay::Create(pools, 1, 1).release();
    pools.Release();
    EXPECT_FALSE(pools.IsAllocated());
    EXPECT_EQ(pools.PoolCount(), 0);
    EXPECT_EQ(pools.FindPool<M::Moving>(), nullptr);
    EXPECT_THROW(pools.IntArrayPool(), std::logic_error);
    EXPECT_THROW(pools.IntListPool(), std::logic_error);
    EXPECT_THROW(M::Moving::Create(pools, 0, 1, 10, {}, {}, false, false, false), std::logic_error);
    pools.Allocate();
    EXPECT_EQ(pools.PoolCount(), M::KindCount + BattleObjectPoolCount);
    // The next battle starts with as many as the last one grew to, and no fewer than the count.
    EXPECT_EQ(pools.Pool<M::Moving>().GetCount(), 12);
    EXPECT_EQ(pools.Pool<M::Stay>().GetCount(), 10);
}

TEST(BattlePools, RecoveryKeepsMessagesOfTheOldBackEndUsable) {
    BattlePools pools;
    pools.Allocate();
    pools.ResetSeqId(0);
    auto buffered = M::CreateUnit::Create(pools, 40, 1, 77, 0, 0, 0, "Card", "Unit", {3, 3});
    // A re-simulation builds a new back end: fresh pools, numbering from 0 again.
    pools.Allocate();
    pools.ResetSeqId(0);
    EXPECT_EQ(buffered->DevCardName(), "Card");
    EXPECT_EQ(M::Stay::Create(pools, 0, 1)->SeqId(), 0);
    buffered.reset();
    EXPECT_EQ(pools.Pool<M::CreateUnit>().GetCount(), 11);
}

TEST(BattlePools, TwoBattlesDoNotShareCountersOrPools) {
    BattlePools a;
    BattlePools b;
    a.Allocate();
    b.Allocate();
    a.ResetSeqId(0);
    b.ResetSeqId(0);
    auto first = M::Stay::Create(a, 1, 1);
    auto second = M::Stay::Create(a, 1, 1);
    EXPECT_EQ(M::Stay::Create(b, 1, 1)->SeqId(), 0);
    EXPECT_EQ(second->SeqId(), 1);
    EXPECT_EQ(a.Pool<M::Stay>().GetCount(), 8);
    EXPECT_EQ(b.Pool<M::Stay>().GetCount(), 10);
}

TEST(BattlePools, IntToStringGivesDecimalTextWithOrWithoutPools) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    for (Case c : {Case{0, "0"}, Case{99, "99"}, Case{100, "100"}, Case{-1, "-1"}, Case{INT_MIN, "-2147483648"},
                   Case{INT_MAX, "2147483647"}}) {
        EXPECT_EQ(BattlePools::IntToString(c.value), c.text);
    }
}

TEST(BattlePools, PooledIntArrayKeepsExactLengthsAndRecycles) {
    BattlePools pools;
    pools.Allocate();
    PooledIntArray holder(pools);
    EXPECT_FALSE(holder.HasArray());
    holder.SetSize(6);
    ASSERT_EQ(holder.Array().size(), 6u);
    holder.Array()[2] = 42;
    const std::int32_t* six = holder.Array().data();
    // The same size keeps the array and what it holds.
    holder.SetSize(6);
    EXPECT_EQ(holder.Array().data(), six);
    EXPECT_EQ(holder.Array()[2], 42);
    // A new size gives the old array back; the next request for 6 gets it, cleared.
    holder.SetSize(12);
    EXPECT_EQ(holder.Array().size(), 12u);
    std::vector<std::int32_t> reused = pools.IntArrayPool().Get(6);
    EXPECT_EQ(reused.data(), six);
    EXPECT_EQ(reused, std::vector<std::int32_t>(6, 0));
    // Size 0 gives the array back and holds none; releasing twice does nothing more.
    holder.SetSize(0);
    EXPECT_FALSE(holder.HasArray());
    EXPECT_TRUE(holder.Array().empty());
    EXPECT_EQ(pools.IntArrayPool().GetPoolList(12).size(), 1u);
    holder.Release();
    holder.Release();
    EXPECT_EQ(pools.IntArrayPool().GetPoolList(12).size(), 1u);
    EXPECT_THROW(holder.SetSize(-1), std::invalid_argument);
}

}  // namespace
