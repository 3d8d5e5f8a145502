#pragma once
// Drives a battle from a stored record: every recorded human command is queued at set-up, the
// offline clock runs the turns (its speed rate and user pause are the replay screen's controls),
// and only computer players may add commands while it plays: they act again from the same random
// stream, so their cards come back without ever having been recorded. A human tap is refused.

#include <cstdint>
#include <vector>

#include "battle_core/control/IController.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "foundation/Clock.h"
#include "schema/BattleCommandPack.h"

namespace Modules::BattleCore {

class BattleManager;

class RecordBattleController : public IController {
public:
    // recordCommands: the record's command packs, in record order.
    RecordBattleController(const Common::IClock& clock, std::vector<Zorvane::JsonSchema::BattleCommandPack> recordCommands);

    void SetBattleManager(BattleManager* manager) override;

    // Queues every recorded command, in record order.
    void Setup() override;
    void Start() override;
    void Exit() override;
    // Computer requests only; a human request answers -1 and changes nothing.
    std::int32_t RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x, std::int32_t y,
                                bool isComputer) override;
    // Selections and emotes come from the record alone.
    std::int32_t RequestSelectCard(std::int32_t /*playerIndex*/, std::int32_t /*handPosition*/) override { return 0; }
    std::int32_t RequestShowEmotion(std::int32_t /*playerIndex*/, std::int32_t /*emotionID*/) override { return 0; }
    void RequestSyncChek(std::int32_t /*playerIndex*/, std::int32_t /*hash*/) override {}
    void Update() override { _turnManager.Update(); }
    ITurnManager& TurnManager() override { return _turnManager; }
    // Speed rate, user pause and the editor steps of the replay screen.
    OfflineTurnManager& OfflineClock() { return _turnManager; }

    const std::vector<Zorvane::JsonSchema::BattleCommandPack>& RecordCommands() const { return _recordCommands; }

private:
    BattleManager& Manager();

    std::vector<Zorvane::JsonSchema::BattleCommandPack> _recordCommands;
    OfflineTurnManager _turnManager;
    BattleManager* _manager = nullptr;
};

}  // namespace Modules::BattleCore
