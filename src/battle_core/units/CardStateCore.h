#pragma once
// The identity and placement record of one field object. Cores are pooled per battle; a core's
// SummonId is -1 while it is free and a fresh id each time it is taken, so a holder that stored
// the id can tell a recycled core from its own with one comparison.

#include <cstdint>
#include <string>

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class CardDef;
class PlayerInfo;

class CardStateCore {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    // Takes a core from the back end's pool. turn is the turn the placement invincibility ends;
    // BirthTurn is 50 turns earlier for a card with a placement time. With an owner the owner's
    // team wins over teamId. NullReferenceError without a back end or a card definition (nothing
    // is taken then).
    static CardStateCore* Get(const BattleCore::CardDef* cardDef, BattleCoreConstants::CardGeneratedType cardGeneratedType,
                              std::int32_t turn, BattleCore::BackEnd* backEnd, std::int32_t ownerSummonId,
                              std::int32_t teamId, BattleCore::PlayerInfo* owner, std::int32_t requestId,
                              bool enablePlacement, FieldPosition position);
    // A further core of the same card and turns at another position, with its own summon id.
    CardStateCore* Clone(FieldPosition position, std::int32_t cardIndex, bool showTimer) const;
    void SetPlacement(FieldPosition position, std::int32_t cardIndex, bool showTimer);
    // A registered unit moves through UnitStateBase::SetPosition instead: the grids follow it there.
    void SetPosition(FieldPosition position) { Position = position; }
    // Gives the core back to its back end's pool; a free core (SummonId -1) is ignored, and debug
    // builds assert, since a second give-back means two holders thought they owned it.
    static void Save(CardStateCore* core);

    // Pool hooks: back to the free values.
    void OnSaveToPool();
    // The back end's current turn; NullReferenceError on a free core.
    std::int32_t CurrentTurn() const;

    // "[Pl=0 Crd=Name(12) Pos=(3,4) SumID=0001A203]", "[RELEASED ...]" without a card definition.
    std::string ToString() const;
    // "Name(0001A203)"; NullReferenceError without a card definition.
    std::string ToShortString() const;

    BattleCore::BackEnd* BackEnd = nullptr;
    std::int32_t BirthTurn = 0;
    std::int32_t InvincibleFinishTurn = 0;
    std::int32_t TeamId = BattleCoreConstants::EmptyTeamId;
    BattleCore::PlayerInfo* Player = nullptr;
    const BattleCore::CardDef* CardDef = nullptr;
    BattleCoreConstants::CardGeneratedType CardGeneratedType = BattleCoreConstants::CardGeneratedType::None;
    std::int32_t RequestId = -1;
    bool EnablePlacement = false;
    FieldPosition Position;
    std::int32_t SummonId = -1;
    std::int32_t OwnerSummonId = -1;
    std::int32_t CardIndex = 0;
    bool ShowTimer = false;
};

}  // namespace Modules::BattleCore
