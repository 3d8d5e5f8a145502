/*
 * Pins down a map from ids to pointers it does not own. Entries are walked in the order they were
 * added, an id is held once, and the order survives many removals. A walk's own callback may also
 * remove and add entries.
 */
#include "battle_view/scene/SummonIdMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Modules::BattleView::SummonIdMap;

std::vector<int> Ids(SummonIdMap<int>& map) {
    std::vector<int> ids;
    map.ForEach([&](std::int32_t id, int*) { ids.push_back(id); });
    return ids;
}

TEST(SummonIdMap, WalksInInsertionOrderThroughRemovalsReinsertionsAndSqueezes) {
    std::vector<int> values(200);
    SummonIdMap<int> map;
    for (int id = 0; id < 100; ++id) {
        // Ids run down from 1000 to 901, so a map that walked in id order would fail.
        EXPECT_TRUE(map.Add(1000 - id, &values[static_cast<std::size_t>(id)]));
    }
    EXPECT_FALSE(map.Add(1000, &values[150])) << "an id is kept once";
    EXPECT_EQ(map.Find(1000), &values[0]);
    // Remove all but every tenth: enough holes to squeeze the storage.
    for (int id = 0; id < 100; ++id) {
        if (id % 10 != 0) {
            EXPECT_TRUE(map.Remove(1000 - id));
        }
    }
    EXPECT_FALSE(map.Remove(999));
    // 999 was second at first; added again it must come last, after 910.
    EXPECT_TRUE(map.Add(999, &values[199]));
    std::vector<int> expected;
    for (int id = 0; id < 100; id += 10) {
        expected.push_back(1000 - id);
    }
    expected.push_back(999);
    EXPECT_EQ(Ids(map), expected);
    EXPECT_EQ(map.Size(), expected.size());
    EXPECT_EQ(map.First(), &values[0]);
    for (int id = 0; id < 100; id += 10) {
        EXPECT_EQ(map.Find(1000 - id), &values[static_cast<std::size_t>(id)]);
    }
    EXPECT_EQ(map.Find(998), nullptr);
}

TEST(SummonIdMap, AWalkMayRemoveAndAddEntries) {
    std::vector<int> values(10);
    SummonIdMap<int> map;
    for (int id = 0; id < 5; ++id) {
        map.Add(id, &values[static_cast<std::size_t>(id)]);
    }
    std::vector<int> seen;
    map.ForEach([&](std::int32_t id, int*) {
        seen.push_back(id);
        map.Remove(id);
        // 3 goes before the walk reaches it and is not seen, while 7 is appended and still visited
        // in the same walk.
        if (id == 1) {
            map.Remove(3);
            map.Add(7, &values[7]);
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4, 7}));
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.First(), nullptr);
}

}  // namespace
