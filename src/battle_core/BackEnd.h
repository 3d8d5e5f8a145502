#pragma once
// The battle simulation of one battle. So far it holds what the field, the paint grid and the
// pooled cores need from it: the battle's pools, the players, the current turn with the per-turn
// summon-id serials, the single message outlet, the collision and paint grids, and the registry of
// live units by summon id. The object lists and the full turn pipeline grow on this.
//
// Everything is per instance, so several battles can run side by side in one process. Main
// thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle_core/BattlePools.h"
#include "battle_core/FieldCells.h"
#include "battle_core/PaintCells.h"
#include "battle_core/PlayerInfo.h"
#include "battle_interface/BackEndMessage.h"

namespace Modules::BattleCore {

class CardState;
class CardStateCore;
class UnitStateBase;

class BackEnd {
public:
    using MessageHandler = std::function<void(BattleInterface::BackEndMessagePtr)>;

    // Allocates the battle's pools afresh and numbers its messages from 0. players are in player
    // index order. pools must outlive the back end and everything taken from them.
    BackEnd(BattlePools& pools, std::vector<std::unique_ptr<PlayerInfo>> players, MessageHandler onMessage);
    BackEnd(const BackEnd&) = delete;
    BackEnd& operator=(const BackEnd&) = delete;

    BattlePools& Pools() const { return *_pools; }
    const std::vector<std::unique_ptr<PlayerInfo>>& Players() const { return _players; }
    // std::out_of_range for an index without a player.
    PlayerInfo& Player(std::int32_t playerIndex) const;
    BattleCore::FieldCells& FieldCells() { return _fieldCells; }
    const BattleCore::FieldCells& FieldCells() const { return _fieldCells; }
    BattleCore::PaintCells& PaintCells() { return _paintCells; }
    const BattleCore::PaintCells& PaintCells() const { return _paintCells; }

    // The turn being simulated.
    std::int32_t CurrentTurn() const { return _currentTurn; }
    // The opening of a turn update: the turn number is set, the summon-id serials start over and
    // the due circle paints are painted, before any object acts.
    void StartTurn(std::int32_t turn);

    // The single outlet of simulation events.
    void InvokeOnMessage(BattleInterface::BackEndMessagePtr message);

    // A new summon id for a core whose player (or team), generation kind and birth turn are set:
    // per-turn serial (bits 0-7) | generation kind (8-11) | owner slot (12-15: player index, or
    // 4 + team without a player) | birth turn (16-31). Distinct for up to 256 objects per slot,
    // kind and birth turn within a turn. std::out_of_range for an owner slot outside 0..5.
    std::int32_t CreateSummonId(const CardStateCore& core);

    // The registry of live units by summon id. Adding replaces a unit with the same id.
    void AddUnitState(UnitStateBase& unit);
    void RemoveUnitState(std::int32_t summonId);
    UnitStateBase* FindUnitState(std::int32_t summonId) const;
    // The live card state with that summon id, or null.
    CardState* FindCardState(std::int32_t summonId) const;

private:
    // Entries 0..3 by player index, 4 and 5 for team 0 and team 1 objects without a player.
    static constexpr std::size_t SerialSlotCount = 6;

    BattlePools* _pools;
    std::vector<std::unique_ptr<PlayerInfo>> _players;
    MessageHandler _onMessage;
    std::int32_t _currentTurn = 0;
    std::array<std::int32_t, SerialSlotCount> _serialNumbers{};
    BattleCore::FieldCells _fieldCells;
    BattleCore::PaintCells _paintCells;
    std::map<std::int32_t, UnitStateBase*> _unitMap;
};

}  // namespace Modules::BattleCore
