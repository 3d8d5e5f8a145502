/*
 * Plays whole battles on a simulated back end and checks who wins, when, with how many points and
 * through which messages. A Battle starts with six towers; a test advances it with RunTo or
 * TurnUpdate, paints cells or damages towers between turns, then reads the back end and the
 * recorded messages. Damage takes effect turns after the call, so the turn numbers in RunTo are
 * part of what is tested. The winner id is -1 while undecided, 0 or 1 for a team and 2 for a draw.
 */
#include "battle_core/backend/BackEnd.h"

#include <gtest/gtest.h>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/backend/IBattleAudio.h"
#include "battle_core/units/IncreasingDamageUnitState.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;

namespace {

bool Has(const RecordedMessage& m, const std::string& part) { return m.Text.find(part) != std::string::npos; }

}  // namespace

TEST(BackEnd, IdleBattleRunsToADrawWithExactlyItsMessages) {
    Battle battle;
    std::vector<std::int32_t> hashes;
    // Turn 18000 is included because the battle finishes in that turn, not after it.
    for (std::int32_t turn = 0; turn <= 18000; ++turn) {
        battle.BackEnd->TurnUpdate(turn);
        // Samples at turns 1000, 2000 and so on up to 18000 give the 18 hashes compared below.
        if (turn % 1000 == 0 && turn > 0) {
            hashes.push_back(battle.BackEnd->CreateBattleStatusHash());
        }
    }
    const auto& m = battle.Messages;
    // Six creations, six flag changes, three time warnings and one finish make 16. The check is an
    // ASSERT because the indexing below relies on it.
    ASSERT_EQ(m.size(), 16u);
    const char* towers[6] = {"MagicTower", "BattleTower", "BattleTower", "MagicTower", "BattleTower", "BattleTower"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m[i].SeqId, static_cast<std::int32_t>(i));
        EXPECT_EQ(m[i].Turn, 0);
        EXPECT_TRUE(Has(m[i], std::string("CreateUnit ") + towers[i])) << m[i].Text;
    }
    // Invincibility ends in the towers' first update and is announced at the next flag check.
    for (std::size_t i = 6; i < 12; ++i) {
        EXPECT_EQ(m[i].Turn, 1);
        EXPECT_TRUE(Has(m[i], "Invinsible => None")) << m[i].Text;
    }
    // Each warning comes 100 turns ahead of its mark: 18000 - 11900 leaves 6100 turns, or 61
    // seconds at 100 turns a second.
    EXPECT_EQ(m[12].Turn, 11900);
    EXPECT_TRUE(Has(m[12], "BattleRemainingSec 60"));
    EXPECT_EQ(m[13].Turn, 14900);
    EXPECT_TRUE(Has(m[13], "BattleRemainingSec 30"));
    EXPECT_EQ(m[14].Turn, 16900);
    EXPECT_TRUE(Has(m[14], "BattleRemainingSec 10"));
    EXPECT_EQ(m[15].Turn, 18000);
    EXPECT_TRUE(Has(m[15], "BattleFinish 2"));
    EXPECT_EQ(m[15].SeqId, 15);

    EXPECT_EQ(battle.BackEnd->WinnerTeamId(), 2);
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(0), 72);
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(1), 72);
    // Both teams hold 72 points all along, and equal points cancel in the hash: 72 ^ 72 is 0.
    EXPECT_EQ(hashes, std::vector<std::int32_t>(18, 0));
    EXPECT_EQ(battle.BackEnd->GetTowerDestroyCount(), 0);

    // A finished battle ignores further turns.
    battle.BackEnd->TurnUpdate(18001);
    EXPECT_EQ(battle.BackEnd->CurrentTurn(), 18000);
    EXPECT_EQ(battle.Messages.size(), 16u);
}

TEST(BackEnd, TowersComeFirstWithTeamSlotsInTheirSummonIds) {
    Battle battle;
    const auto& units = battle.BackEnd->UnitList();
    ASSERT_EQ(units.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Bits 12 to 15 of a summon id hold the slot, which is 4 for team 0's towers and 5 for
        // team 1's.
        const std::int32_t slot = (units[i]->SummonId() >> 12) & 0xF;
        EXPECT_EQ(slot, i < 3 ? 4 : 5);
        EXPECT_EQ(battle.BackEnd->FindUnitState(units[i]->SummonId()), units[i]);
    }
    EXPECT_EQ(units[0]->Position(), FieldPosition(7, 19));
    EXPECT_EQ(units[5]->Position(), FieldPosition(75, 30));
    EXPECT_EQ(battle.BackEnd->GetTeamId(&battle.BackEnd->Player(1)), 1);
    EXPECT_EQ(battle.BackEnd->GetTeamId(nullptr), -1);
}

TEST(BackEnd, TimeOutDecidesByPointsUnlessTheLimitIsDisabled) {
    {
        Battle battle;
        // One neutral cell for team 1.
        battle.BackEnd->GetPaintCells().Cell(10, 6).SetOwnerTeamId(1);
        battle.RunTo(18000);
        EXPECT_EQ(battle.BackEnd->WinnerTeamId(), 1);
        // The extra cell makes it 73 points against 72, so the hash is no longer 0.
        EXPECT_EQ(battle.BackEnd->CreateBattleStatusHash(), 72 ^ 73);
    }
    {
        BattleOptions options;
        options.TimeLimitDisabled = true;
        Battle battle(options);
        battle.RunTo(18500);
        EXPECT_EQ(battle.BackEnd->WinnerTeamId(), -1);
        // With the limit disabled the remaining time stays at its full value even past turn 18000,
        // and neither warnings nor a finish join the first 12 messages.
        EXPECT_EQ(battle.BackEnd->RemainingTurn(), 18000);
        EXPECT_EQ(battle.Messages.size(), 12u);
    }
}

TEST(BackEnd, KingsFallingDecideTheBattle) {
    struct Case {
        bool king0;
        bool king1;
        std::int32_t winner;
    };
    // The flags say which kings fall, so the winner is the team whose king still stands, and 2
    // when neither does.
    for (const Case c : {Case{true, true, 2}, Case{true, false, 1}, Case{false, true, 0}}) {
        Battle battle;
        battle.RunTo(10);
        // Far more points for team 0 must not matter when both kings fall.
        battle.BackEnd->GetPaintCells().Cell(10, 6).SetOwnerTeamId(0);
        if (c.king0) {
            battle.King(0).Damage(battle.King(0).HitPoint, battle.King(1));
        }
        if (c.king1) {
            battle.King(1).Damage(battle.King(1).HitPoint, battle.King(0));
        }
        battle.RunTo(11);
        EXPECT_EQ(battle.BackEnd->WinnerTeamId(), -1) << "hit points fall at the end of the turn";
        battle.RunTo(12);
        EXPECT_EQ(battle.BackEnd->WinnerTeamId(), c.winner);
        ASSERT_FALSE(battle.Messages.empty());
        EXPECT_TRUE(Has(battle.Messages.back(), "BattleFinish " + std::to_string(c.winner)));
        EXPECT_EQ(battle.Messages.back().Turn, 12);
        // The count is 3 in all three cases, so a second fallen king does not add to it.
        EXPECT_EQ(battle.BackEnd->GetTowerDestroyCount(), 3);
    }
}

TEST(BackEnd, LastFortFallsWithTheBonusAndThePointsFollow) {
    Battle battle;
    battle.RunTo(5);
    FortState& top = battle.Fort(1, 0);
    FortState& bottom = battle.Fort(1, 1);
    // The ids are copied now because the lookups below run after the forts have been released.
    const std::int32_t topId = top.SummonId();
    const std::int32_t bottomId = bottom.SummonId();
    // A standing fort's cells cannot change hands.
    const auto fortCell = FieldPosition(75, 7).ToPaintPosition();
    EXPECT_TRUE(battle.BackEnd->GetPaintCells().Cell(fortCell).OwnerLocked());

    top.Damage(top.HitPoint + 10, battle.King(0));
    std::size_t before = battle.Messages.size();
    // Hit points fall at the end of turn 6, the fort dies in 7 and is released in 8.
    battle.RunTo(8);
    auto after = battle.MessagesFrom(before);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(Has(after[0], "Died")) << after[0].Text;
    EXPECT_EQ(after[0].Turn, 7);
    EXPECT_TRUE(Has(after[1], "DestroyUnit"));
    EXPECT_EQ(after[1].Turn, 8);
    EXPECT_EQ(battle.BackEnd->FindUnitState(topId), nullptr);
    EXPECT_FALSE(battle.BackEnd->GetPaintCells().Cell(fortCell).OwnerLocked());
    // One fallen fort is worth 50 points on top of the 72 from paint; both together are worth 200,
    // not 100.
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(0), 72 + 50);
    EXPECT_EQ(battle.BackEnd->GetTowerDestroyCount(), 1);

    bottom.Damage(bottom.HitPoint, battle.King(0));
    // The same three steps as for the first fort: hit points fall in turn 9, death is in 10 and
    // release in 11.
    battle.RunTo(11);
    EXPECT_EQ(battle.BackEnd->FindUnitState(bottomId), nullptr);
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(0), 72 + 200);
    EXPECT_EQ(battle.BackEnd->GetTowerDestroyCount(), 2);
    EXPECT_EQ(battle.BackEnd->UnitList().size(), 4u);

    // With the king down only the king's bonus counts.
    battle.King(1).Damage(battle.King(1).HitPoint, battle.King(0));
    battle.RunTo(13);
    // The king's 400 replaces the forts' 200 instead of adding to it, which would give 600.
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(0), 72 + 400);
    EXPECT_EQ(battle.BackEnd->WinnerTeamId(), 0);
}

TEST(BackEnd, FirstFortToFallHasNoBonusTheLastHasIt) {
    Battle battle;
    battle.RunTo(3);
    // Fort 1 falls before fort 0 here, so the bonus has to follow the order of falling and not the
    // fort's index.
    battle.Fort(0, 1).Damage(battle.Fort(0, 1).HitPoint, battle.King(1));
    battle.RunTo(5);
    battle.Fort(0, 0).Damage(battle.Fort(0, 0).HitPoint, battle.King(1));
    battle.RunTo(7);
    std::vector<std::string> died;
    for (const auto& m : battle.Messages) {
        if (Has(m, "Died")) {
            died.push_back(m.Text);
        }
    }
    ASSERT_EQ(died.size(), 2u);
    EXPECT_NE(died[0].find("plain"), std::string::npos) << died[0];
    EXPECT_NE(died[1].find("bonus"), std::string::npos) << died[1];
}
