/*
 * Derives a rectangle's size and local position from its anchors, pivot and the rectangle above
 * it. GetRect and ApplyLayout both climb through ParentRect until they meet a root canvas, which
 * takes its size from the screen and places itself, or a rectangle with no parent rectangle.
 * ApplyLayoutTree carries a change down to the children, and the world-space reads apply the
 * layout before transforming corners.
 */
#include "platform/engine/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"

namespace Platform::Engine {

void RectTransform::StretchToParent() {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    _anchoredPosition = {0, 0};
    _sizeDelta = {0, 0};
}

void RectTransform::Awake() {
    // Picks up a canvas or group that was enabled before this rectangle existed; one enabled later
    // stores itself here from its OnEnable.
    if (auto* c = GetComponent<Canvas>(); c != nullptr && c->IsActiveAndEnabled()) {
        _canvas = c;
    }
    if (auto* g = GetComponent<CanvasGroup>(); g != nullptr && g->IsActiveAndEnabled()) {
        _group = g;
    }
    ApplyLayoutTree();
}

Canvas* RectTransform::OwnCanvas() const { return _canvas.Get(); }
CanvasGroup* RectTransform::OwnGroup() const { return _group.Get(); }

RectTransform* RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().Parent();
    if (parent == nullptr) {
        return nullptr;
    }
    if (parent == _parentTransform) {
        // A cached rectangle that has gone, or a parent that had none, falls through to a new
        // search.
        if (RectTransform* cached = _parentRect.Get()) {
            return cached;
        }
    }
    RectTransform* found = parent->GetGameObject().GetComponent<RectTransform>();
    _parentTransform = parent;
    _parentRect = found;
    return found;
}

Rect RectTransform::GetRect() const {
    Vector2 size = _sizeDelta;
    if (Canvas* canvas = _canvas.Get(); canvas != nullptr && canvas->IsRootCanvas()) {
        size = canvas->ScreenSize();
    } else if (RectTransform* parent = ParentRect()) {
        Rect p = parent->GetRect();
        // Anchor span plus size delta: a parent 800 wide, anchors 0.25 to 0.75 and a delta of 20
        // give 420.
        size = {p.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                p.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    }
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::ApplyLayout() const {
    if (Canvas* canvas = _canvas.Get(); canvas != nullptr && canvas->IsRootCanvas()) {
        canvas->PlaceInWorld();
        return;
    }
    RectTransform* parent = ParentRect();
    if (parent == nullptr) {
        return;
    }
    // The parent chain is placed first, so that a world position read afterwards rests on current
    // ancestors.
    parent->ApplyLayout();
    Rect p = parent->GetRect();
    // The pivot picks a point between the anchors: 0.25 to 0.75 with pivot 0.5 gives 0.5. In a
    // parent running from -400 to 400 that is x = 0, before the anchored position is added.
    Vector2 ref{_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x,
                _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y};
    Transform& t = GetTransform();
    Vector3 local = t.LocalPosition();
    t.SetLocalPosition({p.x + p.width * ref.x + _anchoredPosition.x, p.y + p.height * ref.y + _anchoredPosition.y, local.z});
}

void RectTransform::ApplyLayoutTree() const {
    ApplyLayout();
    for (const Transform* child : GetTransform().Children()) {
        if (auto* r = child->GetGameObject().GetComponent<RectTransform>()) {
            r->ApplyLayoutTree();
        }
    }
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    ApplyLayout();
    Rect r = GetRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.XMin(), r.YMin(), 0}), t.TransformPoint({r.XMin(), r.YMax(), 0}),
            t.TransformPoint({r.XMax(), r.YMax(), 0}), t.TransformPoint({r.XMax(), r.YMin(), 0})};
}

Vector3 RectTransform::WorldCenter() const {
    auto c = GetWorldCorners();
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre whatever the pivot.
    return (c[0] + c[2]) * 0.5f;
}

}  // namespace Platform::Engine
