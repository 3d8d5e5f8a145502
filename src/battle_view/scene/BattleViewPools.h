#pragma once
// The painted field's buffer pools for one battle: vertex, texture-coordinate and colour arrays by
// exact length, and vertex and texture-coordinate lists by capacity bucket for area animations.
// The battle screen calls Allocate early in its set-up and Release when its sub-scene goes; every
// use falls between the two. Arrays are reused only at the same length, so rebuilding a mesh whose
// quad count recurs allocates nothing.
//
// The three holders below are what is left to build of the pooled arrays of the battle view: their
// generic base, with SetSize, Release and Array, is BattleCore::PooledArray beside PooledIntArray.

#include "battle_core/backend/BattlePools.h"
#include "foundation/ArrayPool.h"
#include "foundation/ListPool.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <vector>

namespace Modules::BattleView {

class BattleViewPools {
public:
    BattleViewPools() = delete;

    // Five empty pools, replacing any earlier ones (arrays still held by holders stay valid).
    static void Allocate();
    // Drops the pools and everything saved into them.
    static void Release();
    static bool IsAllocated();

    // std::logic_error while the pools are released.
    static Common::ArrayPool<Platform::Engine::Vector2>& Vector2ArrayPool();
    static Common::ArrayPool<Platform::Engine::Vector3>& Vector3ArrayPool();
    static Common::ArrayPool<Platform::Engine::Color>& ColorArrayPool();
    static Common::ListPool<Platform::Engine::Vector2>& Vector2ListPool();
    static Common::ListPool<Platform::Engine::Vector3>& Vector3ListPool();
};

// Destroying a holder drops its array without saving it, so the painted field may go after the
// pools have been released. Resizing or releasing one needs the pools.
class PooledVector2Array final : public BattleCore::PooledArray<Platform::Engine::Vector2> {
protected:
    void Save(std::vector<Platform::Engine::Vector2>&& array) override;
    std::vector<Platform::Engine::Vector2> Get(std::int32_t size) override;
};

class PooledVector3Array final : public BattleCore::PooledArray<Platform::Engine::Vector3> {
protected:
    void Save(std::vector<Platform::Engine::Vector3>&& array) override;
    std::vector<Platform::Engine::Vector3> Get(std::int32_t size) override;
};

class PooledColorArray final : public BattleCore::PooledArray<Platform::Engine::Color> {
protected:
    void Save(std::vector<Platform::Engine::Color>&& array) override;
    std::vector<Platform::Engine::Color> Get(std::int32_t size) override;
};

}  // namespace Modules::BattleView
