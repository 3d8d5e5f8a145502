#pragma once
// Moving units made through the back end's unit factory, outside any card use.

#include "BattleTestSupport.h"
#include "TestMover.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/cards/PlayerInfo.h"

namespace BattleTest {

using Modules::BattleInterface::FieldPosition;

// A walking card: ground unit of size 1 and weight, one cell per turnPerCellMove turns.
inline CardDef& MakeWalkerCard(Battle& battle, std::int32_t cardId, std::int32_t weight = 10,
                               std::int32_t turnPerCellMove = 20) {
    CardDef& card = MakeUnitCard(battle, cardId);
    card.CollisionFlags = CollisionFlag::Ground;
    card.Weight = weight;
    card.TurnPerCellMove = turnPerCellMove;
    card.ShieldHitPoint = 0;
    return card;
}

// A building card of size 1 that stands for the whole test.
inline CardDef& MakeStandingBuildingCard(Battle& battle, std::int32_t cardId, std::int32_t cellSize = 1) {
    CardDef& card = battle.MakeCard(cardId);
    card.CellSize = cellSize;
    card.HitPoint = 100000;
    card.RunningTurn = 0;
    card.Weight = CardDef::BuildingWeight;
    card.AttackRange2 = -1;
    return card;
}

// A unit of card for the team's first player at cell, made by the factory and registered, without a
// placement phase. Made as from a hand by default, so that no summon id is 0 (the "no target" id).
inline UnitStateBase& Spawn(Battle& battle, const CardDef& card, std::int32_t teamId, FieldPosition cell,
                            std::int32_t cardIndex = 0, CardState* owner = nullptr,
                            BattleCoreConstants::CardGeneratedType generatedType =
                                BattleCoreConstants::CardGeneratedType::Hand) {
    PlayerInfo* player = &battle.BackEnd->Player(static_cast<std::size_t>(teamId));
    CardStateCore* core = CardStateCore::Get(&card, generatedType, battle.BackEnd->CurrentTurn(),
                                             battle.BackEnd.get(), -1, teamId, player, -1, false, cell);
    core->CardIndex = cardIndex;
    UnitStateBase* unit = battle.BackEnd->CreateUnitState(core, owner);
    if (unit == nullptr) {
        throw std::logic_error("the factory made no unit for card " + std::to_string(card.CardId));
    }
    return *unit;
}

inline MovableUnitState& SpawnMover(Battle& battle, const CardDef& card, std::int32_t teamId, FieldPosition cell) {
    return dynamic_cast<MovableUnitState&>(Spawn(battle, card, teamId, cell));
}

}  // namespace BattleTest
