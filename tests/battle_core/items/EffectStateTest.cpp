/*
 * Checks effects that stay on a cell for a span of turns and either damage units at intervals or
 * slow them. Leave places an effect for player 0 through BackEnd::CreateEffect, with the card's
 * CardEffects deciding what it does and to whom. Units of both teams stand at equal distances from
 * the cell, so a difference between them comes from their side and not from reach.
 */
#include "battle_core/items/EffectState.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_core/SpellTestSupport.h"

using namespace BattleTest;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

EffectState* Leave(Battle& battle, const CardDef& card, FieldPosition cell) {
    BackEnd& backEnd = *battle.BackEnd;
    // No unit owns the effect: owner id and team are both -1, and player 0 is passed instead.
    CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None,
                                             backEnd.CurrentTurn(), &backEnd, -1, -1, &backEnd.Player(0), -1, false,
                                             cell);
    return dynamic_cast<EffectState*>(backEnd.CreateEffect(core, nullptr));
}

}  // namespace

TEST(EffectState, AnEffectDamagesEveryCyclePlusOneUpdatesAndEndsTheUpdateAfterItsLast) {
    struct Row {
        std::int32_t RunningTurn;
        std::int32_t Cycle;
        // Updates that deal damage, counted from 1 for the first turn after creation.
        std::vector<std::int32_t> DamageUpdates;
    };
    // Damage falls on each multiple of Cycle + 1: a cycle of 2 gives 3, 6 and 9, and 99 gives 100,
    // the very last update. A cycle of 0 deals none, rather than damage in every update.
    const Row rows[] = {{100, 99, {100}}, {9, 2, {3, 6, 9}}, {5, 0, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Cycle);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, 25);
        card.RunningTurn = row.RunningTurn;
        card.AttackTurnPerCycle = row.Cycle;
        card.CardEffects.emplace_back(SpecialEffect::EffectContinuedDamage, SpecialEffectTarget::Hitted, 1, 0, 0);
        UnitStateBase* enemy = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(41, 19));
        UnitStateBase* friendly = battle.Place(MakeTarget(battle, 900), 0, FieldPosition(39, 19));
        battle.RunTo(10);
        EffectState* effect = Leave(battle, card, FieldPosition(40, 19));
        const std::int32_t id = effect->SummonId();
        EXPECT_EQ(effect->EffectiveTurnBegin(), 10);
        EXPECT_EQ(effect->EffectiveTrunEnd(), 10 + row.RunningTurn);
        std::vector<std::int32_t> damageUpdates;
        // Goes one turn at a time because IsDamage is read anew after each update; a longer run
        // would skip over some of them.
        for (std::int32_t update = 1; update <= row.RunningTurn; ++update) {
            battle.RunTo(10 + update);
            if (effect->IsDamage()) {
                damageUpdates.push_back(update);
            }
        }
        EXPECT_EQ(damageUpdates, row.DamageUpdates);
        std::vector<std::int32_t> expectedHits;
        for (const std::int32_t update : row.DamageUpdates) {
            expectedHits.push_back(10 + update);
        }
        EXPECT_EQ(seen.HitTurns(enemy->SummonId(), id), expectedHits);
        EXPECT_TRUE(seen.HitTurns(friendly->SummonId(), id).empty());
        // The last update still belongs to the span. With a running turn of 9 the effect begins in
        // turn 10, is still active in 19, finishes in 20 and is removed in 21.
        EXPECT_FALSE(effect->IsFinished());
        battle.RunTo(11 + row.RunningTurn);
        EXPECT_TRUE(effect->IsFinished());
        battle.RunTo(12 + row.RunningTurn);
        EXPECT_EQ(seen.TurnsOf("DestroyItem", id), std::vector<std::int32_t>{12 + row.RunningTurn});
        EXPECT_TRUE(battle.BackEnd->EffectList().empty());
    }
}

TEST(EffectState, AnEffectSlowsTheUnitsItAimsAtForItsWholeSpan) {
    for (const SpecialEffectTarget aim : {SpecialEffectTarget::Ranging, SpecialEffectTarget::Ranged}) {
        SCOPED_TRACE(static_cast<int>(aim));
        Battle battle;
        CardDef& card = MakeSpellCard(battle, 36);
        card.RunningTurn = 20;
        card.DefaultItemName = "Mud";
        card.CardEffects.emplace_back(SpecialEffect::EffectMoveSpeedDown, aim, 1, 2048, 0);
        UnitStateBase* enemy = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(41, 19));
        UnitStateBase* friendly = battle.Place(MakeTarget(battle, 900), 0, FieldPosition(39, 19));
        // Three cells from the effect and on the enemy side, so it shows that reach matters as
        // well as team.
        UnitStateBase* outside = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(43, 19));
        battle.RunTo(0);
        EffectState* effect = Leave(battle, card, FieldPosition(40, 19));
        EXPECT_EQ(effect->ItemName(), "Mud");
        battle.RunTo(5);
        // Ranging picks the enemy and Ranged the friendly unit, so the two passes swap roles.
        UnitStateBase* aimed = aim == SpecialEffectTarget::Ranging ? enemy : friendly;
        UnitStateBase* spared = aim == SpecialEffectTarget::Ranging ? friendly : enemy;
        EXPECT_EQ(aimed->EffectedParam.CardId, 36);
        // Created in turn 0 with a running turn of 20, so the slowdown is set to end with the
        // effect, not a few turns after the last update.
        EXPECT_EQ(aimed->EffectedParam.EffectiveTurnEnd, 20);
        // A CardId of 0 means no effect has been applied to the unit.
        EXPECT_EQ(spared->EffectedParam.CardId, 0);
        EXPECT_EQ(outside->EffectedParam.CardId, 0);
    }
}
