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
    if (!CheckCommonStatus() && !backEnd.GetBattleOptions().PoorTower) {
        // A fort at rest has nothing in the first pass (its stay answers itself there), and none
        // in the second while its stay's search still finds nobody.
        if (UnitAction* current = CurrentAction(); current == nullptr || current->Kind() != UnitActionKind::FixedStay) {
            UpdateAction(0);
        }
        if (UnitAction* current = CurrentAction();
            current == nullptr || current->Kind() != UnitActionKind::FixedStay || !UnitAlgorithm::NoTargetYet(*this)) {
            UpdateAction(1);
        }
    }
    if (IsDied()) {
        backEnd.GetPaintCells().LockRect(*this, 0, false);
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
