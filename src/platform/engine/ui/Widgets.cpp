/*
 * Turns pointer events into widget state and change events. Slider and ScrollRect first convert
 * the pointer to local units with ScreenPointToLocalPointInRectangle, using the camera of the
 * press. Slider then passes a fraction of its width to SetValue, while ScrollRect turns the step
 * since the last event into a clamped move through MoveContent. Setters compare old and new state,
 * so listeners hear about changes and not repeats.
 */
#include "platform/engine/ui/Widgets.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace Platform::Engine {

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && GroupStateOf(GetGameObject()).interactable;
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == _isOn) {
        return;
    }
    _isOn = on;
    if (notify) {
        _onValueChanged.Invoke(on);
    }
}

// Reapplies the current value so it fits the new range, which also notifies listeners if it
// changes: value 8 with a new range of 0 to 5 becomes 5.
void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    SetValue(_value);
}

void Slider::SetValue(float v, bool notify) {
    // The range may be given reversed, and std::clamp requires its lower bound not to exceed the
    // upper.
    float lo = std::min(_min, _max);
    float hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) {
        v = std::round(v);
    }
    if (v == _value) {
        return;
    }
    _value = v;
    if (notify) {
        _onValueChanged.Invoke(v);
    }
}

void Slider::Follow(const PointerEventData& d) {
    auto* rect = GetComponent<RectTransform>();
    Vector2 local;
    if (!IsInteractable() || rect == nullptr || !ScreenPointToLocalPointInRectangle(*rect, d.position, d.pressEventCamera, local)) {
        return;
    }
    Rect r = rect->GetRect();
    if (r.width > 0) {
        // With r.x = -50, width 200 and local.x = 0 the fraction is 0.25, which a range of 0 to 10
        // turns into 2.5.
        SetNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
    }
}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = _viewport.Get()) {
        return v;
    }
    return GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Rect& content, Rect& view) const {
    RectTransform* c = Content();
    RectTransform* v = Viewport();
    if (c == nullptr || v == nullptr) {
        return false;
    }
    view = v->GetRect();
    auto corners = c->GetWorldCorners();
    const Transform& vt = v->GetTransform();
    Vector3 lo = vt.InverseTransformPoint(corners[0]);
    Vector3 hi = vt.InverseTransformPoint(corners[2]);
    // Taking minima and absolute differences keeps width and height non-negative when the content
    // is flipped relative to the viewport.
    content = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
    return true;
}

Vector2 ScrollRect::NormalizedPosition() const {
    Rect content;
    Rect view;
    if (!Bounds(content, view)) {
        return {0, 0};
    }
    float rx = content.width - view.width;
    float ry = content.height - view.height;
    // Content 300 wide at x = -50 behind a view 100 wide at x = 0 has 200 to scroll, so x reads 50
    // / 200 = 0.25.
    return {rx > 0 ? (view.x - content.x) / rx : 0, ry > 0 ? (view.y - content.y) / ry : 0};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    Rect content;
    Rect view;
    if (!Bounds(content, view)) {
        return;
    }
    p = {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
    float rx = std::max(0.0f, content.width - view.width);
    float ry = std::max(0.0f, content.height - view.height);
    // Inverts NormalizedPosition: the wanted content edge minus the present one. On an axis where
    // the content fits, the range is 0 and the lower edges are lined up.
    MoveContent({(view.x - p.x * rx) - content.x, (view.y - p.y * ry) - content.y});
}

// `viewDelta` is in viewport units; the content is expected to be a child of the viewport (or of
// an object with the viewport's scale), so the units carry over to its anchored position.
void ScrollRect::MoveContent(Vector2 viewDelta) {
    RectTransform* c = Content();
    if (c == nullptr || (viewDelta.x == 0 && viewDelta.y == 0)) {
        return;
    }
    // The event depends on the normalised position, so a move along an axis that reads 0 before
    // and after stays silent.
    Vector2 before = NormalizedPosition();
    c->SetAnchoredPosition(c->AnchoredPosition() + viewDelta);
    Vector2 after = NormalizedPosition();
    if (!(after == before)) {
        _onValueChanged.Invoke(after);
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& d) {
    RectTransform* v = Viewport();
    if (!IsInteractable() || v == nullptr) {
        return;
    }
    _dragging = ScreenPointToLocalPointInRectangle(*v, d.position, d.pressEventCamera, _lastLocal);
}

void ScrollRect::OnDrag(PointerEventData& d) {
    RectTransform* v = Viewport();
    Vector2 local;
    if (!_dragging || v == nullptr || !ScreenPointToLocalPointInRectangle(*v, d.position, d.pressEventCamera, local)) {
        return;
    }
    Vector2 delta = local - _lastLocal;
    // Stored before clamping, so pointer travel beyond the limit is dropped and the content
    // follows at once when the pointer turns back.
    _lastLocal = local;
    Rect content;
    Rect view;
    if (!Bounds(content, view)) {
        return;
    }
    // Clamped: the content edge never comes inside the view.
    float dx = 0;
    float dy = 0;
    if (_horizontal && content.width > view.width) {
        // Content from -50 to 250 in a view from 0 to 100 may move by -150 to 50. The width test
        // above also keeps these bounds in the order std::clamp needs.
        dx = std::clamp(delta.x, view.XMax() - content.XMax(), view.x - content.x);
    }
    if (_vertical && content.height > view.height) {
        dy = std::clamp(delta.y, view.YMax() - content.YMax(), view.y - content.y);
    }
    MoveContent({dx, dy});
}

}  // namespace Platform::Engine
