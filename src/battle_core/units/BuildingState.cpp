#include "battle_core/units/BuildingState.h"

#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"

namespace Modules::BattleCore {

void BuildingState::CreatePool(BattlePools& pools) { pools.CreatePool<BuildingState>(PoolCount); }

BuildingState* BuildingState::CreateBuildingState(CardStateCore* core, CardState* ownerCardState) {
    BuildingState* state = core->BackEnd->Pools().Pool<BuildingState>().Get();
    state->Setup(core, ownerCardState);
    return state;
}

void BuildingState::Setup(CardStateCore* core, CardState* ownerCardState) {
    FixedUnitState::Setup(core, ownerCardState);
    _damageFragment = Common::FixedInt();
    const std::int32_t runningTurn = core->CardDef->RunningTurn;
    // A building without running time would divide by zero: it simply does not decay.
    _damagePerTurn = runningTurn > 0 ? Common::FixedInt(MaxHitPoint()) / runningTurn : Common::FixedInt();
}

void BuildingState::UpdateTurnFirstPass() {
    if (PlacementUpdateTurn()) {
        return;
    }
    const Common::FixedInt sum = _damageFragment + _damagePerTurn;
    const std::int32_t whole = sum.Integer();
    if (whole >= 1) {
        AddDamageInTurn(whole);
        _damageFragment = sum - Common::FixedInt(whole);
    } else {
        _damageFragment = sum;
    }
    if (CheckCommonStatus()) {
        return;
    }
    CheckGenerating();
    // At rest (noted below): still the same stay whose search still finds nobody, and no first
    // pass; only the decay above had anything to do.
    if (RestsStill(BackEnd()->SearchIndex().EntryStamp(RestTeam()))) {
        return;
    }
    if (AsIncreasingDamageUnit() != nullptr) {
        UpdateAction(0);
        UpdateAction(1);
        return;
    }
    // Every other building keeps this class's UpdateAction: its passes run inline, and its stay
    // asks nothing while its last search still finds nobody (that search would answer at once).
    UnitAction* current = CurrentAction();
    if (current != nullptr && current->ActsInFirstPass()) {
        FixedUnitState::UpdateAction(0);
        current = CurrentAction();
    }
    if (current == nullptr || current->Kind() != UnitActionKind::FixedStay || !UnitAlgorithm::NoTargetYet(*this)) {
        StepSecondPass();
        return;
    }
    // The same state answers the same until the enemy team enters a block or something wakes the
    // building (see RestsStill); the turn loop still runs this pass, for the decay.
    RestOnEntryStamp(false);
}

void BuildingState::OnSaveToPool() {
    FixedUnitState::OnSaveToPool();
    _damageFragment = Common::FixedInt();
    _damagePerTurn = Common::FixedInt();
}

void BuildingState::SaveToPool() { Pools()->Pool<BuildingState>().Save(this); }

std::int32_t BuildingState::HitPointPercent() {
    const std::int32_t max = MaxHitPoint();
    return max == 0 ? 0 : HitPoint * 100 / max;
}

std::string BuildingState::ToShortString() {
    CardStateCore* core = Core();
    return "[Building " + (core != nullptr ? core->ToShortString() : std::string()) + " " +
           std::to_string(HitPointPercent()) + "%]";
}

std::string BuildingState::ToString() {
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " +
           std::to_string(HitPointPercent()) + "%]";
}

}  // namespace Modules::BattleCore
