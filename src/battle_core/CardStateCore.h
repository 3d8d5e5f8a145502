#pragma once
// The pooled identity record of a battle object: summon id, team, player, card, generation kind,
// position and the birth and invincibility turns. States hold their core through a holder that
// remembers the summon id the core had (ObjectState.h); a core that went back to its pool shows
// SummonId -1 and is then taken again with a fresh id, so an old holder sees the mismatch and
// treats the object as gone. That 32-bit comparison is the whole stale-reference check.
//
// Cores come from the battle's pools (BattlePools), taken with Get or Clone and given back with Save.

#include <cstdint>
#include <string>

#include "battle_core/BattleCoreConstants.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleInterface {
class BattleObjectPools;
}

namespace Modules::BattleCore {

class BackEnd;
class CardDef;
class PlayerInfo;

class CardStateCore {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    // A free core; the pool makes them.
    CardStateCore() = default;
    CardStateCore(const CardStateCore&) = delete;
    CardStateCore& operator=(const CardStateCore&) = delete;

    // Takes a core from backEnd's pools and fills it; the summon id is made last, from the player
    // (or team), generation kind and birth turn. turn is the turn the object's placement
    // invincibility ends; a card with a placement time is born UseUnitInvincibleTurn turns earlier.
    // With an owner the team is the owner's, whatever teamId says. NullReferenceError without a
    // back end or a card definition (nothing is taken then).
    static CardStateCore* Get(const BattleCore::CardDef* cardDef, BattleCoreConstants::CardGeneratedType cardGeneratedType,
                              std::int32_t turn, BattleCore::BackEnd* backEnd, std::int32_t ownerSummonId,
                              std::int32_t teamId, PlayerInfo* owner, std::int32_t requestId, bool enablePlacement,
                              FieldPosition position);
    // A further core for one more unit of the same card use: same card, kind, back end, owner, team,
    // player, request id and placement flag, both turns equal to this core's invincibility end, its
    // own summon id.
    CardStateCore* Clone(FieldPosition position, std::int32_t cardIndex, bool showTimer) const;
    // Gives a taken core back; a core that is already free is ignored (debug builds assert).
    static void Save(CardStateCore* core);

    void SetPlacement(FieldPosition position, std::int32_t cardIndex, bool showTimer) {
        Position = position;
        CardIndex = cardIndex;
        ShowTimer = showTimer;
    }
    void SetPosition(FieldPosition position) { Position = position; }

    // The back end's current turn; NullReferenceError on a free core.
    std::int32_t CurrentTurn() const;

    // Resets a core to its free values; the pool runs it on every core it takes back.
    void OnSaveToPool();
    void SaveToPool() { Save(this); }

    // "[Pl=0 Crd=Name(12) Pos=(3,4) SumID=0001A203]", or "[RELEASED Pl=-1 Pos=(0,0) SumID=FFFFFFFF]"
    // for a core without a card definition.
    std::string ToString() const;
    // "Name(0001A203)"; NullReferenceError without a card definition.
    std::string ToShortString() const;

    BattleCore::BackEnd* BackEnd = nullptr;
    std::int32_t BirthTurn = 0;
    std::int32_t InvincibleFinishTurn = 0;
    std::int32_t TeamId = BattleCoreConstants::EmptyTeamId;
    // None for the towers.
    PlayerInfo* Player = nullptr;
    const BattleCore::CardDef* CardDef = nullptr;
    BattleCoreConstants::CardGeneratedType CardGeneratedType = BattleCoreConstants::CardGeneratedType::None;
    // Of the UseCard command that played it, -1 otherwise.
    std::int32_t RequestId = -1;
    // Goes through the placement phase (played from a hand).
    bool EnablePlacement = false;
    FieldPosition Position;
    // -1 while free.
    std::int32_t SummonId = -1;
    // Of the producing object, -1 when there is none. Kept when the core is freed.
    std::int32_t OwnerSummonId = -1;
    // Index among the units one card use places (the creation message's group id).
    std::int32_t CardIndex = 0;
    bool ShowTimer = false;

private:
    BattleInterface::BattleObjectPools* _pools = nullptr;
};

}  // namespace Modules::BattleCore
