/*
 * Checks when the pools create an object, which free one they hand out next, and which hooks run
 * with which flag. Tests take raw pointers with Get and return them with Save but never delete
 * them: the pool owns its objects, also while they are out, so it has to outlive the pointers. The
 * hooks write to logs or counters that the tests compare in full, which makes a missing, extra or
 * misplaced call show up. The indexed pool follows the same cycle with a separate free list per
 * index, and the block pool is held to the creation and destruction order of single allocations.
 */
#include "foundation/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/ObjectIndexedPool.h"

using Modules::Common::IObjectPoolEntity;
using Modules::Common::NullReferenceError;
using Modules::Common::ObjectIndexedPool;
using Modules::Common::ObjectPool;

namespace {

struct Item {
    int Value = 0;
};

// Records every hook call as "get:new", "save:old", ...
struct HookLog {
    std::vector<std::string> Calls;
    ObjectPool<Item>::Hook Get() {
        // The hook keeps a pointer to this log, so declare the log before the pool and do not move
        // it while the pool can still call back.
        return [this](Item*, bool isNew) { Calls.push_back(isNew ? "get:new" : "get:old"); };
    }
    ObjectPool<Item>::Hook Save() {
        return [this](Item*, bool isNew) { Calls.push_back(isNew ? "save:new" : "save:old"); };
    }
};

ObjectPool<Item>::CreateAction MakeItem() {
    return [] { return std::make_unique<Item>(); };
}

// Counts the entity callbacks per object, so a test can tell a recycled object from one made on
// demand.
struct Entity : IObjectPoolEntity {
    int Gets = 0;
    int Saves = 0;
    void OnGetFromPool() override { ++Gets; }
    void OnSaveToPool() override { ++Saves; }
};

}  // namespace

TEST(ObjectPool, PreallocationRunsTheSaveHookAsNew) {
    HookLog log;
    // After the hooks come the initial count, whether Get may create an object when none is free,
    // and strict mode.
    ObjectPool<Item> pool(MakeItem(), log.Get(), log.Save(), 20, true, false);
    EXPECT_EQ(pool.GetCount(), 20);
    // Comparing the whole list also proves that filling the pool runs no get hook.
    EXPECT_EQ(log.Calls, std::vector<std::string>(20, "save:new"));
}

TEST(ObjectPool, GetAndSaveAreLastInFirstOutWithHooks) {
    HookLog log;
    ObjectPool<Item> pool(MakeItem(), log.Get(), log.Save(), 0, true, false);
    Item* a = pool.Get();
    Item* b = pool.Get();
    EXPECT_NE(a, b);
    pool.Save(a);
    pool.Save(b);
    EXPECT_EQ(pool.GetCount(), 2);
    // b was saved last, so it comes out first.
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.GetCount(), 0);
    // The flag tells whether the object was created for this very call: the first two Gets find
    // the pool empty and create, while later saves and gets handle existing objects.
    EXPECT_EQ(log.Calls, (std::vector<std::string>{"get:new", "get:new", "save:old", "save:old", "get:old", "get:old"}));
}

TEST(ObjectPool, EmptyPoolWithoutAutoAllocationGivesNothingAndRunsNoHook) {
    HookLog log;
    ObjectPool<Item> pool(MakeItem(), log.Get(), log.Save(), 0, false, false);
    EXPECT_EQ(pool.Get(), nullptr);
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_TRUE(log.Calls.empty());
}

TEST(ObjectPool, MissingCreateFunctionIsANullReference) {
    // One initial object is asked for, so the constructor itself needs the create function and
    // throws. With a count of 0 the same lack only surfaces at the first Get that has to grow.
    EXPECT_THROW(ObjectPool<Item>({}, {}, {}, 1, true, false), NullReferenceError);
    ObjectPool<Item> empty({}, {}, {}, 0, true, false);
    EXPECT_THROW(empty.Get(), NullReferenceError);
    ObjectPool<Item> noGrowth({}, {}, {}, 0, false, false);
    EXPECT_EQ(noGrowth.Get(), nullptr);  // no growth asked, so no create function needed
    // A create function that is present but returns null ends in the same error as a missing one.
    ObjectPool<Item> nothing([] { return std::unique_ptr<Item>(); }, {}, {}, 0, true, false);
    EXPECT_THROW(nothing.Get(), NullReferenceError);
}

TEST(ObjectPool, SavingNothingIsIgnored) {
    HookLog log;
    ObjectPool<Item> pool(MakeItem(), log.Get(), log.Save(), 0, true, false);
    pool.Save(nullptr);
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_TRUE(log.Calls.empty());
}

TEST(ObjectPool, ObjectsStayValidWhileOutOfThePoolAndKeepTheirState) {
    auto pool = ObjectPool<Item>::CreateSimple(2);
    std::vector<Item*> taken;
    // With 2 initial objects and none returned, 50 Gets force the pool to grow by 48. Reading the
    // values back afterwards proves that growth neither moved nor reused an object still in use.
    for (int i = 0; i < 50; ++i) {
        taken.push_back(pool.Get());
        taken.back()->Value = i;
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(taken[static_cast<std::size_t>(i)]->Value, i);
    }
    pool.Save(taken[7]);
    EXPECT_EQ(pool.Get()->Value, 7);  // no hooks: nothing resets it
}

TEST(ObjectPool, EntityFactoriesHookTheEntityCalls) {
    auto pool = ObjectPool<Entity>::Create(3);
    EXPECT_EQ(pool.GetCount(), 3);
    EXPECT_FALSE(pool.IsStrictMode());
    Entity* e = pool.Get();
    EXPECT_EQ(e->Saves, 1);  // pre-allocated objects were saved once
    EXPECT_EQ(e->Gets, 1);
    pool.Save(e);
    EXPECT_EQ(e->Saves, 2);

    int created = 0;
    auto custom = ObjectPool<Entity>::Create(
        [&created] {
            ++created;
            return std::make_unique<Entity>();
        },
        0);
    // An object made on demand goes straight to the caller, so it has a get but no save. The
    // pre-allocated entity above had one save before its first Get.
    Entity* fresh = custom.Get();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(fresh->Gets, 1);
    EXPECT_EQ(fresh->Saves, 0);
}

TEST(ObjectPool, StrictModeIsOnlyRecorded) {
    ObjectPool<Item> pool(MakeItem(), {}, {}, 0, true, true);
    EXPECT_TRUE(pool.IsStrictMode());
    pool.SetStrictMode(false);
    EXPECT_FALSE(pool.IsStrictMode());
    EXPECT_NE(pool.Get(), nullptr);
}

TEST(ObjectIndexedPool, KeepsOneFreeListPerIndex) {
    std::vector<std::string> calls;
    // Only the create function receives the index. The get and save hooks see just the item, so
    // its Value carries the index into the log.
    ObjectIndexedPool<Item> pool(
        [&calls](int index) {
            calls.push_back("create:" + std::to_string(index));
            auto item = std::make_unique<Item>();
            item->Value = index;
            return item;
        },
        [&calls](Item* item) { calls.push_back("get:" + std::to_string(item->Value)); },
        [&calls](Item* item) { calls.push_back("save:" + std::to_string(item->Value)); });
    Item* a = pool.Get(1);
    Item* b = pool.Get(1);
    Item* c = pool.Get(2);
    // The caller has to name the index again on Save, as the list to put the item on is chosen by
    // that argument.
    pool.Save(1, a);
    pool.Save(1, b);
    pool.Save(2, c);
    // The list holds free items only: two after both saves on index 1. Index 2 is back to zero
    // once c has been taken again.
    EXPECT_EQ(pool.GetPoolList(1).size(), 2u);
    EXPECT_EQ(pool.Get(1), b);
    EXPECT_EQ(pool.Get(2), c);
    EXPECT_EQ(pool.GetPoolList(2).size(), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"create:1", "get:1", "create:1", "get:1", "create:2", "get:2",
                                               "save:1", "save:1", "save:2", "get:1", "get:2"}));
}

TEST(ObjectIndexedPool, EmptyIndexWithoutCreateFunctionIsANullReference) {
    ObjectIndexedPool<Item> pool({}, {}, {});
    EXPECT_THROW(pool.Get(0), NullReferenceError);
}

namespace {

// Logs construction and destruction by serial number.
struct Tracked {
    // Static, so entries survive from one run to the next; the test clears the log and resets the
    // serial before it builds a pool.
    static inline std::vector<int> Log;
    static inline int Next = 0;
    // Member initialisers run before the constructor body, so the serial is already set when the
    // body logs it.
    int Serial = Next++;
    Tracked() { Log.push_back(Serial); }
    // The offset of one keeps serial 0 distinguishable: its creation logs 0 and its destruction
    // -1, while serial 19 ends as -20.
    ~Tracked() { Log.push_back(-1 - Serial); }
};

}  // namespace

TEST(ObjectPool, BlockPoolMakesAndDestroysObjectsWhenAndInTheOrderAOneByOnePoolWould) {
    Tracked::Log.clear();
    Tracked::Next = 0;
    {
        std::vector<int> saved;
        auto pool = ObjectPool<Tracked>::CreateInBlocks(
            {}, [&saved](Tracked* obj, bool isNew) { saved.push_back(isNew ? obj->Serial : -1); }, 3, true, true);
        EXPECT_EQ(Tracked::Log, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(saved, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(pool.CreatedCount(), 3);
        // Last in first out over the pre-created ones, then growth one object per Get past two blocks.
        std::vector<Tracked*> taken;
        for (int i = 0; i < 20; ++i) {
            taken.push_back(pool.Get());
        }
        // The pre-created serials 0, 1, 2 come out as 2, 1, 0. From the fourth Get on, each object
        // is new, so index and serial agree.
        EXPECT_EQ(taken[0]->Serial, 2);
        EXPECT_EQ(taken[2]->Serial, 0);
        EXPECT_EQ(taken[19]->Serial, 19);
        EXPECT_EQ(pool.CreatedCount(), 20);
        EXPECT_EQ(Tracked::Log.size(), 20u);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(taken[static_cast<std::size_t>(i)]->Serial, i < 3 ? 2 - i : i);  // earlier blocks never move
        }
        pool.Save(taken[5]);
        EXPECT_EQ(pool.Get(), taken[5]);
        auto moved = std::move(pool);
        EXPECT_EQ(moved.CreatedCount(), 20);
        EXPECT_EQ(Tracked::Log.size(), 20u);  // moving the pool moves no object
        // Drops the construction entries, so that what follows in the log comes from tearing down
        // the pool at the end of the scope.
        Tracked::Log.clear();
    }
    std::vector<int> destroyed;
    for (int i = 0; i < 20; ++i) {
        destroyed.push_back(-1 - i);
    }
    // Destruction runs in creation order, serial 0 first, whatever order the objects were taken
    // in: -1, -2, down to -20.
    EXPECT_EQ(Tracked::Log, destroyed);
}

TEST(ObjectPool, BlockPoolWithoutAutoAllocationStopsAtItsInitialObjects) {
    struct Bare {
        int Plain;  // value-initialised to 0, as std::make_unique<Bare>() makes it
    };
    auto bare = ObjectPool<Bare>::CreateInBlocks({}, {}, 2, true, false);
    // Twelve Gets go past the two initial objects, so the zero check covers objects added by
    // growth as well.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(bare.Get()->Plain, 0);
    }

    auto pool = ObjectPool<Item>::CreateInBlocks({}, {}, 1, false, false);
    Item* only = pool.Get();
    EXPECT_NE(only, nullptr);
    // The single initial object is out and growth is off, so Get returns null until that object is
    // saved again.
    EXPECT_EQ(pool.Get(), nullptr);
    pool.Save(only);
    EXPECT_EQ(pool.Get(), only);
    auto empty = ObjectPool<Item>::CreateInBlocks({}, {}, 0, true, false);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_NE(empty.Get(), nullptr);
    EXPECT_EQ(empty.CreatedCount(), 1);
}
