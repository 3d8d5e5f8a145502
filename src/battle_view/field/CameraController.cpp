/*
 * Switches the field camera on and off and plays its shakes on the animator found in Awake; a
 * missing camera or animator turns the call into a no-op.
 */
#include "battle_view/field/CameraController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"

namespace Modules::BattleView {

void CameraController::Awake() { _animator = GetGameObject().GetComponent<Platform::Engine::Animator>(); }

void CameraController::SetEnable(bool enable) {
    if (battleFieldCamera != nullptr) {
        battleFieldCamera->SetEnabled(enable);
    }
}

void CameraController::Shake(bool isLow) {
    if (_animator != nullptr) {
        _animator->Play(isLow ? ShakeLowHash : ShakeHash, -1, 0);
    }
}

}  // namespace Modules::BattleView
