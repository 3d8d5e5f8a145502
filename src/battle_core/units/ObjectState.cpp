/*
 * Ties a field object to its pooled core and remembers its producer by summon id, so a producer
 * that has gone is looked up and not found instead of being reached through an old pointer. Setup
 * binds both and OnSaveToPool lets both go. In between, position, owner and damage are read
 * through LiveCore, which throws once the core has been recycled.
 */
#include "battle_core/units/ObjectState.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

void ObjectState::ThrowStaleCore() {
    throw Common::NullReferenceError("battle object used after its core was released");
}

CardState* ObjectState::OwnerCardState() const {
    BattleCore::BackEnd* backEnd = LiveCore().BackEnd;
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("battle object's core has no back end");
    }
    return backEnd->FindCardState(_ownerSummonID);
}

void ObjectState::Setup(CardStateCore* core, const CardState* ownerCardState) {
    // The owner is checked first, so a failed set-up leaves the object as it was.
    const std::int32_t ownerSummonId = ownerCardState != nullptr ? ownerCardState->LiveCore().SummonId : 0;
    _core.Set(core);
    _ownerSummonID = ownerSummonId;
    if (core != nullptr && core->BackEnd != nullptr) {
        _pools = &core->BackEnd->Pools();
    }
}

std::string ObjectState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + "]";
}

void ObjectState::OnSaveToPool() {
    _ownerSummonID = 0;
    if (_core.Owns()) {
        // The pointer is fetched before Set(nullptr) drops it, and the holder is already empty
        // when Save runs.
        CardStateCore* core = _core.Get();
        _core.Set(nullptr);
        CardStateCore::Save(core);
    } else {
        // Either there was no core or it now carries another summon id. It is only forgotten,
        // because saving it here would release it under its new user.
        _core.Set(nullptr);
    }
}

std::string ObjectState::ToShortString() { return "[" + LiveCore().ToShortString() + "]"; }

void ObjectState::SetPosition(FieldPosition position) {
    CardStateCore& core = LiveCore();
    if (core.Position != position) {
        core.Position = position;
    }
}

std::int32_t ObjectState::GetDamageValue(UnitStateBase* target) {
    // A gone object deals nothing: it must not read the card of whatever took its core.
    const BattleCore::CardDef* card = LiveCore().CardDef;
    if (card == nullptr) {
        throw Common::NullReferenceError("battle object has no card definition");
    }
    if (target != nullptr && target->AsFort() != nullptr) {
        return card->TowerDamage;
    }
    return card->Damage;
}

}  // namespace Modules::BattleCore
