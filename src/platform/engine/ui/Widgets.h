#pragma once
// Interactive widgets over the pointer handlers: button, toggle, slider and scroll view. A widget
// that is not interactable (itself or through a canvas group) ignores the pointer.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"

namespace Platform::Engine {

class RectTransform;

class Selectable : public Component {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool b) { _interactable = b; }
    // Interactable, active and allowed by the canvas groups above.
    bool IsInteractable() const;

protected:
    Selectable() = default;
    Selectable(const Selectable& o) : Component(o), _interactable(o._interactable) {}

private:
    bool _interactable = true;
};

class Button : public Cloneable<Button, Selectable>, public IPointerClickHandler {
public:
    // Listeners run in the order they were added.
    Modules::Common::Event<>& OnClick() { return _onClick; }
    // Runs the click listeners now, as a tap would (listeners are not copied by Instantiate).
    void Click() { _onClick.Invoke(); }
    void OnPointerClick(PointerEventData&) override {
        if (IsInteractable()) {
            Click();
        }
    }

    Button() = default;
    Button(const Button& o) : Cloneable<Button, Selectable>(o), IPointerClickHandler() {}

private:
    Modules::Common::Event<> _onClick;
};

class Toggle : public Cloneable<Toggle, Selectable>, public IPointerClickHandler {
public:
    bool IsOn() const { return _isOn; }
    // Fires the change event when the value changes and `notify`.
    void SetIsOn(bool on, bool notify = true);
    Modules::Common::Event<bool>& OnValueChanged() { return _onValueChanged; }
    void OnPointerClick(PointerEventData&) override {
        if (IsInteractable()) {
            SetIsOn(!_isOn);
        }
    }

    Toggle() = default;
    Toggle(const Toggle& o) : Cloneable<Toggle, Selectable>(o), IPointerClickHandler(), _isOn(o._isOn) {}

private:
    bool _isOn = true;
    Modules::Common::Event<bool> _onValueChanged;
};

// Horizontal, left to right; the value follows the pointer over its own rectangle.
class Slider : public Cloneable<Slider, Selectable>, public IPointerDownHandler, public IDragHandler {
public:
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool b) { _wholeNumbers = b; }
    float Value() const { return _value; }
    // Clamped to the range (and rounded with whole numbers); fires the change event on a change.
    void SetValue(float v, bool notify = true);
    float NormalizedValue() const { return _max == _min ? 0 : (_value - _min) / (_max - _min); }
    void SetNormalizedValue(float n) { SetValue(_min + (_max - _min) * n); }
    Modules::Common::Event<float>& OnValueChanged() { return _onValueChanged; }
    void OnPointerDown(PointerEventData& d) override { Follow(d); }
    void OnDrag(PointerEventData& d) override { Follow(d); }

    Slider() = default;
    Slider(const Slider& o)
        : Cloneable<Slider, Selectable>(o), IPointerDownHandler(), IDragHandler(), _min(o._min), _max(o._max),
          _value(o._value), _wholeNumbers(o._wholeNumbers) {}

private:
    void Follow(const PointerEventData& d);
    float _min = 0;
    float _max = 1;
    float _value = 0;
    bool _wholeNumbers = false;
    Modules::Common::Event<float> _onValueChanged;
};

// Content moved inside a viewport by dragging. Normalised position: (0, 0) shows the content's
// lower-left corner, (1, 1) its upper-right; an axis whose content fits the view reads 0. Movement
// is clamped to the content, with no elasticity or inertia.
class ScrollRect : public Cloneable<ScrollRect, Selectable>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    RectTransform* Content() const { return _content.Get(); }
    void SetContent(RectTransform* c) { _content = c; }
    // Null: this object's own rectangle.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* v) { _viewport = v; }
    bool Horizontal() const { return _horizontal; }
    bool Vertical() const { return _vertical; }
    void SetHorizontal(bool b) { _horizontal = b; }
    void SetVertical(bool b) { _vertical = b; }

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({NormalizedPosition().x, v}); }
    void SetHorizontalNormalizedPosition(float h) { SetNormalizedPosition({h, NormalizedPosition().y}); }
    // Fires with the new normalised position whenever the content moves.
    Modules::Common::Event<Vector2>& OnValueChanged() { return _onValueChanged; }
    bool Dragging() const { return _dragging; }

    void OnBeginDrag(PointerEventData& d) override;
    void OnDrag(PointerEventData& d) override;
    void OnEndDrag(PointerEventData&) override { _dragging = false; }

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o)
        : Cloneable<ScrollRect, Selectable>(o), IBeginDragHandler(), IDragHandler(), IEndDragHandler(),
          _content(o._content), _viewport(o._viewport), _horizontal(o._horizontal), _vertical(o._vertical) {}
    void RemapReferences(const ReferenceMap& map) override {
        map.Remap(_content);
        map.Remap(_viewport);
    }

private:
    // Content bounds and view bounds in the viewport's local units.
    bool Bounds(Rect& content, Rect& view) const;
    void MoveContent(Vector2 viewDelta);
    ObjectRef<RectTransform> _content;
    ObjectRef<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    bool _dragging = false;
    Vector2 _lastLocal;
    Modules::Common::Event<Vector2> _onValueChanged;
};

}  // namespace Platform::Engine
