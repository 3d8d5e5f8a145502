/*
 * Counts turns until a shot arrives and keeps the target's damage reservation in step with it.
 * Setup adds the reservation under the bullet's summon id, and either the arrival in UpdateTurn or
 * an early OnSaveToPool takes it off. The target is remembered by id and looked up through the
 * back end on each use, so a unit that has left is found missing instead of being reached through
 * a stale pointer.
 */
#include "battle_core/items/BulletState.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

void BulletState::CreatePool(BattlePools& pools) { pools.CreatePool<BulletState>(PoolCount); }

BulletState* BulletState::CreateBulletState(CardStateCore* core, UnitStateBase& ownerUnitState,
                                            UnitStateBase& targetUnitState) {
    if (core == nullptr || core->BackEnd == nullptr) {
        throw Common::NullReferenceError("bullet without a live core");
    }
    BulletState* bullet = core->BackEnd->Pools().Pool<BulletState>().Get();
    bullet->Setup(core, ownerUnitState, targetUnitState);
    return bullet;
}

void BulletState::Setup(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState) {
    ObjectState::Setup(core, &ownerUnitState);
    _targetSummonId = targetUnitState.SummonId();
    _isFinished = false;
    _turnCount = 0;
    const BattleCore::CardDef& card = *core->CardDef;
    _targetPosition = targetUnitState.Position();
    // At 2 turns per cell and a distance of 7 the bullet lands on its 14th update. A result of 0
    // lands on the first.
    _turnToFinish = card.TurnPerBulletMove * core->Position.GetDistance(_targetPosition);
    _damage = ShotDamage::FromOwner(ownerUnitState, targetUnitState);
    // Reserves the aimed damage even for an area card. The id used here must be the one later
    // given to DeleteReserveDamage.
    targetUnitState.AddReserveDamage(core->SummonId, _damage.Aimed);
}

// Inline: every flying bullet asks it every turn.
inline UnitStateBase* BulletState::Target(CardStateCore*& targetCore) {
    BattleCore::BackEnd* backEnd = BackEnd();
    // Id 0 means there is no reservation left to settle. targetCore is written only after a unit
    // is found, so callers start it at null.
    if (_targetSummonId == 0 || backEnd == nullptr) {
        return nullptr;
    }
    UnitStateBase* target = backEnd->FindUnitState(_targetSummonId);
    if (target == nullptr) {
        return nullptr;
    }
    // A unit released while still listed (the back end going down) no longer counts.
    targetCore = target->Core();
    return targetCore != nullptr ? target : nullptr;
}

UnitStateBase* BulletState::Target() {
    CardStateCore* targetCore = nullptr;
    return Target(targetCore);
}

void BulletState::UpdateTurn() {
    if (_isFinished) {
        return;
    }
    CardStateCore* targetCore = nullptr;
    UnitStateBase* target = Target(targetCore);
    if (target != nullptr) {
        // The target's Position(), its core just checked live.
        _targetPosition = targetCore->Position;
    }
    ++_turnCount;
    // The target's cell was refreshed before this test, so the arrival turn uses its newest
    // position.
    if (_turnCount < _turnToFinish) {
        return;
    }
    // If the target is gone by arrival, the bullet finishes without striking, even when its card
    // has a radius.
    if (target != nullptr) {
        // Taken off before the blow, so the same damage does not count as both pending and dealt.
        target->DeleteReserveDamage(SummonId());
        const BattleCore::CardDef& card = *CardDef();
        if (card.AttackRadius < 1) {
            const bool stun = card.FindCardEffect(SpecialEffect::Stun, SpecialEffectTarget::Undefined) != nullptr;
            target->Damaged(*this, stun);
        } else {
            // No ignore list is needed, because the bullet strikes a single time.
            BackEnd()->RangeAttack(*this, _targetPosition, true, nullptr);
        }
        // Makes the lookup in OnSaveToPool return null, so the reservation is not taken off a
        // second time.
        _targetSummonId = 0;
    }
    _isFinished = true;
}

std::int32_t BulletState::GetDamageValue(UnitStateBase* target) {
    return _damage.Against(CardDef(), target);
}

std::string BulletState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           std::to_string(_turnCount) + "/" + std::to_string(_turnToFinish) + "]";
}

std::string BulletState::ToShortString() { return "[Bullet " + LiveCore().ToShortString() + "]"; }

void BulletState::OnSaveToPool() {
    // Released before arriving: the target may be shot at again.
    if (UnitStateBase* target = Target()) {
        target->DeleteReserveDamage(SummonId());
    }
    // Comes after the release above, which still needs the back end and this bullet's summon id.
    ObjectState::OnSaveToPool();
    _isFinished = false;
    _turnToFinish = 0;
    _targetSummonId = 0;
    _damage = {};
    _turnCount = 0;
    _targetPosition = FieldPosition(0, 0);
}

void BulletState::SaveToPool() {
    BattlePools* pools = Pools();
    if (pools == nullptr) {
        OnSaveToPool();
        return;
    }
    pools->Pool<BulletState>().Save(this);
}

}  // namespace Modules::BattleCore
