/*
 * Maps points between world space and target pixels, and keeps the engine's list of enabled
 * cameras. Both point conversions work in camera space with half extents of the view, taken from
 * the orthographic size or from the field of view at the point's depth, so they undo each other.
 * Enabling adds a camera to the shared registry and disabling removes it; ByDepth sorts that list
 * on request.
 */
#include "platform/engine/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Engine {

namespace {
// The division by 360 halves the angle as well as converting it to radians: 60 degrees gives
// tan(30°), about 0.577.
float TanHalfFov(float degrees) { return std::tan(degrees * std::numbers::pi_v<float> / 360); }
}  // namespace

int Camera::PixelWidth() const { return _target ? _target->Width() : GetEngine().GetDevice().ScreenWidth(); }
int Camera::PixelHeight() const { return _target ? _target->Height() : GetEngine().GetDevice().ScreenHeight(); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 v = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    float halfH = _orthographic ? _orthographicSize : v.z * TanHalfFov(_fieldOfView);
    float halfW = halfH * Aspect();
    float w = static_cast<float>(PixelWidth());
    float h = static_cast<float>(PixelHeight());
    // Orthographic size 5 on a 200x100 target gives half extents 10 and 5, so a camera-space point
    // (5, 0) lands on pixel (150, 50).
    return {(v.x / halfW + 1) * 0.5f * w, (v.y / halfH + 1) * 0.5f * h, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(PixelWidth());
    float h = static_cast<float>(PixelHeight());
    float halfH = _orthographic ? _orthographicSize : screen.z * TanHalfFov(_fieldOfView);
    float halfW = halfH * Aspect();
    Vector3 v{(screen.x / w * 2 - 1) * halfW, (screen.y / h * 2 - 1) * halfH, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * v;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Transform& t = GetTransform();
    if (_orthographic) {
        return {ScreenToWorldPoint({screen.x, screen.y, _near}), t.Forward()};
    }
    // Any positive depth gives the same direction; zero would collapse the point onto the camera.
    Vector3 onFar = ScreenToWorldPoint({screen.x, screen.y, 1});
    return {t.Position(), (onFar - t.Position()).Normalized()};
}

void Camera::OnEnable() {
    auto& reg = GetEngine().Extension<CameraRegistry>();
    _enableOrder = reg._nextOrder++;
    reg._cameras.push_back(this);
    GetEngine().Extension<SoftwareRenderer>();  // cameras draw from the first one on
}

void Camera::OnDisable() {
    auto& list = GetEngine().Extension<CameraRegistry>()._cameras;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Camera::Render() { GetEngine().Extension<SoftwareRenderer>().RenderCamera(*this); }

const std::vector<Camera*>& CameraRegistry::ByDepth() {
    // Sorting on each call picks up depth changes, which don't notify the registry. The next call
    // refills the returned list.
    _sorted.assign(_cameras.begin(), _cameras.end());
    std::sort(_sorted.begin(), _sorted.end(), [](const Camera* a, const Camera* b) {
        return a->Depth() != b->Depth() ? a->Depth() < b->Depth() : a->_enableOrder < b->_enableOrder;
    });
    return _sorted;
}

}  // namespace Platform::Engine
