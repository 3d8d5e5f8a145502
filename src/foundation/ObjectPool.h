#pragma once
// Free list of reusable objects, last in first out, so the most recently touched memory is handed
// out again and a steady battle allocates nothing once the pool has grown to its working size.
//
// Ownership: the pool owns every object it ever created (std::unique_ptr) until the pool itself is
// destroyed; Get hands out a raw pointer that stays valid for the pool's whole life, and Save puts
// it back on the free list. Objects are never freed one by one, so a pointer saved back early never
// dangles while the pool lives. Not thread-safe: main thread only.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Errors.h"

namespace Modules::Common {

// Objects that reset themselves when they enter and leave a pool.
class IObjectPoolEntity {
public:
    virtual ~IObjectPoolEntity() = default;
    virtual void OnGetFromPool() = 0;
    virtual void OnSaveToPool() = 0;
};

template <class T>
class ObjectPool {
public:
    using CreateAction = std::function<std::unique_ptr<T>()>;
    // isNew is true exactly for an object the pool has just created.
    using Hook = std::function<void(T* obj, bool isNew)>;

    // Pre-creates initialCount objects, each passed to saveHook(obj, true). A positive count without a
    // create function throws NullReferenceError.
    ObjectPool(CreateAction createAction, Hook getHook, Hook saveHook, int initialCount, bool autoAllocation,
               bool strict)
        : _createAction(std::move(createAction)),
          _getHook(std::move(getHook)),
          _saveHook(std::move(saveHook)),
          _autoAllocation(autoAllocation),
          _strictMode(strict) {
        for (int i = 0; i < initialCount; ++i) {
            T* obj = CreateNew();
            if (_saveHook) {
                _saveHook(obj, true);
            }
            _pool.push_back(obj);
        }
    }

    ObjectPool(ObjectPool&&) noexcept = default;
    ObjectPool& operator=(ObjectPool&&) noexcept = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Factories: automatic allocation on, strict mode off.
    static ObjectPool Create(CreateAction createAction, Hook getHook, Hook saveHook, int initialCount) {
        return ObjectPool(std::move(createAction), std::move(getHook), std::move(saveHook), initialCount, true,
                          false);
    }
    // Entity hooks: OnGetFromPool on every Get, OnSaveToPool on every Save and pre-created object.
    static ObjectPool Create(CreateAction createAction, int initialCount)
        requires std::derived_from<T, IObjectPoolEntity>
    {
        return ObjectPool(
            std::move(createAction), [](T* obj, bool) { obj->OnGetFromPool(); },
            [](T* obj, bool) { obj->OnSaveToPool(); }, initialCount, true, false);
    }
    static ObjectPool Create(int initialCount)
        requires std::derived_from<T, IObjectPoolEntity> && std::default_initializable<T>
    {
        return Create([] { return std::make_unique<T>(); }, initialCount);
    }
    // Default construction, no hooks.
    static ObjectPool CreateSimple(int initialCount)
        requires std::default_initializable<T>
    {
        return Create([] { return std::make_unique<T>(); }, Hook{}, Hook{}, initialCount);
    }

    // The most recently saved object, or a new one when the free list is empty and automatic
    // allocation is on (NullReferenceError without a create function); nullptr otherwise.
    T* Get() {
        if (!_pool.empty()) {
            T* obj = _pool.back();
            _pool.pop_back();
            if (_getHook) {
                _getHook(obj, false);
            }
            return obj;
        }
        if (!_autoAllocation) {
            return nullptr;
        }
        T* obj = CreateNew();
        if (_getHook) {
            _getHook(obj, true);
        }
        return obj;
    }

    // Gives back an object taken from this pool, exactly once. nullptr is ignored.
    void Save(T* obj) {
        if (obj == nullptr) {
            return;
        }
        if (_saveHook) {
            _saveHook(obj, false);
        }
        _pool.push_back(obj);
    }

    // Number of free objects.
    int GetCount() const { return static_cast<int>(_pool.size()); }
    // Number of objects the pool has made, free or handed out.
    int CreatedCount() const { return static_cast<int>(_owned.size()); }

    // Recorded for callers that want to know; no operation depends on it.
    void SetStrictMode(bool strict = true) { _strictMode = strict; }
    bool IsStrictMode() const { return _strictMode; }

private:
    T* CreateNew() {
        if (!_createAction) {
            throw NullReferenceError("object pool has no create function");
        }
        std::unique_ptr<T> obj = _createAction();
        if (!obj) {
            throw NullReferenceError("object pool create function returned nothing");
        }
        _owned.push_back(std::move(obj));
        // Room on the free list for every object made, grown with the owner list, so that Save
        // never allocates.
        if (_pool.capacity() < _owned.size()) {
            _pool.reserve(_owned.capacity());
        }
        return _owned.back().get();
    }

    CreateAction _createAction;
    Hook _getHook;
    Hook _saveHook;
    std::vector<T*> _pool;
    std::vector<std::unique_ptr<T>> _owned;
    bool _autoAllocation = true;
    bool _strictMode = false;
};

}  // namespace Modules::Common
