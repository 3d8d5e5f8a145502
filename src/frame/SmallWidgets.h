#pragma once
// Small shared widgets: a gauge drawn by clipping a rectangle's width, a relay of drag events, an
// animation that removes its object after one pass, and a particle-effect holder that knows how
// long it lasts.

#include "foundation/Event.h"
#include "frame/MotionComponents.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules::Common {

class MaskSlider : public Platform::Engine::Cloneable<MaskSlider> {
public:
    // Set with the widget; the full width stands for MaxValue.
    float MinValue = 0;
    float MaxValue = 1;
    float Width = 100;

    float Value() const { return _value; }
    // Clamped into [MinValue, MaxValue]; the width follows (at least 1, at most Width). A MaxValue
    // of 0 or below, which would divide by zero, shows the gauge full.
    void SetValue(float v);

    MaskSlider() = default;
    MaskSlider(const MaskSlider& o) : Cloneable(o), MinValue(o.MinValue), MaxValue(o.MaxValue), Width(o.Width), _value(o._value) {}

private:
    float _value = 0;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _cachedrectTrans;
};

using PointDataEvent = Modules::Common::Event<Platform::Engine::PointerEventData&>;

class OnDragEventListener : public Platform::Engine::Cloneable<OnDragEventListener>,
                            public Platform::Engine::IDragHandler {
public:
    PointDataEvent& onDrag() { return _onDrag; }
    void OnDrag(Platform::Engine::PointerEventData& data) override { _onDrag.Invoke(data); }

    OnDragEventListener() = default;
    OnDragEventListener(const OnDragEventListener& o) : Cloneable(o), Platform::Engine::IDragHandler() {}

private:
    PointDataEvent _onDrag;
};

// Removes its object once the animator's current state on layer 0 has played through; subscribers
// of the destroy notifier hear of it.
class OneShotAnimeObject : public Platform::Engine::Cloneable<OneShotAnimeObject, DestroyNotifier> {
protected:
    void Awake() override;
    void Update() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    bool _destroyRequested = false;
};

class OneShotParticleObject : public Platform::Engine::Cloneable<OneShotParticleObject> {
public:
    // What the users add to Duration before they drop the effect.
    float DestroyMargin = 2;
    float Duration() const { return _duration; }
    void SetDuration(float d) { _duration = d; }
    // The longest main duration of the particle systems under the object (0 for none); run when
    // the effect's content is edited.
    void OnValidate();

    OneShotParticleObject() = default;
    OneShotParticleObject(const OneShotParticleObject& o)
        : Cloneable(o), DestroyMargin(o.DestroyMargin), _duration(o._duration) {}

protected:
    // Removes this component, not its object, after Duration + DestroyMargin.
    void Start() override;

private:
    float _duration = 0;
};

}  // namespace Modules::Common
