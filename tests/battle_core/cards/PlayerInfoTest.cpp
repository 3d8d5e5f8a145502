// A battle player built from its record: identity, the definitions of its cards and of what they
// generate, a dealt hand and a started energy meter.

#include <gtest/gtest.h>

#include "battle_core/CardTestData.h"
#include "battle_core/cards/EffectedParam.h"
#include "battle_core/cards/IOverridePlayerParams.h"
#include "battle_core/cards/PlayerInfo.h"

namespace {

using namespace CardTest;
using Modules::BattleCore::CardDataError;
using Modules::BattleCore::EffectedParam;
using Modules::BattleCore::IOverridePlayerParams;
using Modules::BattleCore::PlayerInfo;
using Modules::Common::FixedInt;
namespace js = Zorvane::JsonSchema;

// Builds a record with a fixed identity and no guild. Each deck pair is a card id followed by its
// level.
js::CommonPlayerBattlesDefinitionsBattlePlayer Record(const std::string& name,
                                                      const std::vector<std::pair<int, int>>& deck) {
    js::CommonPlayerBattlesDefinitionsBattlePlayer record;
    record.Player.Id = 77;
    record.Player.Name = name;
    record.Player.Rank = 4;
    record.Player.RatingPoint = 1234;
    for (const auto& [id, level] : deck) {
        record.Deck.push_back({id, level});
    }
    return record;
}

// Eight cards with mixed levels. The order matters: 1, 2, 3 and 5 are dealt to the slots, 6 is the
// next card, and 7, 8 and 9 stay in the hand's queue.
const std::vector<std::pair<int, int>> SampleDeck{{1, 1}, {2, 3}, {3, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 2}, {9, 1}};

// Gives rates of 2 and 4, which turn the 3000 ms charge into 3000 / 2 = 1500 and, for the last
// 6000 turns, 3000 / 4 = 750.
class FastComputer : public IOverridePlayerParams {
public:
    FixedInt EnergyChargeSpeedRate() const override { return FixedInt::Two; }
    FixedInt EnergyChargeSpeedRateByRemaining60Sec() const override { return FixedInt(4); }
};

TEST(PlayerInfo, CopiesIdentityDealsTheHandAndStartsEnergy) {
    const auto master = SampleMaster();
    auto record = Record("Ann", SampleDeck);
    record.Guild = js::CommonPlayerBattlesDefinitionsBattlePlayerGuild{"Owls", 12};
    // The null argument means no override, so the default energy rates apply. The last argument is
    // a fallback name, not used here because the record has one.
    const PlayerInfo player(*master->Manager, 2, 1, record, nullptr, "Computer");
    EXPECT_EQ(player.PlayerIndex, 2);
    EXPECT_EQ(player.TeamId, 1);
    EXPECT_EQ(player.Name, "Ann");
    EXPECT_EQ(player.Rank, 4);
    EXPECT_EQ(player.RatingPoint, 1234);
    EXPECT_EQ(player.GuildName, "Owls");
    EXPECT_EQ(player.GuildIcon, 12);
    EXPECT_EQ(player.BattlePlayer.Player.Id, 77);

    ASSERT_EQ(player.Deck.CardDefList.size(), 8u);
    EXPECT_EQ(player.Deck.CardDefList[1], &master->Manager->GetCardDef(2, 3));  // the shared definition
    EXPECT_EQ(player.Hand.Cards[3]->CardId, 5);
    EXPECT_EQ(player.Hand.NextCard->CardId, 6);
    // The hand draws from its own copy: five of the eight cards have left its queue, while the
    // player's deck still has all eight.
    EXPECT_EQ(player.Hand.Deck.CardDefList.size(), 3u);
    EXPECT_EQ(player.Energy.CurrentEnergy, 5);
    EXPECT_EQ(player.Energy.ChargeThreshold(false, 9000), 3000);

    EXPECT_EQ(player.CardDefFromCardId_REMOVE_ME(6)->Level, 2);
    // The lookup covers the player's own cards only. The manager would build a definition even for
    // an unknown id, but here the answer is null.
    EXPECT_EQ(player.CardDefFromCardId_REMOVE_ME(4242), nullptr);
    // The goblin hut generates goblins at its own level plus the row's offset (0).
    ASSERT_NE(player.GeneratingCardDefFromCardId(8), nullptr);
    EXPECT_EQ(player.GeneratingCardDefFromCardId(8)->CardId, 3);
    EXPECT_EQ(player.GeneratingCardDefFromCardId(8)->Level, 2);
    // Card 2 generates nothing, so it has no entry and the lookup gives null.
    EXPECT_EQ(player.GeneratingCardDefFromCardId(2), nullptr);
}

TEST(PlayerInfo, AnEmptyNameShowsTheComputerNameAndNoGuildShowsNothing) {
    const auto master = SampleMaster();
    // The guild is left unset in this record, which must end as an empty name and icon 0.
    const PlayerInfo player(*master->Manager, 0, 0, Record("", SampleDeck), nullptr, "Computer");
    EXPECT_EQ(player.Name, "Computer");
    EXPECT_EQ(player.GuildName, "");
    EXPECT_EQ(player.GuildIcon, 0);
}

TEST(PlayerInfo, OverrideRatesReplaceTheDefaults) {
    const auto master = SampleMaster();
    const FastComputer computer;
    const PlayerInfo player(*master->Manager, 1, 1, Record("", SampleDeck), &computer, "Computer");
    // The override changes how fast the meter charges, not the five points it starts with.
    EXPECT_EQ(player.Energy.CurrentEnergy, 5);
    EXPECT_EQ(player.Energy.ChargeThreshold(false, 9000), 1500);
    EXPECT_EQ(player.Energy.ChargeThreshold(false, 100), 750);
}

TEST(PlayerInfo, DeathAndBirthDefinitionsAndRepeatedCards) {
    const auto master = MasterOf({
        [](fb::CardDataBuilder& b) {
            b.add_card_id(1);
            b.add_type(fb::CardType::UnitGround);
            b.add_death_generating_unit_id(2);
            // This level is an offset added to the level of the dying card, not a level by itself.
            b.add_death_generating_unit_level(1);
            b.add_first_special_effect(fb::SpecialEffect::BirthSpell);
            b.add_first_special_effect_target(fb::SpecialEffectTarget::MySelf);
            // 3 * 4096 + 2048 is 3.5 in fixed point; the fraction is there to show that it is
            // dropped when the card id is taken.
            b.add_first_special_effect_initial_value(3 * 4096 + 2048);  // spell card 3 (integer part)
        },
        [](fb::CardDataBuilder& b) {
            b.add_card_id(2);
            b.add_type(fb::CardType::UnitGround);
        },
        [](fb::CardDataBuilder& b) {
            b.add_card_id(3);
            b.add_type(fb::CardType::Spell);
        },
    });
    const PlayerInfo player(*master->Manager, 0, 0, Record("Bo", {{1, 1}, {2, 1}, {1, 2}}), nullptr, "Computer");
    // Card 1 stands twice in the deck; the maps keep the later (level 2) definitions.
    ASSERT_EQ(player.Deck.CardDefList.size(), 3u);
    // The deck list keeps both copies at their own levels, although a lookup by id can return just
    // one of them.
    EXPECT_EQ(player.Deck.CardDefList[0]->Level, 1);
    EXPECT_EQ(player.Deck.CardDefList[2]->Level, 2);
    EXPECT_EQ(player.CardDefFromCardId_REMOVE_ME(1)->Level, 2);
    ASSERT_NE(player.DeathGeneratingCardDefFromCardId(1), nullptr);
    EXPECT_EQ(player.DeathGeneratingCardDefFromCardId(1)->CardId, 2);
    // The later copy of card 1 has level 2, and the offset of 1 makes 3; the level 1 copy would
    // have given 2.
    EXPECT_EQ(player.DeathGeneratingCardDefFromCardId(1)->Level, 3);
    ASSERT_NE(player.EffectBirthCardDefFromCardId(1), nullptr);
    EXPECT_EQ(player.EffectBirthCardDefFromCardId(1)->CardId, 3);
    // The birth spell has no offset here and takes the level of its card, 2.
    EXPECT_EQ(player.EffectBirthCardDefFromCardId(1)->Level, 2);
    EXPECT_EQ(player.EffectBirthCardDefFromCardId(2), nullptr);
    // Three cards fill three slots, so none is left to wait as the next card.
    EXPECT_EQ(player.Hand.NextCard, nullptr);
}

TEST(PlayerInfo, ABadDeckCardFailsTheSetUpNamingTheCard) {
    const auto master = MasterOf({[](fb::CardDataBuilder& b) {
        b.add_card_id(9);
        b.add_type(fb::CardType::UnitGround);
        // The cast stores a number that the definition step refuses. The error comes out of the
        // PlayerInfo constructor, so no half-built player exists.
        b.add_move_speed(static_cast<fb::MoveSpeed>(40));
    }});
    EXPECT_THROW(PlayerInfo(*master->Manager, 0, 0, Record("Bo", {{9, 1}}), nullptr, "Computer"), CardDataError);
}

// The fields set here are moved off their defaults first, so one that Reset forgets makes the
// comparison with a fresh object fail.
TEST(EffectedParam, ResetClearsEverythingButTheCardId) {
    EffectedParam param;
    param.CardId = 31;
    param.AttackTurnSpeed = 1.5f;
    param.AttackTurnPerCycle = 80;
    param.TurnToFire = 20;
    param.TurnPerCellMove = 40;
    param.Stun = true;
    param.StunTurn = 900;
    param.AttackSpeedEffect = EffectedParam::SpeedEffect::SpeedUp;
    param.MoveSpeedEffect = EffectedParam::SpeedEffect::SpeedDown;
    param.EffectiveTurnBegin = 100;
    param.EffectiveTurnEnd = 300;
    param.Reset();
    EffectedParam expected;
    expected.CardId = 31;
    EXPECT_EQ(param, expected);
    // Comparing with a fresh object shows only that both agree; these two lines fix what the
    // neutral values are.
    EXPECT_EQ(param.AttackTurnSpeed, 1.0f);
    EXPECT_EQ(param.AttackSpeedEffect, EffectedParam::SpeedEffect::Normal);
}

}  // namespace
