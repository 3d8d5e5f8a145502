#pragma once
// A rectangle laid out in its parent's rectangle: anchors (fractions of the parent), an anchored
// position (offset of the pivot from the anchors' reference point) and a size delta (size beyond
// the anchors' span). The object's local position is derived from them: written into the
// transform by each setter for the whole subtree and again by each read through this class (a
// camera that moved is seen there); local rotation and scale stay the transform's.

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <array>

namespace Platform::Engine {

class Canvas;
class CanvasGroup;

class RectTransform : public Cloneable<RectTransform> {
public:
    RectTransform() = default;
    // Layout only: the lookups below are made again by the copy.
    RectTransform(const RectTransform& o)
        : Cloneable<RectTransform>(o), _anchorMin(o._anchorMin), _anchorMax(o._anchorMax),
          _anchoredPosition(o._anchoredPosition), _sizeDelta(o._sizeDelta), _pivot(o._pivot) {}

    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vector2 a) {
        _anchorMin = a;
        ApplyLayoutTree();
    }
    void SetAnchorMax(Vector2 a) {
        _anchorMax = a;
        ApplyLayoutTree();
    }
    void SetAnchors(Vector2 min, Vector2 max) {
        _anchorMin = min;
        _anchorMax = max;
        ApplyLayoutTree();
    }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 p) {
        _anchoredPosition = p;
        ApplyLayoutTree();
    }
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 s) {
        _sizeDelta = s;
        ApplyLayoutTree();
    }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 p) {
        _pivot = p;
        ApplyLayoutTree();
    }
    // Stretches over the whole parent.
    void StretchToParent();

    // Local rectangle around the pivot, in this object's local units.
    Rect GetRect() const;
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    Vector3 WorldCenter() const;
    // The rectangle of the parent object (empty at the origin when it has none).
    RectTransform* ParentRect() const;
    // Writes the derived local position into the transform (done by every read above).
    void ApplyLayout() const;
    // The same for this rectangle and every rectangle below it (done by every setter).
    void ApplyLayoutTree() const;

    // The enabled canvas and canvas group on this object, kept by them (null when none).
    Canvas* OwnCanvas() const;
    CanvasGroup* OwnGroup() const;

protected:
    void Awake() override;

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100, 100};  // a mature engine's default widget size
    Vector2 _pivot{0.5f, 0.5f};

    friend class Canvas;
    friend class CanvasGroup;
    ObjectRef<Canvas> _canvas;
    ObjectRef<CanvasGroup> _group;
    // The parent's rectangle, looked up again when the parent changes or it goes.
    mutable const Transform* _parentTransform = nullptr;
    mutable ObjectRef<RectTransform> _parentRect;
};

}  // namespace Platform::Engine
