/*
 * Checks how the pools of a registry are filled, replaced, cleared and destroyed, and how the
 * registry counts sequence ids. A registry owns the objects its pools make, including those handed
 * out, until ClearPools or its own destruction. Returning an object runs its OnSaveToPool, and a
 * dropped handle gets there through the object's SaveToPool.
 */
#include "battle_interface/BattleObjectPools.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Modules::BattleInterface::BattleObjectPools;
using Modules::BattleInterface::PooledPtr;

// Counts live instances, so tests can see what the pools still keep.
struct Probe {
    // Shared by the tests of this process, so each test that uses Probe has to bring it back to
    // zero. It is a plain int, and the threaded test uses Other instead.
    static inline int live = 0;
    Probe() { ++live; }
    ~Probe() { --live; }
    // A copy would be counted out by the destructor without having been counted in, leaving the
    // total too low.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    void OnSaveToPool() { cleared = true; value = 0; }
    // Looks up the pool at the moment of return, so an object taken from a replaced pool lands in
    // the current one.
    void SaveToPool() { owner->Pool<Probe>().Save(this); }
    // Must be set before a handle to the probe is dropped, since SaveToPool goes through it.
    BattleObjectPools* owner = nullptr;
    bool cleared = false;
    int value = 0;
};

struct Other {
    void OnSaveToPool() {}
};

TEST(BattleObjectPools, CreatePoolMakesClearedObjectsUpFront) {
    BattleObjectPools pools;
    EXPECT_EQ(pools.FindPool<Probe>(), nullptr);
    pools.CreatePool<Probe>(3);
    EXPECT_EQ(Probe::live, 3);
    EXPECT_EQ(pools.Pool<Probe>().GetCount(), 3);
    EXPECT_EQ(pools.FindPool<Other>(), nullptr);
    Probe* p = pools.Pool<Probe>().Get();
    // True although the test has returned nothing yet: new objects go through the same clearing as
    // returned ones.
    EXPECT_TRUE(p->cleared);
    pools.ClearPools();
    EXPECT_EQ(Probe::live, 0);
    EXPECT_EQ(pools.PoolCount(), 0);
}

TEST(BattleObjectPools, ReplacedPoolKeepsItsObjectsUntilClearAndTakesThemBack) {
    {
        BattleObjectPools pools;
        pools.CreatePool<Probe>(2);
        Probe* held = pools.Pool<Probe>().Get();
        held->owner = &pools;
        held->value = 7;
        pools.CreatePool<Probe>(2);
        EXPECT_EQ(pools.PoolCount(), 1);
        // The old pool's objects stay alive: one may still be held.
        EXPECT_EQ(Probe::live, 4);
        EXPECT_EQ(held->value, 7);
        PooledPtr<Probe> handle(held);
        handle.reset();
        // Two objects made by the new pool plus the one that came from the old pool.
        EXPECT_EQ(pools.Pool<Probe>().GetCount(), 3);
        EXPECT_EQ(held->value, 0);
        EXPECT_EQ(pools.Pool<Probe>().Get(), held);
        // Objects out of the pool at clearing time are freed with it.
        pools.ClearPools();
        EXPECT_EQ(Probe::live, 0);
        // Leaves the destructor a filled pool to free at the end of the block.
        pools.CreatePool<Probe>(1);
    }
    // Destroying the registry frees everything too.
    EXPECT_EQ(Probe::live, 0);
}

TEST(BattleObjectPools, AHighWaterRegistryStartsWithWhatTheLargestDroppedPoolMade) {
    // Local to this test, so no other test can raise the mark kept for the type. The mark outlives
    // the registry: a pool of 2 asked for 5 objects makes 3 more, and a later registry can start
    // from that 5.
    struct Grown {
        void OnSaveToPool() {}
    };
    {
        BattleObjectPools first;
        first.CreatePool<Grown>(2);
        for (int i = 0; i < 5; ++i) {
            first.Pool<Grown>().Get();
        }
    }
    BattleObjectPools plain;
    EXPECT_EQ(plain.CreatePool<Grown>(2).GetCount(), 2);
    BattleObjectPools warm;
    warm.SetStartFromHighWater(true);
    EXPECT_EQ(warm.CreatePool<Grown>(2).GetCount(), 5);
    // The larger of the request and the mark wins, here 8 over 5.
    EXPECT_EQ(warm.CreatePool<Grown>(8).GetCount(), 8);
}

TEST(BattleObjectPools, RegistriesAreIndependent) {
    BattleObjectPools a;
    BattleObjectPools b;
    a.CreatePool<Other>(4);
    EXPECT_EQ(b.FindPool<Other>(), nullptr);
    a.ResetSeqId(10);
    EXPECT_EQ(a.AllocateSeqId(), 10);
    EXPECT_EQ(b.AllocateSeqId(), 0);
    EXPECT_EQ(a.AllocateSeqId(), 11);
    EXPECT_EQ(b.AllocateSeqId(), 1);
}

TEST(BattleObjectPools, BattlesOnSeveralThreadsKeepTheirOwnPools) {
    constexpr int kThreads = 4;
    // Sized before the threads start, so each one writes its own element and the storage never
    // moves meanwhile. A thousand ids counted from 0 end at 999.
    std::vector<int> lastIds(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &lastIds] {
            BattleObjectPools pools;
            pools.CreatePool<Other>(2);
            int id = -1;
            for (int i = 0; i < 1000; ++i) {
                Other* o = pools.Pool<Other>().Get();
                id = pools.AllocateSeqId();
                pools.Pool<Other>().Save(o);
            }
            lastIds[static_cast<std::size_t>(t)] = id;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(lastIds, std::vector<int>(kThreads, 999));
}

}  // namespace
