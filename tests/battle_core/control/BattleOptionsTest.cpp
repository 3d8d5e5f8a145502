/*
 * Checks that default options leave the six flags off and the five card levels at 1, and that the
 * tutorial options differ from them in one field.
 */
#include "battle_core/control/BattleOptions.h"

#include <gtest/gtest.h>

namespace {

using Modules::BattleCore::BattleOptions;

TEST(BattleOptions, DefaultsPlayANormalBattleAndTutorialOnlyLiftsTheTimeLimit) {
    BattleOptions options;
    EXPECT_FALSE(options.TimeLimitDisabled);
    EXPECT_FALSE(options.AllCardUsable);
    EXPECT_FALSE(options.IsInvincible);
    EXPECT_FALSE(options.PoorTower);
    EXPECT_FALSE(options.PlaceEveryWhere);
    EXPECT_FALSE(options.Energish);
    EXPECT_EQ(options.NormalLevelInAllCards, 1);
    EXPECT_EQ(options.RareLevelInAllCards, 1);
    EXPECT_EQ(options.SuperRareLevelInAllCards, 1);
    EXPECT_EQ(options.UltraLevelInAllCards, 1);
    EXPECT_EQ(options.CollaborationLevelInAllCards, 1);

    BattleOptions tutorial = BattleOptions::Tutorial();
    EXPECT_TRUE(tutorial.TimeLimitDisabled);
    // The tutorial options are one shared object, so this edits a local copy; whole-object
    // equality then rules out a second difference.
    tutorial.TimeLimitDisabled = false;
    EXPECT_EQ(tutorial, options);
    EXPECT_EQ(&BattleOptions::Tutorial(), &BattleOptions::Tutorial());
}

}  // namespace
