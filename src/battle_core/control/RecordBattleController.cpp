/*
 * Replays recorded commands by queuing them all during Setup, before the turns run. After that
 * only computer players can add card commands, through the same build, queue and notify steps as
 * in a live offline battle. SetBattleManager must be called first, since Setup, Start and Exit
 * throw without a manager.
 */
#include "battle_core/control/RecordBattleController.h"

#include <stdexcept>
#include <utility>

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/CommandBuffer.h"

namespace Modules::BattleCore {

using Command::CommandBuffer;

RecordBattleController::RecordBattleController(const Common::IClock& clock,
                                               std::vector<Zorvane::JsonSchema::BattleCommandPack> recordCommands)
    : _recordCommands(std::move(recordCommands)), _turnManager(clock) {}

void RecordBattleController::SetBattleManager(BattleManager* manager) {
    _manager = manager;
    _turnManager.FollowStatusOf(manager);
}

BattleManager& RecordBattleController::Manager() {
    if (_manager == nullptr) {
        throw std::logic_error("record controller used without a battle manager");
    }
    return *_manager;
}

void RecordBattleController::Setup() {
    BattleManager& manager = Manager();
    for (const auto& pack : _recordCommands) {
        // The loop reads the packs as const, so the list stays whole for RecordCommands().
        manager.AddCommand(pack.C);
    }
}

void RecordBattleController::Start() { Manager().OnStarted(); }

void RecordBattleController::Exit() { Manager().OnExited(); }

std::int32_t RecordBattleController::RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x,
                                                    std::int32_t y, bool isComputer) {
    // Refused before the manager is looked up, so a human request gets -1 even when no manager is
    // set.
    if (!isComputer) {
        return -1;
    }
    BattleManager& manager = Manager();
    auto cmd = CommandBuffer::CreateUseCard(manager, playerIndex, cardID, x, y);
    // Taken before the move below, which gives the command away.
    const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
    manager.AddCommand(std::move(cmd));
    manager.OnUseCardRequested(playerIndex, cardID, x, y, requestId);
    return requestId;
}

}  // namespace Modules::BattleCore
