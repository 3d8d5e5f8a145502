#include "battle_core/units/FixedUnitState.h"

#include "battle_core/actions/UnitActions.h"

namespace Modules::BattleCore {

UnitAction* FixedUnitState::CreateStayAction() { return UnitActions::FixedStay::Create(*this); }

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
    UnitAction* current = CurrentAction();
    // Most rounds keep their action: the guard and the re-reads below are for the rare change.
    if (current == nullptr || (pass == 0 && !current->ActsInFirstPass())) {
        return;
    }
    TemporaryActionGuard guard;
    // A pass that keeps its action has nothing more to do this round: repeating it would answer
    // the same (a knocked-back building lands in Moved, whose work is in the second pass).
    for (;;) {
        UnitAction* next = pass == 0 ? current->UpdateTurnFirstPass() : current->UpdateTurnSecondPass();
        if (next == current) {
            return;
        }
        ChangeAction(next);
        if (CheckCommonStatus()) {
            return;
        }
        current = CurrentAction();
        if (current == nullptr || !current->IsTemporaryState()) {
            return;
        }
        guard.Round(current);
        if (pass == 0 && !current->ActsInFirstPass()) {
            return;
        }
    }
}

std::string FixedUnitState::ToShortString() {
    CardStateCore* core = Core();
    return "[Fixed " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

std::string ItemStateBase::ToShortString() {
    CardStateCore* core = Core();
    return "[Item " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

}  // namespace Modules::BattleCore
