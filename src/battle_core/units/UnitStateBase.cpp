/*
 * Runs what units have in common on the field: placement, speed effects, damage, pushes, stun,
 * death and the units they produce. Hits only add to _damageInTurn; ApplyDamageInTurn later takes
 * the sum from shield or hit points, and CheckCommonStatusSlow turns hit points below 1 into a
 * death. Speed effects are queued by EnchantEffected and take hold when ApplyEnchantEffects lays
 * them over the card values that ResetEffect put back. After Setup has installed the first action,
 * knock-back, push, stun and death bring in theirs through ChangeAction, which also releases the
 * old one and wakes the unit.
 */
#include "battle_core/units/UnitStateBase.h"

#include <algorithm>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/FixedIntVector2.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using Zorvane::JsonSchema::CardType;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;
using SpeedEffect = EffectedParam::SpeedEffect;

namespace {

constexpr std::int32_t FortCardId = 10001;
constexpr std::int32_t AxolotlCardId = 28;
constexpr std::int32_t HorseCardId = 37;

// Normalize changes the position in place, so this works on a copy and leaves the caller's value
// alone.
BattleInterface::FieldPosition Clamp(BattleInterface::FieldPosition p) {
    p.Normalize();
    return p;
}

}  // namespace

UnitStateBase::UnitStateBase() {
    // Made once per object so that a turn never grows them.
    _unitEnchantEffectList.reserve(8);
    _reservedDamageDic.reserve(16);
}

// Answers 0 when the core is gone or has no card, so Setup without a card starts the unit at 0 hit
// points instead of throwing.
std::int32_t UnitStateBase::MaxHitPoint() {
    const BattleCore::CardDef* card = CardDef();
    return card != nullptr ? card->HitPoint : 0;
}

std::int32_t UnitStateBase::MaxShieldPoint() {
    const BattleCore::CardDef* card = CardDef();
    return card != nullptr ? card->ShieldHitPoint : 0;
}

bool UnitStateBase::ShowTimer() { return LiveCore().ShowTimer; }

float UnitStateBase::GetPlacementTimer() {
    CardStateCore& core = LiveCore();
    // PlacementTurn 0 is caught here because it is the divisor below.
    if (!core.EnablePlacement || core.CardDef->PlacementTurn == 0) {
        return 0.0f;
    }
    // The share of the placement that has passed: born on turn 100 with PlacementTurn 20, turn 110
    // gives 0.5. It is not limited to the range 0 to 1, so before BirthTurn it is negative.
    return static_cast<float>(core.CurrentTurn() - core.BirthTurn) / static_cast<float>(core.CardDef->PlacementTurn);
}

std::string UnitStateBase::ToString() {
    CardStateCore* core = Core();
    return "[Unit " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (_currentAction != nullptr ? _currentAction->ToString() : std::string()) + "]";
}

void UnitStateBase::OnSaveToPool() {
    if (_searchSlot != -1) {
        // Released without the back end's removal (a test, a torn-down battle): leave its index.
        if (BattleCore::BackEnd* backEnd = BackEnd()) {
            // Has to come before ObjectState::OnSaveToPool, which drops the core that BackEnd() is
            // reached through.
            backEnd->ForgetUnit(*this);
        }
        _searchSlot = -1;
    }
    ObjectState::OnSaveToPool();
    if (_currentAction != nullptr) {
        UnitAction* action = _currentAction;
        // The field is cleared before the action goes back, so the unit never points at an action
        // that is already in the pool.
        _currentAction = nullptr;
        _actionMark = ActionMark::None;
        action->SaveToPool();
    }
    _reservedDamageDic.clear();
    _reservedDamage = 0;
    LifeChanges();
    EffectedParam.Reset();
    _effectSet = true;
    HitPoint = ShieldPoint = 0;
    _damageInTurn = _generatingTurn = 0;
    _isPlacement = true;
    _systemFlags = _statusFlags = StatusFlags::None;
    _isBirthed = false;
    _turnStartWork = true;
    _restStamp = 0;
}

void UnitStateBase::SetPosition(FieldPosition position) {
    CardStateCore& core = LiveCore();
    if (core.Position == position) {
        return;
    }
    // Past the equality check, so setting the same position again neither ends a rest nor touches
    // the collision cells.
    Wake();
    if (core.BackEnd == nullptr) {
        core.Position = position;
        return;
    }
    // The unit leaves the collision cells while Position is still the old one and enters them
    // again with the new one. OnUnitMoved comes last, when position and cells agree.
    core.BackEnd->GetFieldCells().RemoveCollision(this);
    core.Position = position;
    core.BackEnd->GetFieldCells().AddCollision(this);
    core.BackEnd->OnUnitMoved(*this, position);
}

void UnitStateBase::Setup(CardStateCore* core, CardState* ownerCardState, UnitAction* unitAction) {
    // Comes first because the hit points, the shield, the card and the back end used below are all
    // read through the core it stores.
    ObjectState::Setup(core, ownerCardState);
    EffectedParam.Reset();
    // Stays true until ResetEffect has filled in the card's own values, since the parameters were
    // only just reset.
    _effectSet = true;
    _unitEnchantEffectList.clear();
    // A unit starts invincible; UpdatePlacement takes the flag away.
    _statusFlags = _systemFlags = StatusFlags::Invinsible;
    HitPoint = MaxHitPoint();
    ShieldPoint = MaxShieldPoint();
    _damageInTurn = 0;
    _generatingTurn = 0;
    _isPlacement = true;
    _isBirthed = false;
    const BattleCore::CardDef* card = CardDef();
    _generates = card != nullptr && card->GeneratingUnitId != 0;
    // Installed directly and not through ChangeAction: no enter message goes out, and an action
    // still held here would not be returned to its pool.
    _currentAction = unitAction;
    _actionMark = MarkOf(unitAction);
    NoteTurnStartWork();
    _restStamp = 0;
    LifeChanges();
}

// Each watcher is stored with the number of the rest it was in when it registered. If it has woken
// or started another rest since, the numbers differ and the entry is ignored, so an old entry
// cannot cut a later rest short. The list is emptied afterwards, so a watcher has to register
// again for its next rest.
void UnitStateBase::WakeLifeWatchers() {
    for (const auto& [unit, rest] : _lifeWatchers) {
        if (unit->RestNumber() == rest) {
            unit->Wake();
        }
    }
    _lifeWatchers.clear();
}

// Marks both the unit and the back end. A unit without a back end keeps just its own mark.
void UnitStateBase::NoteTurnStartWork() {
    _turnStartWork = true;
    if (BattleCore::BackEnd* backEnd = BackEnd()) {
        backEnd->NoteTurnStartWork();
    }
}

// The unit takes over newAction, and the old action goes back to its pool, so callers must not use
// the old pointer afterwards. Passing the current action again does not release it, but it does
// send its enter message once more. Null leaves the unit without an action and sends nothing.
void UnitStateBase::ChangeAction(UnitAction* newAction) {
    if (_currentAction != nullptr && _currentAction != newAction) {
        _currentAction->SaveToPool();
    }
    _currentAction = newAction;
    _actionMark = MarkOf(newAction);
    NoteTurnStartWork();
    Wake();
    LifeChanges();
    if (newAction == nullptr) {
        return;
    }
    // Created only after the action has been installed, so the unit is already in its new state
    // when the message is built and sent. An action may answer no message.
    BattleInterface::BackEndMessagePtr message = newAction->CreateEnterMessage();
    if (message) {
        BackEnd()->InvokeOnMessage(std::move(message));
    }
}

// Puts the card's own speeds back, so that effects are always worked out from these and never on
// top of an earlier result. Without a card the turn counts become 0.
void UnitStateBase::ResetEffect() {
    const BattleCore::CardDef* card = CardDef();
    EffectedParam.AttackTurnSpeed = 1.0f;
    EffectedParam.AttackTurnPerCycle = card != nullptr ? card->AttackTurnPerCycle : 0;
    EffectedParam.TurnToFire = card != nullptr ? card->TurnToFire : 0;
    EffectedParam.TurnPerCellMove = card != nullptr ? card->TurnPerCellMove : 0;
    EffectedParam.Stun = false;
    EffectedParam.AttackSpeedEffect = SpeedEffect::Normal;
    EffectedParam.MoveSpeedEffect = SpeedEffect::Normal;
    EffectedParam.CardId = 0;
    _effectSet = false;
    Wake();
    // A stun lives in the current action and not in the enchant list, so it has to be written back
    // here or the reset would lose it.
    if (_currentAction != nullptr && _currentAction->Kind() == UnitActionKind::Stunned) {
        const auto& stun = static_cast<const UnitActions::Stunned&>(*_currentAction);
        EffectedParam.Stun = true;
        EffectedParam.CardId = stun.CardId;
        EffectedParam.EffectiveTurnBegin = stun.BeginTurn;
        EffectedParam.EffectiveTurnEnd = stun.EndTurn;
        _effectSet = true;
    }
}

// Needs ResetEffect beforehand: nothing here restores normal speed, so an effect that ran out
// would otherwise keep its values. Each call uses up one turn after applying the effect, so Turn 3
// is applied in three calls, and an effect that starts at 0 is still applied once.
void UnitStateBase::ApplyEnchantEffects() {
    for (EnchantEffect& effect : _unitEnchantEffectList) {
        ParamEffective(effect.CardId, effect.EffectiveTurnBegin, effect.EffectiveTrunEnd, effect.CardEffectDef);
        --effect.Turn;
    }
    // Expired ones go after all were applied; the rest keep their order (no allocation).
    std::erase_if(_unitEnchantEffectList, [](const EnchantEffect& effect) { return effect.Turn < 1; });
}

void UnitStateBase::ParamEffective(std::int32_t cardId, std::int32_t turnBegin, std::int32_t turnEnd,
                                   const CardEffect* cardEffect) {
    if (cardEffect == nullptr) {
        return;
    }
    const BattleCore::CardDef* card = CardDef();
    if (card == nullptr) {
        return;
    }
    _effectSet = true;
    NoteTurnStartWork();
    Wake();
    const Common::FixedInt value = cardEffect->EffectValue;
    // The value divides turn counts, so above 1 means faster: with AttackTurnPerCycle 30, a value
    // of 2 gives 15 turns and a value of 0.5 gives 60. The base is the card's figure and not the
    // current one, so effects do not multiply.
    auto attack = [&](SpeedEffect effect) {
        EffectedParam.AttackTurnSpeed = value.ToFloat();
        EffectedParam.AttackTurnPerCycle = (Common::FixedInt(card->AttackTurnPerCycle) / value).Integer();
        EffectedParam.TurnToFire = (Common::FixedInt(card->TurnToFire) / value).Integer();
        EffectedParam.AttackSpeedEffect = effect;
        EffectedParam.CardId = cardId;
    };
    auto move = [&](SpeedEffect effect) {
        EffectedParam.TurnPerCellMove = (Common::FixedInt(card->TurnPerCellMove) / value).Integer();
        EffectedParam.MoveSpeedEffect = effect;
        EffectedParam.CardId = cardId;
    };
    // Slowing wins over speeding up whatever the order: a speed-up needs normal speed, while a
    // slow-down also replaces a speed-up. Among effects of the same direction the first one
    // applied stays. Attack and move speed are decided separately, so a unit can be slowed in one
    // and sped up in the other.
    switch (cardEffect->EffectType) {
        case SpecialEffect::EffectAttackSpeedUp:
            if (EffectedParam.AttackSpeedEffect == SpeedEffect::Normal) {
                attack(SpeedEffect::SpeedUp);
            }
            break;
        case SpecialEffect::EffectAttackSpeedDown:
            if (EffectedParam.AttackSpeedEffect != SpeedEffect::SpeedDown) {
                attack(SpeedEffect::SpeedDown);
            }
            break;
        case SpecialEffect::EffectMoveSpeedUp:
            if (EffectedParam.MoveSpeedEffect == SpeedEffect::Normal) {
                move(SpeedEffect::SpeedUp);
            }
            break;
        case SpecialEffect::EffectMoveSpeedDown:
            if (EffectedParam.MoveSpeedEffect != SpeedEffect::SpeedDown) {
                move(SpeedEffect::SpeedDown);
            }
            break;
        default:
            break;
    }
    // The span only grows here, and it does so even when the switch above left the speeds as they
    // were.
    EffectedParam.EffectiveTurnBegin = std::max(EffectedParam.EffectiveTurnBegin, turnBegin);
    EffectedParam.EffectiveTurnEnd = std::max(EffectedParam.EffectiveTurnEnd, turnEnd);
}

bool UnitStateBase::IsEnchantEffect(const CardEffect& effect) {
    if (effect.EffectTarget != SpecialEffectTarget::Hitted) {
        return false;
    }
    switch (effect.EffectType) {
        case SpecialEffect::EffectAttackSpeedDown:
        case SpecialEffect::EffectAttackSpeedUp:
        case SpecialEffect::EffectMoveSpeedDown:
        case SpecialEffect::EffectMoveSpeedUp:
            return true;
        default:
            return false;
    }
}

// Only records the attacker's effects; the speeds do not change until ApplyEnchantEffects runs.
void UnitStateBase::EnchantEffected(ObjectState& objectState) {
    const BattleCore::CardDef* card = objectState.CardDef();
    if (card == nullptr || card->CardEffects.empty()) {
        return;
    }
    auto same = std::find_if(_unitEnchantEffectList.begin(), _unitEnchantEffectList.end(), [&](const EnchantEffect& e) {
        return std::any_of(card->CardEffects.begin(), card->CardEffects.end(),
                           [&](const CardEffect& c) { return e.CardEffectDef->EffectType == c.EffectType; });
    });
    if (same != _unitEnchantEffectList.end()) {
        _unitEnchantEffectList.erase(same);
    }
    const std::int32_t turn = BackEnd()->CurrentTurn();
    NoteTurnStartWork();
    for (const CardEffect& effect : card->CardEffects) {
        if (IsEnchantEffect(effect)) {
            // The entry points into the attacker's card definition, which must therefore outlive
            // it. A hit on turn 200 with RunningTurn 40 is stored with 40 turns left and the span
            // 200 to 240.
            _unitEnchantEffectList.push_back(
                EnchantEffect{&effect, card->CardId, card->RunningTurn, turn, turn + card->RunningTurn});
        }
    }
}

void UnitStateBase::AnnounceStatusFlags(StatusFlags now) {
    // Kept before it is overwritten, because the message carries both the old and the new flags.
    const StatusFlags old = _statusFlags;
    _statusFlags = now;
    Wake();
    BattleCore::BackEnd& backEnd = *BackEnd();
    backEnd.InvokeOnMessage(Messages::StatusFlagsChanged::Create(
        backEnd.Pools(), backEnd.CurrentTurn(), SummonId(), EffectedParam.CardId, now, old,
        EffectedParam.EffectiveTurnBegin, EffectedParam.EffectiveTurnEnd));
}

// Applies one hit in a fixed order: damage, knock-back, stun, speed effects. The stun comes after
// the knock-back, so when one hit brings both, the stun is built from the knock-back action just
// installed and, if it is a new action, replaces it. The damage is only collected, so a hit that
// will prove deadly still runs the other steps.
void UnitStateBase::Damaged(ObjectState& attackingCard, bool isStun) {
    const std::int32_t damage = attackingCard.GetDamageValue(this);
    if (damage > 0) {
        Damage(damage, attackingCard);
    }
    const BattleCore::CardDef* attacker = attackingCard.CardDef();
    const BattleCore::CardDef* own = CardDef();
    // Both sides must agree: the unit's card allows being knocked back and the attacker's card has
    // the effect.
    if (attacker != nullptr && own != nullptr && own->IsKnockBack &&
        attacker->FindCardEffect(SpecialEffect::KnockBackAttack, SpecialEffectTarget::Undefined) != nullptr) {
        KnockBack(attackingCard);
    }
    if (isStun && attacker != nullptr) {
        // A running stun is only lengthened and stays current, without a new message.
        UnitAction* stun = UnitActions::Stunned::Create(*this, attacker->CardId, attacker->RunningTurn, _currentAction);
        if (stun != _currentAction) {
            ChangeAction(stun);
        }
    }
    EnchantEffected(attackingCard);
}

// Like Damage, but with no attacker and so no Damaged message.
void UnitStateBase::AddDamageInTurn(std::int32_t damage) {
    _damageInTurn += damage;
    LifeChanges();
    if (BattleCore::BackEnd* backEnd = BackEnd()) {
        backEnd->NoteUnitDamage();
    }
}

void UnitStateBase::Damage(std::int32_t damage, ObjectState& attackedState) {
    // Hits are summed over the turn and not taken at once: 60 and 50 on a unit with 100 hit points
    // add up to 110, whichever came first.
    _damageInTurn += damage;
    LifeChanges();
    BattleCore::BackEnd* backEnd = BackEnd();
    if (backEnd != nullptr) {
        backEnd->NoteUnitDamage();
    }
    if (damage > 0) {
        backEnd->InvokeOnMessage(
            Messages::Damaged::Create(backEnd->Pools(), backEnd->CurrentTurn(), SummonId(), attackedState.SummonId()));
    }
}

// Settles the sum once for the turn. With ShieldPoint 10 and 300 damage the shield ends at 0 and
// HitPoint is untouched. Reaching 0 hit points does not kill here; CheckCommonStatusSlow does
// that.
void UnitStateBase::ApplyDamageInTurn() {
    if (ShieldPoint > 0) {
        // The shield takes the whole turn's damage; nothing passes through.
        ShieldPoint -= _damageInTurn;
        if (ShieldPoint < 1) {
            ShieldPoint = 0;
        }
    } else if (_damageInTurn > 0) {
        BattleCore::BackEnd* backEnd = BackEnd();
        // The IsInvincible option protects hit points only; a shield still wears down in the
        // branch above.
        if (backEnd == nullptr || !backEnd->GetBattleOptions().IsInvincible) {
            HitPoint = std::max(0, HitPoint - _damageInTurn);
        }
    }
    // Also cleared when the damage was not applied, or it would be counted again next time.
    _damageInTurn = 0;
    LifeChanges();
}

// Keeps _reservedDamage equal to the sum of the entries, with one entry per attacker. Reservations
// of 40 and then 30 by the same attacker become a single entry of 70.
void UnitStateBase::AddReserveDamage(std::int32_t attackingCardID, std::int32_t damage) {
    _reservedDamage += damage;
    LifeChanges();
    for (auto& entry : _reservedDamageDic) {
        if (entry.first == attackingCardID) {
            entry.second += damage;
            return;
        }
    }
    _reservedDamageDic.emplace_back(attackingCardID, damage);
}

void UnitStateBase::DeleteReserveDamage(std::int32_t attackingCardID) {
    for (auto it = _reservedDamageDic.begin(); it != _reservedDamageDic.end(); ++it) {
        if (it->first == attackingCardID) {
            // Takes back everything this attacker reserved in one go. An id with no entry changes
            // nothing.
            _reservedDamage -= it->second;
            LifeChanges();
            _reservedDamageDic.erase(it);
            return;
        }
    }
}

void UnitStateBase::KnockBack(ObjectState& attackingCard) {
    // A knock-back under way is finished first; a second hit neither restarts nor extends it.
    if (_currentAction != nullptr && _currentAction->Kind() == UnitActionKind::KnockBack) {
        return;
    }
    const FieldPosition own = Position();
    const FieldPosition from = attackingCard.Position();
    FieldPosition destination;
    // Two equal positions give no direction, so the team decides: team 0 goes 3 cells toward
    // smaller X, others toward larger X.
    if (own == from) {
        destination = FieldPosition(LiveCore().TeamId == 0 ? own.X - 3 : own.X + 3, own.Y);
    } else {
        Common::FixedIntVector2 direction(own.X - from.X, own.Y - from.Y);
        // Only the direction counts, not how far apart the two are. With the attacker at (10, 10)
        // and the unit at (15, 15), each axis gets about 2.12, cut to 2, and the destination is
        // (17, 17).
        direction.Normalize();
        direction *= 3;
        destination = FieldPosition(own.X + direction.X.Integer(), own.Y + direction.Y.Integer());
    }
    destination = Clamp(destination);
    destination = BackEnd()->AdjustPositionFromSummonedCards(destination, CardDef()->CellSize, CardDef()->Weight);
    ChangeAction(UnitActions::KnockBack::Create(*this, destination));
}

void UnitStateBase::PushedByPlacement(UnitStateBase& pushingCard) {
    // A unit that died earlier in this turn stays dead: a push would replace its died action and
    // it would die (and announce it, and leave its death units) a second time.
    if (IsDied() || (_currentAction != nullptr && _currentAction->Kind() == UnitActionKind::Pushed)) {
        return;
    }
    const FieldPosition own = Position();
    const FieldPosition from = pushingCard.Position();
    const std::int32_t teamId = LiveCore().TeamId;
    const std::int32_t ownSize = CardDef()->CellSize;
    const std::int32_t pusherSize = pushingCard.CardDef()->CellSize;
    Common::FixedIntVector2 direction;
    if (own == from) {
        direction = Common::FixedIntVector2(teamId == 0 ? 1 : -1, 0);
    } else {
        direction = Common::FixedIntVector2(own.X - from.X, own.Y - from.Y);
        direction.Normalize();
    }
    // Half of both sizes together. The sum becomes a FixedInt before it is halved, so sizes 2 and
    // 3 give 2.5 and not 2; whole cells are only taken after multiplying by the direction.
    const Common::FixedInt distance = Common::FixedInt(ownSize + pusherSize) / 2;
    const Common::FixedIntVector2 offset = direction * distance;
    const FieldPosition candidate = Clamp(FieldPosition(own.X + offset.X.Integer(), own.Y + offset.Y.Integer()));
    FieldPosition destination;
    BattleCore::BackEnd& backEnd = *BackEnd();
    // When the spot straight away from the pusher is taken, the unit steps along X by half the
    // pusher's size in whole cells, so 2 for a size of 5. This second choice is not tested or
    // adjusted again.
    if (backEnd.GetFieldCells().Intersect(candidate, ownSize)) {
        // Clamped like the candidate: at the field's edge the step would leave the grid.
        destination = Clamp(FieldPosition(own.X + (teamId == 0 ? pusherSize / 2 : -(pusherSize / 2)), own.Y));
    } else {
        destination = backEnd.AdjustPositionFromSummonedCards(candidate, ownSize, CardDef()->Weight);
    }
    // A unit still in placement is moved at once and keeps its current action; after placement it
    // gets a Pushed action toward the destination.
    if (_isPlacement) {
        SetPosition(destination);
    } else {
        ChangeAction(UnitActions::Pushed::Create(*this, destination));
    }
}

// True while the placement goes on. With BirthTurn 100, InvincibleFinishTurn 110 and PlacementTurn
// 30, turn 100 announces the unit, turn 110 pushes others aside and casts the birth spell, turns
// 111 to 129 only wait, and turn 130 answers false.
bool UnitStateBase::UpdatePlacement() {
    CardStateCore& core = LiveCore();
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    const std::int32_t elapsed = backEnd.CurrentTurn() - core.BirthTurn;
    if (!core.EnablePlacement) {
        _systemFlags &= ~StatusFlags::Invinsible;
        _isPlacement = false;
        return false;
    }
    const BattleCore::CardDef& card = *core.CardDef;
    // A unit may exist before its BirthTurn; its creation is announced only when that turn has
    // come, and _isBirthed keeps it to one message.
    if (elapsed >= 0 && !_isBirthed) {
        backEnd.InvokeOnMessage(Messages::CreateUnit::Create(
            backEnd.Pools(), backEnd.CurrentTurn(), core.RequestId, core.SummonId, core.CardIndex,
            core.Player != nullptr ? core.Player->PlayerIndex : -1, core.TeamId, card.DevCardNameText(), card.DevUnitName,
            core.Position));
        _isBirthed = true;
    }
    if (elapsed < card.PlacementTurn) {
        // The flag doubles as the mark that the landing work below is still to do, so that work
        // runs once, even if the exact turn was missed.
        if (elapsed < core.InvincibleFinishTurn - core.BirthTurn ||
            !BattleInterface::HasAny(_systemFlags, StatusFlags::Invinsible)) {
            return true;
        }
        backEnd.PushedByPlacement(*this);
        if (BattleCoreUtilities::IsMoveDecoy(card.CardId)) {
            backEnd.OnMoveDecoyPlaced(*this);
        } else if (BattleCoreUtilities::IsAttackDecoy(card.CardId)) {
            backEnd.OnAttackDecoyPlaced(*this);
        }
        CreateBirthSpell(core);
        _systemFlags &= ~StatusFlags::Invinsible;
        return true;
    }
    _isPlacement = false;
    // Needed for units that never reached the landing step, such as those with PlacementTurn 0.
    _systemFlags &= ~StatusFlags::Invinsible;
    return false;
}

// True means the unit must not go on with its own action this turn. Death is tested first, because
// hit points stay below 1 afterwards and Die would otherwise run again.
bool UnitStateBase::CheckCommonStatusSlow() {
    if (IsDied()) {
        return true;
    }
    if (HitPoint >= 1) {
        if (_currentAction == nullptr || _currentAction->Kind() != UnitActionKind::Stunned) {
            return EffectedParam.Stun;
        }
        // A stun is run from here, both passes in one call. If the first pass already ends it, the
        // second is skipped, because ChangeAction has released the stun. The answer is true even
        // on the turn the stun ends.
        UnitAction* next = _currentAction->UpdateTurnFirstPass();
        if (next != _currentAction) {
            ChangeAction(next);
            return true;
        }
        next = _currentAction->UpdateTurnSecondPass();
        if (next != _currentAction) {
            ChangeAction(next);
        }
        return true;
    }
    Die();
    return true;
}

void UnitStateBase::Die() {
    CardStateCore& core = LiveCore();
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    const BattleCore::CardDef& card = *core.CardDef;
    // Set only for the fort card, and only when no fort of its team is left alive.
    bool isBonus = false;
    if (card.CardId == FortCardId) {
        isBonus = true;
        for (FortState* fort : backEnd.GetField().GetFieldBaseOfTeam(core.TeamId).FortState) {
            if (fort != nullptr && fort->IsAlive()) {
                isBonus = false;
            }
        }
    }
    ChangeAction(UnitActions::Died::Create(*this, isBonus));
    // The dead unit gives up its cells before its death units are created at the same position.
    backEnd.GetFieldCells().RemoveCollision(this);
    if (card.DeathGeneratingUnitId != 0) {
        const BattleCore::CardDef* generated =
            core.Player != nullptr ? core.Player->DeathGeneratingCardDefFromCardId(card.CardId) : nullptr;
        // The player's own definition comes first; the id and level on the card serve when there
        // is no player or the player has none.
        if (generated == nullptr) {
            generated = &backEnd.GetCardDef(card.DeathGeneratingUnitId, card.DeathGeneratingUnitLevel);
        }
        CardStateCore* deathCore =
            CardStateCore::Get(generated, BattleCoreConstants::CardGeneratedType::Death,
                               backEnd.CurrentTurn() + GetDeathGeneratingDelay(card.CardId), &backEnd, core.SummonId,
                               core.TeamId, core.Player, -1, false, core.Position);
        if (generated->Type == CardType::Spell) {
            backEnd.CreateSpell(deathCore, this);
        } else {
            // A sortie count of 0 on the card means one unit.
            backEnd.CreateUnit(deathCore, this, card.DeathGeneratingUnitId,
                               card.DeathGeneratingSortieCount != 0 ? card.DeathGeneratingSortieCount : 1);
        }
    }
    if (card.CardId == AxolotlCardId) {
        backEnd.GetPaintCells().PaintCircleArea(core, Zorvane::GameDesignConstants::AxolotlDeadPaintRange,
                                                Zorvane::GameDesignConstants::AxolotlDeadPaintDelayTurn);
    }
}

void UnitStateBase::CountGenerating() {
    CardStateCore& core = LiveCore();
    const BattleCore::CardDef& card = *core.CardDef;
    // Setup leaves the counter at 0, so the first call already produces. With GeneratingTurn 50
    // the next 50 calls count from 49 down to 0 and return, and the one after that produces again,
    // so the period is 51 calls.
    if (--_generatingTurn >= 0) {
        return;
    }
    _generatingTurn = card.GeneratingTurn;
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    const BattleCore::CardDef* generated =
        core.Player != nullptr ? core.Player->GeneratingCardDefFromCardId(card.CardId) : nullptr;
    if (generated == nullptr) {
        generated = &backEnd.GetCardDef(card.GeneratingUnitId, card.GeneratingUnitLevel);
    }
    const auto type = card.Type == CardType::Building ? BattleCoreConstants::CardGeneratedType::Building
                                                      : BattleCoreConstants::CardGeneratedType::Summon;
    CardStateCore* generatedCore = CardStateCore::Get(generated, type, backEnd.CurrentTurn(), &backEnd, core.SummonId,
                                                      core.TeamId, core.Player, -1, false, core.Position);
    backEnd.CreateUnit(generatedCore, this, card.CardId,
                       card.GeneratingSortieCount != 0 ? card.GeneratingSortieCount : 1);
    backEnd.InvokeOnMessage(Messages::GeneratingCard::Create(backEnd.Pools(), backEnd.CurrentTurn(), core.SummonId));
}

// Only the horse card delays its death units; the delay is added to the current turn when their
// core is made.
std::int32_t UnitStateBase::GetDeathGeneratingDelay(std::int32_t cardID) {
    return cardID == HorseCardId ? Zorvane::GameDesignConstants::HorseDeathGeneratingDelay : 0;
}

void UnitStateBase::CreateBirthSpell(CardStateCore& baseCore) {
    const BattleCore::CardDef& card = *baseCore.CardDef;
    const CardEffect* effect = card.FindCardEffect(SpecialEffect::BirthSpell, SpecialEffectTarget::Undefined);
    // Cards without a BirthSpell effect cast nothing.
    if (effect == nullptr) {
        return;
    }
    BattleCore::BackEnd& backEnd = *baseCore.BackEnd;
    const BattleCore::CardDef* spell =
        baseCore.Player != nullptr ? baseCore.Player->EffectBirthCardDefFromCardId(card.CardId) : nullptr;
    if (spell == nullptr) {
        // For this effect EffectValue holds the spell's card id, not an amount, and the spell
        // takes the level of the unit's card.
        spell = &backEnd.GetCardDef(effect->EffectValue.Integer(), card.Level);
    }
    backEnd.CastBirthSpell(baseCore, *spell);
}

}  // namespace Modules::BattleCore
