#pragma once
// A scene object: name, layer, active flag, a transform and an ordered list of components.
// Made only by the engine (CreateGameObject, Instantiate, scene builders); destroyed by
// Engine::Destroy at the end of the frame.

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform::Engine {

class Scene;

class GameObject final : public Object {
public:
    static constexpr int LayerCount = 32;

    // Only the engine can make one.
    class CreationKey {
        friend class Engine;
        CreationKey() = default;
    };
    GameObject(CreationKey, std::string name, Scene& scene)
        : _name(std::move(name)), _scene(&scene), _transform(*this) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    // 0..31; other values are ignored.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Enable and disable calls of the subtree run inside the call, depth first.
    void SetActive(bool active);

    Scene& GetScene() const { return *_scene; }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    // Constructs T on this object. Outside a scene build or an instantiation its creation call
    // (and enable call, when active) runs before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    // The first component of type T on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (!c->_destroyed) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (!c->_destroyed) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    out.push_back(t);
                }
            }
        }
    }
    // Self first, then the children depth first. Objects inactive in the hierarchy are skipped
    // unless `includeInactive`; disabled components on active objects are always included.
    template <class T>
    void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        GetComponents(out);
        for (const Transform* child : _transform._children) {
            child->GetGameObject().GetComponentsInChildren(includeInactive, out);
        }
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(includeInactive, out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const Transform* child : _transform._children) {
            if (T* t = child->GetGameObject().template GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }

    std::size_t ComponentCount() const { return _components.size(); }
    Component& GetComponentAt(std::size_t index) const { return *_components.at(index); }

private:
    friend class Engine;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);

    std::string _name;
    Scene* _scene;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _dead = false;  // end-of-frame destruction has begun
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

}  // namespace Platform::Engine
