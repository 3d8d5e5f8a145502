/*
 * Supplies the cards, the cast and the message log that spell and item tests share. MakeTarget and
 * MakeSpellCard reshape the building card that Battle::MakeCard returns, and CastSpell puts a
 * spell into the running battle without UseHand. A SpellRecorder hooks the battle's Observe
 * callback and keeps the matching messages as flat SpellSeen records, which tests then filter by
 * kind, summon id or attacker. Create the recorder before the turns it should see.
 */
#pragma once
// Spell and item cards, a never-fighting target building, and a recorder of the spell and item
// messages, for the spell, bullet, bowl and effect tests.

#include <cstdint>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/UnitStateBase.h"

namespace BattleTest {

using Modules::BattleInterface::FieldPosition;

// One flat record for several message types. Fields that a message kind does not carry keep their
// defaults, so a 0 in BirthTurn of a CreateItem record says nothing about the item.
struct SpellSeen {
    std::string Kind;
    std::int32_t Turn = 0;
    std::int32_t SummonId = 0;
    // Damaged: the attacker. CreateItem: the target.
    std::int32_t Other = 0;
    std::int32_t OwnerSummonId = 0;
    std::int32_t PlayerId = 0;
    std::int32_t TeamId = 0;
    std::int32_t BirthTurn = 0;
    std::int32_t RequestId = 0;
    std::int32_t Duration = 0;
    FieldPosition Position;
    // CreateSpell: the start. CreateItem: the target position.
    FieldPosition Second;
    std::string Name;
};

// Must stay alive and in place while the battle can still emit messages, because the callback
// holds its address; a copy would not receive anything new.
class SpellRecorder {
public:
    // Takes the battle's single Observe slot, so a second recorder on the same battle silences the
    // first.
    explicit SpellRecorder(Battle& battle) {
        battle.Observe = [this](const Modules::BattleInterface::BackEndMessage& message) { Add(message); };
    }

    // Returns copies in order of delivery. A summonId of 0 means no filter, and kind must match
    // one of the strings set in Add exactly, or the result is empty.
    std::vector<SpellSeen> Of(const std::string& kind, std::int32_t summonId = 0) const {
        std::vector<SpellSeen> out;
        for (const SpellSeen& seen : All) {
            if (seen.Kind == kind && (summonId == 0 || seen.SummonId == summonId)) {
                out.push_back(seen);
            }
        }
        return out;
    }
    // Gives one entry per message, so two in the same turn list that turn twice.
    std::vector<std::int32_t> TurnsOf(const std::string& kind, std::int32_t summonId = 0) const {
        std::vector<std::int32_t> turns;
        for (const SpellSeen& seen : Of(kind, summonId)) {
            turns.push_back(seen.Turn);
        }
        return turns;
    }
    // Turns at which unit took a blow from attacker.
    std::vector<std::int32_t> HitTurns(std::int32_t unit, std::int32_t attacker) const {
        std::vector<std::int32_t> turns;
        // The filter of Of applies here too: unit 0 collects the attacker's blows on every unit.
        for (const SpellSeen& seen : Of("Damaged", unit)) {
            if (seen.Other == attacker) {
                turns.push_back(seen.Turn);
            }
        }
        return turns;
    }

    std::vector<SpellSeen> All;

private:
    // Finds the message's type by trying casts in turn and copies its fields into a record.
    void Add(const Modules::BattleInterface::BackEndMessage& message) {
        namespace M = Modules::BattleInterface::BackEndMessages;
        SpellSeen seen;
        seen.Turn = message.Turn();
        if (auto* m = dynamic_cast<const M::CreateSpell*>(&message)) {
            seen.Kind = "CreateSpell", seen.SummonId = m->SummonId(), seen.OwnerSummonId = m->OwnerSummonId();
            seen.PlayerId = m->PlayerId(), seen.TeamId = m->TeamId(), seen.BirthTurn = m->BirthTurn();
            seen.RequestId = m->RequestId(), seen.Duration = m->Duration(), seen.Position = m->Position();
            seen.Second = m->StartPosition(), seen.Name = m->DevUnitName();
        } else if (auto* m = dynamic_cast<const M::CreateItem*>(&message)) {
            seen.Kind = "CreateItem", seen.SummonId = m->SummonId(), seen.Other = m->TargetSummonId();
            seen.OwnerSummonId = m->OwnerSummonId(), seen.PlayerId = m->PlayerId(), seen.TeamId = m->TeamId();
            seen.Duration = m->Duration(), seen.Position = m->Position(), seen.Second = m->TargetPosition();
            seen.Name = m->Name();
        } else if (auto* m = dynamic_cast<const M::InvokeSpell*>(&message)) {
            seen.Kind = "InvokeSpell", seen.SummonId = m->SummonId();
        } else if (auto* m = dynamic_cast<const M::DestroySpell*>(&message)) {
            seen.Kind = "DestroySpell", seen.SummonId = m->SummonId();
        } else if (auto* m = dynamic_cast<const M::DestroyItem*>(&message)) {
            seen.Kind = "DestroyItem", seen.SummonId = m->SummonId();
        } else if (auto* m = dynamic_cast<const M::Damaged*>(&message)) {
            seen.Kind = "Damaged", seen.SummonId = m->SummonId(), seen.Other = m->AttackedSummonId();
        } else {
            // Other message types leave before the push, so All holds just the six kinds above.
            return;
        }
        All.push_back(seen);
    }
};

// A building that never fights, never decays and stands on one cell.
inline CardDef& MakeTarget(Battle& battle, std::int32_t cardId) {
    // MakeCard gives a building of size 3, so the size has to be set again after it.
    CardDef& card = battle.MakeCard(cardId);
    card.HitPoint = 1000;
    card.RunningTurn = 0;
    card.PlacementTurn = 0;
    card.CellSize = 1;
    card.AttackTarget = Zorvane::JsonSchema::AttackTarget::Ground;
    card.AttackRange2 = -1;
    card.FiringSpeed = Modules::Common::FixedInt();
    // Drops any effects that the CardDef constructor filled in for this card id.
    card.CardEffects.clear();
    return card;
}

// A spell card with a placement time of 50 turns that neither flies nor waits.
inline CardDef& MakeSpellCard(Battle& battle, std::int32_t cardId) {
    // MakeCard sets the type to Building, so the change to Spell must come after it.
    CardDef& card = battle.MakeCard(cardId);
    card.Type = Zorvane::JsonSchema::CardType::Spell;
    card.CellSize = 1;
    card.PlacementTurn = 50;
    card.TurnPerBulletMove = 0;
    card.TurnToFire = 0;
    card.RunningTurn = 0;
    card.AttackTarget = Zorvane::JsonSchema::AttackTarget::Ground;
    card.AttackRadius = 1;
    card.AttackRadius2 = 4;
    // The two damages differ, so a test can tell from the loss of hit points which one was
    // applied.
    card.Damage = 40;
    card.TowerDamage = 15;
    card.CardEffects.clear();
    return card;
}

// Plays card for player at cell as if its command ran now: the placement ends 50 turns on.
inline SpellState* CastSpell(Battle& battle, const CardDef& card, std::int32_t player, FieldPosition cell,
                             bool placement = true) {
    BackEnd& backEnd = *battle.BackEnd;
    // The delay is a fixed 50 turns for any card whose PlacementTurn is not 0, whatever its value:
    // cast at turn 10, the spell's turn is 60. With PlacementTurn 0 it is the current turn. The
    // placement argument has no part in this.
    const std::int32_t turn = backEnd.CurrentTurn() + (card.PlacementTurn != 0 ? 50 : 0);
    // The team is passed as -1 and the player is given instead, the reverse of Battle::Place.
    // Without placement the card counts as generated by a death, not played from a hand.
    CardStateCore* core =
        CardStateCore::Get(&card, placement ? BattleCoreConstants::CardGeneratedType::Hand
                                            : BattleCoreConstants::CardGeneratedType::Death,
                           turn, &backEnd, -1, -1, &backEnd.Player(static_cast<std::size_t>(player)), 7, placement, cell);
    return backEnd.CreateSpell(core, nullptr);
}

}  // namespace BattleTest
