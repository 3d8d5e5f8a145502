/*
 * Feeds a battle's requests straight into the manager's own command queue, with no round trip to a
 * server. Each request builds a command, reads its id, queues the command and returns the id, so
 * the caller can match the command later. SetBattleManager must come before Start, Exit or any
 * request, because they all go through a checked accessor that throws when no manager is set.
 */
#include "battle_core/control/OfflineBattleController.h"

#include <stdexcept>

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/CommandBuffer.h"

namespace Modules::BattleCore {

using Command::CommandBuffer;

OfflineBattleController::OfflineBattleController(const Common::IClock& clock) : _turnManager(clock) {}

void OfflineBattleController::SetBattleManager(BattleManager* manager) {
    _manager = manager;
    // The turn clock needs the same manager: without a status to follow it counts as not running
    // and runs no turns.
    _turnManager.FollowStatusOf(manager);
}

BattleManager& OfflineBattleController::Manager() {
    if (_manager == nullptr) {
        throw std::logic_error("offline controller used without a battle manager");
    }
    return *_manager;
}

void OfflineBattleController::Start() { Manager().OnStarted(); }

void OfflineBattleController::Exit() { Manager().OnExited(); }

std::int32_t OfflineBattleController::RequestUseCard(std::int32_t playerIndex, std::int32_t cardID, std::int32_t x,
                                                     std::int32_t y, bool /*isComputer*/) {
    BattleManager& manager = Manager();
    auto cmd = CommandBuffer::CreateUseCard(manager, playerIndex, cardID, x, y);
    // Read the id before the command is moved into the queue; afterwards cmd no longer reliably
    // holds it.
    const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
    manager.AddCommand(std::move(cmd));
    // Announced only once the command is queued, and with the id the caller gets back. Selections
    // and emotions have no such notice.
    manager.OnUseCardRequested(playerIndex, cardID, x, y, requestId);
    return requestId;
}

std::int32_t OfflineBattleController::RequestSelectCard(std::int32_t playerIndex, std::int32_t handPosition) {
    BattleManager& manager = Manager();
    auto cmd = CommandBuffer::CreateSelectCard(manager, playerIndex, handPosition);
    const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
    manager.AddCommand(std::move(cmd));
    return requestId;
}

std::int32_t OfflineBattleController::RequestShowEmotion(std::int32_t playerIndex, std::int32_t emotionID) {
    BattleManager& manager = Manager();
    auto cmd = CommandBuffer::CreateShowEmotion(manager, playerIndex, emotionID);
    const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
    manager.AddCommand(std::move(cmd));
    return requestId;
}

}  // namespace Modules::BattleCore
