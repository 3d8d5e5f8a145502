#pragma once
// Keeps an orthographic camera sized so that a reference world rectangle always fits the screen,
// whatever its aspect: the width fits on relatively taller screens, the height otherwise. An
// animation may zoom through animationScale (the size is divided by it). Sized at creation and
// after animation in every frame in which the screen size or the scale changed. A screen without
// an area (a minimised window) keeps the last size until it has one again.

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

namespace Platform::Engine {
class Camera;
}

namespace Modules::UnitModels {

class CameraSizeAdjustment : public Platform::Engine::Cloneable<CameraSizeAdjustment> {
public:
    // The world width and height that must stay visible.
    Platform::Engine::Vector2 referenceWorldSize{10, 10};
    float animationScale = 1;

    // Unless forced, nothing when neither the screen size nor the scale changed.
    void UpdateCameraSize(bool force);
    // In pixels, from the device.
    Platform::Engine::Vector2 GetScreenSize() const;

    CameraSizeAdjustment() = default;
    // The copy finds its own camera.
    CameraSizeAdjustment(const CameraSizeAdjustment& o)
        : Cloneable(o), referenceWorldSize(o.referenceWorldSize), animationScale(o.animationScale) {}

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _cam;
    Platform::Engine::Vector2 _lastScreenSize;
    float _lastAnimationScale = 0;
};

}  // namespace Modules::UnitModels
