// Moving units rest while their turns would only count (the search index or the target wakes
// them): two copies of one battle, a rested one and one whose units are all woken before each
// turn, must say the same things turn by turn.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/RestTwinSupport.h"
#include "battle_core/units/UnitStateBase.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;

namespace {

struct TwinCrowds {
    explicit TwinCrowds(bool invincible) : Rested(CrowdOptions(invincible)), Awake(CrowdOptions(invincible)) {}

    // Both sides play a walking card every few turns while the crowd walks into itself.
    void Play(std::int32_t turn) {
        for (std::int32_t player = 0; player < 2; ++player) {
            for (Battle* b : {&Rested, &Awake}) {
                PlayCrowdCard(*b->BackEnd, turn, player, request);
            }
            ++request;
        }
    }

    void Turn(std::int32_t turn) {
        for (UnitStateBase* unit : Awake.BackEnd->UnitList()) {
            unit->Wake();
        }
        Rested.RunTo(turn);
        Awake.RunTo(turn);
    }

    Battle Rested;
    Battle Awake;
    std::int32_t request = 0;
};

}  // namespace

// Enemies walk into the blocks the walking units searched, move within them, die and are played
// there; targets of striking units take damage, are promised it by shots in flight, and die; in
// the passes of units before and after the resting one and between turns. Every one must wake it
// in the turn a unit asking each turn would see it.
TEST(MovableRest, AMovingUnitAtRestAnswersEveryChangeItsTurnsRead) {
    for (const bool invincible : {true, false}) {
        SCOPED_TRACE(invincible ? "invincible crowd" : "mortal crowd");
        TwinCrowds twins(invincible);
        std::size_t checked = 0;
        for (std::int32_t turn = 0; turn < 900; ++turn) {
            if (turn < 240 && turn % 6 == 0) {
                twins.Play(turn);
            }
            twins.Turn(turn);
            const std::vector<std::string> rested = MessageTexts(twins.Rested, checked);
            const std::vector<std::string> awake = MessageTexts(twins.Awake, checked);
            ASSERT_EQ(rested, awake) << "turn " << turn;
            ASSERT_EQ(twins.Rested.BackEnd->CreateBattleStatusHash(), twins.Awake.BackEnd->CreateBattleStatusHash())
                << "turn " << turn;
            checked = twins.Awake.Messages.size();
        }
        EXPECT_GT(checked, 1000u);
    }
}
