// The owned cards of the store: the card map, the merges of replies, added copies, the new-card list,
// the deck badges and the deck save's card ids.

#include "playerdata/PlayerData.h"

#include <gtest/gtest.h>

#include "PlayerDataTestSupport.h"

using namespace Modules;
using PP = Modules::PlayerPrefs;
namespace JS = Zorvane::JsonSchema;

namespace {

class PlayerDataCards : public PlayerDataTesting::PlayerDataFixture {
protected:
    // Cards 1 (level 2, 4 copies), 2 (level 1, 1 copy) and 3 (level 1, 0 copies); gold 100.
    void Own() {
        JS::PlayerData snapshot;
        snapshot.Player.FreeGold = 100;
        snapshot.Cards = {Card(101, 1, 2, 4), Card(102, 2, 1, 1), Card(103, 3, 1, 0)};
        Data().Update(snapshot);
    }
    std::vector<int> Counts() {
        std::vector<int> out;
        for (const auto& c : Data().Cards()) out.push_back(c.CardId * 1000 + c.Count);
        return out;
    }
};

}  // namespace

TEST_F(PlayerDataCards, TheMapIsBuiltOnFirstLookupAndSharesTheListsRecords) {
    Own();
    CardInfo* info = Data().GetCardByCardId(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PlayerData, &Data().Cards()[0]);
    EXPECT_EQ(info->Def->Level, 2);
    EXPECT_EQ(info->NumberToNextLevel, 4);
    EXPECT_EQ(Data().GetCardByCardId(99), nullptr);
    info->PlayerData->Count = 9;
    EXPECT_EQ(Data().Cards()[0].Count, 9);
}

TEST_F(PlayerDataCards, AReplyWithOneCardKeepsAllTheOthers) {
    Own();
    Data().GetCardByCardId(1);
    Data().UpdateCards({Card(102, 2, 1, 5)});
    EXPECT_EQ(Counts(), (std::vector<int>{1004, 2005, 3000}));
    EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 5);
    EXPECT_EQ(Data().GetCardByCardId(1)->PlayerData, &Data().Cards()[0]);
    // A card owned before is not new, however its count changed.
    EXPECT_TRUE(PP::NewCardIdList().empty());

    // A card not owned before is added and marked new once.
    Data().UpdateCards({Card(112, 12, 1, 1), Card(101, 1, 3, 0)});
    EXPECT_EQ(Counts(), (std::vector<int>{1000, 2005, 3000, 12001}));
    EXPECT_EQ(Data().GetCardByCardId(1)->Def->Level, 3);
    EXPECT_EQ(PP::NewCardIdList(), std::vector<std::int32_t>{12});
    Data().UpdateCards({Card(112, 12, 1, 2)});
    EXPECT_EQ(PP::NewCardIdList(), std::vector<std::int32_t>{12});
}

TEST_F(PlayerDataCards, TheDeckBadgeCountsCardsThatCanLevelUpNow) {
    struct Case {
        const char* name;
        int copies;
        int level;
        int gold;
        std::vector<std::string> calls;
    };
    // Card 4 at level 2 needs 4 copies and 20 gold for level 3; level 4 is the top.
    const Case cases[] = {
        {"enough copies and gold", 4, 2, 20, {"badge 1 on 1"}},
        {"one copy short", 3, 2, 20, {}},
        {"one gold short", 4, 2, 19, {}},
        {"at the top level", 50, 4, 1000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerDataManager::Init();
        JS::PlayerData snapshot;
        snapshot.Player.FreeGold = c.gold;
        snapshot.Cards = {Card(104, 4, c.level, 0)};
        Data().Update(snapshot);
        footer.calls.clear();
        Data().UpdateCards({Card(104, 4, c.level, c.copies)});
        EXPECT_EQ(footer.calls, c.calls);
    }
    // A new card sets the new-card badge.
    footer.calls.clear();
    Data().UpdateCards({Card(112, 12, 1, 1)});
    EXPECT_EQ(footer.calls, (std::vector<std::string>{"badge 2 on 0"}));
}

TEST_F(PlayerDataCards, UpdateCardReplacesAnOwnedCardAndAddsNone) {
    Own();
    Data().GetCardByCardId(1);
    Data().UpdateCard(Card(101, 1, 3, 7));
    EXPECT_EQ(Data().GetCardByCardId(1)->Def->Level, 3);
    EXPECT_EQ(Data().GetCardByCardId(1)->Count(), 7);
    EXPECT_EQ(Data().GetCardByCardId(1)->PlayerData, &Data().Cards()[0]);
    Data().UpdateCard(Card(112, 12, 1, 1));
    EXPECT_EQ(Data().Cards().size(), 3u);
    EXPECT_EQ(Data().GetCardByCardId(12), nullptr);
}

TEST_F(PlayerDataCards, AddingCopiesOfANewCardAddsItAtLevelOneAndMarksItNewOnce) {
    Own();
    int countEvents = 0;
    auto connection = Data().OnCardCountChanged.Connect([&] { ++countEvents; });
    const CardInfo* before = Data().GetCardByCardId(2);
    Data().AddCardCount(12, 3, 512);
    const CardInfo* added = Data().GetCardByCardId(12);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->PlayerData->Id, 512);
    EXPECT_EQ(added->PlayerData->Level, 1);
    EXPECT_EQ(added->Count(), 3);
    EXPECT_EQ(PP::NewCardIdList(), std::vector<std::int32_t>{12});
    EXPECT_EQ(footer.calls, (std::vector<std::string>{"badge 2 on 0"}));
    // Every info still points into the list after it grew.
    EXPECT_EQ(Data().GetCardByCardId(2), before);
    for (const auto& card : Data().Cards()) EXPECT_EQ(Data().GetCardByCardId(card.CardId)->PlayerData, &card);

    Data().AddCardCount(12, 2);
    Data().AddCardCount(2, 1);
    EXPECT_EQ(Data().GetCardByCardId(12)->Count(), 5);
    EXPECT_EQ(Data().GetCardByCardId(2)->Count(), 2);
    EXPECT_EQ(PP::NewCardIdList(), std::vector<std::int32_t>{12});
    EXPECT_EQ(footer.calls.size(), 1u);
    EXPECT_EQ(countEvents, 3);

    // Without an owned-card id the new record's id is 0.
    Data().AddCardCount(4, 1);
    EXPECT_EQ(Data().GetCardByCardId(4)->PlayerData->Id, 0);
}

TEST_F(PlayerDataCards, TheDeckSaveSendsOwnedCardIdsJustBeforeSending) {
    Own();
    JS::PlayerDeckSetRequest request;
    request.ActiveDeckNo = 2;
    request.Deck = {{1, {{1}, {2}, {99}}}, {2, {{3}}}};
    // The cards change while the request waits in the queue; the hook reads the store as it is then.
    Data().AddCardCount(99, 1, 199);
    Data().ToPlayerCardIds(request);
    std::vector<int> ids;
    for (const auto& deck : request.Deck) {
        for (const auto& card : deck.Cards) ids.push_back(card.Id);
    }
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 199, 103}));
    // A card the store does not hold keeps its card id.
    EXPECT_EQ(Data().ToPlayerCardId(4), 4);
    EXPECT_EQ(Data().ToPlayerCardId(3), 103);
}
