// The local card level-up rule.

#include "playerdata/PlayerCardLevelUp.h"

#include <gtest/gtest.h>

#include "PlayerDataTestSupport.h"

using namespace Modules;
using namespace Modules::PlayerDataDefs;

namespace {

// Checks the level-up rule in two forms: Do works on plain request values without touching the
// store, and GetNextLevelCard builds a preview from an owned card. Both read the costs from the
// fixture's master data.
class PlayerCardLevelUpTest : public PlayerDataTesting::PlayerDataFixture {};

}  // namespace

TEST_F(PlayerCardLevelUpTest, TheNextCellsCopiesAndGoldAreSpentForItsExperience) {
    struct Case {
        const char* name;
        PlayerCardLevelUpRequest request;
        PlayerCardLevelUpResponse response;
    };
    // Rarity 1: level 3 costs 4 copies and 20 gold and gives 5 experience; level 4 is the top.
    const Case cases[] = {
        {"exactly enough", {1, 2, 4, 20}, {true, 3, 0, 0, 5}},
        {"more than enough", {1, 2, 9, 100}, {true, 3, 5, 80, 5}},
        {"one copy short", {1, 2, 3, 20}, {false, 2, 3, 20, 0}},
        {"one gold short", {1, 2, 4, 19}, {false, 2, 4, 19, 0}},
        {"top level", {1, 4, 99, 999}, {false, 4, 99, 999, 0}},
        {"no cell for the level", {1, 0, 99, 999}, {false, 0, 99, 999, 0}},
        {"rarity without rows", {4, 1, 99, 999}, {false, 1, 99, 999, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerCardLevelUp::Do(c.request), c.response);
    }
}

TEST_F(PlayerCardLevelUpTest, TheNextLevelPreviewOfAnOwnedCard) {
    Data().AddCardCount(1, 3);
    const auto preview = PlayerCardLevelUp::GetNextLevelCard(Data(), 1);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->Def->Level, 2);
    // The preview stands at level 2, so it asks for the 4 copies of level 3. Its record is
    // separate from the owned one.
    EXPECT_EQ(preview->NumberToNextLevel, 4);
    EXPECT_NE(preview->PlayerData, Data().GetCardByCardId(1)->PlayerData);
    EXPECT_FALSE(PlayerCardLevelUp::GetNextLevelCard(Data(), 2).has_value());
}
