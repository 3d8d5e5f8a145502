#pragma once
// Drives a battle without a battle room (tutorial, computer and debug battles): every request is
// queued locally at once and the offline clock runs the turns.

#include <cstdint>

#include "battle_core/control/IController.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "foundation/Clock.h"

namespace Modules::BattleCore {

class BattleManager;

class OfflineBattleController : public IController {
public:
    explicit OfflineBattleController(const Common::IClock& clock);

    void SetBattleManager(BattleManager* manager) override;

    void Setup() override {}
    void Start() override;
    void Exit() override;
    // Queues the command locally; no status check, computers and humans alike.
    std::int32_t RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x, std::int32_t y,
                                bool isComputer) override;
    std::int32_t RequestSelectCard(std::int32_t playerIndex, std::int32_t handPosition) override;
    std::int32_t RequestShowEmotion(std::int32_t playerIndex, std::int32_t emotionID) override;
    void RequestSyncChek(std::int32_t /*playerIndex*/, std::int32_t /*hash*/) override {}
    void Update() override { _turnManager.Update(); }
    ITurnManager& TurnManager() override { return _turnManager; }
    OfflineTurnManager& OfflineClock() { return _turnManager; }

private:
    BattleManager& Manager();

    OfflineTurnManager _turnManager;
    BattleManager* _manager = nullptr;
};

}  // namespace Modules::BattleCore
