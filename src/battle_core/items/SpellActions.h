#pragma once
// The actions a spell runs. UpdateTurn answers the action the spell is in afterwards: itself to
// stay, a fresh action to switch to, or null when the spell is over; SpellState::ChangeAction
// installs it. Each kind is pooled in the battle's pools.

#include <cstdint>
#include <string>
#include <vector>

#include "battle_interface/BackEndMessage.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class BattlePools;
class SpellState;

class SpellAction {
public:
    virtual ~SpellAction() = default;

    virtual std::string ToString() const = 0;
    virtual SpellAction* UpdateTurn(BattleCore::SpellState& /*spellState*/) { return this; }
    virtual void OnSaveToPool() { SpellState = nullptr; }
    virtual void SaveToPool() = 0;
    // The message announcing the action, or null.
    virtual BattleInterface::BackEndMessagePtr CreateEnterMessage() { return nullptr; }

    // The owning spell's back end; null without a spell or once its core is gone.
    BattleCore::BackEnd* BackEnd() const;

    BattleCore::SpellState* SpellState = nullptr;
};

namespace SpellActions {

using BattleInterface::FieldPosition;

// Invoke, Move, AttackMove.
void CreatePools(BattlePools& pools);

class Invoke final : public SpellAction {
public:
    enum class Type : std::int32_t {
        None = 0,
        Attack = 1,
        AttackRect = 2,
        Stun = 3,
        StunAndEffect = 4,
        Effect = 5,
        AttackMove = 6,
    };
    struct SpellTypeTable {
        std::int32_t CardId;
        Type SpellType;
    };
    static constexpr std::int32_t PoolCount = 5;

    // Attack for a card id without a row.
    static Type GetSpellType(std::int32_t cardId);
    static Invoke* Create(BattleCore::SpellState& spell);

    std::string ToString() const override { return "Invoke"; }
    SpellAction* UpdateTurn(BattleCore::SpellState& spellState) override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    BattleInterface::BackEndMessagePtr CreateEnterMessage() override;

    Type SpellType = Type::None;

private:
    void FirstStep(BattleCore::SpellState& spellState);
    void SecondStep(BattleCore::SpellState& spellState);
    void CreateAreaEffect(BattleCore::SpellState& spellState);

    std::int32_t _step = 0;
    std::int32_t _runningTurnCount = 0;
};

// Flies in from the team's side when the card has a bullet speed, else waits TurnToFire turns.
class Move final : public SpellAction {
public:
    static constexpr std::int32_t PoolCount = 5;
    static Move* Create(BattleCore::SpellState& spell);

    std::string ToString() const override { return "Move"; }
    SpellAction* UpdateTurn(BattleCore::SpellState& spellState) override;
    void OnSaveToPool() override;
    void SaveToPool() override;

    std::int32_t Duration = 0;
    std::int32_t FinishTurn = 0;
    FieldPosition StartPosition;
    FieldPosition TargetPosition;

private:
    std::int32_t _turnCount = 0;
};

// A sweep: after a delay, strikes a 3 x 9 strip every AttackInterval turns and steps one column
// forward, hitting each unit at most once.
class AttackMove final : public SpellAction {
public:
    static constexpr std::int32_t PoolCount = 5;
    static AttackMove* Create(BattleCore::SpellState& spell);

    AttackMove() { _ignoreList.reserve(IgnoreListCapacity); }
    std::string ToString() const override { return "AttackMove"; }
    SpellAction* UpdateTurn(BattleCore::SpellState& spellState) override;
    void OnSaveToPool() override;
    void SaveToPool() override;
    const std::vector<std::int32_t>& IgnoreList() const { return _ignoreList; }

    std::int32_t Duration = 0;
    FieldPosition StartPosition;
    FieldPosition TargetPosition;
    std::int32_t AttackInterval = 0;
    std::int32_t AttackIntervalCount = 0;
    std::int32_t AttackRadius = 0;
    std::int32_t AttackRadiusCount = 0;
    std::int32_t ForwardX = 0;
    std::int32_t PlacementTime = 0;

private:
    // Far above the units one strip can meet in a battle; the list keeps its storage across uses.
    static constexpr std::size_t IgnoreListCapacity = 64;

    std::int32_t _turnCount = 0;
    std::vector<std::int32_t> _ignoreList;
};

}  // namespace SpellActions
}  // namespace Modules::BattleCore
