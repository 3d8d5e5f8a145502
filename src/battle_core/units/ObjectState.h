#pragma once
// Base of every field object. Identity lives in the pooled CardStateCore; the holder keeps the
// summon id the core had when it was stored, and every access compares it with the core's
// current one, so a state never acts on a core that was released and taken again.

#include <cstdint>
#include <string>

#include "battle_core/units/CardStateCore.h"
#include "battle_interface/FieldPosition.h"

namespace Modules::BattleCore {

class BackEnd;
class BattlePools;
class CardDef;
class CardState;
class UnitStateBase;

class CardStateCoreHolder {
public:
    // The core while its summon id still matches; otherwise the core is forgotten and null answered.
    CardStateCore* Get() {
        if (_value != nullptr && _value->SummonId != _summonId) {
            _value = nullptr;
        }
        return _value;
    }
    void Set(CardStateCore* core) {
        _value = core;
        _summonId = core != nullptr ? core->SummonId : 0;
    }
    // True while the stored core is still the one taken (not yet recycled).
    bool Owns() const { return _value != nullptr && _value->SummonId == _summonId; }
    std::int32_t SummonId() const { return _summonId; }

private:
    CardStateCore* _value = nullptr;
    std::int32_t _summonId = 0;
};

class ObjectState {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    virtual ~ObjectState() = default;

    CardStateCore* Core() const { return _core.Get(); }
    // Stores the core with its current summon id (null clears).
    void SetCore(CardStateCore* core) { _core.Set(core); }
    const BattleCore::CardDef* CardDef() const {
        CardStateCore* core = Core();
        return core != nullptr ? core->CardDef : nullptr;
    }
    BattleCore::BackEnd* BackEnd() const {
        CardStateCore* core = Core();
        return core != nullptr ? core->BackEnd : nullptr;
    }
    // The summon id the object was set up with (stays readable after its core went stale).
    std::int32_t SummonId() const { return _core.SummonId(); }
    // NullReferenceError on a stale core.
    FieldPosition Position() const { return LiveCore().Position; }
    // The producing unit or spell while it is registered; null once it is gone. NullReferenceError
    // when this object's own core is gone.
    CardState* OwnerCardState() const;
    std::int32_t OwnerSummonId() const { return _ownerSummonID; }
    // The pools the object came from; kept after release so that it can always go back.
    BattlePools* Pools() const { return _pools; }

    // ownerCardState may be null; an owner with a stale core raises NullReferenceError.
    void Setup(CardStateCore* core, const CardState* ownerCardState);

    virtual std::string ToString();
    // Clears the object and gives its core back when it still owns it.
    virtual void OnSaveToPool();
    virtual void SaveToPool() = 0;
    virtual std::string ToShortString();
    virtual void SetPosition(FieldPosition position);
    // TowerDamage against a fort or the king, else Damage; target may be null. NullReferenceError
    // when this object's core is gone.
    virtual std::int32_t GetDamageValue(UnitStateBase* target);

    std::int32_t GetDistance2(const ObjectState& other) const { return Position().GetDistance2(other.Position()); }

protected:
    // Core that must be live: NullReferenceError otherwise. Inline: it sits on every per-turn path.
    CardStateCore& LiveCore() const {
        CardStateCore* core = Core();
        if (core == nullptr) [[unlikely]] {
            ThrowStaleCore();
        }
        return *core;
    }
    virtual const char* ClassName() const { return "ObjectState"; }

private:
    [[noreturn]] static void ThrowStaleCore();
    // Get() may forget a stale core; that is bookkeeping, not a change of the object.
    mutable CardStateCoreHolder _core;
    BattlePools* _pools = nullptr;
    // Last, so that a unit's first field fills the padding after it.
    std::int32_t _ownerSummonID = 0;
};

// An object that comes from a card: units and spells.
class CardState : public ObjectState {};

}  // namespace Modules::BattleCore
