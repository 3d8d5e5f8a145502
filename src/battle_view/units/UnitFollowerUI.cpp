#include "battle_view/units/UnitFollowerUI.h"

#include "battle_core/units/UnitStateBase.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Transform.h"
#include "unit_models/UnitVisualSettings.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void UnitFollowerUI::RemapReferences(const eng::ReferenceMap& map) {
    CardFollowerUIBase::RemapReferences(map);
    map.Remap(_damageShowGOs);
    map.Remap(_damageHideGOs);
}

void UnitFollowerUI::SetupBehaviour(UnitBehaviourBase* unitBehaviour) {
    // The offset first: the base places the display with it.
    _cachedWorldPositionOffset = {};
    if (unitBehaviour != nullptr && unitBehaviour->Settings()) {
        _cachedWorldPositionOffset = {0, unitBehaviour->Settings()->unitBoundingBox.y, 0};
    }
    CardFollowerUIBase::SetupBehaviour(unitBehaviour);
    // Under every other display of the field: a tower's hit points stay readable with units about.
    GetTransform().SetAsFirstSibling();
    // Forces the first OnUpdate to settle every object's activity.
    _damaged = true;
    OnUpdate();
}

void UnitFollowerUI::OnUpdate() {
    BattleCore::UnitStateBase* state = UnitState();
    const bool wanted = state != nullptr && state->HitPoint > 0 && state->HitPoint < state->MaxHitPoint();
    if (wanted == _damaged) {
        return;
    }
    _damaged = wanted;
    for (const auto& object : _damageShowGOs) {
        if (eng::GameObject* o = object.Get()) {
            o->SetActive(wanted);
        }
    }
    for (const auto& object : _damageHideGOs) {
        if (eng::GameObject* o = object.Get()) {
            o->SetActive(!wanted);
        }
    }
}

}  // namespace Modules::BattleView
