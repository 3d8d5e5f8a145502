// Offline player data of the local debug mode.

#include "playerdata/Dummy.h"

#include <gtest/gtest.h>

#include <set>

#include "PlayerDataTestSupport.h"

using namespace Modules;
using namespace Modules::PlayerDataDefs;

namespace {

// Checks the cards and decks that Dummy writes into the player store for offline play. SetUp
// installs six master rows before each test; card 3 is hidden and id 4 has no row, which the
// expected lists rely on. The calls build on one another: ResetDecks picks from the cards that
// ResetCards left in the store.
class DummyTest : public PlayerDataTesting::PlayerDataFixture {
protected:
    void SetUp() override {
        PlayerDataFixture::SetUp();
        master.cards = {{1, 1}, {2, 2}, {3, 3, false}, {5, 4}, {6, 5}, {7, 1}};
        master.Install();
    }
};

}  // namespace

TEST_F(DummyTest, EveryShownCardIsOwnedAtItsRaritysLevelThenFillersUpToTheWantedCount) {
    Dummy::ResetCards(Data(), 7);
    std::vector<std::vector<int>> cards;
    for (const auto& c : Data().Cards()) cards.push_back({c.Id, c.CardId, c.Level, c.Count});
    // The record id is the row's position, so hidden card 3 leaves a gap at 2. The five shown
    // cards fall two short of seven, and two fillers with card id 4 make up the rest.
    EXPECT_EQ(cards, (std::vector<std::vector<int>>{{0, 1, 14, 10000}, {1, 2, 11, 10000}, {3, 5, 4, 10000},
                                                    {4, 6, 1, 10000}, {5, 7, 14, 10000}, {6, 4, 1, 1},
                                                    {7, 4, 1, 1}}));
    ASSERT_NE(Data().GetCardByCardId(2), nullptr);
    EXPECT_EQ(Data().GetCardByCardId(2)->Def->Level, 11);
    Dummy::ResetCards(Data(), 0);
    EXPECT_EQ(Data().Cards().size(), 5u);
}

TEST_F(DummyTest, DecksHoldDistinctCardsAndSlotsWithoutOneStayEmpty) {
    Dummy::ResetCards(Data(), 0);
    Dummy::ResetDecks(Data());
    ASSERT_EQ(Data().Deck.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& deck = Data().Deck[static_cast<std::size_t>(i)];
        EXPECT_EQ(deck.DeckNo, i);
        ASSERT_EQ(deck.Cards.size(), 8u);
        std::set<int> ids;
        for (const auto& card : deck.Cards) {
            // A card id of -1 marks an empty slot, which may repeat within a deck.
            if (card.CardId != -1) {
                EXPECT_TRUE(ids.insert(card.CardId).second);
            }
        }
        // Five owned cards fill five slots; the other three find none.
        EXPECT_EQ(ids.size(), 5u);
    }
    // Deterministic: the same decks again.
    const auto first = Zorvane::Json::JsonMapper::ToJson(Data().Deck);
    Dummy::ResetDecks(Data());
    EXPECT_EQ(Zorvane::Json::JsonMapper::ToJson(Data().Deck), first);
}

TEST_F(DummyTest, MissingShownCardsAreAddedAtLevelOne) {
    Data().AddCardCount(2, 4);
    Dummy::AddMissingCards(Data());
    std::vector<std::vector<int>> cards;
    for (const auto& c : Data().Cards()) cards.push_back({c.Id, c.CardId, c.Level, c.Count});
    // New ids are 9999 plus the row's position: card 5 at position 3 gets 10002. Card 2 is owned
    // already and keeps its record and its 4 copies.
    EXPECT_EQ(cards, (std::vector<std::vector<int>>{
                         {0, 2, 1, 4}, {9999, 1, 1, 1}, {10002, 5, 1, 1}, {10003, 6, 1, 1}, {10004, 7, 1, 1}}));
    EXPECT_NE(Data().GetCardByCardId(7), nullptr);
}
