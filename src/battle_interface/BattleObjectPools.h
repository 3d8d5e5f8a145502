#pragma once
// The object pools of one battle, by pooled class, plus the battle's message sequence counter.
//
// Every pooled battle class (states, actions, movement algorithms, back-end messages) takes its
// objects from the pool registered here for its type, so several battles can run side by side in
// one process. A pool owns every object it ever made. Creating the pool of a type again replaces
// it with a fresh one, but the old pool's objects stay alive until ClearPools: objects still held
// from the previous back end may be given back later, and they then join the new pool. Nothing is
// freed while an object of the battle can still be reached; ClearPools frees everything at once,
// so every handle must be gone before it runs. Main thread only: nothing here is locked.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/ObjectPool.h"

namespace Modules::BattleInterface {

// Deleter that gives a pooled object back through its own SaveToPool.
struct ReturnToPool {
    template <class T>
    void operator()(T* object) const {
        object->SaveToPool();
    }
};

// Handle on a pooled object: dropping it gives the object back, so nothing is returned twice or lost.
template <class T>
using PooledPtr = std::unique_ptr<T, ReturnToPool>;

namespace Detail {

std::int32_t NextPoolTypeId();

// Dense id per pooled type, the index of its pool in a registry.
template <class T>
std::int32_t PoolTypeId() {
    static const std::int32_t id = NextPoolTypeId();
    return id;
}

// The most objects any dropped pool of T made in this process.
template <class T>
std::atomic<std::int32_t>& PoolHighWater() {
    static std::atomic<std::int32_t> count{0};
    return count;
}

inline void RaiseTo(std::atomic<std::int32_t>& value, std::int32_t candidate) {
    std::int32_t current = value.load(std::memory_order_relaxed);
    while (current < candidate && !value.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
    }
}

}  // namespace Detail

class BattleObjectPools {
public:
    BattleObjectPools() = default;
    // Pooled objects point back at their registry.
    BattleObjectPools(const BattleObjectPools&) = delete;
    BattleObjectPools& operator=(const BattleObjectPools&) = delete;
    virtual ~BattleObjectPools() = default;

    // A fresh pool of T with initialCount objects made up front, each cleared by its OnSaveToPool;
    // it grows on demand. T needs a default constructor and a public OnSaveToPool(). With
    // StartFromHighWater, it starts with as many objects as the largest earlier pool of T made.
    template <class T>
    Common::ObjectPool<T>& CreatePool(std::int32_t initialCount) {
        if (_startFromHighWater) {
            initialCount = std::max(initialCount, Detail::PoolHighWater<T>().load(std::memory_order_relaxed));
        }
        std::size_t index = Index<T>();
        if (_byType.size() <= index) {
            _byType.resize(index + 1);
        }
        auto holder = std::make_unique<Holder<T>>(initialCount);
        Common::ObjectPool<T>& pool = holder->pool;
        if (_byType[index]) {
            _retired.push_back(std::move(_byType[index]));
        } else {
            ++_poolCount;
        }
        _byType[index] = std::move(holder);
        return pool;
    }

    // The pool of T, or nullptr outside its CreatePool .. ClearPools.
    template <class T>
    Common::ObjectPool<T>* FindPool() {
        std::size_t index = Index<T>();
        if (index >= _byType.size() || !_byType[index]) {
            return nullptr;
        }
        return &static_cast<Holder<T>*>(_byType[index].get())->pool;
    }

    // The pool of T; std::logic_error when none is allocated.
    template <class T>
    Common::ObjectPool<T>& Pool() {
        Common::ObjectPool<T>* pool = FindPool<T>();
        if (pool == nullptr) {
            throw std::logic_error(std::string("no battle pool allocated for ") + typeid(T).name());
        }
        return *pool;
    }

    // Drops every pool together with every object any of them made.
    void ClearPools() {
        _byType.clear();
        _retired.clear();
        _poolCount = 0;
    }

    // Number of types that have a pool.
    std::int32_t PoolCount() const { return _poolCount; }

    // Every pool records how many objects it made when it is dropped. A registry that starts from
    // that high-water mark lets a process's later battles begin with the pools the earlier ones
    // grew, so that they allocate nothing while they run.
    void SetStartFromHighWater(bool on) { _startFromHighWater = on; }

    // The sequence counter of the battle's messages: every message takes the next value.
    void ResetSeqId(std::int32_t initialValue) { _curSeqId = initialValue; }
    std::int32_t AllocateSeqId() {
        std::int32_t id = _curSeqId;
        _curSeqId = static_cast<std::int32_t>(static_cast<std::uint32_t>(_curSeqId) + 1u);
        return id;
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };

    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(std::int32_t initialCount)
            : pool(Common::ObjectPool<T>::CreateInBlocks({}, [](T* obj, bool) { obj->OnSaveToPool(); }, initialCount,
                                                         true, true)) {}
        ~Holder() override { Detail::RaiseTo(Detail::PoolHighWater<T>(), pool.CreatedCount()); }
        Common::ObjectPool<T> pool;
    };

    template <class T>
    static std::size_t Index() {
        return static_cast<std::size_t>(Detail::PoolTypeId<T>());
    }

    std::vector<std::unique_ptr<HolderBase>> _byType;
    // Replaced pools, kept until ClearPools because their objects may still be held.
    std::vector<std::unique_ptr<HolderBase>> _retired;
    std::int32_t _poolCount = 0;
    std::int32_t _curSeqId = 0;
    bool _startFromHighWater = false;
};

}  // namespace Modules::BattleInterface
