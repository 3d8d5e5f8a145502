#pragma once
// The pools of one battle. The battle owns one BattlePools for its whole life; every back end it
// builds (the battle itself, each recovery re-simulation, a replay) calls Allocate, which gives
// every pooled class a fresh pool, and the battle screen calls Release when it is taken down.
// Objects still held from an earlier back end stay valid and go back into the new pools; storage is
// freed only by Release (or destruction), when nothing of the battle can reach it any more.
//
// A pooled class T takes part by providing a default constructor, a public OnSaveToPool() that
// clears it, a SaveToPool() that gives it back through Pool<T>(), and a CreatePool call in Allocate.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle_interface/BattleObjectPools.h"
#include "foundation/ArrayPool.h"
#include "foundation/ListPool.h"

namespace Modules::BattleCore {

class BattlePools : public BattleInterface::BattleObjectPools {
public:
    // Starts from the high-water marks: a battle runs on pools as large as earlier battles needed.
    BattlePools() { SetStartFromHighWater(true); }
    ~BattlePools() override = default;

    // Replaces every pool of the battle with a fresh one holding its creation count, or as many
    // objects as the largest dropped pool of its kind in this process made, whichever is more.
    void Allocate();
    // Drops every pool and everything they made. No pooled object of the battle may be used after.
    void Release();
    bool IsAllocated() const { return _intArrayPool.has_value(); }

    // Integer arrays by exact length and integer lists by capacity bucket, for the painted field.
    // std::logic_error outside Allocate .. Release.
    Common::ArrayPool<std::int32_t>& IntArrayPool();
    Common::ListPool<std::int32_t>& IntListPool();

    // Decimal text of v. Every int32 text fits the small-string buffer, so labelling numbers each
    // frame allocates nothing; works with or without pools.
    static std::string IntToString(std::int32_t v);

private:
    std::optional<Common::ArrayPool<std::int32_t>> _intArrayPool;
    std::optional<Common::ListPool<std::int32_t>> _intListPool;
};

// Holds one array taken from a pool and swaps it for one of exactly the new length on request: it
// never grows in place and keeps no spare capacity, and an unchanged size keeps array and contents.
template <class T>
class PooledArray {
public:
    virtual ~PooledArray() = default;
    PooledArray() = default;
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;

    bool HasArray() const { return _array.has_value(); }
    // The held array, empty when none is held.
    std::span<T> Array() { return _array ? std::span<T>(*_array) : std::span<T>(); }
    std::span<const T> Array() const { return _array ? std::span<const T>(*_array) : std::span<const T>(); }

    // newSize must be 0 or more (std::invalid_argument otherwise); 0 holds no array.
    void SetSize(std::int32_t newSize) {
        if (newSize < 0) {
            throw std::invalid_argument("array size must not be negative");
        }
        if (_array) {
            if (static_cast<std::int32_t>(_array->size()) == newSize) {
                return;
            }
            Release();
        }
        if (newSize != 0) {
            _array = Get(newSize);
        }
    }

    // Gives the held array back; nothing happens when none is held.
    void Release() {
        if (_array) {
            std::vector<T> array = std::move(*_array);
            _array.reset();
            Save(std::move(array));
        }
    }

protected:
    virtual void Save(std::vector<T>&& array) = 0;
    virtual std::vector<T> Get(std::int32_t size) = 0;

private:
    std::optional<std::vector<T>> _array;
};

// A PooledArray of the battle's integer array pool. It must not outlive the battle's pools.
class PooledIntArray final : public PooledArray<std::int32_t> {
public:
    explicit PooledIntArray(BattlePools& pools) : _pools(&pools) {}

protected:
    void Save(std::vector<std::int32_t>&& array) override { _pools->IntArrayPool().Save(std::move(array)); }
    std::vector<std::int32_t> Get(std::int32_t size) override { return _pools->IntArrayPool().Get(size); }

private:
    BattlePools* _pools;
};

}  // namespace Modules::BattleCore
