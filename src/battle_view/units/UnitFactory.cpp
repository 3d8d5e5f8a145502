/*
 * Builds and hands out the battle's unit, spell, item and timer views. Setup runs once as a
 * coroutine: it sizes the model pools from the players' play estimate, then adds the follower
 * displays and placement timers, pausing a frame between steps. Later each creation message is
 * resolved to a side and a model name, a view is taken from the matching pool or built on the
 * spot, bound to its state, and announced through ViewCreated. Pools are found by linear search on
 * name and side, and the Create...Pool methods check that search first, so a key gets one pool.
 * Release ends the pools but keeps their objects allocated.
 */
#include "battle_view/units/UnitFactory.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitPoolEstimate.h"
#include "foundation/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/ModelLoader.h"

#include <exception>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleCore::BattleManager;
using UnitModels::ModelLoader;

// Flags, counters, pools and ViewCreated listeners are left at their defaults, so a copy needs its
// own Setup before it can create views. A new content member has to be added both here and in
// RemapReferences.
UnitFactory::UnitFactory(const UnitFactory& other)
    : Cloneable(other),
      playerUnitFollowerUISet(other.playerUnitFollowerUISet),
      enemyUnitFollowerUISet(other.enemyUnitFollowerUISet),
      placementTimerTemplate(other.placementTimerTemplate),
      unitFollowerUIParent(other.unitFollowerUIParent),
      unitObjectTemplate(other.unitObjectTemplate),
      unitObjectParent(other.unitObjectParent),
      spellObjectParent(other.spellObjectParent),
      itemObjectParent(other.itemObjectParent) {}

UnitFactory::~UnitFactory() = default;

// The copy constructor takes over the source's references as they are; this passes each of them
// through the map, the ones inside the two follower sets included.
void UnitFactory::RemapReferences(const eng::ReferenceMap& map) {
    playerUnitFollowerUISet.RemapReferences(map);
    enemyUnitFollowerUISet.RemapReferences(map);
    map.Remap(placementTimerTemplate);
    map.Remap(unitFollowerUIParent);
    map.Remap(unitObjectTemplate);
    map.Remap(unitObjectParent);
    map.Remap(spellObjectParent);
    map.Remap(itemObjectParent);
}

// An empty reference gives a null parent instead of a failure, and callers pass that on as it is.
eng::Transform* UnitFactory::TransformOf(const eng::ObjectRef<eng::GameObject>& object) {
    eng::GameObject* o = object.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

// Without a battle manager each team counts as the player's own side. With one, any team other
// than MyTeamId is the enemy.
bool UnitFactory::IsEnemyTeam(std::int32_t teamId) const {
    BattleManager* manager = BattleManager::Instance();
    return manager != nullptr && teamId != manager->MyTeamId();
}

// Returns false after a std::exception; anything else thrown passes through. PoolRoutine has no
// result of its own, so the text kept in _setupError is how Setup learns that a step failed.
bool UnitFactory::Guard(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        _setupError = error.what();
        Common::Log::Error(std::string("unit factory set-up failed: ") + error.what());
    }
    return false;
}

eng::Routine UnitFactory::Setup() {
    if (_setup) {
        co_return;
    }
    // Set before any pool exists: a second call returns at once even while the first is still
    // waiting for a frame, and the Create methods already work during the build, making views
    // outside the pools where none is ready. It also stays set after a failure, so Setup is not
    // tried again.
    _setup = true;
    _setupRunning = true;
    BattleManager* manager = BattleManager::Instance();
    _debugMode = manager != nullptr && manager->BattleType() == BattleCore::BattleCoreConstants::BattleType::Debug;
    // A debug battle skips the model pools but still gets the follower displays and timers below.
    if (!_debugMode && manager != nullptr) {
        co_await PoolRoutine(*manager);
        // A failed step ends the whole set-up here, so neither follower displays nor placement
        // timers are built. The running flag has to be cleared on this way out too.
        if (!_setupError.empty()) {
            _setupRunning = false;
            co_return;
        }
    }
    playerUnitFollowerUISet.CreatePools(TransformOf(unitFollowerUIParent), false);
    co_await eng::NextFrame{};
    enemyUnitFollowerUISet.CreatePools(TransformOf(unitFollowerUIParent), true);
    co_await eng::NextFrame{};
    // Without a template there is no pool, and CreateTimer then returns none.
    if (UnitPlacementUI* timer = placementTimerTemplate.Get(); timer != nullptr && !_placementUIPool) {
        _placementUIPool =
            std::make_unique<ComponentPool<UnitPlacementUI>>(*timer, nullptr, PlacementTimerCount, TransformOf(unitFollowerUIParent));
    }
    _setupRunning = false;
}

// The estimate lives in the coroutine's frame, so the entries used by the loops stay valid across
// the frame waits. It is filled completely before the first wait. The manager must have a back end
// by now, as the pointer is dereferenced without a check.
eng::Routine UnitFactory::PoolRoutine(BattleManager& manager) {
    UnitPoolEstimate estimate;
    BattleCore::BackEnd& backEnd = *manager.GetBackEnd();
    for (std::size_t p = 0; p < backEnd.PlayerCount(); ++p) {
        BattleCore::PlayerInfo& player = backEnd.Player(p);
        estimate.AddPlayer(player, player.TeamId != manager.MyTeamId());
    }
    // The towers first, one side a frame, the enemy's first.
    for (const bool isEnemy : {true, false}) {
        // Building the towers first also settles their size: should the estimate name a tower
        // again, CreateUnitPool finds the existing pool and leaves it fixed.
        if (!Guard([this, isEnemy] {
                CreateUnitPool(BattleTowerName, isEnemy, BattleTowerCount, true);
                CreateItemPools(BattleTowerName, isEnemy, BattleTowerCount);
                CreateUnitPool(MagicTowerName, isEnemy, MagicTowerCount, true);
                CreateItemPools(MagicTowerName, isEnemy, MagicTowerCount);
            })) {
            co_return;
        }
        co_await eng::NextFrame{};
    }
    // One estimate entry a frame, its unit pool and item pools together. When a step fails, the
    // pools built up to then stay in the lists.
    for (const UnitPoolEstimate::Entry& entry : estimate.Units()) {
        if (!Guard([this, &entry] {
                CreateUnitPool(entry.Name, entry.IsEnemy, entry.Total, false);
                CreateItemPools(entry.Name, entry.IsEnemy, entry.Total);
            })) {
            co_return;
        }
        co_await eng::NextFrame{};
    }
    // Item pools are keyed by model name without regard to unit or spell, so a name already
    // handled above keeps the item pools it has, at their first size.
    for (const UnitPoolEstimate::Entry& entry : estimate.Spells()) {
        if (!Guard([this, &entry] {
                CreateSpellPool(entry.Name, entry.IsEnemy, entry.Total);
                CreateItemPools(entry.Name, entry.IsEnemy, entry.Total);
            })) {
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

// Returns without a pool when the settings or the unit template cannot be had; that is no error,
// and CreateUnit later tries to make the view by itself.
void UnitFactory::CreateUnitPool(std::string_view name, bool isEnemy, int count, bool fixedSize) {
    // The preload skips these too: there is no model to pool.
    if (name.empty() || name == EmptyUnitName || UnitPool(name, isEnemy) != nullptr) {
        return;
    }
    const std::shared_ptr<UnitModels::UnitVisualSettings> settings = ModelLoader::GetUnitVisualSettings(name);
    UnitObject* templateObject = settings ? MakeUnitObject(settings, isEnemy) : nullptr;
    if (templateObject == nullptr) {
        return;
    }
    // A fixed pool takes its template in as one of its views, so it holds exactly `count`.
    const int clones = fixedSize ? count - 1 : count;
    // For example, 2 forts give 1 clone plus the template, and 1 king gives 0 clones plus the
    // template; an estimate of 3 gives 3 clones. The side is captured by value because the pool
    // uses the callback after this call has returned.
    auto pool = std::make_unique<ComponentPool<UnitObject>>(
        *templateObject, [isEnemy](ComponentPool<UnitObject>&, UnitObject& o) { o.SetupInstance(isEnemy); },
        clones < 0 ? 0 : clones, TransformOf(unitObjectParent), std::string(name), !fixedSize);
    _unitObjectPools.push_back({std::string(name), isEnemy, std::move(pool)});
}

// Accepts null settings, so callers can pass the loader's result straight in. SetupCopyable
// prepares what clones take over from a template, and SetupInstance then binds what belongs to
// this one object; pool clones go through the second step alone.
UnitObject* UnitFactory::MakeUnitObject(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings, bool isEnemy) {
    UnitObject* templateObject = unitObjectTemplate.Get();
    if (templateObject == nullptr || !settings) {
        return nullptr;
    }
    UnitObject& object = GetEngine().Instantiate(*templateObject, TransformOf(unitObjectParent));
    object.GetGameObject().SetName(settings->UnitName);
    object.GetGameObject().SetActive(true);
    object.SetupCopyable(settings, isEnemy);
    object.SetupInstance(isEnemy);
    return &object;
}

// Names must match exactly. After Release the list is empty, so this finds nothing.
ComponentPool<UnitObject>* UnitFactory::UnitPool(std::string_view name, bool isEnemy) const {
    for (const UnitPoolEntry& entry : _unitObjectPools) {
        if (entry.IsEnemy == isEnemy && entry.Name == name) {
            return entry.Pool.get();
        }
    }
    return nullptr;
}

std::vector<std::pair<std::string, bool>> UnitFactory::UnitPoolKeys() const {
    std::vector<std::pair<std::string, bool>> keys;
    for (const UnitPoolEntry& entry : _unitObjectPools) {
        keys.emplace_back(entry.Name, entry.IsEnemy);
    }
    return keys;
}

// Works in a fixed order: get an object, place it, bind the unit's state, attach the follower
// display and timer, then announce it. The result is none when no model can be made or the object
// has no behaviour.
UnitObject* UnitFactory::CreateUnit(const msg::CreateUnit& message, BattleCore::UnitStateBase& unitState, bool isReset) {
    if (!_setup) {
        return nullptr;
    }
    const std::string& name = message.DevUnitName();
    const bool isEnemy = IsEnemyTeam(message.TeamId());
    UnitObject* object = nullptr;
    if (ComponentPool<UnitObject>* pool = UnitPool(name, isEnemy)) {
        object = pool->Get();
    }
    if (object == nullptr) {
        // No pool, or a fixed tower pool already spent (a third fort, a second king of one side):
        // a view outside any pool, destroyed when its unit leaves.
        object = MakeUnitObject(ModelLoader::GetUnitVisualSettings(name), isEnemy);
        if (object == nullptr) {
            return nullptr;
        }
        ++_unpooledUnits;
    }
    // An object without a behaviour cannot show a unit, so it is given back rather than left in
    // the scene.
    UnitBehaviourBase* view = object->UnitBehaviour();
    if (view == nullptr) {
        object->SaveToPool();
        return nullptr;
    }
    // At its cell's centre; the view's own unit set-up may place it within the cell.
    if (BattleScene* scene = BattleScene::InstanceNoWarn(); scene != nullptr && scene->GetPositionConverter() != nullptr) {
        object->RootTrns()->SetPosition(scene->GetPositionConverter()->ToWorldPosition(message.Position(), {0, 0}));
    }
    view->Setup(message.SummonId(), message.TeamId(), message.PlayerId(), isEnemy, name);
    view->SetupUnitState(&unitState, isReset);
    const BattleCore::CardDef* card = unitState.CardDef();
    // Cards 4 and 12 ask the animator to make its next rotation a forced one; a unit without a
    // card definition or an animator skips this.
    if (card != nullptr && (card->CardId == RotateForceCardIdA || card->CardId == RotateForceCardIdB)) {
        if (UnitModels::UnitAnimator* animator = object->Animator()) {
            animator->SetRotateForceNext();
        }
    }
    // A unit of a size without a display goes without one.
    CardFollowerUIBase* followerUI = FollowerUISet(isEnemy).Get(unitState);
    // The display is bound to the view before the view receives it. SetupFollowerUI is called with
    // null too, so the view is told when it has no display.
    if (followerUI != nullptr) {
        followerUI->SetupBehaviour(view);
    }
    view->SetupFollowerUI(followerUI);
    // Only units with group id 0 whose state asks for a timer get one. If no timer can be had, the
    // unit is still created.
    if (message.GroupId() == 0 && unitState.ShowTimer()) {
        CreateTimer(*object);
    }
    // Raised last, so listeners receive a view that already has its state, display and timer.
    ViewCreated.Invoke(*view);
    return object;
}

// Unlike unit pools there is no fixed form: the template stays apart from the `count` clones and
// the pool may grow.
void UnitFactory::CreateSpellPool(std::string_view name, bool isEnemy, int count) {
    if (name.empty() || name == EmptyUnitName || SpellPool(name, isEnemy) != nullptr) {
        return;
    }
    const std::shared_ptr<UnitModels::UnitVisualSettings> settings = ModelLoader::GetUnitVisualSettings(name);
    SpellBehaviourBase* templateView = settings ? MakeSpellView(settings, isEnemy) : nullptr;
    if (templateView == nullptr) {
        return;
    }
    auto pool = std::make_unique<ComponentPool<SpellBehaviourBase>>(
        *templateView, [isEnemy](ComponentPool<SpellBehaviourBase>&, SpellBehaviourBase& v) { v.SetupInstance(isEnemy); },
        count < 0 ? 0 : count, TransformOf(spellObjectParent), std::string(name), true);
    _spellObjectPools.push_back({std::string(name), isEnemy, std::move(pool)});
}

// The loaded model itself becomes the view's object, with no wrapper template as units have.
SpellBehaviourBase* UnitFactory::MakeSpellView(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings, bool isEnemy) {
    if (!settings) {
        return nullptr;
    }
    eng::GameObject* model = ModelLoader::Instantiate(settings->UnitName, isEnemy, TransformOf(spellObjectParent), true);
    if (model == nullptr) {
        return nullptr;
    }
    SpellBehaviourBase* view = model->GetComponent<SpellBehaviourBase>();
    // Clones are made from a SpellBehaviourBase, so a model lacking one is given the empty kind
    // here; that way it can be pooled and bound like the others.
    if (view == nullptr) {
        view = &model->AddComponent<EmptySpellBehaviour>();
    }
    view->SetupCopyable(settings, isEnemy);
    view->SetupInstance(isEnemy);
    return view;
}

ComponentPool<SpellBehaviourBase>* UnitFactory::SpellPool(std::string_view name, bool isEnemy) const {
    for (const SpellPoolEntry& entry : _spellObjectPools) {
        if (entry.IsEnemy == isEnemy && entry.Name == name) {
            return entry.Pool.get();
        }
    }
    return nullptr;
}

SpellBehaviourBase* UnitFactory::CreateSpell(ICardBehaviour* owner, const msg::CreateSpell& message,
                                             BattleCore::SpellState& spellState) {
    // The name "Empty" is turned away before any pool or loader lookup.
    if (!_setup || message.DevUnitName() == EmptyUnitName) {
        return nullptr;
    }
    const bool isEnemy = IsEnemyTeam(message.TeamId());
    SpellBehaviourBase* view = nullptr;
    if (ComponentPool<SpellBehaviourBase>* pool = SpellPool(message.DevUnitName(), isEnemy)) {
        view = pool->Get();
    }
    // Reached without a pool or when the pool gives nothing. Spells made this way are not counted,
    // unlike units and items.
    if (view == nullptr) {
        view = MakeSpellView(ModelLoader::GetUnitVisualSettings(message.DevUnitName()), isEnemy);
        if (view == nullptr) {
            return nullptr;
        }
    }
    if (!view->SetupSpellState(owner, message, false)) {
        return nullptr;
    }
    // The spell state is read just for this choice: a spell generated by a death gets a placement
    // timer, and one without a core gets none.
    const BattleCore::CardStateCore* core = spellState.Core();
    if (core != nullptr && core->CardGeneratedType == BattleCore::BattleCoreConstants::CardGeneratedType::Death) {
        CreateTimer(*view);
    }
    ViewCreated.Invoke(*view);
    return view;
}

ItemBehaviourBase* UnitFactory::CreateItem(const msg::CreateItem& message) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    ICardBehaviour* owner = scene != nullptr ? scene->FindCardBehaviour(message.OwnerSummonId()) : nullptr;
    // The -1 and the empty names are placeholders; the full overload replaces them with the
    // message's values. The owner may be null when the scene or its view is not found.
    return CreateItem(owner, &message, -1, {}, {}, false);
}

// An item that has no behaviour, already has a pool or yields no view is passed over, and the rest
// of the list still gets its pools.
void UnitFactory::CreateItemPools(std::string_view unitName, bool isEnemy, int count) {
    if (unitName.empty() || unitName == EmptyUnitName) {
        return;
    }
    const std::shared_ptr<UnitModels::UnitVisualSettings> settings = ModelLoader::GetUnitVisualSettings(unitName);
    if (!settings) {
        return;
    }
    for (const UnitModels::UnitVisualSettings::ItemSettings& item : settings->ItemSettingsList) {
        if (!item.Behaviour || ItemPool(settings->UnitName, item.Name, isEnemy) != nullptr) {
            continue;
        }
        ItemBehaviourBase* templateView = MakeItemView(settings, item, isEnemy);
        if (templateView == nullptr) {
            continue;
        }
        // With 2 forts and a NumItem of 3 this makes 6 views. A count of 0 gives an empty pool,
        // though its template is still built above, so even that costs one model per listed item.
        const int views = count * item.NumItem;
        auto pool = std::make_unique<ComponentPool<ItemBehaviourBase>>(
            *templateView, [isEnemy](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(isEnemy); },
            views < 0 ? 0 : views, TransformOf(itemObjectParent), item.Name, true);
        _itemObjectPools.push_back({{settings->UnitName, item.Name, isEnemy}, std::move(pool)});
    }
}

ComponentPool<ItemBehaviourBase>* UnitFactory::ItemPool(std::string_view unitName, std::string_view itemName,
                                                        bool isEnemy) const {
    for (const ItemPoolEntry& entry : _itemObjectPools) {
        if (entry.Key.IsEnemy == isEnemy && entry.Key.UnitName == unitName && entry.Key.ItemName == itemName) {
            return entry.Pool.get();
        }
    }
    return nullptr;
}

std::vector<UnitFactory::ItemPoolKey> UnitFactory::ItemPoolKeys() const {
    std::vector<ItemPoolKey> keys;
    for (const ItemPoolEntry& entry : _itemObjectPools) {
        keys.push_back(entry.Key);
    }
    return keys;
}

// The settings point at a behaviour inside the model. Its game object is what gets instantiated,
// and the view is then looked up on the new copy, not on the original.
ItemBehaviourBase* UnitFactory::MakeItemView(const std::shared_ptr<UnitModels::UnitVisualSettings>& settings,
                                             const UnitModels::UnitVisualSettings::ItemSettings& item, bool isEnemy) {
    const eng::Component* behaviour = item.Behaviour.Get();
    if (behaviour == nullptr) {
        return nullptr;
    }
    eng::GameObject* object =
        ModelLoader::Instantiate(settings->UnitName, behaviour->GetGameObject(), isEnemy, TransformOf(itemObjectParent), true);
    ItemBehaviourBase* view = object != nullptr ? object->GetComponent<ItemBehaviourBase>() : nullptr;
    if (view == nullptr) {
        // The copy is of no use without an item view, so it is destroyed here instead of staying
        // under the item parent.
        if (object != nullptr) {
            GetEngine().Destroy(*object);
        }
        return nullptr;
    }
    object->SetActive(true);
    view->SetupCopyable(settings, isEnemy);
    view->SetupInstance(isEnemy);
    return view;
}

// The common end of both ways to create an item. With a message, its name, owner unit and team
// replace the arguments; without one, the arguments count.
ItemBehaviourBase* UnitFactory::CreateItem(ICardBehaviour* owner, const msg::CreateItem* message, std::int32_t teamId,
                                           std::string_view ownerDevUnitName, std::string_view itemName, bool isReset) {
    if (!_setup) {
        return nullptr;
    }
    if (message != nullptr) {
        itemName = message->Name();
        ownerDevUnitName = message->OwnerDevUnitName();
        teamId = message->TeamId();
    }
    const std::shared_ptr<UnitModels::UnitVisualSettings> settings = ModelLoader::GetUnitVisualSettings(ownerDevUnitName);
    if (!settings) {
        return nullptr;
    }
    // An item the owner's settings do not list has no template to make a view of.
    const UnitModels::UnitVisualSettings::ItemSettings* item = settings->GetItemSettings(itemName);
    if (item == nullptr || !item->Behaviour) {
        return nullptr;
    }
    const bool isEnemy = IsEnemyTeam(teamId);
    // Keyed by the settings' own spelling of the item, which the lookup above found.
    ItemBehaviourBase* view = nullptr;
    ComponentPool<ItemBehaviourBase>* pool = ItemPool(settings->UnitName, item->Name, isEnemy);
    // Runs for the first such item of an owner; later ones find the pool by its key. If no
    // template can be made the pool stays null, and the view is tried once more outside a pool
    // below. Debug battles skip this and always go that way.
    if (pool == nullptr && !_debugMode) {
        // An owner the decks did not name (a generated unit, a card played from outside the
        // deck): its pools start empty and grow, so its shots stop costing a model each.
        CreateItemPools(settings->UnitName, isEnemy, 0);
        pool = ItemPool(settings->UnitName, item->Name, isEnemy);
    }
    if (pool != nullptr) {
        view = pool->Get();
    }
    if (view == nullptr) {
        view = MakeItemView(settings, *item, isEnemy);
        if (view == nullptr) {
            return nullptr;
        }
        // Counted after the null check, so failed attempts do not show up in the number.
        ++_unpooledItems;
    }
    if (!view->SetupItemState(owner, message, isReset)) {
        return nullptr;
    }
    ViewCreated.Invoke(*view);
    return view;
}

// Gives none until Setup has reached its last step, and again after Release. Callers here ignore
// the result, so a missing timer does not stop a view from being created.
UnitPlacementUI* UnitFactory::CreateTimer(ITimerBehaviour& source) {
    UnitPlacementUI* timer = _placementUIPool ? _placementUIPool->Get() : nullptr;
    if (timer != nullptr) {
        timer->SetupBehaviour(source);
    }
    return timer;
}

// Each pool is terminated while still listed, then moved to the ended lists so that its address
// stays valid for views still out. OnDestroy calls this as well; after an earlier call the lists
// are empty and only the follower sets are terminated again. _setup stays set, so a later Setup
// builds nothing.
void UnitFactory::Release() {
    for (UnitPoolEntry& entry : _unitObjectPools) {
        entry.Pool->Terminate();
        _endedUnitPools.push_back(std::move(entry.Pool));
    }
    _unitObjectPools.clear();
    for (SpellPoolEntry& entry : _spellObjectPools) {
        entry.Pool->Terminate();
        _endedSpellPools.push_back(std::move(entry.Pool));
    }
    _spellObjectPools.clear();
    for (ItemPoolEntry& entry : _itemObjectPools) {
        entry.Pool->Terminate();
        _endedItemPools.push_back(std::move(entry.Pool));
    }
    _itemObjectPools.clear();
    playerUnitFollowerUISet.Terminate();
    enemyUnitFollowerUISet.Terminate();
    if (_placementUIPool) {
        _placementUIPool->Terminate();
        // Moving leaves _placementUIPool null, which is what CreateTimer and a repeated Release
        // test for.
        _endedTimerPools.push_back(std::move(_placementUIPool));
    }
}

}  // namespace Modules::BattleView
