#pragma once
// Base of every behaviour attached to a scene object. The engine calls the hooks below in a
// fixed order (see Engine.h); a component overrides only those it needs.
//
// Copying: `Instantiate` clones a component through `Clone` (usually from `Cloneable<T>`, which
// copies the derived fields) and then lets it remap its references into the copied tree through
// `RemapReferences`. The identity of the base (object, id, lifecycle state) is never copied.

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

#include <memory>

namespace Platform::Engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    // Takes effect at once: OnEnable or OnDisable runs inside the call when the state flips.
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and its OnEnable has run.
    bool IsActiveAndEnabled() const { return _enableNotified; }
    // True inside (and after) the first OnEnable until the second one.
    bool IsFirstEnable() const { return _enableCount == 1; }
    bool HasStarted() const { return _started; }

    // Runs the routine at once up to its first wait; it then resumes on the engine's schedule and
    // ends when it finishes, when stopped, when the object goes inactive or when this component is
    // destroyed. Refused (empty handle) on an inactive object, like a mature engine does.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    // A copy of the derived component's own state; see Cloneable.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on each copy after a whole tree has been cloned.
    virtual void RemapReferences(const ReferenceMap& /*map*/) {}
    // Lower runs earlier among the per-frame and first-run calls; ties go by creation order.
    virtual int ExecutionPriority() const { return 0; }

protected:
    Component() = default;
    // Copies no identity or lifecycle state: the copy starts as a new component.
    Component(const Component& other) : Object(), _enabled(other._enabled) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

private:
    friend class Engine;
    friend class GameObject;

    // The flags the frame passes read come first, next to the object's header.
    bool _enableNotified = false;
    bool _started = false;
    bool _enabled = true;
    bool _awoken = false;
    bool _inCreationBatch = false;
    bool _destroyed = false;  // end-of-frame destruction has begun
    bool _destroyNotified = false;
    GameObject* _gameObject = nullptr;
    std::uint64_t _sequence = 0;
    int _priority = 0;
    int _enableCount = 0;
    int _routineCount = 0;
};

// Implements Clone for T by copying it; T must be copy constructible.
template <class T, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

}  // namespace Platform::Engine
