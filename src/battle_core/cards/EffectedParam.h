#pragma once
// A unit's speeds as changed by the effects applied this turn. The unit resets it every turn and
// re-applies its effects; zero turn values mean "use the card's own".

#include <cstdint>

namespace Modules::BattleCore {

struct EffectedParam {
    enum class SpeedEffect : std::int32_t { SpeedDown = 0, Normal = 1, SpeedUp = 2 };

    // Back to no effect; CardId keeps the card that set the last values.
    void Reset() {
        AttackTurnSpeed = 1.0f;
        AttackTurnPerCycle = 0;
        TurnToFire = 0;
        TurnPerCellMove = 0;
        Stun = false;
        StunTurn = 0;
        AttackSpeedEffect = SpeedEffect::Normal;
        MoveSpeedEffect = SpeedEffect::Normal;
        EffectiveTurnBegin = 0;
        EffectiveTurnEnd = 0;
    }

    std::int32_t CardId = 0;
    // Attack speed multiplier, for the front end.
    float AttackTurnSpeed = 1.0f;
    std::int32_t AttackTurnPerCycle = 0;
    std::int32_t TurnToFire = 0;
    std::int32_t TurnPerCellMove = 0;
    bool Stun = false;
    std::int32_t StunTurn = 0;
    SpeedEffect AttackSpeedEffect = SpeedEffect::Normal;
    SpeedEffect MoveSpeedEffect = SpeedEffect::Normal;
    std::int32_t EffectiveTurnBegin = 0;
    std::int32_t EffectiveTurnEnd = 0;

    friend bool operator==(const EffectedParam&, const EffectedParam&) = default;
};

}  // namespace Modules::BattleCore
