#pragma once
// Free list of reusable objects, last in first out, so the most recently touched memory is handed
// out again and a steady battle allocates nothing once the pool has grown to its working size.
//
// Ownership: the pool owns every object it ever created until the pool itself is destroyed; Get
// hands out a raw pointer that stays valid for the pool's whole life, and Save puts it back on
// the free list. Objects are never freed one by one, so a pointer saved back early never
// dangles while the pool lives. Not thread-safe: main thread only.
// A pool of default-constructed objects keeps them in a few blocks (the pre-created ones in one,
// growth in blocks that double), so that setting up and dropping a pool of many objects costs a
// few allocations. Objects are still constructed one at a time, when the one-by-one pool would
// construct them, and destroyed in creation order: only their addresses differ.

#include <algorithm>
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

    // As the constructor above, with value-initialised objects (as std::make_unique<T>() makes them)
    // kept in blocks.
    static ObjectPool CreateInBlocks(Hook getHook, Hook saveHook, int initialCount, bool autoAllocation, bool strict)
        requires std::default_initializable<T>
    {
        return ObjectPool(std::move(getHook), std::move(saveHook), initialCount, autoAllocation, strict, InBlocks{});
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
        return CreateInBlocks([](T* obj, bool) { obj->OnGetFromPool(); }, [](T* obj, bool) { obj->OnSaveToPool(); },
                              initialCount, true, false);
    }
    // Default construction, no hooks.
    static ObjectPool CreateSimple(int initialCount)
        requires std::default_initializable<T>
    {
        return CreateInBlocks(Hook{}, Hook{}, initialCount, true, false);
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
    int CreatedCount() const { return static_cast<int>(_created); }

    // Recorded for callers that want to know; no operation depends on it.
    void SetStrictMode(bool strict = true) { _strictMode = strict; }
    bool IsStrictMode() const { return _strictMode; }

private:
    struct InBlocks {};

    // Raw room for objects constructed one by one; destroys them in construction order.
    class Block {
    public:
        explicit Block(std::size_t capacity) : _objects(std::allocator<T>().allocate(capacity)), _capacity(capacity) {}
        Block(Block&& other) noexcept
            : _objects(std::exchange(other._objects, nullptr)),
              _capacity(std::exchange(other._capacity, 0)),
              _size(std::exchange(other._size, 0)) {}
        Block& operator=(Block&& other) noexcept {
            if (this != &other) {
                Release();
                _objects = std::exchange(other._objects, nullptr);
                _capacity = std::exchange(other._capacity, 0);
                _size = std::exchange(other._size, 0);
            }
            return *this;
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() { Release(); }

        bool Full() const { return _size == _capacity; }
        // Value-initialises the next object, as std::make_unique<T>() does.
        T* Construct() {
            T* obj = std::construct_at(_objects + _size);
            ++_size;
            return obj;
        }

    private:
        void Release() noexcept {
            if (_objects == nullptr) {
                return;
            }
            for (std::size_t i = 0; i < _size; ++i) {
                std::destroy_at(_objects + i);
            }
            std::allocator<T>().deallocate(_objects, _capacity);
            _objects = nullptr;
        }

        T* _objects = nullptr;
        std::size_t _capacity = 0;
        std::size_t _size = 0;
    };

    ObjectPool(Hook getHook, Hook saveHook, int initialCount, bool autoAllocation, bool strict, InBlocks)
        : _getHook(std::move(getHook)),
          _saveHook(std::move(saveHook)),
          _inBlocks(true),
          _autoAllocation(autoAllocation),
          _strictMode(strict) {
        if (initialCount > 0) {
            _blocks.emplace_back(static_cast<std::size_t>(initialCount));
            _pool.reserve(static_cast<std::size_t>(initialCount));
        }
        for (int i = 0; i < initialCount; ++i) {
            T* obj = CreateNew();
            if (_saveHook) {
                _saveHook(obj, true);
            }
            _pool.push_back(obj);
        }
    }

    T* CreateNew() {
        T* made = nullptr;
        if (_inBlocks) {
            if (_blocks.empty() || _blocks.back().Full()) {
                // Doubles the room, so growth costs a few allocations.
                _blocks.emplace_back(std::max(MinBlockSize, _created));
            }
            made = _blocks.back().Construct();
        } else {
            if (!_createAction) {
                throw NullReferenceError("object pool has no create function");
            }
            std::unique_ptr<T> obj = _createAction();
            if (!obj) {
                throw NullReferenceError("object pool create function returned nothing");
            }
            _owned.push_back(std::move(obj));
            made = _owned.back().get();
        }
        ++_created;
        // Room on the free list for every object made, grown ahead, so that Save never allocates.
        if (_pool.capacity() < _created) {
            _pool.reserve(2 * _created);
        }
        return made;
    }

    static constexpr std::size_t MinBlockSize = 8;

    CreateAction _createAction;
    Hook _getHook;
    Hook _saveHook;
    std::vector<T*> _pool;
    std::vector<std::unique_ptr<T>> _owned;
    // Blocks after the one-by-one objects: a pool uses only one of the two.
    std::vector<Block> _blocks;
    std::size_t _created = 0;
    bool _inBlocks = false;
    bool _autoAllocation = true;
    bool _strictMode = false;
};

}  // namespace Modules::Common
