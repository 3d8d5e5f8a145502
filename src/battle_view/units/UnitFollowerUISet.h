#pragma once
// The follower display templates of one side and their pools: small, medium and large for units
// by cell size, one for the king and one for forts.

#include "battle_view/units/CardFollowerUIBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Object.h"

#include <memory>
#include <optional>
#include <vector>

namespace Platform::Engine {
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitFollowerUISet {
public:
    // Displays each pool starts with; every pool grows on demand.
    static constexpr int SmallCount = 15;
    static constexpr int MediumCount = 10;
    static constexpr int LargeCount = 5;
    static constexpr int KingCount = 1;
    static constexpr int FortCount = 2;

    enum class Kind { Small, Medium, Large, King, Fort };

    // ---- Content.
    Platform::Engine::ObjectRef<CardFollowerUIBase> Template_S;
    Platform::Engine::ObjectRef<CardFollowerUIBase> Template_M;
    Platform::Engine::ObjectRef<CardFollowerUIBase> Template_L;
    Platform::Engine::ObjectRef<CardFollowerUIBase> Template_King;
    Platform::Engine::ObjectRef<CardFollowerUIBase> Template_Fort;

    UnitFollowerUISet() = default;
    // The templates only: a copy has no pools.
    UnitFollowerUISet(const UnitFollowerUISet& other);
    UnitFollowerUISet& operator=(const UnitFollowerUISet&) = delete;
    void RemapReferences(const Platform::Engine::ReferenceMap& map);

    // Builds the five pools under `parent`; each new display gets SetupInstance(isEnemy).
    void CreatePools(Platform::Engine::Transform* parent, bool isEnemy);
    // The display of a unit: the king's or a fort's, else by the card's cell size (5 or 6 large,
    // 3 medium, 1 small); none for any other size, or before the pools are built.
    CardFollowerUIBase* Get(const BattleCore::UnitStateBase& unitState);
    // Which pool a unit takes from; none for a size without a display.
    static std::optional<Kind> KindOf(const BattleCore::UnitStateBase& unitState);
    // Ends the pools (displays in use are destroyed when they come back) and forgets them.
    void Terminate();

    ComponentPool<CardFollowerUIBase>* Pool(Kind kind) const;

private:
    // Pools that ended stay allocated until the set goes: displays still out point back at them.
    std::unique_ptr<ComponentPool<CardFollowerUIBase>> _pools[5];
    std::vector<std::unique_ptr<ComponentPool<CardFollowerUIBase>>> _ended;
};

}  // namespace Modules::BattleView
