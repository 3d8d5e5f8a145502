#pragma once
// The switches a battle is started with; the back end keeps its copy for the whole battle.

#include <cstdint>

namespace Modules::BattleCore {

struct BattleOptions {
    // The remaining time never runs down.
    bool TimeLimitDisabled = false;
    // Any card id may be played without hand or energy, at the level given below for its rarity.
    bool AllCardUsable = false;
    std::int32_t NormalLevelInAllCards = 1;
    std::int32_t RareLevelInAllCards = 1;
    std::int32_t SuperRareLevelInAllCards = 1;
    std::int32_t UltraLevelInAllCards = 1;
    std::int32_t CollaborationLevelInAllCards = 1;
    // Damage no longer lowers hit points; shields still absorb it.
    bool IsInvincible = false;
    // Forts take no actions.
    bool PoorTower = false;
    // Placement is not limited to the player's own area.
    bool PlaceEveryWhere = false;
    // Energy is refilled to the maximum every turn.
    bool Energish = false;

    // The options of the tutorial battles: no time limit, everything else at its default.
    static const BattleOptions& Tutorial();

    friend bool operator==(const BattleOptions&, const BattleOptions&) = default;
};

}  // namespace Modules::BattleCore
