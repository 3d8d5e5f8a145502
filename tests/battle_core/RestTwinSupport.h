#pragma once
// Checks for units that rest on the enemy team's entry stamp: two copies of one battle, a rested
// one and one whose resting units are woken before each turn, must say the same things.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/SpellTestSupport.h"

namespace BattleTest {

// The messages from index first on, with their turns and sequence numbers.
inline std::vector<std::string> MessageTexts(const Battle& battle, std::size_t first) {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : battle.MessagesFrom(first)) {
        texts.push_back(std::to_string(m.Turn) + " #" + std::to_string(m.SeqId) + " " + m.Text);
    }
    return texts;
}

// Twins: members Rested and Awake (Battle) and RunTo(turn) stepping both. An enemy of team 0 in
// reach at `at` has all its hit points promised to a shot in flight, so a search turns it away;
// the promise is taken back at turn 30, with no stamp moving, and the rested copy must answer it
// as the awake one does.
template <class Twins>
void ExpectAnswersATurnedAwayEnemyBecomingTakeable(Twins& twins, Modules::BattleInterface::FieldPosition at) {
    constexpr std::int32_t enemyCard = 904;
    constexpr std::int32_t shotCard = 999;
    Modules::BattleCore::UnitStateBase* promised[2] = {};
    for (Battle* b : {&twins.Rested, &twins.Awake}) {
        Modules::BattleCore::UnitStateBase* unit = b->Place(MakeTarget(*b, enemyCard), 0, at);
        unit->AddReserveDamage(shotCard, unit->HitPoint);
        promised[b == &twins.Awake] = unit;
    }
    twins.RunTo(30);
    const std::size_t first = twins.Awake.Messages.size();
    ASSERT_EQ(twins.Rested.Messages.size(), first);
    for (Modules::BattleCore::UnitStateBase* unit : promised) {
        unit->DeleteReserveDamage(shotCard);
    }
    twins.RunTo(160);
    const std::vector<std::string> awake = MessageTexts(twins.Awake, first);
    EXPECT_FALSE(awake.empty());
    EXPECT_EQ(MessageTexts(twins.Rested, first), awake);
    EXPECT_EQ(twins.Rested.BackEnd->CreateBattleStatusHash(), twins.Awake.BackEnd->CreateBattleStatusHash());
}

}  // namespace BattleTest
