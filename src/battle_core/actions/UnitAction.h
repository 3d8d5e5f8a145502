#pragma once
// actions/: what a unit is doing (stand, move, attack, die...) and the algorithms that choose the
// next action. Uses units and cards; moves through movement/.
//
// What a unit is doing. A unit runs exactly one action; its passes answer the action the unit is
// in afterwards (itself to stay, or a fresh one to switch to) and never install it themselves:
// UnitStateBase::ChangeAction does, returning the old action to its pool and sending the new
// action's enter message. Actions are pooled per kind in the battle's pools.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "battle_interface/BackEndMessage.h"

namespace Modules::BattleCore {

class BackEnd;
class UnitStateBase;

// The sixteen kinds, so that a unit can ask what it is doing without a cast.
enum class UnitActionKind : std::int32_t {
    AttackableStay,
    Attacked,
    AttackStart,
    AttackFinished,
    Died,
    FixedStay,
    JumpEnd,
    Jumping,
    JumpingEntry,
    JumpStart,
    KnockBack,
    MovableStay,
    Moved,
    Moving,
    Pushed,
    Stunned,
};

// A kind's bit in a set of kinds.
constexpr std::uint32_t KindBit(UnitActionKind kind) { return 1u << static_cast<std::uint32_t>(kind); }

class UnitAction {
public:
    explicit UnitAction(UnitActionKind kind) : _kind(kind) {}
    virtual ~UnitAction() = default;

    // Asked on every unit many times a turn: a stored value, not a virtual call.
    UnitActionKind Kind() const { return _kind; }
    virtual std::string ToString() const = 0;
    // A temporary action hands over within the turn it was entered.
    virtual bool IsTemporaryState() const { return false; }
    // Whether the route search may push the unit aside while it runs this action.
    virtual bool IsPushable() const { return true; }
    // The message announcing the action, or null.
    virtual BattleInterface::BackEndMessagePtr CreateEnterMessage() { return nullptr; }
    // Only these kinds override UpdateTurnFirstPass; every other kind answers itself there, so a
    // unit can skip the pass without a virtual call.
    bool ActsInFirstPass() const {
        constexpr std::uint32_t kinds = KindBit(UnitActionKind::Moving) | KindBit(UnitActionKind::KnockBack) |
                                        KindBit(UnitActionKind::Pushed);
        return (kinds & KindBit(_kind)) != 0;
    }
    virtual UnitAction* UpdateTurnFirstPass() { return this; }
    virtual UnitAction* UpdateTurnSecondPass() { return this; }
    virtual void OnSaveToPool() { UnitState = nullptr; }
    virtual void SaveToPool() = 0;

    // The back end of the owning unit; null without a unit or once its core is gone.
    BattleCore::BackEnd* BackEnd() const;

    UnitStateBase* UnitState = nullptr;

private:
    UnitActionKind _kind;
};

// Counts the rounds of a loop that keeps running while the unit lands in temporary actions. A
// temporary action must hand over within its turn; a chain that never ends is a programming
// error, so every build stops it loudly instead of hanging the battle.
class TemporaryActionGuard {
public:
    // Far above the longest legal chain (three or four actions).
    static constexpr std::int32_t MaxRounds = 32;

    // std::logic_error on the round after MaxRounds.
    void Round(const UnitAction* action) {
        if (++_rounds > MaxRounds) {
            throw std::logic_error("temporary unit actions never hand over: " +
                                   (action != nullptr ? action->ToString() : std::string("no action")));
        }
    }

private:
    std::int32_t _rounds = 0;
};

}  // namespace Modules::BattleCore
