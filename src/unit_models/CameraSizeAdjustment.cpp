/*
 * Derives the orthographic size of the camera on the same node from the screen's aspect and a
 * reference rectangle. Awake looks the camera up and forces a first sizing; LateUpdate then
 * repeats the call, which the remembered screen size and scale usually cut short.
 */
#include "unit_models/CameraSizeAdjustment.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

void CameraSizeAdjustment::Awake() {
    _cam = GetComponent<eng::Camera>();
    if (_cam && !_cam->Orthographic()) {
        GetEngine().GetLog().Error("Perspective camera not supported.");
    }
    UpdateCameraSize(true);
}

void CameraSizeAdjustment::LateUpdate() { UpdateCameraSize(false); }

eng::Vector2 CameraSizeAdjustment::GetScreenSize() const {
    const eng::Device& device = GetEngine().GetDevice();
    return {static_cast<float>(device.ScreenWidth()), static_cast<float>(device.ScreenHeight())};
}

void CameraSizeAdjustment::UpdateCameraSize(bool force) {
    eng::Camera* cam = _cam.Get();
    if (cam == nullptr) {
        return;
    }
    const eng::Vector2 screen = GetScreenSize();
    // The aspect of an empty screen is undefined: keep the size made for the last real one.
    if (!(screen.x > 0 && screen.y > 0)) {
        return;
    }
    // referenceWorldSize is not compared, so a change to it alone shows only after a forced call.
    if (!force && screen == _lastScreenSize && animationScale == _lastAnimationScale) {
        return;
    }
    _lastScreenSize = screen;
    _lastAnimationScale = animationScale;
    const float width = referenceWorldSize.x;
    const float height = referenceWorldSize.y;
    // With a 10 by 10 reference, a 1000 x 2000 screen gives 1 < 2, so 10 * 2000 / 1000 = 20 units
    // are visible; a 2000 x 1000 screen keeps 10. The orthographic size is half of that.
    const float visibleHeight = height / width < screen.y / screen.x ? width * screen.y / screen.x : height;
    cam->SetOrthographicSize(visibleHeight * 0.5f / animationScale);
}

}  // namespace Modules::UnitModels
