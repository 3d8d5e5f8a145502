/*
 * Checks that BindBattleSceneHooks connects the battle screen's Home call to the home screen, so
 * that the reward passed in arrives in GivenReward, and that unbinding empties the hook again.
 */
#include "home/HomeFixture.h"

#include "battle_view/scene/BattleSceneServices.h"
#include "home/HomeBattleHooks.h"

namespace HomeTesting {
namespace {

using Modules::BattleView::BattleSceneServices;

TEST_F(HomeTest, TheBattleScreensWayHomeBringsItsRewardOnceBound) {
    // The hooks are shared by the whole process, hence the reset before and after.
    BattleSceneServices::Reset();
    Modules::Home::BindBattleSceneHooks();
    BattleReward reward;
    reward.BattlePoint = 30;
    reward.ChestId = 101;
    reward.ChestSlotNo = 2;
    BattleSceneServices::Home(reward);
    Settle();
    HomeScene* home = HomeScene::Instance();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->GivenReward());
    EXPECT_EQ(home->GivenReward()->BattlePoint, 30);
    EXPECT_EQ(home->GivenReward()->ChestSlotNo, 2);
    Modules::Home::UnbindBattleSceneHooks();
    EXPECT_FALSE(BattleSceneServices::Current().OpenHome);
    BattleSceneServices::Reset();
}

}  // namespace
}  // namespace HomeTesting
