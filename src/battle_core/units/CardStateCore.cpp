/*
 * Fills pooled cores for new field objects, copies them, and returns them to the pool they came
 * from. Get writes the fields and then asks the back end for the id; Clone goes through Get too,
 * so a copy gets an id of its own. BackEnd and SummonId together tell a core in use from a free
 * one: Save tests both, and OnSaveToPool puts both back to their free values.
 */
#include "battle_core/units/CardStateCore.h"

#include <cassert>
#include <cstdio>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

CardStateCore* CardStateCore::Get(const BattleCore::CardDef* cardDef,
                                  BattleCoreConstants::CardGeneratedType cardGeneratedType, std::int32_t turn,
                                  BattleCore::BackEnd* backEnd, std::int32_t ownerSummonId, std::int32_t teamId,
                                  BattleCore::PlayerInfo* owner, std::int32_t requestId, bool enablePlacement,
                                  FieldPosition position) {
    // Checked before taking, so a failed call leaves no half-filled core outside the pool.
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("a core needs its back end");
    }
    if (cardDef == nullptr) {
        throw Common::NullReferenceError("a core needs a card definition");
    }
    CardStateCore* core = backEnd->Pools().Pool<CardStateCore>().Get();
    core->BackEnd = backEnd;
    const bool placement = cardDef->PlacementTurn != 0;
    // With the 50-turn constant, a placed card whose turn is 120 gets BirthTurn 70 and
    // InvincibleFinishTurn 120. Nothing is clamped, so turn 20 gives BirthTurn -30.
    core->BirthTurn = placement ? turn - BattleCoreConstants::UseUnitInvincibleTurn : turn;
    core->InvincibleFinishTurn = turn;
    core->TeamId = owner != nullptr ? owner->TeamId : teamId;
    core->Player = owner;
    core->CardDef = cardDef;
    core->CardGeneratedType = cardGeneratedType;
    core->OwnerSummonId = ownerSummonId;
    core->RequestId = requestId;
    core->EnablePlacement = enablePlacement;
    core->Position = position;
    core->ShowTimer = false;
    // Last: the id is built from the fields above.
    core->SummonId = backEnd->CreateSummonId(*core);
    return core;
}

CardStateCore* CardStateCore::Clone(FieldPosition position, std::int32_t cardIndex, bool showTimer) const {
    // Passes InvincibleFinishTurn, the turn Get was first given, and not BirthTurn: Get subtracts
    // the placement time again, so a BirthTurn of 70 would come out as 20 in the copy.
    CardStateCore* core = Get(CardDef, CardGeneratedType, InvincibleFinishTurn, BackEnd, OwnerSummonId, TeamId, Player,
                              RequestId, EnablePlacement, position);
    core->CardIndex = cardIndex;
    core->ShowTimer = showTimer;
    return core;
}

// Changes the core in place: unlike Clone it keeps the SummonId, so holders that stored the id
// still match.
void CardStateCore::SetPlacement(FieldPosition position, std::int32_t cardIndex, bool showTimer) {
    Position = position;
    CardIndex = cardIndex;
    ShowTimer = showTimer;
}

void CardStateCore::Save(CardStateCore* core) {
    if (core == nullptr) {
        return;
    }
    const bool taken = core->SummonId != -1 && core->BackEnd != nullptr;
    assert(taken && "core given back twice");
    if (!taken) {
        // A second give-back would hand the same core to two objects.
        return;
    }
    core->BackEnd->Pools().Pool<CardStateCore>().Save(core);
}

void CardStateCore::OnSaveToPool() {
    BackEnd = nullptr;
    BirthTurn = 0;
    InvincibleFinishTurn = 0;
    TeamId = BattleCoreConstants::EmptyTeamId;
    Player = nullptr;
    CardDef = nullptr;
    CardGeneratedType = BattleCoreConstants::CardGeneratedType::None;
    RequestId = -1;
    EnablePlacement = false;
    Position = FieldPosition();
    SummonId = -1;
    // Get does not write CardIndex, so this reset is what keeps a reused core from showing its
    // last holder's index.
    CardIndex = 0;
    ShowTimer = false;
}

std::int32_t CardStateCore::CurrentTurn() const {
    if (BackEnd == nullptr) {
        throw Common::NullReferenceError("a free core has no back end");
    }
    return BackEnd->CurrentTurn();
}

std::string CardStateCore::ToString() const {
    char text[160];
    const std::int32_t player = Player != nullptr ? Player->PlayerIndex : -1;
    if (CardDef != nullptr) {
        std::snprintf(text, sizeof text, "[Pl=%d Crd=%s(%d) Pos=%s SumID=%08X]", player, CardDef->DevUnitName.c_str(),
                      CardDef->CardId, Position.ToString().c_str(), static_cast<unsigned>(SummonId));
    } else {
        // After OnSaveToPool the player is null and the id is -1, so a free core prints Pl=-1 and
        // SumID=FFFFFFFF.
        std::snprintf(text, sizeof text, "[RELEASED Pl=%d Pos=%s SumID=%08X]", player, Position.ToString().c_str(),
                      static_cast<unsigned>(SummonId));
    }
    return text;
}

std::string CardStateCore::ToShortString() const {
    if (CardDef == nullptr) {
        throw Common::NullReferenceError("a free core has no card definition");
    }
    char text[96];
    // snprintf cuts the text to 95 characters. The id part takes 10, so a name longer than 85
    // bytes pushes the end of the id out.
    std::snprintf(text, sizeof text, "%s(%08X)", CardDef->DevUnitName.c_str(), static_cast<unsigned>(SummonId));
    return text;
}

}  // namespace Modules::BattleCore
