/*
 * Lets a test put a unit on the field that walks, jumps or charges on command. Create takes a
 * mover from the battle's pool, gives it a first action and registers it; from then on the back
 * end calls its turn passes. The setup pass stores in _update whether the unit acts this turn, and
 * the two later passes read that flag. The movement hooks choose the next action and cell from the
 * public fields, which a test sets after Create, and going back to the pool resets those fields.
 */
#pragma once
// A stand-in for the moving unit kinds: it drives its actions the way a moving unit does (setup
// pass, one first pass, a second pass repeated through temporary actions) and answers the
// movement hooks with a fixed step, an optional jump and an optional charge, so the moving,
// jumping and charging actions can be run in a real back end.

#include <optional>
#include <vector>

#include "BattleTestSupport.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_core/actions/UnitAlgorithm.h"

namespace BattleTest {

class TestMover final : public UnitStateBase {
public:
    using FieldPosition = Modules::BattleInterface::FieldPosition;

    // A ground unit of card for team at cell, registered with the battle (no placement). It
    // belongs to the team's first player: moving units paint for their player.
    static TestMover& Create(Battle& battle, const Modules::BattleCore::CardDef& card, std::int32_t teamId, FieldPosition cell) {
        // The pool is made on the first call for a battle; both Get below and Save in SaveToPool
        // need it to exist.
        if (battle.Pools.FindPool<TestMover>() == nullptr) {
            battle.Pools.CreatePool<TestMover>(0);
        }
        // teamId also serves as the player index, so this relies on player 0 being on team 0 and
        // player 1 on team 1.
        PlayerInfo* player = &battle.BackEnd->Player(static_cast<std::size_t>(teamId));
        CardStateCore* core =
            CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None, battle.BackEnd->CurrentTurn(),
                               battle.BackEnd.get(), -1, teamId, player, -1, false, cell);
        TestMover* mover = battle.Pools.Pool<TestMover>().Get();
        mover->UnitStateBase::Setup(core, nullptr, nullptr);
        // The action is set before the unit is registered, because UpdateTurnSecondPass uses
        // CurrentAction() without a null check.
        mover->SetCurrentAction(UnitActions::MovableStay::Create(*mover));
        battle.BackEnd->RegisterUnitState(mover);
        return *mover;
    }

    UnitAction* CreateStayAction() override { return UnitActions::MovableStay::Create(*this); }

    // While PlacementUpdateTurn() returns true, the status check is not reached and the unit skips
    // both later passes.
    void UpdateTurnSetupPass() override { _update = !PlacementUpdateTurn() && !CheckCommonStatus(); }

    void UpdateTurnFirstPass() override {
        if (!_update || CurrentAction() == nullptr) {
            return;
        }
        UnitAction* current = CurrentAction();
        UnitAction* next = current->UpdateTurnFirstPass();
        // An action that returns itself stays current. ChangeAction must run only for a different
        // pointer, or a continuing action would be replaced by itself.
        if (next != current) {
            ChangeAction(next);
        }
    }

    void UpdateTurnSecondPass() override {
        if (!_update) {
            return;
        }
        // The guard lives outside the loop, so it counts the rounds of this one pass and throws
        // std::logic_error when the chain grows too long.
        TemporaryActionGuard guard;
        for (;;) {
            UnitAction* current = CurrentAction();
            UnitAction* next = current->UpdateTurnSecondPass();
            if (next != current) {
                ChangeAction(next);
            }
            // The loop goes on only while the current action is temporary. That lets a step that
            // arrives choose its next step in the same turn.
            if (CheckCommonStatus() || !CurrentAction()->IsTemporaryState()) {
                return;
            }
            guard.Round(CurrentAction());
        }
    }

    bool IsTargetEnabled() const override {
        return UnitStateBase::IsTargetEnabled() && Algorithm != UnitMoveAlgorithmKind::Jump &&
               Algorithm != UnitMoveAlgorithmKind::Leave;
    }
    bool IsMovableUnit() const override { return true; }
    UnitMoveAlgorithmKind MoveAlgorithmKind() const override { return Algorithm; }

    // The order is the priority: an enemy in reach comes before a jump still to be made, and the
    // jump before an ordinary step.
    UnitAction* MoveAlgorithmGetAction() override {
        if (NeverSettles) {
            return UnitActions::MovableStay::Create(*this);
        }
        if (UnitStateBase* target = UnitAlgorithm::FindAttackTarget(*this)) {
            if (Charge && !Charged) {
                auto* waiting = CurrentAction()->Kind() == UnitActionKind::AttackableStay
                                    ? static_cast<UnitActions::AttackableStay*>(CurrentAction())
                                    : nullptr;
                // Handing back the same object tells the caller that nothing changed, so waiting
                // for one target is announced once. Another target gets a new action.
                if (waiting != nullptr && waiting->AttackTargetSummonId() == target->SummonId()) {
                    return waiting;
                }
                return UnitActions::AttackableStay::Create(*this, target);
            }
            return UnitActions::AttackStart::Create(*this, target);
        }
        if (Jump && !_jumped) {
            _jumped = true;
            // Until MoveAlgorithmMove sets this back to Normal, the unit cannot be targeted and
            // its next move is the landing.
            Algorithm = UnitMoveAlgorithmKind::Jump;
            if (JumpEntry) {
                return UnitActions::JumpingEntry::Create(*this);
            }
            return UnitActions::JumpStart::Create(*this);
        }
        return UnitActions::Moving::Create(*this, std::nullopt);
    }

    std::optional<UnitMoveAlgorithms::MoveTarget> MoveAlgorithmMove() override {
        // The landing sets the position itself and ends the jump mode. Otherwise the next cell is
        // Position() plus Step, unclamped: (30, 19) with Step (1, 0) gives (31, 19).
        if (Jump && Algorithm == UnitMoveAlgorithmKind::Jump) {
            SetPosition(Jump->TargetPosition);
            Algorithm = UnitMoveAlgorithmKind::Normal;
            return UnitMoveAlgorithms::MoveTarget{Jump->TargetPosition, false};
        }
        const FieldPosition p = Position();
        return UnitMoveAlgorithms::MoveTarget{FieldPosition(p.X + Step.X, p.Y + Step.Y), Force};
    }

    void Moved(Modules::Common::FixedInt cellCount) override { MovedCells.push_back(cellCount.Raw()); }
    void Attacked() override {
        ++AttackedCalls;
        // An attack uses up the charge of a charging unit, while a unit without Charge stays
        // charged.
        Charged = !Charge;
    }
    void Stunned() override { ++StunnedCalls; }
    bool IsChargeUnit() const override { return Charge; }
    bool IsAttackable() const override { return Charged; }
    // The pointer leads into Jump itself, so turns written through it can be read from the field
    // afterwards.
    JumpUnitParams* JumpParams() override { return Jump ? &*Jump : nullptr; }

    void OnSaveToPool() override {
        UnitStateBase::OnSaveToPool();
        ResetTestState();
    }
    void SaveToPool() override { Pools()->Pool<TestMover>().Save(this); }

    UnitMoveAlgorithmKind Algorithm = UnitMoveAlgorithmKind::Normal;
    FieldPosition Step{1, 0};
    bool Force = false;
    bool NeverSettles = false;
    bool Charge = false;
    bool Charged = true;
    bool JumpEntry = false;
    std::optional<JumpUnitParams> Jump;
    std::vector<std::int32_t> MovedCells;
    int AttackedCalls = 0;
    int StunnedCalls = 0;

private:
    // Repeats the field initialisers, since a pooled mover is used again without being
    // constructed. A new field needs a line here too.
    void ResetTestState() {
        Algorithm = UnitMoveAlgorithmKind::Normal;
        Step = FieldPosition(1, 0);
        Force = NeverSettles = Charge = JumpEntry = false;
        Charged = true;
        Jump.reset();
        MovedCells.clear();
        AttackedCalls = StunnedCalls = 0;
        _update = _jumped = false;
    }

    bool _update = false;
    bool _jumped = false;
};

// A ground unit card of our own making.
inline CardDef& MakeUnitCard(Battle& battle, std::int32_t cardId) {
    CardDef& card = battle.MakeCard(cardId);
    card.Type = Zorvane::JsonSchema::CardType::UnitGround;
    card.CellSize = 1;
    card.HitPoint = 1000;
    card.AttackTarget = Zorvane::JsonSchema::AttackTarget::Ground;
    card.AttackRange2 = -1;  // fights only when a test gives it a range
    card.TurnPerCellMove = 20;
    card.RunningTurn = 0;
    card.CardEffects.clear();
    return card;
}

}  // namespace BattleTest
