#pragma once
// The presentation's tuning values, edited by designers as one settings asset and reached through
// the scene's one GameDesignConstantsBehaviour. The defaults are those of a new asset; the shipped
// asset sets its own.

#include "frame/ComponentSingleton.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

#include <cstdint>
#include <vector>

namespace Modules::UnitModels {

struct GameDesignFrontEndConstants {
    // Of special-range and rectangle previews and of blast and identification rings.
    float SpecialRangeDispScale = 0.95f;
    // Used when a battle is set up without a stage and none is picked in the debug menu.
    std::int32_t DebugDefaultStage = 1;
    // Unit turning, degrees per second, and the angle at which a turn snaps to its target.
    float UnitRotationSpeed = 360;
    float UnitDirectionUpdateThreshold = 0.0001f;
    // Root-motion movement: cap of the sideways correction, the distance beyond which a unit warps,
    // and the sideways and along-path deviations tolerated before a correction.
    float MaxOrthogonalCorrection = 0.03f;
    float ForceWarpThreshold = 0.7f;
    float AllowedOrthogonalDiff = 0.1f;
    float AllowedParallelDiff = 0.3f;
    // Free battles: every player's rank and every card's level by rarity.
    std::int32_t FreeBattlePlayerLevel = 14;
    std::int32_t FreeBattleNormalUnitLevel = 14;
    std::int32_t FreeBattleRareUnitLevel = 11;
    std::int32_t FreeBattleSuperRareUnitLevel = 6;
    std::int32_t FreeBattleUltraRareUnitLevel = 4;
    // Eye blinks: eyes closed (ms), pause between the blinks of a series (ms), candidate intervals
    // (s) of blinks and winks, and candidate blinks per series.
    std::int32_t BlinkCloseTimeMilliSec = 50;
    std::int32_t BlinkOpenTimeMilliSec = 200;
    std::vector<std::int32_t> BlinkIntervalSecList{1, 2, 3};
    std::vector<std::int32_t> WinkIntervalSecList{3, 4, 5};
    std::vector<std::int32_t> BlinkCountList{1, 2};
    // The local player's decks of the two tutorial battles, in order, and their cards' level.
    std::vector<std::int32_t> TutorialDeckCardIdList1;
    std::vector<std::int32_t> TutorialDeckCardIdList2;
    std::int32_t TutorialDeckCardLevel = 11;
    // Highlights of units inside a dragged spell's range, and of enemies whose attack reaches it.
    Platform::Engine::Color ColorOfInTargetAttackRadius{1, 1, 1, 0.8f};
    Platform::Engine::Color ColorOfTargetInAttackRange{0.85f, 0, 0, 0.5f};
    // Music volume factor while celebrating dialogs are open.
    float DecreaseBgmVolume = 0.2f;

    // Squared, for comparing with squared distances.
    float SqrForceWarpThreshold() const { return ForceWarpThreshold * ForceWarpThreshold; }
    float SqrAllowedOrthogonalDiff() const { return AllowedOrthogonalDiff * AllowedOrthogonalDiff; }
    float SqrAllowedParallelDiff() const { return AllowedParallelDiff * AllowedParallelDiff; }
};

class GameDesignConstantsBehaviour
    : public Platform::Engine::Cloneable<GameDesignConstantsBehaviour, ComponentSingleton<GameDesignConstantsBehaviour>> {
public:
    UnitModels::GameDesignFrontEndConstants GameDesignFrontEndConstants;
};

}  // namespace Modules::UnitModels
