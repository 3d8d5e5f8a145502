#include "battle_core/units/FortStateBase.h"

#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/field/PaintCells.h"

namespace Modules::BattleCore {

void FortStateBase::Setup(CardStateCore* core) {
    FixedUnitState::Setup(core, nullptr);
    core->BackEnd->GetPaintCells().LockRect(*this, 0, true);
}

void FortStateBase::UpdateTurnFirstPass() {
    PlacementUpdateTurn();
    BattleCore::BackEnd& backEnd = *BackEnd();
    UnitAction* current = CurrentAction();
    if (current != nullptr && current->Kind() == UnitActionKind::FixedStay && HitPoint >= 1) {
        // At rest, alive, and the stay is neither the stun nor the death: the common status check
        // answers the stun flag alone. The stay has nothing in the first pass, and nothing in the
        // second while its search still finds nobody.
        const bool held = EffectedParam.Stun || backEnd.GetBattleOptions().PoorTower;
        if (held || UnitAlgorithm::NoTargetYet(*this)) {
            // Nothing was written on the way here, and the same state answers the same (the
            // search's memory now carries today's stamp): the loop may skip this pass until the
            // enemy team enters or moves in a block or something wakes the tower. A placing
            // tower would count its placement first.
            if (!IsPlacement()) {
                RestOnEntryStamp(held);
            }
            return;
        }
        // No tower overrides UpdateAction: its second pass, inline.
        StepSecondPass();
    } else if (!CheckCommonStatus() && !backEnd.GetBattleOptions().PoorTower) {
        // The attack cycle's actions have no first pass either.
        if (current != nullptr && current->ActsInFirstPass()) {
            FixedUnitState::UpdateAction(0);
            current = CurrentAction();
        }
        if (current == nullptr || current->Kind() != UnitActionKind::FixedStay || !UnitAlgorithm::NoTargetYet(*this)) {
            StepSecondPass();
        }
    }
    if (IsDied()) {
        backEnd.GetPaintCells().LockRect(*this, 0, false);
    }
}

void FortStateBase::RestInAttack(std::int32_t lastTurn, UnitStateBase* target) {
    if (SetupQuiet() && !BackEnd()->GetBattleOptions().PoorTower) {
        RestOnTargetLife(lastTurn, target);
    }
}

void FortState::CreatePool(BattlePools& pools) { pools.CreatePool<FortState>(PoolCount); }

// Towers come from their pools like every other state, so that the pools own them.
FortState* FortState::CreateFortState(CardStateCore* core) {
    FortState* state = core->BackEnd->Pools().Pool<FortState>().Get();
    state->Setup(core);
    return state;
}

void FortState::SaveToPool() { Pools()->Pool<FortState>().Save(this); }

std::string FortState::ToShortString() {
    CardStateCore* core = Core();
    return "[Fort " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

void KingState::CreatePool(BattlePools& pools) { pools.CreatePool<KingState>(PoolCount); }

KingState* KingState::CreateKingState(CardStateCore* core) {
    KingState* state = core->BackEnd->Pools().Pool<KingState>().Get();
    state->Setup(core);
    return state;
}

void KingState::SaveToPool() { Pools()->Pool<KingState>().Save(this); }

std::string KingState::ToShortString() {
    CardStateCore* core = Core();
    return "[King " + (core != nullptr ? core->ToShortString() : std::string()) + "]";
}

}  // namespace Modules::BattleCore
