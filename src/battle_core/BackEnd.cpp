/*
 * Keeps the battle's players, the unit lookup by summon id and the per-turn serials, and passes
 * messages on to the callback. StartTurn has to come first in a turn, since it sets the current
 * turn and zeroes the serials that CreateSummonId then counts up. The ids made there are the keys
 * under which AddUnitState files a unit and the Find methods look it up.
 */
#include "battle_core/BackEnd.h"

#include <stdexcept>

#include "battle_core/CardStateCore.h"
#include "battle_core/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

BackEnd::BackEnd(BattlePools& pools, std::vector<std::unique_ptr<PlayerInfo>> players, MessageHandler onMessage)
    : _pools(&pools), _players(std::move(players)), _onMessage(std::move(onMessage)), _paintCells(*this) {
    // Runs after the members are built, so the PaintCells constructor, which is handed *this,
    // cannot count on this allocation.
    _pools->Allocate();
    _pools->ResetSeqId(0);
}

PlayerInfo& BackEnd::Player(std::int32_t playerIndex) const {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= _players.size()) {
        throw std::out_of_range("no player with that index");
    }
    return *_players[static_cast<std::size_t>(playerIndex)];
}

void BackEnd::StartTurn(std::int32_t turn) {
    _currentTurn = turn;
    _serialNumbers.fill(0);
    _paintCells.Update();
}

void BackEnd::InvokeOnMessage(BattleInterface::BackEndMessagePtr message) {
    if (_onMessage) {
        _onMessage(std::move(message));
    }
}

std::int32_t BackEnd::CreateSummonId(const CardStateCore& core) {
    // Players use their index as slot and playerless cores use 4 plus the team, so towers do not
    // share a slot with players 0 to 3.
    const std::int32_t slot = core.Player != nullptr ? core.Player->PlayerIndex : 4 + core.TeamId;
    if (slot < 0 || static_cast<std::size_t>(slot) >= SerialSlotCount) {
        throw std::out_of_range("summon id owner slot outside 0..5");
    }
    std::int32_t& serial = _serialNumbers[static_cast<std::size_t>(slot)];
    // Serial from bit 0, kind from bit 8, slot from bit 12, birth turn from bit 16: serial 3, kind
    // 2, slot 1 and turn 5 give 0x00051203.
    const std::uint32_t id = static_cast<std::uint32_t>(serial) |
                             (static_cast<std::uint32_t>(core.CardGeneratedType) << 8) |
                             (static_cast<std::uint32_t>(slot) << 12) |
                             (static_cast<std::uint32_t>(core.BirthTurn) << 16);
    ++serial;
    return static_cast<std::int32_t>(id);
}

void BackEnd::AddUnitState(UnitStateBase& unit) {
    CardStateCore* core = unit.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("registering a unit whose core was given back");
    }
    // Stores a bare pointer, so the entry must be removed before the unit goes away.
    _unitMap[core->SummonId] = &unit;
}

void BackEnd::RemoveUnitState(std::int32_t summonId) { _unitMap.erase(summonId); }

UnitStateBase* BackEnd::FindUnitState(std::int32_t summonId) const {
    const auto it = _unitMap.find(summonId);
    return it != _unitMap.end() ? it->second : nullptr;
}

CardState* BackEnd::FindCardState(std::int32_t summonId) const {
    // Units first, then spells once they exist.
    return FindUnitState(summonId);
}

}  // namespace Modules::BattleCore
