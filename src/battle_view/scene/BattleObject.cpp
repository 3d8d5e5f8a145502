/*
 * Keeps the life-cycle state of a battle display and calls the subclass hooks on each permitted
 * change. The new state is stored before its hook runs, so a hook that asks for the state sees the
 * new one.
 */
#include "battle_view/scene/BattleObject.h"

#include "battle_core/control/BattleManager.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

void BattleObject::Setup() {
    if (_battleObjectState != BattleObjectState::Start) {
        return;
    }
    _battleObjectState = BattleObjectState::Setup;
    OnSetup();
}

void BattleObject::ReSetup() {
    if (_battleObjectState == BattleObjectState::Setup) {
        OnReSetup();
    }
}

bool BattleObject::IsReady() const {
    if (_battleObjectState != BattleObjectState::Setup) {
        return false;
    }
    const auto* manager = BattleCore::BattleManager::Instance();
    return manager == nullptr || manager->IsPlay();
}

// A component started again in a later state disables itself instead of running OnStart a second
// time.
void BattleObject::Start() {
    if (_battleObjectState == BattleObjectState::Nothing) {
        _battleObjectState = BattleObjectState::Start;
        OnStart();
    } else {
        SetEnabled(false);
    }
}

void BattleObject::OnDestroy() {
    if (_battleObjectState == BattleObjectState::Start || _battleObjectState == BattleObjectState::Setup) {
        _battleObjectState = BattleObjectState::Destroy;
        OnTerminate();
    }
}

}  // namespace Modules::BattleView
