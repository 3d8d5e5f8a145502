/*
 * Ages an area by one on each update and, while it lasts, has the back end run AreaEffected on the
 * units it reaches. UpdateTurn decides through _isDamage whether this is a damage update before
 * that pass starts, so speed changes and damage share one pass. The speed effects carry a fixed
 * begin and end turn from Setup, and nothing here undoes them when the area finishes.
 */
#include "battle_core/items/EffectState.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardEffect.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

void EffectState::CreatePool(BattlePools& pools) { pools.CreatePool<EffectState>(PoolCount); }

EffectState* EffectState::CreateEffectState(CardStateCore* core, CardState* ownerCardState) {
    if (core == nullptr || core->BackEnd == nullptr) {
        throw Common::NullReferenceError("effect without a live core");
    }
    EffectState* effect = core->BackEnd->Pools().Pool<EffectState>().Get();
    effect->Setup(core, ownerCardState);
    return effect;
}

void EffectState::Setup(CardStateCore* core, CardState* ownerCardState) {
    ObjectState::Setup(core, ownerCardState);
    const BattleCore::CardDef& card = *core->CardDef;
    _isFinished = false;
    _isDamage = false;
    _runningTurn = card.RunningTurn;
    _effectiveTurnBegin = core->CurrentTurn();
    // The span is fixed once: a begin turn of 100 and a running time of 60 give an end of 160,
    // however late a unit walks in.
    _effectiveTrunEnd = _effectiveTurnBegin + _runningTurn;
    _damageTurnCount = card.AttackTurnPerCycle;
    // A cycle of 0 turns damage off entirely; without this flag the countdown would fire on every
    // update.
    _damageEnabled = card.AttackTurnPerCycle > 0;
}

void EffectState::UpdateTurn() {
    if (_isFinished) {
        return;
    }
    // With a running time of 3, three updates leave 2, 1 and 0 and still affect units; the fourth
    // reaches -1 and finishes without touching any.
    --_runningTurn;
    if (_runningTurn < 0) {
        _isFinished = true;
        return;
    }
    if (_damageEnabled) {
        // The countdown has to pass below zero. With a cycle of 3 it goes 2, 1, 0, -1, so the
        // fourth update deals damage, then the eighth.
        --_damageTurnCount;
        if (_damageTurnCount < 0) {
            _damageTurnCount = CardDef()->AttackTurnPerCycle;
            _isDamage = true;
        } else {
            // Without this reset, every update after the first damage update would deal damage
            // too.
            _isDamage = false;
        }
    }
    BackEnd()->RangeEffect(*this, [this](UnitStateBase& unit) { AreaEffected(unit); });
}

void EffectState::AreaEffected(UnitStateBase& unit) {
    // The card's speed effects for the effect's whole span, then its continued damage on a
    // damage update.
    const BattleCore::CardDef& card = *CardDef();
    // A card may have several of these effects or none; each one found is applied on every update
    // with the same span.
    for (const SpecialEffect kind : {SpecialEffect::EffectAttackSpeedDown, SpecialEffect::EffectAttackSpeedUp,
                                     SpecialEffect::EffectMoveSpeedDown, SpecialEffect::EffectMoveSpeedUp}) {
        if (const CardEffect* effect = card.FindCardEffect(kind, SpecialEffectTarget::Undefined)) {
            unit.ParamEffective(card.CardId, _effectiveTurnBegin, _effectiveTrunEnd, effect);
        }
    }
    // Both conditions are needed: the countdown gives the timing, but a card without the continued
    // damage effect deals no blow even on a damage update. The false argument means no stun.
    if (_isDamage &&
        card.FindCardEffect(SpecialEffect::EffectContinuedDamage, SpecialEffectTarget::Undefined) != nullptr) {
        unit.Damaged(*this, false);
    }
}

// CardDef() is not a const method, so the cast drops const for a plain read. Without a card the
// name is empty.
std::string EffectState::ItemName() const {
    // The front end picks the effect's look by this name.
    const BattleCore::CardDef* card = const_cast<EffectState*>(this)->CardDef();
    return card != nullptr ? card->DefaultItemName : std::string();
}

std::string EffectState::ToString() {
    CardStateCore* core = Core();
    const BattleCore::CardDef* card = core != nullptr ? core->CardDef : nullptr;
    // Each counter prints as what is left over the card's total, such as Life2/3. The totals read
    // 0 when there is no core or card.
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " Life" +
           std::to_string(_runningTurn) + "/" + std::to_string(card != nullptr ? card->RunningTurn : 0) + " Damage" +
           std::to_string(_damageTurnCount) + "/" + std::to_string(card != nullptr ? card->AttackTurnPerCycle : 0) +
           "]";
}

std::string EffectState::ToShortString() {
    CardState* owner = OwnerCardState();
    return owner != nullptr ? "[Effect " + owner->ToShortString() + "]" : std::string("[Effect]");
}

void EffectState::OnSaveToPool() {
    ObjectState::OnSaveToPool();
    _isFinished = false;
    _isDamage = false;
    _runningTurn = 0;
    _effectiveTurnBegin = _effectiveTrunEnd = 0;
    _damageTurnCount = 0;
    _damageEnabled = false;
}

void EffectState::SaveToPool() {
    BattlePools* pools = Pools();
    if (pools == nullptr) {
        OnSaveToPool();
        return;
    }
    pools->Pool<EffectState>().Save(this);
}

}  // namespace Modules::BattleCore
