#pragma once
// A pool of scene-object clones of one template over the foundation ObjectPool (last in, first
// out). Hook order: OnGetFromPool runs before the object is activated, OnSaveToPool while it is
// still active (and not at all for an object already inactive in the hierarchy). A scene template
// of a pool without growth joins the pool itself, so initial count N - 1 gives exactly N objects.
// Handed-out objects are not tracked: Clear destroys only idle ones; after Terminate a returned
// object is destroyed.

#include "foundation/ObjectPool.h"
#include "platform/engine/Engine.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Modules {

template <class T>
class ComponentPool;

template <class T>
class IPooledBehaviour {
public:
    virtual ~IPooledBehaviour() = default;
    virtual Platform::Engine::Transform* CachedTransform() const = 0;
    virtual void SetCachedTransform(Platform::Engine::Transform* transform) = 0;
    virtual void OnCreateInPool() = 0;
    virtual void OnDestroyInPool() = 0;
    virtual void OnGetFromPool() = 0;
    virtual void OnSaveToPool() = 0;
    virtual ComponentPool<T>* Owner() const = 0;
    virtual void SetOwner(ComponentPool<T>* owner) = 0;
};

template <class T>
class PooledBehaviourBase : public Platform::Engine::Component {
public:
    virtual void OnCreateInPool() {}
    virtual void OnDestroyInPool() {}
    virtual void OnGetFromPool() {}
    virtual void OnSaveToPool() {}

protected:
    PooledBehaviourBase() = default;
    PooledBehaviourBase(const PooledBehaviourBase& other) : Component(other) {}
    // Set by the pool; a clone gets its own from its pool.
    Platform::Engine::Transform* _cachedTransform = nullptr;
};

template <class T>
class PooledBehaviour : public PooledBehaviourBase<T>, public IPooledBehaviour<T> {
public:
    Platform::Engine::Transform* CachedTransform() const override { return this->_cachedTransform; }
    void SetCachedTransform(Platform::Engine::Transform* transform) override { this->_cachedTransform = transform; }
    void OnCreateInPool() override {}
    void OnDestroyInPool() override {}
    void OnGetFromPool() override {}
    void OnSaveToPool() override {}
    ComponentPool<T>* Owner() const override { return _owner; }
    void SetOwner(ComponentPool<T>* owner) override { _owner = owner; }

    // Back to the owning pool; without one the object is destroyed after OnSaveToPool.
    void SaveToPool() {
        if (_owner != nullptr) {
            _owner->Save(static_cast<T*>(this));
            return;
        }
        OnSaveToPool();
        this->GetEngine().Destroy(this->GetGameObject());
    }

protected:
    PooledBehaviour() = default;
    // A copy belongs to no pool until its pool adopts it.
    PooledBehaviour(const PooledBehaviour& other) : PooledBehaviourBase<T>(other) {}

private:
    ComponentPool<T>* _owner = nullptr;
};

template <class T>
class ComponentPool {
public:
    using CreateObjectAction = std::function<void(ComponentPool&, T&)>;

    // `displayName` is not used. The pool must outlive every object it handed out or those
    // objects must be returned or destroyed first: they point back at it.
    ComponentPool(T& templateComponent, CreateObjectAction createObjectAction, int initialCount,
                  Platform::Engine::Transform* defaultParent, std::string displayName = {},
                  bool autoAllocation = true)
        : _Pool(nullptr, nullptr, nullptr, 0, true, false) {
        (void)displayName;
        Platform::Engine::GameObject& templateObject = templateComponent.GetGameObject();
        const bool sceneTemplate = !templateObject.GetScene().Name().empty();
        if (sceneTemplate) {
            templateObject.SetActive(false);
        }
        _CreateObjectAction = std::move(createObjectAction);
        _DefaultParent = defaultParent != nullptr ? &defaultParent->GetGameObject() : nullptr;
        _Template = &templateComponent;
        _engine = &templateComponent.GetEngine();
        _Pool = ObjectPoolType(
            [this] { return Create(); }, [this](Holder* h, bool isNew) { GetHook(*h, isNew); },
            [this](Holder* h, bool isNew) { SaveHook(*h, isNew); }, initialCount, autoAllocation, false);
        if (sceneTemplate && !autoAllocation) {
            InvokeOnCreate(templateComponent);
            if (_CreateObjectAction) {
                _CreateObjectAction(*this, templateComponent);
            }
            Save(&templateComponent);
        }
    }
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // Null once terminated or when empty without automatic growth.
    T* Get() {
        if (_terminated) {
            return nullptr;
        }
        Holder* h = _Pool.Get();
        return h == nullptr ? nullptr : h->object.Get();
    }

    void Save(T* obj) {
        if (obj == nullptr) {
            return;
        }
        if (_terminated) {
            _engine->Destroy(obj->GetGameObject());
            return;
        }
        Holder* h = HolderOf(*obj);
        _Pool.Save(h);
    }

    // Destroys every idle object; handed-out ones stay alive.
    void Clear() {
        while (_Pool.GetCount() > 0) {
            Holder* h = _Pool.Get();
            if (T* obj = h->object.Get(); obj != nullptr && !obj->IsDestroyRequested()) {
                InvokeOnDestroy(*obj);
                _engine->Destroy(obj->GetGameObject());
            }
            h->object.Reset();
        }
    }
    void Terminate() {
        Clear();
        _terminated = true;
    }
    bool Terminated() const { return _terminated; }
    int IdleCount() const { return _Pool.GetCount(); }
    // Objects this pool has made, idle or handed out (an adopted template not counted).
    int CreatedCount() const { return _Pool.CreatedCount(); }

    void InvokeOnCreate(T& obj) {
        obj.SetOwner(this);
        obj.SetCachedTransform(&obj.GetTransform());
        obj.OnCreateInPool();
    }
    void InvokeOnDestroy(T& obj) {
        obj.SetOwner(nullptr);
        obj.OnDestroyInPool();
    }
    void InvokeOnActivate(T& obj, bool /*isInitial*/) { obj.OnGetFromPool(); }
    void InvokeOnDeactivate(T& obj, bool /*isInitial*/) {
        if (obj.GetGameObject().ActiveInHierarchy()) {
            obj.OnSaveToPool();
        }
    }

private:
    // The foundation pool owns small holders with weak handles, not the engine's objects.
    struct Holder {
        Platform::Engine::ObjectRef<T> object;
    };
    using ObjectPoolType = Modules::Common::ObjectPool<Holder>;

    std::unique_ptr<Holder> Create() {
        T* templateComponent = _Template.Get();
        if (templateComponent == nullptr) {
            return nullptr;  // the foundation pool reports a missing object
        }
        Platform::Engine::GameObject* parent = _DefaultParent.Get();
        T& clone = _engine->Instantiate(*templateComponent, parent != nullptr ? &parent->GetTransform() : nullptr);
        InvokeOnCreate(clone);
        if (_CreateObjectAction) {
            _CreateObjectAction(*this, clone);
        }
        auto h = std::make_unique<Holder>();
        h->object = &clone;
        _holders.push_back(h.get());
        return h;
    }
    // The holder of an object this pool made or adopted; adopted ones (the template) get one here.
    Holder* HolderOf(T& obj) {
        Platform::Engine::ObjectRef<T> ref(&obj);
        for (Holder* h : _holders) {
            if (h->object == ref) {
                return h;
            }
        }
        _adopted.push_back(std::make_unique<Holder>());
        _adopted.back()->object = ref;
        _holders.push_back(_adopted.back().get());
        return _adopted.back().get();
    }
    void GetHook(Holder& h, bool /*isNew*/) {
        if (T* obj = h.object.Get()) {
            InvokeOnActivate(*obj, false);
            if (!obj->GetGameObject().ActiveSelf()) {
                obj->GetGameObject().SetActive(true);
            }
        }
    }
    void SaveHook(Holder& h, bool isInitial) {
        if (T* obj = h.object.Get()) {
            InvokeOnDeactivate(*obj, isInitial);
            obj->GetGameObject().SetActive(false);
        }
    }

    ObjectPoolType _Pool;
    CreateObjectAction _CreateObjectAction;
    // Held weakly, as the template: either may go before the pool.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _DefaultParent;
    Platform::Engine::ObjectRef<T> _Template;
    bool _terminated = false;
    Platform::Engine::Engine* _engine = nullptr;
    std::vector<Holder*> _holders;
    std::vector<std::unique_ptr<Holder>> _adopted;
};

}  // namespace Modules
