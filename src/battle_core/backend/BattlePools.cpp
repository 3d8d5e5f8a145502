/*
 * Creates and drops the object pools that battle objects, actions and messages are drawn from.
 * Allocate has to run before either integer pool is requested, and after Release both accessors
 * throw until Allocate runs again. Each type is handed this object and creates its own pools, so a
 * new pooled type needs its call in Allocate.
 */
#include "battle_core/backend/BattlePools.h"

#include <charconv>

#include "battle_core/items/BowlState.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/items/BulletState.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/items/EffectState.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/items/SpellActions.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_interface/BackEndMessages.h"

namespace Modules::BattleCore {

void BattlePools::Allocate() {
    _intArrayPool.emplace();
    _intListPool.emplace();
    // Object states, unit and spell actions and movement algorithms take their pools here, ahead
    // of the messages, in that order.
    CreatePool<CardStateCore>(0);
    BuildingState::CreatePool(*this);
    BulletState::CreatePool(*this);
    BowlState::CreatePool(*this);
    EffectState::CreatePool(*this);
    IncreasingDamageUnitState::CreatePool(*this);
    FortState::CreatePool(*this);
    KingState::CreatePool(*this);
    JumpUnitState::CreatePool(*this);
    MovableUnitState::CreatePool(*this);
    RushUnitState::CreatePool(*this);
    VerticalState::CreatePool(*this);
    ChargeUnitState::CreatePool(*this);
    SpellState::CreatePool(*this);
    UnitActions::CreatePools(*this);
    SpellActions::CreatePools(*this);
    UnitMoveAlgorithms::CreatePools(*this);
    BattleInterface::BackEndMessages::CreatePools(*this);
}

// The integer pools are members held apart from those made through CreatePool, so they are reset
// separately from ClearPools.
void BattlePools::Release() {
    _intArrayPool.reset();
    _intListPool.reset();
    ClearPools();
}

// The returned reference ends with the pool, so it must not be kept across Release.
Common::ArrayPool<std::int32_t>& BattlePools::IntArrayPool() {
    if (!_intArrayPool) {
        throw std::logic_error("battle pools are not allocated");
    }
    return *_intArrayPool;
}

Common::ListPool<std::int32_t>& BattlePools::IntListPool() {
    if (!_intListPool) {
        throw std::logic_error("battle pools are not allocated");
    }
    return *_intListPool;
}

std::string BattlePools::IntToString(std::int32_t v) {
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room and its error code needs no check.
    char digits[12];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v);
    // std::to_chars writes no terminating zero, so the string is built from the start and end
    // pointers.
    return std::string(digits, end.ptr);
}

}  // namespace Modules::BattleCore
