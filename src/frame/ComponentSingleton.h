#pragma once
// The one reachable instance of a component type, kept by a registry of live components instead
// of a scene search: every instance registers at creation and leaves at destruction. The newest
// instance takes the reference over at creation; destroying any instance clears it, and the next
// access takes the first live instance on an active object from the registry.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <vector>

namespace Modules {

template <class T>
class ComponentSingleton : public Platform::Engine::Component {
public:
    // The held instance, or the first live one on an active object; null when there is none.
    static T* Instance() {
        if (T* held = Held()) {
            return held;
        }
        for (T* candidate : Live()) {
            if (candidate->GetGameObject().ActiveInHierarchy()) {
                HeldRef() = candidate;
                return candidate;
            }
        }
        return nullptr;
    }
    static void SetInstance(T* instance) { HeldRef() = instance; }

protected:
    ComponentSingleton() = default;
    ComponentSingleton(const ComponentSingleton& other) : Component(other) {}

    virtual void UserAwake() {}
    virtual void UserOnDestroy() {}

    void Awake() override {
        T* self = static_cast<T*>(this);
        Live().push_back(self);
        HeldRef() = self;
        UserAwake();
    }
    void OnDestroy() override {
        UserOnDestroy();
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), static_cast<T*>(this)), live.end());
        HeldRef() = nullptr;
    }

private:
    // Entries leave the registry in OnDestroy, which the engine runs for every woken component
    // (also at its own shutdown), so no entry outlives its component.
    static std::vector<T*>& Live() {
        static std::vector<T*> live;
        return live;
    }
    static T*& HeldRef() {
        static T* held = nullptr;
        return held;
    }
    // The held reference stays until its component is destroyed (OnDestroy clears it), even while
    // its object is inactive; only the search skips inactive objects.
    static T* Held() { return HeldRef(); }
};

}  // namespace Modules
