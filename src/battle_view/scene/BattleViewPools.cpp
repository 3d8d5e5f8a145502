/*
 * Holds the five buffer pools in a single optional, so they exist from Allocate until Release and
 * at no other time. The accessors share one check that throws while the optional is empty. The
 * pooled array holders forward Save and Get to those accessors, looking the pool up afresh on each
 * call instead of storing a reference that Release would leave dangling.
 */
#include "battle_view/scene/BattleViewPools.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

struct Pools {
    Common::ArrayPool<eng::Vector2> vector2Arrays;
    Common::ArrayPool<eng::Vector3> vector3Arrays;
    Common::ArrayPool<eng::Color> colorArrays;
    Common::ListPool<eng::Vector2> vector2Lists;
    Common::ListPool<eng::Vector3> vector3Lists;
};

// Main thread only, like every use of the painted field.
std::optional<Pools>& ThePools() {
    // Built empty on the first call, so nothing here depends on the order in which files
    // initialise their statics.
    static std::optional<Pools> pools;
    return pools;
}

Pools& Allocated() {
    auto& pools = ThePools();
    // Dereferencing an empty optional is undefined behaviour; this turns use outside a battle into
    // an exception.
    if (!pools) {
        throw std::logic_error("the battle view pools are not allocated");
    }
    return *pools;
}

}  // namespace

// emplace destroys the current pools before building new ones, so pool references obtained earlier
// must not be used after it.
void BattleViewPools::Allocate() { ThePools().emplace(); }
void BattleViewPools::Release() { ThePools().reset(); }
bool BattleViewPools::IsAllocated() { return ThePools().has_value(); }

Common::ArrayPool<eng::Vector2>& BattleViewPools::Vector2ArrayPool() { return Allocated().vector2Arrays; }
Common::ArrayPool<eng::Vector3>& BattleViewPools::Vector3ArrayPool() { return Allocated().vector3Arrays; }
Common::ArrayPool<eng::Color>& BattleViewPools::ColorArrayPool() { return Allocated().colorArrays; }
Common::ListPool<eng::Vector2>& BattleViewPools::Vector2ListPool() { return Allocated().vector2Lists; }
Common::ListPool<eng::Vector3>& BattleViewPools::Vector3ListPool() { return Allocated().vector3Lists; }

void PooledVector2Array::Save(std::vector<eng::Vector2>&& array) {
    BattleViewPools::Vector2ArrayPool().Save(std::move(array));
}
std::vector<eng::Vector2> PooledVector2Array::Get(std::int32_t size) {
    return BattleViewPools::Vector2ArrayPool().Get(size);
}

void PooledVector3Array::Save(std::vector<eng::Vector3>&& array) {
    BattleViewPools::Vector3ArrayPool().Save(std::move(array));
}
std::vector<eng::Vector3> PooledVector3Array::Get(std::int32_t size) {
    return BattleViewPools::Vector3ArrayPool().Get(size);
}

void PooledColorArray::Save(std::vector<eng::Color>&& array) { BattleViewPools::ColorArrayPool().Save(std::move(array)); }
std::vector<eng::Color> PooledColorArray::Get(std::int32_t size) { return BattleViewPools::ColorArrayPool().Get(size); }

}  // namespace Modules::BattleView
