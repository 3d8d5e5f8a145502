// The single store of the process and the local player's battle entry.

#include "playerdata/PlayerDataManager.h"

#include <gtest/gtest.h>

#include "PlayerDataTestSupport.h"
#include "json/JsonMapper.h"

using namespace Modules;
namespace JS = Zorvane::JsonSchema;

namespace {

// Checks the lifetime of the single player store and the battle entry built from it. SetUp loads a
// snapshot whose active deck, number 2, lists card 1, the unowned card 99 and card 2, with levels
// that differ from the owned ones. CreateBattlePlayer joins that deck with the owned cards and the
// guild service.
class PlayerDataManagerTest : public PlayerDataTesting::PlayerDataFixture {
protected:
    void SetUp() override {
        PlayerDataFixture::SetUp();
        JS::PlayerData snapshot;
        snapshot.Player.Id = 5;
        snapshot.Player.Name = "Ren";
        snapshot.Player.Rank = 7;
        snapshot.Player.RatingPoint = 1234;
        snapshot.Player.ActiveDeckNo = 2;
        snapshot.Cards = {Card(101, 1, 3, 0), Card(102, 2, 1, 0)};
        snapshot.Deck = {{1, {{2, 1}}}, {2, {{1, 1}, {99, 5}, {2, 9}}}};
        Data().Update(snapshot);
    }
};

}  // namespace

TEST_F(PlayerDataManagerTest, EachDataSetupStartsWithAnEmptyStore) {
    PlayerDataManager::Kill();
    EXPECT_EQ(PlayerDataManager::Instance(), nullptr);
    PlayerDataManager::Init();
    EXPECT_TRUE(Data().Cards().empty());
    EXPECT_TRUE(Data().Player.Name.empty());
}

TEST_F(PlayerDataManagerTest, TheBattleEntryTakesTheActiveDecksOwnedCardsAtTheirOwnedLevels) {
    const auto entry = PlayerDataManager::Instance()->CreateBattlePlayer();
    // The levels 3 and 1 come from the owned cards, not from the deck's own 1 and 9, and card 99
    // is left out because the store does not hold it.
    EXPECT_EQ(Zorvane::Json::JsonMapper::ToJson(entry),
              R"({"player":{"id":5,"name":"Ren","rank":7,"rating_point":1234,"ranking":null},)"
              R"("deck":[{"card_id":1,"level":3},{"card_id":2,"level":1}]})");
}

TEST_F(PlayerDataManagerTest, TheBattleEntryCarriesTheGuildOfTheActiveRoom) {
    guild.guild = JS::GlobalGuild();
    guild.guild->Name = "Owls";
    guild.guild->Icon = 4;
    guild.active = true;
    auto entry = PlayerDataManager::Instance()->CreateBattlePlayer();
    ASSERT_TRUE(entry.Guild.has_value());
    EXPECT_EQ(entry.Guild->Name, "Owls");
    EXPECT_EQ(entry.Guild->Icon, 4);
    // The guild's data is still set here; the inactive room alone keeps it out of the entry.
    guild.active = false;
    EXPECT_FALSE(PlayerDataManager::Instance()->CreateBattlePlayer().Guild.has_value());
}

TEST_F(PlayerDataManagerTest, AMissingActiveDeckFails) {
    // The snapshot has decks 1 and 2, so these numbers lie just outside on both sides.
    for (int deckNo : {0, 3}) {
        Data().Player.ActiveDeckNo = deckNo;
        EXPECT_THROW(PlayerDataManager::Instance()->CreateBattlePlayer(), std::out_of_range);
    }
}
