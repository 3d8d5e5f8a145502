// The replay list items' card-detail hook opens this area's card detail popup.

#include "MenuDialogFixture.h"
#include "matching/BattleRecordItems.h"
#include "menu/PresentDialogScene.h"
#include "menu/ReplayListLaunchers.h"

namespace MenuDialogTesting {
namespace {

// Binds the hook, asks a replay item for card index 6 of player index 1, and reads back what the
// card detail popup received. Received is static and is cleared first; the hook is unbound again
// so that it does not stay set for later tests.
TEST_F(MenuDialogTest, AReplayItemsCardButtonOpensTheCardDetailOnThatCardWithoutUpgrade) {
    CardDetailDialogScene::Received.clear();
    BindReplayListCardDetail();
    JS::BattleRecord record;
    for (int p = 0; p < 2; ++p) {
        JS::CommonPlayerBattlesDefinitionsBattlePlayer player;
        for (std::int32_t card = 1; card <= 8; ++card) player.Deck.push_back({card + 10 * p, card});
        record.Players.push_back(player);
    }
    Matching::BattleRecordObjectParts::ShowCardDetailScene(record, 1, 6);
    Settle();
    UnbindReplayListCardDetail();
    ASSERT_EQ(CardDetailDialogScene::Received.size(), 1u);
    const auto& got = CardDetailDialogScene::Received[0];
    ASSERT_EQ(got.CardInfos.size(), 8u);
    // Index 6 is the seventh card. In the second deck its id is 7 + 10 = 17; the first deck would
    // give 7.
    EXPECT_EQ(got.CardInfos[6].CardId, 17);
    EXPECT_EQ(got.CardInfos[6].Level, 7);
    EXPECT_EQ(got.ShowListNo, 6);
    EXPECT_FALSE(got.IsUpgradeEnable);
    ASSERT_NE(CardDetailDialogScene::Instance(), nullptr);
}

}  // namespace
}  // namespace MenuDialogTesting
