// One owned card joined with its master row, definition and next-level copies.

#include "playerdata/CardInfo.h"

#include <gtest/gtest.h>

#include "PlayerDataTestSupport.h"

using namespace Modules;

namespace {

// Builds CardInfo objects straight from master data, without an owned card, and checks the values
// they derive. Each test fills the fixture's master rows and calls Install before it constructs
// any info, as the infos look their rows up through MasterData::Instance().
class CardInfoTest : public PlayerDataTesting::PlayerDataFixture {};

}  // namespace

TEST_F(CardInfoTest, CopiesForTheNextLevelComeFromTheCellAboveTheOwnedLevel) {
    master.cards = {{1, 1}, {2, 1, false}, {3, 2}};
    master.Install();
    struct Case {
        const char* name;
        int cardId;
        int level;
        int copies;
    };
    // Card 2 shares rarity 1 and level 1 with card 1, yet gives 0 copies instead of 2 because its
    // row is hidden. An unknown id such as 77 still yields a usable info with a null master row.
    const Case cases[] = {
        {"level 1 to 2", 1, 1, 2},
        {"level 3 to 4", 1, 3, 10},
        {"top level", 1, 4, 0},
        {"not shown in the collection", 2, 1, 0},
        {"rarity 2 level 1 to 2", 3, 1, 2},
        {"rarity 2 has no level 3", 3, 2, 0},
        {"no master row", 77, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CardInfo preview(*MasterData::Instance(), c.cardId, c.level);
        EXPECT_EQ(preview.NumberToNextLevel, c.copies);
        EXPECT_EQ(preview.PlayerData->Id, 0);
        EXPECT_EQ(preview.Count(), 0);
        EXPECT_EQ(preview.MasterData == nullptr, c.cardId == 77);
    }
}

TEST_F(CardInfoTest, DamagePerSecondDividesByTheCycleAndAZeroCycleGivesZero) {
    struct Case {
        int damage;
        int tower;
        int cycleRaw;
        int perSecond;
        int towerPerSecond;
    };
    // The raw cycle counts 4096 to the second: 6144 is 1.5 s, so 120 / 1.5 = 80. In the last case
    // 524287 * 4096 = 2147479552 still fits a 32-bit int.
    const Case cases[] = {
        {120, 45, 6144, 80, 30},     // 1.5 s
        {100, 10, 4096 * 3, 33, 3},  // truncated
        {-7, 0, 8192, -3, 0},        // toward zero
        {120, 45, 0, 0, 0},          // no cycle: not infinity
        {524287, 0, 1, 2147479552, 0},  // the largest damage over the shortest cycle
    };
    master.cards.clear();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        master.cards.push_back({i + 1, 1, true, cases[i].damage, cases[i].tower, cases[i].cycleRaw});
    }
    master.Install();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const CardInfo info(*MasterData::Instance(), i + 1, 1);
        EXPECT_EQ(info.GetDamagePerSecond(), cases[i].perSecond);
        EXPECT_EQ(info.GetTowerDamagePerSecond(), cases[i].towerPerSecond);
    }
}
