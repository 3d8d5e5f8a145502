/*
 * Gathers the battle objects under a panel and passes set-up calls to them in list order, so an
 * object others depend on must come earlier.
 */
#include "battle_view/hud/HandsPanel.h"

#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

void HandsPanel::Setup() {
    if (IsSetup) {
        return;
    }
    for (const auto& ref : SetupBehaviours) {
        if (BattleObject* object = ref.Get()) {
            object->Setup();
        }
    }
    IsSetup = true;
}

// Does not look at IsSetup; each object decides for itself.
void HandsPanel::ReSetup() {
    for (const auto& ref : SetupBehaviours) {
        if (BattleObject* object = ref.Get()) {
            object->ReSetup();
        }
    }
}

void HandsPanel::GetAllChildrenBehaviours() {
    SetupBehaviours.clear();
    for (BattleObject* object : GetGameObject().GetComponentsInChildren<BattleObject>(true)) {
        SetupBehaviours.emplace_back(object);
    }
}

}  // namespace Modules::BattleView
