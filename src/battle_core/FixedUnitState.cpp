/*
 * Drives the current action of a fixed unit through the two passes of a turn, and builds the short
 * texts of fixed units and items.
 */
#include "battle_core/FixedUnitState.h"

#include "battle_core/UnitActions.h"

namespace Modules::BattleCore {

UnitAction* FixedUnitState::CreateStayAction() { return UnitActions::FixedStay::Create(*this); }

void FixedUnitState::UpdateAction(int pass) {
    // Repeats while the common status check answers false and the action is temporary, so a chain
    // of temporary actions finishes within one pass instead of costing a turn each.
    do {
        UnitAction* current = CurrentAction();
        if (current != nullptr) {
            UnitAction* next = pass == 0 ? current->UpdateTurnFirstPass() : current->UpdateTurnSecondPass();
            if (next != current) {
                ChangeAction(next);
            }
        }
    } while (!CheckCommonStatus() && CurrentAction() != nullptr && CurrentAction()->IsTemporaryState());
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
