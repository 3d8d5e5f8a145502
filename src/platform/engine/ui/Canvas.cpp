/*
 * Registers enabled canvases with the engine, fits each canvas to its screen or camera, gathers
 * its graphics and combines the canvas groups above a rectangle. Canvases and groups store
 * themselves in the RectTransform of their own object when enabled, and layout and GroupStateOf
 * read them from there without a component search. Layout reaches PlaceInWorld through
 * RectTransform::ApplyLayout, which calls it for a root canvas.
 */
#include "platform/engine/ui/Canvas.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Engine {

void Canvas::OnEnable() {
    GetEngine().Extension<CanvasRegistry>()._canvases.push_back(this);
    if (auto* rect = GetComponent<RectTransform>()) {
        rect->_canvas = this;
    }
}

void Canvas::OnDisable() {
    auto& list = GetEngine().Extension<CanvasRegistry>()._canvases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The rectangle is cleared only while it still refers to this canvas, so an entry set by
    // another one survives.
    if (auto* rect = GetComponent<RectTransform>(); rect != nullptr && rect->_canvas.Get() == this) {
        rect->_canvas.Reset();
    }
}

void CanvasGroup::OnEnable() {
    if (auto* rect = GetComponent<RectTransform>()) {
        rect->_group = this;
    }
}

void CanvasGroup::OnDisable() {
    if (auto* rect = GetComponent<RectTransform>(); rect != nullptr && rect->_group.Get() == this) {
        rect->_group.Reset();
    }
}

void Canvas::SetWorldCamera(Camera* camera) {
    // Stored before the layout runs, because PlaceInWorld and ScreenSize read the camera from
    // here.
    _worldCamera = camera;
    if (auto* rect = GetComponent<RectTransform>()) {
        rect->ApplyLayoutTree();
    }
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        if (t->GetGameObject().GetComponent<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

Vector2 Canvas::ScreenSize() const {
    if (Camera* cam = WorldCamera()) {
        return {static_cast<float>(cam->PixelWidth()), static_cast<float>(cam->PixelHeight())};
    }
    Device& d = GetEngine().GetDevice();
    return {static_cast<float>(d.ScreenWidth()), static_cast<float>(d.ScreenHeight())};
}

void Canvas::PlaceInWorld() const {
    Transform& t = GetTransform();
    Vector2 size = ScreenSize();
    // A screen with no width or height (a minimised window) has no place to give: the canvas stays
    // where the last real size put it. Its scale would be infinite, and a camera placed under the
    // canvas would then take the canvas's place from itself as NaN for good.
    if (!(size.x > 0 && size.y > 0)) {
        return;
    }
    Camera* cam = WorldCamera();
    if (cam == nullptr) {
        // One unit is one pixel and the origin is the screen's lower-left corner: 1920 x 1080 puts
        // the centre at (960, 540).
        t.SetPosition({size.x / 2, size.y / 2, 0});
        t.SetRotation(Quaternion::Identity());
        t.SetLocalScale(Vector3::One());
        return;
    }
    const Transform& ct = cam->GetTransform();
    t.SetPosition(ct.Position() + ct.Forward() * _planeDistance);
    t.SetRotation(ct.Rotation());
    // Height of the view at the plane distance. Dividing by 360 halves the angle and turns degrees
    // into radians: 60 degrees at distance 100 gives 2 * 100 * tan(30°), about 115.5 units, so a
    // 1080 pixel screen gets a scale of about 0.107.
    float viewHeight = cam->Orthographic()
                           ? 2 * cam->OrthographicSize()
                           : 2 * _planeDistance * std::tan(cam->FieldOfView() * std::numbers::pi_v<float> / 360);
    float s = viewHeight / size.y;
    t.SetLocalScale({s, s, s});
}

namespace {
// Appends an object's own graphics before its children's, so parents are drawn beneath them. An
// inactive object ends the descent for its whole subtree.
void Collect(const GameObject& object, std::vector<Graphic*>& out) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (auto* g = dynamic_cast<Graphic*>(&object.GetComponentAt(i)); g != nullptr && g->IsActiveAndEnabled()) {
            out.push_back(g);
        }
    }
    for (const Transform* child : object.GetTransform().Children()) {
        Collect(child->GetGameObject(), out);
    }
}
}  // namespace

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const { Collect(GetGameObject(), out); }

GroupState GroupStateOf(const GameObject& object) {
    const auto* rect = object.GetComponent<RectTransform>();
    return rect == nullptr ? GroupState{} : GroupStateOf(*rect);
}

GroupState GroupStateOf(const RectTransform& rect) {
    GroupState s;
    for (const RectTransform* r = &rect; r != nullptr; r = r->ParentRect()) {
        // A disabled group is skipped entirely, its ignore-parents flag included. Nested alphas
        // multiply: 0.5 inside 0.5 gives 0.25.
        if (CanvasGroup* g = r->OwnGroup(); g != nullptr && g->IsActiveAndEnabled()) {
            s.alpha *= g->Alpha();
            s.blocksRaycasts = s.blocksRaycasts && g->BlocksRaycasts();
            s.interactable = s.interactable && g->Interactable();
            if (g->IgnoreParentGroups()) {
                break;
            }
        }
        // Tested after the group, so a group on the canvas object itself still counts, while
        // groups above that canvas do not.
        if (r->OwnCanvas() != nullptr) {
            break;
        }
    }
    return s;
}

}  // namespace Platform::Engine
