/*
 * Takes battle object cores from the pool, fills them and gives them back. Get does the filling,
 * Clone goes through Get, and Save hands the core to its pool, where OnSaveToPool sets SummonId to
 * -1. That value marks a free core: Save tests it, and a holder that remembers the former id sees
 * the difference. The text methods print the id as eight hex digits.
 */
#include "battle_core/CardStateCore.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>

#include "battle_core/BackEnd.h"
#include "battle_core/CardDef.h"
#include "battle_core/PlayerInfo.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace {

// The cast keeps the bit pattern, so the free id -1 prints as FFFFFFFF.
std::string Hex8(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIX32, static_cast<std::uint32_t>(value));
    return text;
}

}  // namespace

CardStateCore* CardStateCore::Get(const BattleCore::CardDef* cardDef, BattleCoreConstants::CardGeneratedType cardGeneratedType,
                                  std::int32_t turn, BattleCore::BackEnd* backEnd, std::int32_t ownerSummonId,
                                  std::int32_t teamId, PlayerInfo* owner, std::int32_t requestId, bool enablePlacement,
                                  FieldPosition position) {
    // Checked before taking, so a failed call leaves no half-filled core outside the pool.
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("a core needs a back end");
    }
    if (cardDef == nullptr) {
        throw Common::NullReferenceError("a core needs a card definition");
    }
    BattleInterface::BattleObjectPools& pools = backEnd->Pools();
    CardStateCore* core = pools.Pool<CardStateCore>().Get();
    // Save finds its way back through this pointer and not through BackEnd; OnSaveToPool leaves it
    // set.
    core->_pools = &pools;
    core->BackEnd = backEnd;
    // Only the birth turn moves back for a card with a placement time, and CreateSummonId packs
    // that earlier turn into the id.
    core->BirthTurn =
        cardDef->PlacementTurn != 0 ? turn - BattleCoreConstants::UseUnitInvincibleTurn : turn;
    core->InvincibleFinishTurn = turn;
    core->TeamId = owner != nullptr ? owner->TeamId : teamId;
    core->Player = owner;
    core->CardDef = cardDef;
    core->CardGeneratedType = cardGeneratedType;
    core->OwnerSummonId = ownerSummonId;
    core->RequestId = requestId;
    core->EnablePlacement = enablePlacement;
    core->Position = position;
    // CardIndex is not set here: it still holds the 0 from construction or OnSaveToPool until
    // Clone or SetPlacement changes it.
    core->ShowTimer = false;
    // Last: the id is built from the fields above.
    core->SummonId = backEnd->CreateSummonId(*core);
    return core;
}

CardStateCore* CardStateCore::Clone(FieldPosition position, std::int32_t cardIndex, bool showTimer) const {
    // InvincibleFinishTurn is the turn that Get received for this core. Passing BirthTurn would
    // subtract UseUnitInvincibleTurn a second time for a card with a placement time. Cloning a
    // free core throws in Get, because its BackEnd is null.
    CardStateCore* clone = Get(CardDef, CardGeneratedType, InvincibleFinishTurn, BackEnd, OwnerSummonId, TeamId,
                               Player, RequestId, EnablePlacement, position);
    clone->CardIndex = cardIndex;
    clone->ShowTimer = showTimer;
    return clone;
}

void CardStateCore::Save(CardStateCore* core) {
    if (core == nullptr) {
        return;
    }
    // A freed core has SummonId -1, and one that never went through Get has no _pools either; both
    // are stopped here.
    const bool taken = core->SummonId != -1 && core->_pools != nullptr;
    assert(taken && "core given back twice");
    if (!taken) {
        // A second give-back would hand the same core to two objects.
        return;
    }
    core->_pools->Pool<CardStateCore>().Save(core);
}

std::int32_t CardStateCore::CurrentTurn() const {
    if (BackEnd == nullptr) {
        throw Common::NullReferenceError("core has no back end");
    }
    return BackEnd->CurrentTurn();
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
    Position = FieldPosition(0, 0);
    SummonId = -1;
    CardIndex = 0;
    ShowTimer = false;
}

std::string CardStateCore::ToString() const {
    const std::string player = std::to_string(Player != nullptr ? Player->PlayerIndex : -1);
    // A missing definition is taken as the sign of a freed core, so such a core can still be
    // printed, whereas ToShortString throws.
    if (CardDef == nullptr) {
        return "[RELEASED Pl=" + player + " Pos=" + Position.ToString() + " SumID=" + Hex8(SummonId) + "]";
    }
    return "[Pl=" + player + " Crd=" + CardDef->DevUnitName + "(" + std::to_string(CardDef->CardId) +
           ") Pos=" + Position.ToString() + " SumID=" + Hex8(SummonId) + "]";
}

std::string CardStateCore::ToShortString() const {
    if (CardDef == nullptr) {
        throw Common::NullReferenceError("released core has no card definition");
    }
    return CardDef->DevUnitName + "(" + Hex8(SummonId) + ")";
}

}  // namespace Modules::BattleCore
