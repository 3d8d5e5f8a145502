#pragma once
// The field camera's switch and its shake. The shake is an animation of the camera's object: the
// content gives its controller the states "VerticalShake" and "VerticalShakeLow", and each shake
// plays its state from the start, so a shake already running starts again. The point pop-ups play
// the same controller's "Shake" themselves.

#include "platform/engine/Component.h"
#include "platform/engine/anim/Animator.h"

namespace Platform::Engine {
class Camera;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class CameraController : public Platform::Engine::Cloneable<CameraController> {
public:
    static constexpr int ShakeHash = Platform::Engine::Animator::StringToHash("VerticalShake");
    static constexpr int ShakeLowHash = Platform::Engine::Animator::StringToHash("VerticalShakeLow");

    // Content: the field camera; its object's animator is taken at creation.
    Platform::Engine::Camera* battleFieldCamera = nullptr;

    // Off while the sub-scene loads and sets up, on from the battle's start.
    void SetEnable(bool enable);
    // The low or the normal shake, from its start on the default layer.
    void Shake(bool isLow);

    Platform::Engine::Animator* GetAnimator() const { return _animator; }

protected:
    void Awake() override;

private:
    Platform::Engine::Animator* _animator = nullptr;
};

}  // namespace Modules::BattleView
