/*
 * Gives battle objects access to their pooled core and to the card state that produced them. Each
 * access goes through the holder's summon id check, so a reused core reads as null; the methods
 * that cannot do without a core go through LiveCore, which throws instead. Setup binds core and
 * producer, and OnSaveToPool undoes both.
 */
#include "battle_core/ObjectState.h"

#include "battle_core/BackEnd.h"
#include "battle_core/CardDef.h"
#include "battle_core/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace {

CardStateCore& LiveCore(const ObjectState& state) {
    CardStateCore* core = state.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("object state's core was given back");
    }
    return *core;
}

}  // namespace

const CardDef* ObjectState::CardDef() const {
    CardStateCore* core = Core();
    return core != nullptr ? core->CardDef : nullptr;
}

BackEnd* ObjectState::BackEnd() const {
    CardStateCore* core = Core();
    return core != nullptr ? core->BackEnd : nullptr;
}

ObjectState::FieldPosition ObjectState::Position() const { return LiveCore(*this).Position; }

CardState* ObjectState::OwnerCardState() const {
    BattleCore::BackEnd* backEnd = LiveCore(*this).BackEnd;
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("object state's core has no back end");
    }
    // The producer is kept as a summon id and looked up on each call, so no pointer to it can
    // outlive it here.
    return backEnd->FindCardState(_ownerSummonID);
}

void ObjectState::Setup(CardStateCore* core, const CardState* ownerCardState) {
    std::int32_t ownerSummonId = 0;
    // The owner's id is read before anything is stored, so a throw here leaves the object's old
    // binding intact.
    if (ownerCardState != nullptr) {
        ownerSummonId = LiveCore(*ownerCardState).SummonId;
    }
    _core.Set(core);
    _ownerSummonID = ownerSummonId;
}

std::string ObjectState::ToString() const {
    CardStateCore* core = Core();
    return "[" + std::string(ClassName()) + " " + (core != nullptr ? core->ToString() : std::string()) + "]";
}

void ObjectState::OnSaveToPool() {
    _ownerSummonID = 0;
    // The core must be read before the holder is cleared. Value() answers null when the core
    // already carries another summon id, which keeps the new user's core out of the Save below.
    CardStateCore* core = _core.Value();
    _core.Set(nullptr);
    CardStateCore::Save(core);
}

std::string ObjectState::ToShortString() const { return "[" + LiveCore(*this).ToShortString() + "]"; }

void ObjectState::SetPosition(FieldPosition position) {
    CardStateCore& core = LiveCore(*this);
    // An unchanged position never reaches the core's SetPosition.
    if (core.Position != position) {
        core.SetPosition(position);
    }
}

std::int32_t ObjectState::GetDamageValue(const UnitStateBase* target) const {
    const BattleCore::CardDef* card = LiveCore(*this).CardDef;
    if (card == nullptr) {
        throw Common::NullReferenceError("object state has no card definition");
    }
    // The factory makes a king of card 10000 and a fort of card 10001 and of nothing else, so the
    // card id tells the tower classes apart.
    const BattleCore::CardDef* targetCard = target != nullptr ? target->CardDef() : nullptr;
    // A target whose core is gone has a null card and so takes the ordinary Damage.
    const bool tower = targetCard != nullptr &&
                       (targetCard->CardId == BattleCore::CardDef::KingCardId ||
                        targetCard->CardId == BattleCore::CardDef::FortCardId);
    return tower ? card->TowerDamage : card->Damage;
}

std::int32_t ObjectState::GetDistance2(const ObjectState& other) const {
    return Position().GetDistance2(other.Position());
}

}  // namespace Modules::BattleCore
