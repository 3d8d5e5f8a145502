#pragma once
// units/: unit views (behaviours, visual states, movement, unit objects, the kinds that differ from
// the plain view, towers included), their factory and pools, sprite sorting and the follower
// displays over units. It may reach scene/ and the field camera; the factory also makes the shot
// and spell views of items/, and a tower's fall tells the point meter of hud/.
//
// Makes the battle screen's unit views and keeps their pools.
//
// Building a model view is slow, so the battle's set-up runs Setup, which spreads the pools over
// frames: the towers of each side first (fixed sizes: 2 "BattleTower" and 1 "MagicTower"), then
// one pool per (unit name, side) in the play estimate's first-insertion order, sized by it, then
// each side's follower displays and the placement timers. A pool's template gets the full set-up
// once; its clones copy it and only bind their own nodes and side. During the battle CreateUnit
// takes a view from the pool of its name and side, or, when there is none (a debug battle pools
// nothing) or a fixed tower pool is empty, makes one outside any pool, which is destroyed when
// its unit leaves. Spell views come from one pool per (unit name, side); a model without a spell
// view of its own gets an EmptySpellBehaviour, which shows nothing. Each unit and spell pool brings
// one item pool per entry of its model's item list, keyed (unit name, item name, side) and sized
// by the pool's count times the entry's NumItem (the towers' by their fixed counts), so a battle's
// shots, bombs, lasers and area items come from pools too. An owner the decks did not name gets
// empty, growing item pools at its first item; in a debug battle items are made outside any pool
// and destroyed when they end.

#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "battle_view/units/UnitFollowerUISet.h"
#include "battle_view/units/UnitObject.h"
#include "battle_view/units/UnitPlacementUI.h"
#include "foundation/Event.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class GameObject;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class BattleManager;
class SpellState;
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleInterface::BackEndMessages {
class CreateItem;
class CreateSpell;
class CreateUnit;
}  // namespace Modules::BattleInterface::BackEndMessages

namespace Modules::BattleView {

class UnitFactory : public Platform::Engine::Cloneable<UnitFactory> {
public:
    static constexpr std::string_view BattleTowerName = "BattleTower";
    static constexpr std::string_view MagicTowerName = "MagicTower";
    // A side's forts and its king: their pools never grow.
    static constexpr int BattleTowerCount = 2;
    static constexpr int MagicTowerCount = 1;
    static constexpr int PlacementTimerCount = 5;
    // A card without a model.
    static constexpr std::string_view EmptyUnitName = "Empty";
    // Card ids whose unit turns to its first facing at once.
    static constexpr std::int32_t RotateForceCardIdA = 4;
    static constexpr std::int32_t RotateForceCardIdB = 12;

    // ---- Content of the sub-scene.
    UnitFollowerUISet playerUnitFollowerUISet;
    UnitFollowerUISet enemyUnitFollowerUISet;
    Platform::Engine::ObjectRef<UnitPlacementUI> placementTimerTemplate;
    // Canvas node of the follower displays and the placement timers.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> unitFollowerUIParent;
    Platform::Engine::ObjectRef<UnitObject> unitObjectTemplate;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> unitObjectParent;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> spellObjectParent;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> itemObjectParent;

    UnitFactory() = default;
    // The content only: a copy has built nothing.
    UnitFactory(const UnitFactory& other);
    ~UnitFactory() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // Builds every pool over frames, for the running battle; a second run does nothing. A step
    // that fails (the loader's ModelLoadError) ends it with SetupError set.
    Platform::Engine::Routine Setup();
    // The view of a created unit, or none before the set-up (or when no model can be had).
    UnitObject* CreateUnit(const BattleInterface::BackEndMessages::CreateUnit& message, BattleCore::UnitStateBase& unitState,
                           bool isReset);
    // The view of a created spell, or none (before the set-up, for "Empty", or when its set-up
    // refuses). `owner` may be none.
    SpellBehaviourBase* CreateSpell(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                                    BattleCore::SpellState& spellState);
    // The owner is the screen's view of the message's owner summon id.
    ItemBehaviourBase* CreateItem(const BattleInterface::BackEndMessages::CreateItem& message);
    // An item a unit view sends by itself, without a creation message.
    ItemBehaviourBase* CreateItem(ICardBehaviour* owner, std::int32_t teamId, std::string_view ownerDevUnitName,
                                  std::string_view itemName, bool isReset) {
        return CreateItem(owner, nullptr, teamId, ownerDevUnitName, itemName, isReset);
    }
    // None as well for an item name the owner's settings do not list (no template to make one of).
    ItemBehaviourBase* CreateItem(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                                  std::int32_t teamId, std::string_view ownerDevUnitName, std::string_view itemName,
                                  bool isReset);
    // A placement timer following `source`, which must be a component; none without a pool.
    UnitPlacementUI* CreateTimer(ITimerBehaviour& source);
    // Ends every pool. Views in use stay until they come back; a view returned to an ended pool
    // is destroyed.
    void Release();

    bool IsSetup() const { return _setup; }
    bool IsSetupRunning() const { return _setupRunning; }
    bool IsDebugMode() const { return _debugMode; }
    const std::string& SetupError() const { return _setupError; }
    // The pool of a unit name and side, or none.
    ComponentPool<UnitObject>* UnitPool(std::string_view name, bool isEnemy) const;
    ComponentPool<SpellBehaviourBase>* SpellPool(std::string_view name, bool isEnemy) const;
    // The item pool of an owner unit name, item name (as its settings list it) and side, or none.
    ComponentPool<ItemBehaviourBase>* ItemPool(std::string_view unitName, std::string_view itemName, bool isEnemy) const;
    std::size_t UnitPoolCount() const { return _unitObjectPools.size(); }
    struct ItemPoolKey {
        std::string UnitName;
        std::string ItemName;
        bool IsEnemy = false;
        bool operator==(const ItemPoolKey&) const = default;
    };
    // Owner names, item names and sides of the item pools in build order.
    std::vector<ItemPoolKey> ItemPoolKeys() const;
    // Names and sides of the unit pools in build order.
    std::vector<std::pair<std::string, bool>> UnitPoolKeys() const;
    UnitFollowerUISet& FollowerUISet(bool isEnemy) { return isEnemy ? enemyUnitFollowerUISet : playerUnitFollowerUISet; }
    ComponentPool<UnitPlacementUI>* PlacementTimerPool() const { return _placementUIPool.get(); }
    // Unit views made outside any pool so far.
    int UnpooledUnitCount() const { return _unpooledUnits; }
    // Item views made outside any pool so far.
    int UnpooledItemCount() const { return _unpooledItems; }
    // Every view a creation gives, as it gives it (the unit's behaviour, the spell or the item
    // view, bound): what a battle shows can be watched without searching the scene.
    Modules::Common::Event<Platform::Engine::Component&> ViewCreated;

protected:
    void OnDestroy() override { Release(); }

private:
    struct UnitPoolEntry {
        std::string Name;
        bool IsEnemy = false;
        std::unique_ptr<ComponentPool<UnitObject>> Pool;
    };

    Platform::Engine::Routine PoolRoutine(BattleCore::BattleManager& manager);
    // Runs one step, recording what it threw.
    bool Guard(const std::function<void()>& step);
    void CreateUnitPool(std::string_view name, bool isEnemy, int count, bool fixedSize);
    // A unit object of the settings' unit with the full set-up, active under the unit parent.
    UnitObject* MakeUnitObject(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings, bool isEnemy);
    bool IsEnemyTeam(std::int32_t teamId) const;
    static Platform::Engine::Transform* TransformOf(const Platform::Engine::ObjectRef<Platform::Engine::GameObject>& object);

    bool _setup = false;
    bool _setupRunning = false;
    bool _debugMode = false;
    std::string _setupError;
    int _unpooledUnits = 0;
    int _unpooledItems = 0;
    struct SpellPoolEntry {
        std::string Name;
        bool IsEnemy = false;
        std::unique_ptr<ComponentPool<SpellBehaviourBase>> Pool;
    };
    void CreateSpellPool(std::string_view name, bool isEnemy, int count);
    // A spell view of the settings' unit with the full set-up, under the spell parent.
    SpellBehaviourBase* MakeSpellView(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings, bool isEnemy);
    struct ItemPoolEntry {
        ItemPoolKey Key;
        std::unique_ptr<ComponentPool<ItemBehaviourBase>> Pool;
    };
    // One pool per item of the unit's model, of count x NumItem views each, growing.
    void CreateItemPools(std::string_view unitName, bool isEnemy, int count);
    ItemBehaviourBase* MakeItemView(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings,
                                    const UnitModels::UnitVisualSettings::ItemSettings& item, bool isEnemy);

    std::vector<UnitPoolEntry> _unitObjectPools;
    std::vector<SpellPoolEntry> _spellObjectPools;
    std::vector<std::unique_ptr<ComponentPool<SpellBehaviourBase>>> _endedSpellPools;
    std::vector<ItemPoolEntry> _itemObjectPools;
    std::vector<std::unique_ptr<ComponentPool<ItemBehaviourBase>>> _endedItemPools;
    std::unique_ptr<ComponentPool<UnitPlacementUI>> _placementUIPool;
    // Ended pools stay allocated until the factory goes: views still out point back at them.
    std::vector<std::unique_ptr<ComponentPool<UnitObject>>> _endedUnitPools;
    std::vector<std::unique_ptr<ComponentPool<UnitPlacementUI>>> _endedTimerPools;
};

}  // namespace Modules::BattleView
