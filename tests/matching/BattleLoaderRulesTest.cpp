/*
 * Checks the loader's player rules directly, without a scene or frames: computer identity, level
 * caps, free battle levels, the filling of empty places and the tutorial line-up. Small helpers
 * build players and reduce them to lists of ids or levels, which are compared with expected lists.
 * The fill methods change or write the player list and set up a matching list of computers, one
 * entry per seat, with null for a person. They return false when the server sent too few computer
 * players.
 */
#include "matching/BattleLoader.h"

#include "battle_core/computers/RandomComputer.h"
#include "support/SampleBattleData.h"
#include "unit_models/SampleDesignConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Modules::Matching::BattleLoader;
using Modules::Matching::BattlePlayer;
using Modules::Matching::LocalPlayerLevel;
namespace JS = Zorvane::JsonSchema;

// Built on first use and shared by the tests, so it is const; a test that needs other rarities
// works on a copy.
const TestSupport::SampleLists& Lists() {
    static const TestSupport::SampleLists lists;
    return lists;
}

// Makes a player with rank 13, a name, a ranking and a guild, so that a rule which clears or
// lowers one of them has something to act on. Id 0 stands for an empty place in the public fill.
BattlePlayer Player(std::int32_t id, std::vector<std::pair<std::int32_t, std::int32_t>> cards = {}) {
    BattlePlayer p;
    p.Player.Id = id;
    p.Player.Name = "P" + std::to_string(id);
    p.Player.Rank = 13;
    p.Player.Ranking = 5;
    p.Guild = JS::CommonPlayerBattlesDefinitionsBattlePlayerGuild{};
    for (auto [cardId, level] : cards) {
        JS::CommonPlayerBattlesDefinitionsBattleDeckItems item;
        item.CardId = cardId;
        item.Level = level;
        p.Deck.push_back(item);
    }
    return p;
}

std::vector<std::int32_t> Ids(const std::vector<BattlePlayer>& players) {
    std::vector<std::int32_t> ids;
    for (const auto& p : players) ids.push_back(p.Player.Id);
    return ids;
}

// Puts the player's rank first and the card levels after it in deck order; the expected lists
// below have the same layout.
std::vector<std::int32_t> Levels(const BattlePlayer& p) {
    std::vector<std::int32_t> levels{p.Player.Rank};
    for (const auto& c : p.Deck) levels.push_back(c.Level);
    return levels;
}

// Normal 2, Rare 1, SuperRare 18, Collaboration (card 5 made one), Undefined (card 3 made one); all at 20.
struct RarityCards {
    // Works on its own copy of the card list and gives cards 5, 3 and 19 new rarities, so that one
    // deck can cover six rarities.
    RarityCards() : cards(Lists().Cards) {
        for (auto& row : cards.List) {
            if (row.CardId == 5) row.RarityId = JS::RarityId::Collaboration;
            if (row.CardId == 3) row.RarityId = JS::RarityId::Undefined;
            if (row.CardId == 19) row.RarityId = JS::RarityId::UltraRare;
        }
    }
    // The card order fixes the meaning of the expected columns: Normal, Rare, SuperRare,
    // UltraRare, Collaboration, Undefined. Changing it means changing the level lists in both
    // tests that use it.
    BattlePlayer Computer() const { return Player(900, {{2, 20}, {1, 20}, {18, 20}, {19, 20}, {5, 20}, {3, 20}}); }
    Modules::MasterDataDefs::CardDefList cards;
};

TEST(BattleLoaderRules, AComputerPlayerTakesItsPlaceIdAndLosesNameRankingAndGuild) {
    BattlePlayer p = Player(900, {{2, 4}});
    // Places count from zero and the id is -place - 1, so place 3 gives -4. This can never collide
    // with the 0 of an empty place. Rank and card levels are left alone.
    BattleLoader::UpdateNpcPlayerSettings(3, p);
    EXPECT_EQ(p.Player.Id, -4);
    EXPECT_EQ(p.Player.Name, "");
    EXPECT_FALSE(p.Player.Ranking.has_value());
    EXPECT_FALSE(p.Guild.has_value());
    EXPECT_EQ(Levels(p), (std::vector<std::int32_t>{13, 4}));
}

TEST(BattleLoaderRules, ComputerLevelsAreCappedBelowTheLocalPlayerByRarityUntilLeagueSix) {
    const RarityCards rarity;
    struct Case {
        const char* name;
        LocalPlayerLevel local;
        // rank, Normal, Rare, SuperRare, UltraRare, Collaboration, Undefined
        std::vector<std::int32_t> levels;
    };
    // At local level 12 the rank is held to 12 - 1 = 11, and the rarer cards to lower levels
    // still. At level 1 the caps stop at 1 instead of dropping to 0. A missing league counts as
    // below six, league six lifts the caps, and an Undefined card keeps its 20 throughout.
    const std::vector<Case> cases{
        {"level 1, no league", {1, std::nullopt}, {1, 1, 1, 1, 1, 1, 20}},
        {"level 12, league 3", {12, 3}, {11, 11, 8, 5, 3, 11, 20}},
        {"level 12, league 5", {12, 5}, {11, 11, 8, 5, 3, 11, 20}},
        {"league 6", {12, 6}, {13, 20, 20, 20, 20, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BattlePlayer p = rarity.Computer();
        BattleLoader::UpdateNpcPlayerLevels(p, c.local, &rarity.cards);
        EXPECT_EQ(Levels(p), c.levels);
    }
    // A level already under its cap stays.
    BattlePlayer low = Player(900, {{2, 2}});
    BattleLoader::UpdateNpcPlayerLevels(low, {12, 3}, &rarity.cards);
    EXPECT_EQ(Levels(low), (std::vector<std::int32_t>{11, 2}));
}

TEST(BattleLoaderRules, FreeBattleLevelsComeFromTheDesignConstantsAndCollaborationTakesThePlayerLevel) {
    const RarityCards rarity;
    Modules::UnitModels::GameDesignFrontEndConstants constants;
    constants.FreeBattlePlayerLevel = 30;
    constants.FreeBattleNormalUnitLevel = 9;
    constants.FreeBattleRareUnitLevel = 7;
    constants.FreeBattleSuperRareUnitLevel = 5;
    constants.FreeBattleUltraRareUnitLevel = 3;
    BattlePlayer p = rarity.Computer();
    BattleLoader::UpdateFreeBattleSettings(p, constants, &rarity.cards);
    // These levels are assigned, not capped: the rank rises from 13 to 30 and the Collaboration
    // card from 20 to 30, while the Normal card falls to 9. The Undefined card keeps 20.
    EXPECT_EQ(Levels(p), (std::vector<std::int32_t>{30, 9, 7, 5, 3, 30, 20}));
}

TEST(BattleLoaderRules, EmptyPlacesAreFilledFromTheServersComputerPlayers) {
    // One list serves the blocks below in turn. Each successful fill must set every seat anew,
    // since the second block expects null where the first left a computer.
    std::vector<std::unique_ptr<Modules::BattleCore::Computer>> computers;
    // Two places: the computer is capped (local level 12, league 3).
    {
        std::vector<BattlePlayer> players{Player(7), Player(0)};
        ASSERT_TRUE(BattleLoader::FillPublicPlayers(players, {Player(900, {{2, 20}})}, {12, 3}, &Lists().Cards,
                                                    computers));
        EXPECT_EQ(Ids(players), (std::vector<std::int32_t>{7, -2}));
        // Both numbers are capped at local level 12 minus 1: rank 13 becomes 11, and so does the
        // Normal card at 20.
        EXPECT_EQ(Levels(players[1]), (std::vector<std::int32_t>{11, 11}));
        EXPECT_EQ(players[1].Player.Name, "");
        ASSERT_EQ(computers.size(), 2u);
        EXPECT_EQ(computers[0], nullptr);
        EXPECT_NE(dynamic_cast<Modules::BattleCore::RandomComputer*>(computers[1].get()), nullptr);
    }
    // Two people: nothing taken, no computer.
    {
        std::vector<BattlePlayer> players{Player(7), Player(8)};
        // A computer is offered, but with no empty place it goes unused and both people keep their
        // ids.
        ASSERT_TRUE(BattleLoader::FillPublicPlayers(players, {Player(900)}, {12, 3}, &Lists().Cards, computers));
        EXPECT_EQ(Ids(players), (std::vector<std::int32_t>{7, 8}));
        EXPECT_EQ(computers[0], nullptr);
        EXPECT_EQ(computers[1], nullptr);
    }
    // Four places: a player with a computer partner gets that computer beside it, then the rest in order,
    // and no caps.
    {
        BattlePlayer a = Player(7);
        a.Player.IsNpcPartner = 1;
        // The partner is named by the id the server gave it. 900 comes second in the server's
        // list, so taking computers purely in order would not pair it with player 7.
        a.Player.PartnerPlayerId = 900;
        std::vector<BattlePlayer> players{a, Player(0), Player(8), Player(0)};
        ASSERT_TRUE(BattleLoader::FillPublicPlayers(players, {Player(901, {{2, 20}}), Player(900, {{2, 20}})},
                                                    {1, std::nullopt}, &Lists().Cards, computers));
        // The server ids 900 and 901 are gone: seats 1 and 3 now carry -2 and -4, while the people
        // keep 7 and 8.
        EXPECT_EQ(Ids(players), (std::vector<std::int32_t>{7, -2, 8, -4}));
        // The local level is 1, which in a two-place battle would cap this card at 1. It stays at
        // 20 because four places are not capped.
        EXPECT_EQ(players[1].Deck[0].Level, 20);
        EXPECT_EQ(players[3].Deck[0].Level, 20);
        EXPECT_EQ(computers[0], nullptr);
        EXPECT_NE(computers[1], nullptr);
        EXPECT_NE(computers[3], nullptr);
    }
    // A partner-seeking player in place 3 puts its partner in place 2, one in place 2 in place 3.
    for (const std::size_t seeker : {std::size_t{2}, std::size_t{3}}) {
        // Places 0 and 1 are taken, so the seeker and its partner have to share the second pair.
        std::vector<BattlePlayer> players{Player(7), Player(8), Player(0), Player(0)};
        players[seeker] = Player(9);
        players[seeker].Player.IsNpcPartner = 1;
        players[seeker].Player.PartnerPlayerId = 901;
        ASSERT_TRUE(BattleLoader::FillPublicPlayers(players, {Player(901)}, {1, std::nullopt}, &Lists().Cards,
                                                    computers));
        // Flipping the lowest bit gives the other seat of a pair: 2 becomes 3 and 3 becomes 2. The
        // partner's id is then -4 or -3.
        EXPECT_EQ(players[seeker ^ 1].Player.Id, -static_cast<std::int32_t>(seeker ^ 1) - 1);
    }
}

TEST(BattleLoaderRules, FewerComputerPlayersThanEmptyPlacesAreRefused) {
    std::vector<std::unique_ptr<Modules::BattleCore::Computer>> computers;
    // Each refused case is short by one: one empty place and no computers, three places and two
    // computers, then two private places and one computer.
    std::vector<BattlePlayer> two{Player(7), Player(0)};
    EXPECT_FALSE(BattleLoader::FillPublicPlayers(two, {}, {1, std::nullopt}, &Lists().Cards, computers));
    std::vector<BattlePlayer> four{Player(7), Player(0), Player(0), Player(0)};
    EXPECT_FALSE(BattleLoader::FillPublicPlayers(four, {Player(900), Player(901)}, {1, std::nullopt}, &Lists().Cards,
                                                 computers));
    std::vector<std::optional<BattlePlayer>> privatePlaces{Player(7), std::nullopt, std::nullopt};
    std::vector<BattlePlayer> out;
    EXPECT_FALSE(BattleLoader::FillPrivatePlayers(privatePlaces, {Player(900)}, out, computers));
    // The output lists from the refused call are used again, and the result must still be exactly
    // the two seats of this battle.
    std::vector<std::optional<BattlePlayer>> enough{Player(7), std::nullopt};
    ASSERT_TRUE(BattleLoader::FillPrivatePlayers(enough, {Player(900, {{2, 20}})}, out, computers));
    EXPECT_EQ(Ids(out), (std::vector<std::int32_t>{7, -2}));
    EXPECT_EQ(out[1].Deck[0].Level, 20);  // no caps offline
}

TEST(BattleLoaderRules, ATutorialPlaysTheLocalPlayerWithTheTutorialDeckAgainstItsUnnamedCopy) {
    const auto constants = Modules::UnitModels::SampleGameDesignFrontEndConstants();
    ASSERT_EQ(constants.TutorialDeckCardIdList1.size(), 8u);
    ASSERT_EQ(constants.TutorialDeckCardIdList2.size(), 8u);
    // The tutorial decks name cards by id, so each id has to exist in the sample card list or the
    // deck could not be played.
    for (const auto id : constants.TutorialDeckCardIdList1) EXPECT_NE(Lists().Cards.GetCardByCardId(id), nullptr) << id;
    for (const auto id : constants.TutorialDeckCardIdList2) EXPECT_NE(Lists().Cards.GetCardByCardId(id), nullptr) << id;
    // Eight cards at level 3 give the local player a full deck of his own, which must end up with
    // the opponent and not with the player.
    const BattlePlayer local = Player(7, {{2, 3}, {3, 3}, {5, 3}, {6, 3}, {9, 3}, {10, 3}, {11, 3}, {13, 3}});
    for (const int tutorial : {1, 2}) {
        SCOPED_TRACE(tutorial);
        std::vector<BattlePlayer> players;
        ASSERT_TRUE(BattleLoader::TutorialPlayers(tutorial, local, constants, players));
        ASSERT_EQ(players.size(), 2u);
        EXPECT_EQ(players[0].Player.Id, 7);
        EXPECT_EQ(players[0].Player.Name, "P7");
        const auto& list = tutorial == 1 ? constants.TutorialDeckCardIdList1 : constants.TutorialDeckCardIdList2;
        ASSERT_EQ(players[0].Deck.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(players[0].Deck[i].CardId, list[i]);
            EXPECT_EQ(players[0].Deck[i].Level, constants.TutorialDeckCardLevel);
        }
        // The opponent's id differs by tutorial: -2 in the first and -1 in the second, although it
        // sits in seat 1 both times. Code that works out a seat from a negative id must allow for
        // this.
        EXPECT_EQ(players[1].Player.Id, tutorial == 1 ? -2 : -1);
        EXPECT_EQ(players[1].Player.Name, "");
        EXPECT_EQ(players[1].Deck.size(), local.Deck.size());
        EXPECT_EQ(players[1].Player.Rank, local.Player.Rank);
    }
    std::vector<BattlePlayer> players;
    // Constants left at their construction defaults do not provide a tutorial deck, so the call
    // returns false.
    EXPECT_FALSE(BattleLoader::TutorialPlayers(1, local, Modules::UnitModels::GameDesignFrontEndConstants{}, players));
}

}  // namespace
