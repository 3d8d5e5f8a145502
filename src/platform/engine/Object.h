#pragma once
// Identity of everything the engine owns (scene objects and components): an instance id and a
// weak handle. A handle names a registry slot and that slot's generation; destroying the object
// bumps the generation, so every handle to it reads as empty from then on. Handles (these, routine
// handles, subscriptions) must not outlive their engine.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Platform::Engine {

class Engine;
class Object;

namespace detail {
// Defined by the engine: the live object in `slot` when its generation still matches.
Object* ResolveObject(const Engine* engine, std::uint32_t slot, std::uint32_t generation);
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Unique for the engine's life, never 0.
    int GetInstanceID() const { return _instanceId; }
    Engine& GetEngine() const { return *_engine; }
    // A destroy was asked for; the object is removed at the end of the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    Object() = default;

private:
    friend class Engine;
    template <class T>
    friend class ObjectRef;

    Engine* _engine = nullptr;
    int _instanceId = 0;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
    bool _destroyRequested = false;
};

// Weak reference to an engine object of type T: empty once the object has been destroyed.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const T* object) {  // NOLINT: implicit, like a pointer
        if (object != nullptr) {
            const Object& o = *object;
            _engine = o._engine;
            _slot = o._slot;
            _generation = o._generation;
        }
    }

    // The object, or null when none was set or it has been destroyed.
    T* Get() const {
        if (_engine == nullptr) {
            return nullptr;
        }
        return static_cast<T*>(detail::ResolveObject(_engine, _slot, _generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ObjectRef(); }

    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        return a._engine == b._engine && a._slot == b._slot && a._generation == b._generation;
    }

private:
    Engine* _engine = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

// Original-to-copy table of one instantiation; components remap their references through it.
class ReferenceMap {
public:
    void Add(const Object* original, Object* copy) { _pairs.emplace_back(original, copy); }
    void Seal() { std::sort(_pairs.begin(), _pairs.end()); }

    // The copy of `original` when it lies inside the copied tree, otherwise `original` itself.
    Object* Map(const Object* original) const {
        auto it = std::lower_bound(_pairs.begin(), _pairs.end(), std::pair<const Object*, Object*>(original, nullptr));
        if (it != _pairs.end() && it->first == original) {
            return it->second;
        }
        return const_cast<Object*>(original);
    }
    template <class T>
    T* Map(T* original) const {
        return original == nullptr ? nullptr : static_cast<T*>(Map(static_cast<const Object*>(original)));
    }
    // References to objects outside the tree (or to destroyed ones) are left as they are.
    template <class T>
    void Remap(ObjectRef<T>& ref) const {
        if (T* target = ref.Get()) {
            ref = ObjectRef<T>(Map(target));
        }
    }
    template <class T>
    void Remap(std::vector<ObjectRef<T>>& refs) const {
        for (auto& r : refs) {
            Remap(r);
        }
    }

private:
    std::vector<std::pair<const Object*, Object*>> _pairs;
};

}  // namespace Platform::Engine
