/*
 * Sorts units into five kinds and hands each a follower display from that kind's pool. CreatePools
 * has to run before Get can return anything, and Terminate empties the slots, after which Get
 * yields null until the pools are built again. The templates are content and go along with a copy
 * of the set; the pools belong to one set alone.
 */
#include "battle_view/units/UnitFollowerUISet.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "platform/engine/Transform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

UnitFollowerUISet::UnitFollowerUISet(const UnitFollowerUISet& other)
    : Template_S(other.Template_S),
      Template_M(other.Template_M),
      Template_L(other.Template_L),
      Template_King(other.Template_King),
      Template_Fort(other.Template_Fort) {}

void UnitFollowerUISet::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Template_S);
    map.Remap(Template_M);
    map.Remap(Template_L);
    map.Remap(Template_King);
    map.Remap(Template_Fort);
}

void UnitFollowerUISet::CreatePools(eng::Transform* parent, bool isEnemy) {
    auto make = [&](Kind kind, const eng::ObjectRef<CardFollowerUIBase>& templateRef, int count) {
        auto& slot = _pools[static_cast<int>(kind)];
        CardFollowerUIBase* templateDisplay = templateRef.Get();
        // A filled slot is kept, so a second call builds nothing new. A kind without a template
        // gets no pool, and its units get no display.
        if (slot || templateDisplay == nullptr) {
            return;
        }
        // isEnemy is captured by value because the pool keeps the callback and may grow long after
        // this call has returned.
        slot = std::make_unique<ComponentPool<CardFollowerUIBase>>(
            *templateDisplay, [isEnemy](ComponentPool<CardFollowerUIBase>&, CardFollowerUIBase& d) { d.SetupInstance(isEnemy); },
            count, parent);
    };
    make(Kind::Small, Template_S, SmallCount);
    make(Kind::Medium, Template_M, MediumCount);
    make(Kind::Large, Template_L, LargeCount);
    make(Kind::King, Template_King, KingCount);
    make(Kind::Fort, Template_Fort, FortCount);
}

std::optional<UnitFollowerUISet::Kind> UnitFollowerUISet::KindOf(const BattleCore::UnitStateBase& unitState) {
    // Role goes before size: a king or fort gets its own kind whatever its card's cell size.
    if (dynamic_cast<const BattleCore::KingState*>(&unitState) != nullptr) {
        return Kind::King;
    }
    if (dynamic_cast<const BattleCore::FortState*>(&unitState) != nullptr) {
        return Kind::Fort;
    }
    const BattleCore::CardDef* card = unitState.CardDef();
    // A unit without a card counts as size 0 and, like sizes 2 and 4, has no kind.
    switch (card != nullptr ? card->CellSize : 0) {
    case 5:
    case 6:
        return Kind::Large;
    case 3:
        return Kind::Medium;
    case 1:
        return Kind::Small;
    default:
        return std::nullopt;
    }
}

CardFollowerUIBase* UnitFollowerUISet::Get(const BattleCore::UnitStateBase& unitState) {
    const std::optional<Kind> kind = KindOf(unitState);
    ComponentPool<CardFollowerUIBase>* pool = kind ? Pool(*kind) : nullptr;
    return pool != nullptr ? pool->Get() : nullptr;
}

ComponentPool<CardFollowerUIBase>* UnitFollowerUISet::Pool(Kind kind) const { return _pools[static_cast<int>(kind)].get(); }

void UnitFollowerUISet::Terminate() {
    for (auto& pool : _pools) {
        if (pool) {
            pool->Terminate();
            // The move leaves the slot null, which lets CreatePools fill it again.
            _ended.push_back(std::move(pool));
        }
    }
}

}  // namespace Modules::BattleView
