#pragma once
// Units that never move: buildings and towers. All their action work happens in the first pass:
// the current action's first then second pass, each repeated while the unit is free to act and
// lands in a temporary action.

#include "battle_core/actions/UnitAction.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

class FixedUnitState : public UnitStateBase {
public:
    void Setup(CardStateCore* core, CardState* ownerCardState) {
        // The stay action needs the unit's core, so it comes after the base set-up.
        UnitStateBase::Setup(core, ownerCardState, nullptr);
        SetCurrentAction(CreateStayAction());
    }
    UnitAction* CreateStayAction() override;
    // A fixed unit does all its work in the first pass (the turn loop calls neither of these).
    void UpdateTurnSetupPass() final {}
    void UpdateTurnSecondPass() final {}
    // pass must be 0 (first pass) or 1 (second pass).
    virtual void UpdateAction(int pass);
    std::string ToShortString() override;

protected:
    const char* ClassName() const override { return "FixedUnitState"; }
    // Called when the stay's pass has just been answered without a change (held: by the stun or
    // the battle's options, else by the search's memory of finding nobody): the unit rests on the
    // enemy team's entry stamp (see RestsStill). A memory that turned enemies away holds only
    // while they stay untakeable, which no stamp tells: then the unit looks again next turn.
    void RestOnEntryStamp(bool held);
    // Runs one pass of the current action and installs its answer; true when the action changed.
    bool StepAction(int pass);
    // UpdateAction(1) as this class runs it, inline: most turns the action only counts and keeps
    // itself, and only a change needs the loop.
    void StepSecondPass() {
        UnitAction* current = CurrentAction();
        if (current == nullptr) {
            return;
        }
        if (UnitAction* next = current->UpdateTurnSecondPass(); next != current) {
            FollowChange(1, next);
        }
    }

private:
    // Installs next, the answer of the pass, then runs the pass again while the unit is free to
    // act and lands in a temporary action.
    void FollowChange(int pass, UnitAction* next);
};

// Base of bullets, bowls and area effects.
class ItemStateBase : public ObjectState {
public:
    virtual std::string ItemName() const { return "Item"; }
    // The running time the creation message carries: a bullet's TurnToFinish, a bowl's
    // RunningTurn. An effect sends its card's RunningTurn instead.
    virtual std::int32_t Duration() { return 0; }
    // Where a bowl ends its roll; the item's own cell for the other kinds.
    virtual FieldPosition MoveEndPosition() { return Position(); }
    std::string ToShortString() override;
    // The back end's per-turn step and its removal test.
    virtual void UpdateTurn() = 0;
    virtual bool IsFinished() const = 0;

protected:
    const char* ClassName() const override { return "ItemStateBase"; }
};

}  // namespace Modules::BattleCore
