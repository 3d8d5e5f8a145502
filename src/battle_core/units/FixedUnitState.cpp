/*
 * Drives the current action of units that stay in place. A pass asks the action for its successor;
 * getting the same pointer back means no change, and any other answer is installed through
 * ChangeAction. UpdateAction hands a change to FollowChange, which keeps running the same pass
 * through temporary actions, while StepAction installs one answer and stops.
 */
#include "battle_core/units/FixedUnitState.h"

#include "battle_core/actions/UnitActions.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"

namespace Modules::BattleCore {

UnitAction* FixedUnitState::CreateStayAction() { return UnitActions::FixedStay::Create(*this); }

void FixedUnitState::RestOnEntryStamp(bool held) {
    const std::int32_t enemyTeam = BattleCoreUtilities::GetOpponentTeamIdOf(Core()->TeamId);
    // Only teams 0 and 1 are accepted for a stamp; for any other opponent the unit does not rest
    // and keeps running its pass.
    if ((enemyTeam == 0 || enemyTeam == 1) && (held || LastEmptySearch.TurnedCount == 0)) {
        RestUntilEntry(enemyTeam, BackEnd()->SearchIndex().EntryStamp(enemyTeam));
    }
}

bool FixedUnitState::StepAction(int pass) {
    UnitAction* current = CurrentAction();
    if (current == nullptr) {
        return false;
    }
    UnitAction* next = pass == 0 ? current->UpdateTurnFirstPass() : current->UpdateTurnSecondPass();
    if (next == current) {
        return false;
    }
    ChangeAction(next);
    return true;
}

void FixedUnitState::UpdateAction(int pass) {
    if (pass != 0) {
        StepSecondPass();
        return;
    }
    UnitAction* current = CurrentAction();
    if (current == nullptr || !current->ActsInFirstPass()) {
        return;
    }
    if (UnitAction* next = current->UpdateTurnFirstPass(); next != current) {
        FollowChange(0, next);
    }
}

void FixedUnitState::FollowChange(int pass, UnitAction* next) {
    TemporaryActionGuard guard;
    // A pass that keeps its action has nothing more to do this round: repeating it would answer
    // the same (a knocked-back building lands in Moved, whose work is in the second pass).
    for (;;) {
        // Example: if the pass answers a temporary action A, and A then answers a lasting action
        // B, both are installed in this call and the loop ends at B. The action is read again
        // after the status check, so the loop goes on from whatever is installed by then.
        ChangeAction(next);
        if (CheckCommonStatus()) {
            return;
        }
        UnitAction* current = CurrentAction();
        if (current == nullptr || !current->IsTemporaryState()) {
            return;
        }
        guard.Round(current);
        if (pass == 0 && !current->ActsInFirstPass()) {
            return;
        }
        next = pass == 0 ? current->UpdateTurnFirstPass() : current->UpdateTurnSecondPass();
        if (next == current) {
            return;
        }
    }
}

std::string FixedUnitState::ToShortString() {
    CardStateCore* core = Core();
    return "[Fixed " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

// Without a core the text is "[Item ]"; a core without a card definition throws from its own
// ToShortString.
std::string ItemStateBase::ToShortString() {
    CardStateCore* core = Core();
    return "[Item " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

}  // namespace Modules::BattleCore
