/*
 * Checks that the battle scene services reach the record list only while the hooks are bound: a
 * record stored before that is lost, bound ones land in the list of their own type, and the replay
 * exit opens the list scene on the type asked for.
 */
#include "BattleRecordFixture.h"

#include "battle_view/scene/BattleSceneServices.h"

namespace BattleRecordTesting {
namespace {

using Modules::BattleView::BattleSceneServices;

TEST_F(BattleRecordTest, TheBattleScreensReplayExitAndRecordStoreReachTheListOnceBound) {
    BattleSceneServices::Reset();
    BattleSceneServices::StoreSingleRecord(Text(MakeRecord(2, 1, "unbound")));
    EXPECT_TRUE(BattleRecordScene::GetBattleRecord(RecordType::Single).empty()) << "unbound, nothing is stored";

    BindBattleSceneHooks();
    BattleSceneServices::StoreSingleRecord(Text(MakeRecord(2, 2, "single")));
    BattleSceneServices::StoreTagRecord(Text(MakeRecord(4, 3, "tag")));
    // A size of 1 also proves that the record stored before binding was dropped, not held back and
    // delivered later.
    ASSERT_EQ(BattleRecordScene::GetBattleRecord(RecordType::Single).size(), 1u);
    EXPECT_EQ(BattleRecordScene::GetBattleRecord(RecordType::Single)[0].PlayerBattleId, 2);
    ASSERT_EQ(BattleRecordScene::GetBattleRecord(RecordType::Tag).size(), 1u);

    BattleSceneServices::BattleRecord(RecordType::Tag);
    Settle();
    BattleRecordScene* list = BattleRecordScene::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GivenRecordType(), RecordType::Tag);
    UnbindBattleSceneHooks();
    EXPECT_FALSE(BattleSceneServices::Current().OpenBattleRecord);
    BattleSceneServices::Reset();
}

}  // namespace
}  // namespace BattleRecordTesting
