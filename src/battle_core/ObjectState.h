#pragma once
// Base of every object on the battle field (units, buildings, towers, spells, bullets, bowls, area
// effects). A state's identity and placement live in its pooled core; the state reaches the core
// only through a holder that compares summon ids, so once the core has been given back and reused
// the state reads as gone: Core, CardDef and BackEnd answer null, and whatever needs the position
// fails with NullReferenceError instead of acting on another object's data.
//
// States are pooled per concrete class in the battle's pools: a concrete class takes its objects
// with TakeFromPool<T> and its SaveToPool gives them back with SaveToOwnPool; the pool's hook then
// runs OnSaveToPool, which clears the state and returns its core if it still owns it.

#include <cstdint>
#include <string>
#include <string_view>

#include "battle_core/CardStateCore.h"
#include "battle_interface/BattleObjectPools.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class CardDef;
class CardState;
class UnitStateBase;

// A core together with the summon id it had when stored.
class CardStateCoreHolder {
public:
    // The core while its summon id is still the stored one; otherwise forgets it and answers null.
    CardStateCore* Value() {
        if (_value != nullptr && _value->SummonId != _summonId) {
            _value = nullptr;
        }
        return _value;
    }
    void Set(CardStateCore* core) {
        _value = core;
        _summonId = core != nullptr ? core->SummonId : 0;
    }
    std::int32_t SummonId() const { return _summonId; }

private:
    CardStateCore* _value = nullptr;
    std::int32_t _summonId = 0;
};

class ObjectState {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    virtual ~ObjectState() = default;
    ObjectState(const ObjectState&) = delete;
    ObjectState& operator=(const ObjectState&) = delete;

    // The object's core, or null once it was given back (see the header comment).
    CardStateCore* Core() const { return _core.Value(); }
    void SetCore(CardStateCore* core) { _core.Set(core); }
    // Null when the core is gone.
    const BattleCore::CardDef* CardDef() const;
    BattleCore::BackEnd* BackEnd() const;
    // NullReferenceError when the core is gone.
    FieldPosition Position() const;
    // Summon id of the card state that produced this object, 0 when none.
    std::int32_t OwnerSummonID() const { return _ownerSummonID; }
    // The producing card state while it is registered in the back end, else null.
    // NullReferenceError when this object's core is gone.
    CardState* OwnerCardState() const;

    // Binds the object to its core and remembers its producer. NullReferenceError when the owner's
    // core is gone.
    void Setup(CardStateCore* core, const CardState* ownerCardState);

    // "[ClassName core]", with nothing after the name when the core is gone.
    virtual std::string ToString() const;
    // Clears the object and gives its core back when it still owns it; a core already reused by
    // another object is only forgotten, so a core is never given back twice.
    virtual void OnSaveToPool();
    // Gives the object back to its class's pool.
    virtual void SaveToPool() = 0;
    // "[core short text]"; NullReferenceError when the core is gone.
    virtual std::string ToShortString() const;
    // NullReferenceError when the core is gone.
    virtual void SetPosition(FieldPosition position);
    // The card's TowerDamage against a king or fort, its Damage against anything else (a null or
    // gone target counts as no tower). NullReferenceError when this object's core is gone.
    virtual std::int32_t GetDamageValue(const UnitStateBase* target) const;

    // Squared distance between the two positions.
    std::int32_t GetDistance2(const ObjectState& other) const;

protected:
    ObjectState() = default;

    // The class name in the text forms.
    virtual std::string_view ClassName() const = 0;

    template <class T>
    static T* TakeFromPool(BattleInterface::BattleObjectPools& pools) {
        T* state = pools.Pool<T>().Get();
        static_cast<ObjectState*>(state)->_pools = &pools;
        return state;
    }
    template <class T>
    void SaveToOwnPool(T* self) {
        _pools->Pool<T>().Save(self);
    }

private:
    // Value() may forget a stale core; that is bookkeeping, not a change of the object.
    mutable CardStateCoreHolder _core;
    std::int32_t _ownerSummonID = 0;
    BattleInterface::BattleObjectPools* _pools = nullptr;
};

// Objects that come from a card: units and spells. The type the owner lookup answers.
class CardState : public ObjectState {
protected:
    CardState() = default;
};

}  // namespace Modules::BattleCore
