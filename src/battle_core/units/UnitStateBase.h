#pragma once
// units/: the field objects (cores, units, buildings, forts, the king) and their factory. Uses the
// cards, field, actions, movement and items rooms and reports through the back end.
//
// What every unit, building and tower has in common: hit and shield points, status flags, the
// per-turn effective speeds with timed enchantments, damage collected during a turn and applied
// at its end (shield first), damage reserved by projectiles in flight, knock-back and push, the
// placement phase with birth and birth spell, death with what it leaves behind, and periodic
// generation. Order inside a turn (driven by the back end): PreUpdateTurn, UpdateEnchantEffect,
// area effects, UpdateStatusFlags + setup + first pass, second pass, spells/bullets/bowls,
// ApplyDamage. IsAlive already counts this turn's and reserved damage.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle_core/cards/EffectedParam.h"
#include "battle_core/cards/EnchantEffect.h"
#include "battle_core/units/ObjectState.h"
#include "battle_core/actions/UnitAction.h"
#include "battle_core/movement/UnitMoveAlgorithmKind.h"
#include "foundation/FixedInt.h"
#include "battle_interface/StatusFlags.h"

namespace Modules::BattleCore {

class CardEffect;
class FortStateBase;
class IncreasingDamageUnitState;

class UnitStateBase : public CardState {
public:
    using StatusFlags = BattleInterface::StatusFlags;
    // How the back end's turn loop runs this unit's passes: through the virtual calls, or
    // straight into the pass functions of a kind that declares them final (no call for a pass
    // the kind leaves empty). Set by the constructors of those kinds.
    enum class TurnPassKind : std::uint8_t { Virtual, Fort, Building, Movable };

    // The state the turn loop's passes read of every unit every turn comes first, so that it
    // shares the object's first two cache lines with the core link (layout only).
    std::int32_t HitPoint = 0;

private:
    UnitAction* _currentAction = nullptr;
    std::int32_t _damageInTurn = 0;
    std::int32_t _reservedDamage = 0;
    StatusFlags _statusFlags = StatusFlags::None;
    StatusFlags _systemFlags = StatusFlags::None;
    // EffectedParam may differ from what ResetEffect writes for a unit that is not stunned.
    bool _effectSet = true;
    bool _isPlacement = true;
    // The card generates units (GeneratingUnitId), fixed at set-up.
    bool _generates = false;
    bool _isBirthed = false;
    // The turn-start scan has something to do for this unit: it may be dead, have effects to reset
    // or enchantments to apply. Set wherever one of those may begin (NoteTurnStartWork, which
    // tells the back end), recomputed by the scan.
    bool _turnStartWork = true;
    // The current action's kind as the per-turn checks ask it (an action's kind never changes),
    // kept with the pointer so that they need not reach the action.
    enum class ActionMark : std::uint8_t { None, Running, Stunned, Died };
    ActionMark _actionMark = ActionMark::None;
    // The enemy team whose entry stamp _restStamp is (see RestsStill).
    std::uint8_t _restTeam = 0;
    // The enemy team's entry stamp when the unit's first pass last found it at rest; 0 while
    // awake (stamps start at an epoch above 0, so 0 never matches).
    std::uint64_t _restStamp = 0;
    // The number of a moving unit's search rest while it lasts, else 0 (see RestsIn), the
    // last number given (each rest takes a new one, so the index's watches of older rests fail)
    // and the last turn the rest may answer for.
    std::uint32_t _rest = 0;
    std::uint32_t _restCount = 0;
    std::int32_t _restUntil = 0;
    static ActionMark MarkOf(const UnitAction* action) {
        if (action == nullptr) {
            return ActionMark::None;
        }
        switch (action->Kind()) {
            case UnitActionKind::Stunned:
                return ActionMark::Stunned;
            case UnitActionKind::Died:
                return ActionMark::Died;
            default:
                return ActionMark::Running;
        }
    }

protected:
    TurnPassKind _passKind = TurnPassKind::Virtual;

private:
    std::vector<EnchantEffect> _unitEnchantEffectList;
    // The resting units that watch IsAlive (WatchLife), with the numbers of their rests. They
    // point into the battle's pools, whose objects stay valid while the battle lasts.
    std::vector<std::pair<UnitStateBase*, std::uint32_t>> _lifeWatchers;
    void LifeChanges() {
        if (!_lifeWatchers.empty()) {
            WakeLifeWatchers();
        }
    }
    void WakeLifeWatchers();

public:
    // Changed only by this class's own functions, which note it in _effectSet.
    BattleCore::EffectedParam EffectedParam;
    std::int32_t ShieldPoint = 0;

protected:
    IncreasingDamageUnitState* _asIncreasingDamageUnit = nullptr;

public:
    // The last target search box found with nobody to take, and the enemy team's entry stamp then
    // (UnitAlgorithm::FindAttackTarget): it holds nobody still while no enemy has entered or moved
    // in its blocks since, and the stamp is then brought up to date. Card and cell give the box, so
    // the searches look it up by those before working the box out. Enemies in range that the
    // search turned away for their state (dead, not targetable) are kept with their search slots:
    // the box holds nobody while each is still turned away or no longer listed.
    struct EmptySearch {
        static constexpr std::int32_t MaxTurned = 2;
        std::uint64_t Stamp = 0;
        const BattleCore::CardDef* Card = nullptr;
        BattleInterface::FieldPosition Position;
        std::int32_t Team = 0;
        // The box's cells (watched by a rest), and its block columns and rows (UnitSearchIndex::
        // BlockColumnOf, BlockRowOf), kept for the memory's check on every turn.
        std::int32_t X0 = 0;
        std::int32_t X1 = 0;
        std::int32_t Y0 = 0;
        std::int32_t Y1 = 0;
        std::int32_t BlockX0 = 0;
        std::int32_t BlockX1 = 0;
        std::int32_t BlockY0 = 0;
        std::int32_t BlockY1 = 0;
        std::int32_t TurnedCount = 0;
        std::int32_t TurnedSlots[MaxTurned] = {};
        UnitStateBase* Turned[MaxTurned] = {};
    };
    // Next to the downcast above: a fort at rest reads both every turn (UnitAlgorithm::NoTargetYet).
    EmptySearch LastEmptySearch;

    std::int32_t MaxHitPoint();
    std::int32_t MaxShieldPoint();
    bool IsAlive() const { return HitPoint - _reservedDamage - _damageInTurn > 0; }
    bool ShowTimer();
    float GetPlacementTimer();
    std::int32_t AttackTurnPerCycle() const { return EffectedParam.AttackTurnPerCycle; }
    std::int32_t TurnToFire() const { return EffectedParam.TurnToFire; }
    UnitAction* CurrentAction() const { return _currentAction; }
    // Does not announce anything; use ChangeAction.
    void SetCurrentAction(UnitAction* action) {
        _currentAction = action;
        _actionMark = MarkOf(action);
        NoteTurnStartWork();
        Wake();
        LifeChanges();
    }
    StatusFlags GetStatusFlags() const { return _statusFlags; }
    void SetStatusFlags(StatusFlags flags) {
        _statusFlags = flags;
        Wake();
    }
    StatusFlags SystemFlags() const { return _systemFlags; }
    void SetSystemFlags(StatusFlags flags) {
        _systemFlags = flags;
        Wake();
    }
    // A unit at rest: its status flags would stay as they are and its first pass would change
    // nothing while the enemy team's entry stamp is the one it noted (its empty search holds, see
    // UnitAlgorithm::NoTargetYet), it keeps hit points (public, so asked here) and nothing else
    // that pass reads changed: every writer of those (action, effects, flags, position, set-up,
    // release) wakes it. Towers note a rest (FortStateBase::UpdateTurnFirstPass) and the turn loop
    // skips them; a building notes one only to skip its search (it decays every turn).
    bool RestsStill(std::uint64_t enemyEntryStamp) const { return _restStamp == enemyEntryStamp && HitPoint >= 1; }
    std::int32_t RestTeam() const { return _restTeam; }
    void RestUntilEntry(std::int32_t enemyTeam, std::uint64_t enemyEntryStamp) {
        _restTeam = static_cast<std::uint8_t>(enemyTeam);
        _restStamp = enemyEntryStamp;
    }
    // A moving unit at rest in this turn, up to the rest's last turn: its passes would change
    // nothing but a count while nothing else they read changed (the writers wake it, as above).
    // Walking: its second pass would find nobody again while no enemy enters or moves within the
    // box of its last empty search, which the search index watches for it
    // (UnitSearchIndex::WatchBox). Striking: its attack only counts down while its
    // target's life stands, which the target watches for it (WatchLife).
    bool RestsIn(std::int32_t turn) const { return _rest != 0 && turn <= _restUntil; }
    std::uint32_t RestNumber() const { return _rest; }
    // The unit's set-up pass would only check it (placed, generating nothing) and its status
    // flags are announced as they are: while nothing wakes it, both stay so.
    bool SetupQuiet() const {
        return !_isPlacement && !_generates &&
               (_effectSet ? _systemFlags | EffectFlags() : _systemFlags) == _statusFlags;
    }
    // Starts a rest that answers up to turn until; its number.
    std::uint32_t BeginRest(std::int32_t until) {
        if (++_restCount == 0) {
            _restCount = 1;
        }
        _rest = _restCount;
        _restUntil = until;
        return _rest;
    }
    void Wake() {
        _restStamp = 0;
        _rest = 0;
    }
    // Wakes unit, resting with the given number, at the next change of what IsAlive reads of this
    // unit, of its action, or its return to the pool.
    void WatchLife(UnitStateBase& unit, std::uint32_t rest) { _lifeWatchers.push_back({&unit, rest}); }
    // Rests up to lastTurn while an attack only counts down: target is the attack's target, or
    // null when it has none; one no longer alive is forgotten at the next count, which must run.
    // The caller has checked that nothing else of the unit's turns would change meanwhile.
    void RestOnTargetLife(std::int32_t lastTurn, UnitStateBase* target) {
        if (target != nullptr && !target->IsAlive()) {
            return;
        }
        const std::uint32_t rest = BeginRest(lastTurn);
        if (target != nullptr) {
            target->WatchLife(*this, rest);
        }
    }
    StatusFlags EffectFlags() const {
        StatusFlags flags = StatusFlags::None;
        if (EffectedParam.Stun) {
            flags |= StatusFlags::Stun;
        }
        if (EffectedParam.AttackSpeedEffect == BattleCore::EffectedParam::SpeedEffect::SpeedDown) {
            flags |= StatusFlags::AttackSpeedDown;
        } else if (EffectedParam.AttackSpeedEffect == BattleCore::EffectedParam::SpeedEffect::SpeedUp) {
            flags |= StatusFlags::AttackSpeedUp;
        }
        if (EffectedParam.MoveSpeedEffect == BattleCore::EffectedParam::SpeedEffect::SpeedDown) {
            flags |= StatusFlags::MoveSpeedDown;
        } else if (EffectedParam.MoveSpeedEffect == BattleCore::EffectedParam::SpeedEffect::SpeedUp) {
            flags |= StatusFlags::MoveSpeedUp;
        }
        return flags;
    }
    std::int32_t DamageInTurn() const { return _damageInTurn; }
    std::int32_t ReservedDamage() const { return _reservedDamage; }
    bool IsPlacement() const { return _isPlacement; }
    bool IsBirthed() const { return _isBirthed; }
    bool IsDied() const { return _actionMark == ActionMark::Died; }
    const std::vector<EnchantEffect>& UnitEnchantEffects() const { return _unitEnchantEffectList; }
    // The unit's slot in the back end's search index, -1 while it is not entered (set by the index).
    std::int32_t SearchSlot() const { return _searchSlot; }
    void SetSearchSlot(std::int32_t slot) { _searchSlot = slot; }
    TurnPassKind PassKind() const { return _passKind; }

    // Downcasts for the per-turn paths, where a failing dynamic_cast walks and compares type names.
    virtual FortStateBase* AsFort() { return nullptr; }
    // Not virtual: the target search asks on every call; set by that building's constructor.
    IncreasingDamageUnitState* AsIncreasingDamageUnit() { return _asIncreasingDamageUnit; }

    virtual bool IsTargetEnabled() const { return !BattleInterface::HasAny(_systemFlags, StatusFlags::Invinsible); }
    virtual UnitAction* CreateStayAction() = 0;
    virtual void UpdateTurnSetupPass() {}
    virtual void UpdateTurnFirstPass() = 0;
    virtual void UpdateTurnSecondPass() {}
    // After this unit's attack struck.
    virtual void Attacked() {}
    // When a stun on this unit is over.
    virtual void Stunned() {}

    // Hooks the actions call on moving units; the moving kinds override them and every fixed
    // unit keeps these answers (no algorithm, no route, no charge, no jump).
    virtual bool IsMovableUnit() const { return false; }
    virtual UnitMoveAlgorithmKind MoveAlgorithmKind() const { return UnitMoveAlgorithmKind::None; }
    // The running move algorithm's GetAction: the action to take when standing ready. Null
    // without an algorithm.
    virtual UnitAction* MoveAlgorithmGetAction() { return nullptr; }
    // The running move algorithm's Move: the next cell. Empty without an algorithm.
    virtual std::optional<UnitMoveAlgorithms::MoveTarget> MoveAlgorithmMove() { return std::nullopt; }
    virtual void ClearMoveRoute() {}
    // Turns one straight step takes.
    virtual std::int32_t TurnPerCellMoveValue() { return EffectedParam.TurnPerCellMove; }
    // After a completed step, with the cells walked (1 straight, 1.5 diagonal).
    virtual void Moved(Common::FixedInt /*cellCount*/) {}
    // A charge unit attacks only once charged (IsAttackable).
    virtual bool IsChargeUnit() const { return false; }
    virtual bool IsAttackable() const { return true; }
    // The jump of a jumping unit; null for every other kind.
    virtual JumpUnitParams* JumpParams() { return nullptr; }
    // A decoy finished its placement: a moving unit decides whether to follow it (the back end
    // calls these on moving units only).
    virtual void OnMoveDecoyPlaced(UnitStateBase& /*decoyCard*/) {}
    virtual void OnAttackDecoyPlaced(UnitStateBase& /*decoyCard*/) {}

    std::string ToString() override;
    void OnSaveToPool() override;
    void SetPosition(FieldPosition position) override;

    // Sets the unit up with its stay action (no message).
    void Setup(CardStateCore* core, CardState* ownerCardState, UnitAction* unitAction);
    // Gives the current action back, installs newAction and sends its enter message.
    void ChangeAction(UnitAction* newAction);

    // Asked of every listed unit every turn. The reset is skipped while it would write what the
    // last one wrote: nothing set an effect since, and no stun (whose values it copies) runs.
    void PreUpdateTurn() {
        if (_effectSet || _actionMark == ActionMark::Stunned) {
            ResetEffect();
        }
    }
    void ResetEffect();
    void UpdateEnchantEffect() {
        if (!_unitEnchantEffectList.empty()) {
            ApplyEnchantEffects();
        }
    }
    // False when PreUpdateTurn and UpdateEnchantEffect would change nothing and the unit is not
    // dead: no effect set, no stun, no enchantment, no action installed since the last scan.
    bool HasTurnStartWork() const { return _turnStartWork; }
    // After the scan's work on a live unit: only what lasts into the next turn keeps it noted.
    void EndTurnStartWork() {
        _turnStartWork = _effectSet || !_unitEnchantEffectList.empty() || _actionMark == ActionMark::Stunned;
    }
    void ParamEffective(std::int32_t cardId, std::int32_t turnBegin, std::int32_t turnEnd, const CardEffect* cardEffect);
    void EnchantEffected(ObjectState& objectState);
    static bool IsEnchantEffect(const CardEffect& effect);
    // Announces a change of the reported flags; asked of every unit every turn, and most turns
    // nothing changed.
    void UpdateStatusFlags() {
        // Speeds at their reset values show no effect flag.
        const StatusFlags now = _effectSet ? _systemFlags | EffectFlags() : _systemFlags;
        if (now != _statusFlags) {
            AnnounceStatusFlags(now);
        }
    }
    // attackingCard's damage to this unit, its knock-back, stun and enchantments.
    void Damaged(ObjectState& attackingCard, bool isStun);
    // Collects damage for the end of the turn; positive damage is announced.
    void Damage(std::int32_t damage, ObjectState& attackedState);
    // Most units take nothing in a turn; no damage changes neither shield nor hit points.
    void ApplyDamage() {
        if (_damageInTurn != 0) {
            ApplyDamageInTurn();
        }
    }
    void AddReserveDamage(std::int32_t attackingCardID, std::int32_t damage);
    void DeleteReserveDamage(std::int32_t attackingCardID);
    void KnockBack(ObjectState& attackingCard);
    void PushedByPlacement(UnitStateBase& pushingCard);
    // True while the rest of the unit's update must be skipped. Asked of every unit every turn:
    // the placed units answer inline.
    bool PlacementUpdateTurn() { return _isPlacement && UpdatePlacement(); }
    // True when the unit must do nothing more this turn (dead, dying now or stunned). The common
    // case, a live unit that is not in its stun action, answers inline.
    bool CheckCommonStatus() {
        if (HitPoint >= 1 && _actionMark == ActionMark::Running) {
            return EffectedParam.Stun;
        }
        return CheckCommonStatusSlow();
    }
    // Only cards that generate units have anything to count.
    void CheckGenerating() {
        if (_generates) {
            CountGenerating();
        }
    }
    static std::int32_t GetDeathGeneratingDelay(std::int32_t cardID);
    static void CreateBirthSpell(CardStateCore& baseCore);


protected:
    UnitStateBase();
    const char* ClassName() const override { return "UnitStateBase"; }
    void AddDamageInTurn(std::int32_t damage);


private:
    void Die();
    void NoteTurnStartWork();
    bool UpdatePlacement();
    void ApplyEnchantEffects();
    void AnnounceStatusFlags(StatusFlags now);
    void ApplyDamageInTurn();
    void CountGenerating();
    bool CheckCommonStatusSlow();

    // Reserved damage by projectile summon id, in insertion order; reserved once per unit object.
    std::vector<std::pair<std::int32_t, std::int32_t>> _reservedDamageDic;
    std::int32_t _generatingTurn = 0;
    std::int32_t _searchSlot = -1;
};

}  // namespace Modules::BattleCore
