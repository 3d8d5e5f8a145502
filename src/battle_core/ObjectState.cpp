#include "battle_core/ObjectState.h"

#include "battle_core/BackEnd.h"
#include "battle_core/CardDef.h"
#include "battle_core/FortStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

CardStateCore& ObjectState::LiveCore() {
    CardStateCore* core = Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("battle object used after its core was released");
    }
    return *core;
}

ObjectState::FieldPosition ObjectState::Position() { return LiveCore().Position; }

CardState* ObjectState::OwnerCardState() { return LiveCore().BackEnd->FindCardState(_ownerSummonID); }

void ObjectState::Setup(CardStateCore* core, CardState* ownerCardState) {
    _core.Set(core);
    _ownerSummonID = 0;
    if (core != nullptr && core->BackEnd != nullptr) {
        _pools = &core->BackEnd->Pools();
    }
    if (ownerCardState != nullptr) {
        _ownerSummonID = ownerCardState->LiveCore().SummonId;
    }
}

std::string ObjectState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + "]";
}

void ObjectState::OnSaveToPool() {
    _ownerSummonID = 0;
    if (_core.Owns()) {
        CardStateCore* core = _core.Get();
        _core.Set(nullptr);
        CardStateCore::Save(core);
    } else {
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
    const BattleCore::CardDef* card = CardDef();
    if (card == nullptr) {
        return 0;
    }
    if (target != nullptr && dynamic_cast<FortStateBase*>(target) != nullptr) {
        return card->TowerDamage;
    }
    return card->Damage;
}

}  // namespace Modules::BattleCore
