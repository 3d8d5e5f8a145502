#pragma once
// How a battle is driven: online through the battle room, offline from a local queue, or from a
// stored record. The manager and the battle screen call it; it owns the turn clock.

#include <cstdint>

#include "battle_core/control/ITurnManager.h"

namespace Modules::BattleCore {

class BattleManager;

class IController {
public:
    virtual ~IController() = default;

    // The manager this controller drives (null once it is gone); the manager sets it itself.
    virtual void SetBattleManager(BattleManager* manager) = 0;

    // Called once the manager is in status Init.
    virtual void Setup() = 0;
    // Called by the battle screen once its set-up is done and the clock is ready.
    virtual void Start() = 0;
    // The battle ended or the player retired.
    virtual void Exit() = 0;
    // Request id of the new card use, or -1 when refused.
    virtual std::int32_t RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x, std::int32_t y,
                                        bool isComputer) = 0;
    // Request id, -1 when refused, 0 when the controller ignores selections and emotes (replays).
    virtual std::int32_t RequestSelectCard(std::int32_t playerIndex, std::int32_t handPosition) = 0;
    virtual std::int32_t RequestShowEmotion(std::int32_t playerIndex, std::int32_t emotionID) = 0;
    // The local battle-status hash, every TurnSyncCheckInterval turns.
    virtual void RequestSyncChek(std::int32_t playerIndex, std::int32_t hash) = 0;
    // Once per frame: runs the clock.
    virtual void Update() = 0;
    virtual ITurnManager& TurnManager() = 0;
};

}  // namespace Modules::BattleCore
