/*
 * Turns a screen point into a point on a UI rectangle's plane by intersecting a view ray with that
 * plane, and projects back the other way. The containment test builds on that intersection and
 * compares the local hit with the rectangle. A null camera makes screen and world x and y the same
 * throughout.
 */
#include "platform/engine/ui/RectTransformUtility.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <cmath>

namespace Platform::Engine {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* camera, Vector2& local) {
    rect.ApplyLayout();
    Ray ray = camera != nullptr ? camera->ScreenPointToRay(screen) : Ray{{screen.x, screen.y, -1}, Vector3::Forward()};
    const Transform& t = rect.GetTransform();
    Vector3 normal = t.Forward();
    float denom = Vector3::Dot(ray.direction, normal);
    // Nearly parallel ray and plane: dividing by this would give a huge or infinite distance.
    // `local` is left unwritten, so callers must check the result first.
    if (std::fabs(denom) < 1e-6f) {
        return false;
    }
    float dist = Vector3::Dot(t.Position() - ray.origin, normal) / denom;
    Vector3 hit = t.InverseTransformPoint(ray.origin + ray.direction * dist);
    local = {hit.x, hit.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.GetRect().Contains(local);
}

Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (camera == nullptr) {
        return {world.x, world.y};
    }
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

Vector2 ScreenCenterOf(const RectTransform& rect) {
    const Camera* cam = nullptr;
    // The walk goes on to the root instead of stopping at the first canvas, so the outermost
    // canvas decides the camera, even when its camera is null.
    for (const Transform* t = &rect.GetTransform(); t != nullptr; t = t->Parent()) {
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) {
            cam = c->WorldCamera();
        }
    }
    return WorldToScreenPoint(cam, rect.WorldCenter());
}

}  // namespace Platform::Engine
