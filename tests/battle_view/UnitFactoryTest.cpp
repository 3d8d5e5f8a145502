#include "BattleSceneFixture.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/units/CardFollowerUIBase.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/units/UnitFactory.h"
#include "battle_view/units/UnitObject.h"
#include "battle_view/units/UnitPlacementUI.h"
#include "battle_view/units/UnitPoolEstimate.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleView::CardFollowerUIBase;
using Modules::BattleView::UnitFactory;
using Modules::BattleView::UnitFollowerUISet;
using Modules::BattleView::UnitObject;
using Kind = UnitFollowerUISet::Kind;

// Frames a death may take to play out.
constexpr int DeathFrameCap = 2000;

UnitObject* ObjectOf(const UnitBehaviourBase& view) { return dynamic_cast<UnitObject*>(view.UnitObject()); }
CardFollowerUIBase* DisplayOf(const UnitBehaviourBase& view) { return dynamic_cast<CardFollowerUIBase*>(view.FollowerUI()); }

class UnitFactoryTest : public BattleSceneFixture {
protected:
    UnitFactory& Factory() { return *screen->unitFactory; }
    Modules::BattleInterface::BattleObjectPools& P() { return manager->Pools(); }
    bool IsEnemy(const core::UnitStateBase& state) const { return state.Core()->TeamId != manager->MyTeamId(); }

    // The live states of the back end that pass `keep`.
    template <class Keep>
    std::vector<core::UnitStateBase*> States(Keep keep) {
        std::vector<core::UnitStateBase*> found;
        for (core::UnitStateBase* state : manager->GetBackEnd()->UnitList()) {
            if (state != nullptr && state->IsAlive() && keep(*state)) {
                found.push_back(state);
            }
        }
        return found;
    }
    // A creation message for an existing unit under another model name.
    Modules::BattleInterface::PooledPtr<msg::CreateUnit> CreationOf(const core::UnitStateBase& state, std::string_view unitName,
                                                                    std::int32_t groupId = 1) {
        return msg::CreateUnit::Create(P(), 1, -1, state.SummonId(), groupId, 0, state.Core()->TeamId, "Test", unitName,
                                       state.Position());
    }
    // Runs the battle until a moving unit of no special kind is alive.
    core::UnitStateBase* FirstMovingUnit() {
        for (int i = 0; i < 3000; ++i) {
            Frame();
            auto moving = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::MovableUnitState*>(&s) != nullptr; });
            if (!moving.empty()) {
                return moving.front();
            }
        }
        return nullptr;
    }
};

TEST_F(UnitFactoryTest, TheSetupPoolsTheTowersFixedTheDecksByTheEstimateAndTheDisplaysOfBothSides) {
    for (const int players : {2, 4}) {
        SCOPED_TRACE(players);
        screen = nullptr;
        startCalls = 0;
        BattleSetupOptions options;
        options.Players = players;
        options.Seed = 7;
        LoadAndSetup(options, false);
        if (HasFatalFailure()) {
            return;
        }
        UnitFactory& factory = Factory();
        EXPECT_TRUE(factory.IsSetup());
        EXPECT_FALSE(factory.IsSetupRunning());
        EXPECT_FALSE(factory.IsDebugMode());

        // The towers of the enemy side, then the own side's; then the estimate's units in order.
        std::vector<std::pair<std::string, bool>> expected{
            {"BattleTower", true}, {"MagicTower", true}, {"BattleTower", false}, {"MagicTower", false}};
        Modules::BattleView::UnitPoolEstimate estimate;
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            core::PlayerInfo& player = manager->GetBackEnd()->Player(p);
            estimate.AddPlayer(player, player.TeamId != manager->MyTeamId());
        }
        for (const auto& entry : estimate.Units()) {
            if (entry.Name != "Empty") {
                expected.emplace_back(entry.Name, entry.IsEnemy);
            }
        }
        ASSERT_EQ(factory.UnitPoolKeys(), expected);
        // No unit has been played yet: every deck pool holds its estimate.
        for (const auto& entry : estimate.Units()) {
            if (ComponentPool<UnitObject>* pool = factory.UnitPool(entry.Name, entry.IsEnemy)) {
                EXPECT_EQ(pool->IdleCount(), entry.Total) << entry.Name;
            }
        }

        // Each side's two forts and king took every view of their fixed pools, and the pools do
        // not grow.
        struct Tower {
            const char* Name;
            int Count;
        };
        for (const bool isEnemy : {false, true}) {
            for (const Tower tower : {Tower{"BattleTower", 2}, Tower{"MagicTower", 1}}) {
                SCOPED_TRACE(std::string(tower.Name) + (isEnemy ? " enemy" : " player"));
                ComponentPool<UnitObject>* pool = factory.UnitPool(tower.Name, isEnemy);
                ASSERT_NE(pool, nullptr);
                int inUse = 0;
                screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
                    inUse += ObjectOf(view) != nullptr && ObjectOf(view)->Owner() == pool ? 1 : 0;
                });
                EXPECT_EQ(inUse, tower.Count);
                EXPECT_EQ(pool->IdleCount(), 0);
                EXPECT_EQ(pool->Get(), nullptr);
            }
            // Follower displays: 15 small, 10 medium, 5 large, 1 king and 2 forts a side, the
            // king's and the forts' in use by the towers.
            UnitFollowerUISet& set = factory.FollowerUISet(isEnemy);
            struct Displays {
                Kind K;
                int Count;
            };
            for (const Displays d : {Displays{Kind::Small, 15}, Displays{Kind::Medium, 10}, Displays{Kind::Large, 5},
                                     Displays{Kind::King, 1}, Displays{Kind::Fort, 2}}) {
                SCOPED_TRACE(static_cast<int>(d.K));
                ComponentPool<CardFollowerUIBase>* pool = set.Pool(d.K);
                ASSERT_NE(pool, nullptr);
                int inUse = 0;
                screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
                    if (CardFollowerUIBase* display = DisplayOf(view); display != nullptr && display->Owner() == pool) {
                        ++inUse;
                        EXPECT_EQ(display->IsEnemy(), isEnemy);
                        EXPECT_EQ(display->UnitBehaviour(), &view);
                    }
                });
                EXPECT_EQ(pool->IdleCount() + inUse, d.Count);
            }
        }
        ASSERT_NE(factory.PlacementTimerPool(), nullptr);
        EXPECT_EQ(factory.PlacementTimerPool()->IdleCount(), 5);
        EXPECT_EQ(factory.UnpooledUnitCount(), 0);
        BattleScene::Unload();
        Frames(2);
    }
}

// A third fort or a second king of one side finds its fixed pool spent: the view is made outside
// any pool, works, and goes when its unit leaves.
TEST_F(UnitFactoryTest, AThirdBattleTowerOrASecondMagicTowerOfASideGetsAWorkingViewOutsideAnyPool) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool isEnemy : {false, true}) {
        for (const char* name : {"BattleTower", "MagicTower"}) {
            SCOPED_TRACE(std::string(name) + (isEnemy ? " enemy" : " player"));
            auto towers = States([&](const core::UnitStateBase& s) {
                return IsEnemy(s) == isEnemy && dynamic_cast<const core::FortStateBase*>(&s) != nullptr;
            });
            ASSERT_FALSE(towers.empty());
            const int unpooled = Factory().UnpooledUnitCount();
            auto creation = CreationOf(*towers.front(), name);
            UnitObject* object = Factory().CreateUnit(*creation, *towers.front(), false);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->Owner(), nullptr);
            EXPECT_EQ(Factory().UnpooledUnitCount(), unpooled + 1);
            ASSERT_NE(object->UnitBehaviour(), nullptr);
            ASSERT_NE(object->UnitModel(), nullptr);
            UnitBehaviourBase& view = *object->UnitBehaviour();
            EXPECT_EQ(view.UnitState(), towers.front());
            EXPECT_EQ(ObjectOf(view), object);
            EXPECT_EQ(view.IsEnemy(), isEnemy);
            ASSERT_NE(view.FollowerUI(), nullptr);

            eng::ObjectRef<UnitObject> ref(object);
            view.OnMessage(BackEndMessagePtr(msg::Damaged::Create(P(), 1, towers.front()->SummonId(), 0).release()));
            view.OnMessage(BackEndMessagePtr(msg::Died::Create(P(), 1, towers.front()->SummonId(), false).release()));
            Frame();
            EXPECT_EQ(view.HandledCount(), 2u);
            EXPECT_TRUE(view.IsDying());
            // Once its death has played out the object is destroyed with its view.
            for (int i = 0; i < DeathFrameCap && ref.Get() != nullptr; ++i) {
                Frame();
            }
            EXPECT_EQ(ref.Get(), nullptr);
        }
    }
    // The pooled kings kept their views; each extra king's fall felled the forts of its side.
    int kings = 0;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
        if (dynamic_cast<const Modules::BattleView::KingBehaviour*>(&view) != nullptr) {
            ++kings;
            EXPECT_FALSE(view.IsDying());
        } else {
            EXPECT_TRUE(view.IsDying()) << view.UnitName();
        }
    });
    EXPECT_EQ(kings, 2);
}

TEST_F(UnitFactoryTest, ADebugBattlePoolsNoViewsButStillCreatesThemAndEndsThemWithTheirUnits) {
    BattleSetupOptions options;
    options.Seed = 3;
    options.Type = core::BattleCoreConstants::BattleType::Debug;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Factory().IsDebugMode());
    EXPECT_EQ(Factory().UnitPoolCount(), 0u);
    // The follower displays and timers are pooled all the same.
    ASSERT_NE(Factory().FollowerUISet(false).Pool(Kind::Small), nullptr);
    ASSERT_NE(Factory().PlacementTimerPool(), nullptr);
    EXPECT_EQ(screen->UnitViewCount(), 6u);

    std::set<std::int32_t> seen;
    int missing = 0;
    int pooled = 0;
    RunToFinish([&] {
        for (const core::UnitStateBase* state : manager->GetBackEnd()->UnitList()) {
            if (state == nullptr || !state->IsAlive() || !BattleScene::IsStateSupportedByUnitBehaviour(state)) {
                continue;
            }
            UnitBehaviourBase* view = screen->FindUnitBehaviour(state->SummonId());
            missing += view == nullptr ? 1 : 0;
            pooled += view != nullptr && ObjectOf(*view) != nullptr && ObjectOf(*view)->Owner() != nullptr ? 1 : 0;
            seen.insert(state->SummonId());
        }
    });
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(pooled, 0);
    EXPECT_GT(seen.size(), 6u) << "units were played";
    EXPECT_EQ(Factory().UnpooledUnitCount(), static_cast<int>(seen.size()));
    // Units that left took their views with them: no more unit objects than views remain.
    Frame();
    EXPECT_EQ(Factory().unitObjectParent->GetTransform().ChildCount(), screen->UnitViewCount());
}

// The display by the kind of unit: kings and forts whatever their size, others by cell size, and
// none for a size without a display, with which the view still works.
TEST_F(UnitFactoryTest, AUnitOfASizeWithoutAFollowerDisplayGetsNoneAndItsViewStillWorks) {
    LoadAndSetup({});
    ASSERT_FALSE(HasFatalFailure());
    core::UnitStateBase* unit = FirstMovingUnit();
    ASSERT_NE(unit, nullptr);
    auto forts = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::FortState*>(&s) != nullptr; });
    auto kings = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::KingState*>(&s) != nullptr; });
    ASSERT_FALSE(forts.empty());
    ASSERT_FALSE(kings.empty());

    struct Case {
        core::UnitStateBase* State;
        std::int32_t CellSize;
        std::optional<Kind> Expected;
    };
    const std::vector<Case> cases{
        {unit, 1, Kind::Small},        {unit, 3, Kind::Medium},  {unit, 5, Kind::Large}, {unit, 6, Kind::Large},
        {unit, 0, std::nullopt},       {unit, 2, std::nullopt},  {unit, 4, std::nullopt}, {unit, 7, std::nullopt},
        {forts.front(), 2, Kind::Fort}, {kings.front(), 4, Kind::King},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell size " + std::to_string(c.CellSize));
        core::CardStateCore& stateCore = *c.State->Core();
        const core::CardDef* original = stateCore.CardDef;
        core::CardDef sized = *original;
        sized.CellSize = c.CellSize;
        stateCore.CardDef = &sized;
        EXPECT_EQ(UnitFollowerUISet::KindOf(*c.State), c.Expected);
        if (c.State == unit && !c.Expected) {
            // A view for it, fed a hit and its death, and given back.
            const std::int32_t id = c.State->SummonId();
            auto creation = CreationOf(*c.State, "Knight");
            UnitObject* object = Factory().CreateUnit(*creation, *c.State, false);
            ASSERT_NE(object, nullptr);
            UnitBehaviourBase& view = *object->UnitBehaviour();
            EXPECT_EQ(view.FollowerUI(), nullptr);
            view.OnMessage(BackEndMessagePtr(msg::Damaged::Create(P(), 1, id, 0).release()));
            view.OnMessage(BackEndMessagePtr(msg::Died::Create(P(), 1, id, false).release()));
            // The views play on while the battle's clock stands, so the units of the table live on.
            engine.Step(FrameSeconds);
            EXPECT_TRUE(view.IsDying());
            EXPECT_EQ(view.HandledCount(), 2u);
            // Then it ends: back to its pool, or gone when it had none.
            const bool pooled = object->Owner() != nullptr;
            eng::ObjectRef<UnitObject> ref(object);
            for (int i = 0; i < DeathFrameCap && ref.Get() != nullptr && ref->GetGameObject().ActiveSelf(); ++i) {
                engine.Step(FrameSeconds);
            }
            if (pooled) {
                ASSERT_NE(ref.Get(), nullptr);
                EXPECT_FALSE(ref->GetGameObject().ActiveSelf());
            } else {
                EXPECT_EQ(ref.Get(), nullptr);
            }
        }
        stateCore.CardDef = original;
    }
}

// A lost connection clears the screen: every view goes back to its pool with its display.
TEST_F(UnitFactoryTest, ALostConnectionReturnsEveryViewAndDisplayToItsPool) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(screen->UnitViewCount(), 6u);
    screen->OnLeft();
    EXPECT_EQ(screen->UnitViewCount(), 0u);
    for (const bool isEnemy : {false, true}) {
        SCOPED_TRACE(isEnemy ? "enemy" : "player");
        EXPECT_EQ(Factory().UnitPool("BattleTower", isEnemy)->IdleCount(), 2);
        EXPECT_EQ(Factory().UnitPool("MagicTower", isEnemy)->IdleCount(), 1);
        EXPECT_EQ(Factory().FollowerUISet(isEnemy).Pool(Kind::King)->IdleCount(), 1);
        EXPECT_EQ(Factory().FollowerUISet(isEnemy).Pool(Kind::Fort)->IdleCount(), 2);
    }
    EXPECT_EQ(Factory().UnpooledUnitCount(), 0);
}

// Cards 4 and 12 turn to their next facing at once, pooled or not; other cards turn over frames.
TEST_F(UnitFactoryTest, CardsFourAndTwelveTurnAtOnceOnEveryCreation) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    auto forts = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::FortState*>(&s) != nullptr; });
    ASSERT_FALSE(forts.empty());
    core::UnitStateBase& fort = *forts.front();
    for (const std::int32_t cardId : {4, 12, 5}) {
        SCOPED_TRACE(cardId);
        core::CardStateCore& stateCore = *fort.Core();
        const core::CardDef* original = stateCore.CardDef;
        core::CardDef card = *original;
        card.CardId = cardId;
        stateCore.CardDef = &card;
        auto creation = CreationOf(fort, "BattleTower");
        UnitObject* object = Factory().CreateUnit(*creation, fort, false);
        stateCore.CardDef = original;
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->Animator(), nullptr);
        Frame();
        Modules::UnitModels::UnitAnimator& animator = *object->Animator();
        const float before = animator.AngleFromBack();
        animator.SetDirection(before + 90, false);
        if (cardId == 5) {
            EXPECT_NE(animator.AngleFromBack(), animator.GetCurrentTargetDirection()) << "turns over the next frames";
        } else {
            EXPECT_EQ(animator.AngleFromBack(), animator.GetCurrentTargetDirection());
        }
        object->SaveToPool();
        Frame();
    }
}

// The placement timer: for the first of a group (group id 0) whose state shows one, following
// the unit until it is placed or gone.
TEST_F(UnitFactoryTest, OnlyTheFirstOfAGroupThatShowsATimerGetsAPlacementTimer) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    auto forts = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::FortState*>(&s) != nullptr; });
    ASSERT_FALSE(forts.empty());
    core::UnitStateBase& fort = *forts.front();
    core::CardStateCore& stateCore = *fort.Core();
    ComponentPool<Modules::BattleView::UnitPlacementUI>& timers = *Factory().PlacementTimerPool();
    struct Case {
        std::int32_t GroupId;
        bool ShowTimer;
        bool Expected;
    };
    for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{0, false, false}}) {
        SCOPED_TRACE("group " + std::to_string(c.GroupId) + (c.ShowTimer ? " shows a timer" : ""));
        const bool showTimer = stateCore.ShowTimer;
        stateCore.ShowTimer = c.ShowTimer;
        const int idle = timers.IdleCount();
        auto creation = CreationOf(fort, "BattleTower", c.GroupId);
        UnitObject* object = Factory().CreateUnit(*creation, fort, false);
        stateCore.ShowTimer = showTimer;
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(timers.IdleCount(), c.Expected ? idle - 1 : idle);
        // Its unit gone, the timer gives itself back.
        object->UnitBehaviour()->OnTerminate(true);
        Frames(2);
        EXPECT_EQ(timers.IdleCount(), idle);
    }
}

// An item name the owner's settings do not list has no template: no view, and no harm.
TEST_F(UnitFactoryTest, AnItemTheOwnersSettingsDoNotListGivesNoView) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    std::int32_t owner = -1;
    screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase&) { owner = owner < 0 ? id : owner; });
    ASSERT_GE(owner, 0);
    EXPECT_EQ(Factory().CreateItem(nullptr, 0, "BattleTower", "NotAnItemOfIt", false), nullptr);
    EXPECT_EQ(Factory().CreateItem(nullptr, 0, "Archer", "Arrow", false), nullptr);
    // Through the routing, for an owner that has a view.
    auto item = msg::CreateItem::Create(P(), 1, 4242, 0, 0, owner, -1, {1, 1}, {2, 2}, "Bowl", "BattleTower", 0, 0);
    EXPECT_EQ(Factory().CreateItem(*item), nullptr);
    const std::size_t views = screen->UnitViewCount();
    screen->OnBackEndMessage(BackEndMessagePtr(item.release()));
    EXPECT_EQ(screen->UnitViewCount(), views);
}

// Item views come from pools sized by the model's NumItem times the owner's pool count (each
// tower's by its fixed count), are taken from them during the battle, and are all back in them at
// the battle's end: no item view is made outside a pool.
TEST_F(UnitFactoryTest, ItemViewsComeFromPoolsSizedByNumItemAndAreBackInThemAtTheBattlesEnd) {
    BattleSetupOptions options;
    options.Seed = 7;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    UnitFactory& factory = Factory();
    Modules::BattleView::UnitPoolEstimate estimate;
    for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
        core::PlayerInfo& player = manager->GetBackEnd()->Player(p);
        estimate.AddPlayer(player, player.TeamId != manager->MyTeamId());
    }
    // The count each owner's pools were sized by.
    auto ownerCount = [&](const std::string& unit, bool isEnemy) {
        if (unit == "BattleTower") return 2;
        if (unit == "MagicTower") return 1;
        for (const auto* list : {&estimate.Units(), &estimate.Spells()}) {
            for (const auto& entry : *list) {
                if (entry.Name == unit && entry.IsEnemy == isEnemy) return static_cast<int>(entry.Total);
            }
        }
        return -1;
    };
    const auto keys = factory.ItemPoolKeys();
    ASSERT_FALSE(keys.empty());
    for (const bool isEnemy : {false, true}) {
        EXPECT_NE(factory.ItemPool("BattleTower", "Bullet", isEnemy), nullptr) << "a tower shoots";
    }
    struct Counts {
        int Before = 0;
        int MostInUse = 0;
    };
    std::vector<Counts> counts;
    for (const UnitFactory::ItemPoolKey& key : keys) {
        SCOPED_TRACE(key.UnitName + "/" + key.ItemName + (key.IsEnemy ? " enemy" : " player"));
        const auto settings = Modules::UnitModels::ModelLoader::GetUnitVisualSettings(key.UnitName);
        ASSERT_TRUE(settings);
        const auto* item = settings->GetItemSettings(key.ItemName);
        ASSERT_NE(item, nullptr);
        ComponentPool<Modules::BattleView::ItemBehaviourBase>* pool = factory.ItemPool(key.UnitName, key.ItemName, key.IsEnemy);
        ASSERT_NE(pool, nullptr);
        const int expected = ownerCount(key.UnitName, key.IsEnemy) * item->NumItem;
        EXPECT_GT(expected, 0);
        // Nothing is in flight yet after the start, or only the first shots.
        EXPECT_EQ(pool->CreatedCount(), expected);
        counts.push_back({pool->CreatedCount(), 0});
    }
    RunToFinish([&] {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto* pool = factory.ItemPool(keys[i].UnitName, keys[i].ItemName, keys[i].IsEnemy);
            counts[i].MostInUse = std::max(counts[i].MostInUse, pool->CreatedCount() - pool->IdleCount());
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    Frames(400);
    int shotsSeen = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].UnitName + "/" + keys[i].ItemName + (keys[i].IsEnemy ? " enemy" : " player"));
        auto* pool = factory.ItemPool(keys[i].UnitName, keys[i].ItemName, keys[i].IsEnemy);
        shotsSeen += counts[i].MostInUse;
        EXPECT_GE(pool->CreatedCount(), counts[i].Before);
        EXPECT_EQ(pool->IdleCount(), pool->CreatedCount()) << "every view back in its pool";
    }
    EXPECT_GT(shotsSeen, 0) << "the battle shot nothing";
    EXPECT_EQ(factory.UnpooledItemCount(), 0);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

class FollowerDisplayTest : public UnitFactoryTest {
protected:
    void Register(const std::string& id) {
        Platform::Audio::AudioItem item;
        item.Name = id;
        item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
        audioBackend.AddItem("BattleSe", item);
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> ids;
        for (const auto& sound : audioBackend.Played()) {
            ids.push_back(sound.Id);
        }
        return ids;
    }
};

// A fort's display shows its hit points as text and on the slider, and writes either only when
// the number changes.
TEST_F(FollowerDisplayTest, AFortsDisplayWritesItsHitPointsOnlyWhenTheyChange) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    auto forts = States([](const core::UnitStateBase& s) { return dynamic_cast<const core::FortState*>(&s) != nullptr; });
    ASSERT_FALSE(forts.empty());
    core::UnitStateBase& fort = *forts.front();
    UnitBehaviourBase* view = screen->FindUnitBehaviour(fort.SummonId());
    ASSERT_NE(view, nullptr);
    auto* display = dynamic_cast<Modules::BattleView::FortFollowerUI*>(view->FollowerUI());
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->HPText.Get(), nullptr);
    ASSERT_NE(display->hitPointSlider.Get(), nullptr);
    Frame();
    EXPECT_TRUE(display->IsInitialized());
    EXPECT_EQ(display->GetTransform().LocalScale(), eng::Vector3::One());
    EXPECT_EQ(display->hitPointSlider->MaxValue(), static_cast<float>(fort.MaxHitPoint()));
    EXPECT_EQ(display->HPText->GetText(), std::to_string(fort.HitPoint));

    const std::int32_t before = fort.HitPoint;
    fort.HitPoint = 1200;
    Frame();
    EXPECT_EQ(display->HPText->GetText(), "1200");
    EXPECT_EQ(display->hitPointSlider->Value(), 1200.0f);
    // Unchanged hit points leave both alone.
    display->HPText->SetText("kept");
    display->hitPointSlider->SetValue(1, false);
    Frames(2);
    EXPECT_EQ(display->HPText->GetText(), "kept");
    EXPECT_EQ(display->hitPointSlider->Value(), 1.0f);
    fort.HitPoint = before;
}

// The decoy sound plays once per new decoy, not once per frame; another icon has no sound.
TEST_F(FollowerDisplayTest, TheStatusIconSoundsOncePerNewDecoy) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    Register(std::string(CardFollowerUIBase::FlagSoundId));
    Register(std::string(CardFollowerUIBase::GooseSoundId));
    // Battle sounds play while the battle does; the start animation would clear the mute.
    screen->BattleStart();
    Frames(2);
    audio->SetSeMute(false);
    CardFollowerUIBase* display = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) { display = display ? display : DisplayOf(view); });
    ASSERT_NE(display, nullptr);
    using Modules::BattleView::UnitStatusIconID;
    display->SetStatusIcon(UnitStatusIconID::Flag, 50);
    display->SetStatusIcon(UnitStatusIconID::Flag, 50);
    display->SetStatusIcon(UnitStatusIconID::Flag, 51);
    display->SetStatusIcon(UnitStatusIconID::Goose, 52);
    display->SetStatusIcon(UnitStatusIconID::Goose, 52);
    display->SetStatusIcon(UnitStatusIconID::Dummy, 53);
    EXPECT_EQ(Played(), (std::vector<std::string>{std::string(CardFollowerUIBase::FlagSoundId),
                                                  std::string(CardFollowerUIBase::FlagSoundId),
                                                  std::string(CardFollowerUIBase::GooseSoundId)}));
    EXPECT_TRUE(display->iconStatus->Enabled());
    display->HideStatusIcon();
    EXPECT_FALSE(display->iconStatus->Enabled());
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// The sample models carry no spell view of their own: each spell of the decks gets a pool of
// empty views, and a created spell shows nothing and leaves its pool as it was.
TEST_F(UnitFactoryTest, SpellsOfModelsWithoutASpellViewArePooledAsEmptyViewsThatShowNothing) {
    LoadAndSetup({}, true);
    ASSERT_FALSE(HasFatalFailure());
    Modules::BattleView::UnitPoolEstimate estimate;
    for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
        core::PlayerInfo& player = manager->GetBackEnd()->Player(p);
        estimate.AddPlayer(player, player.TeamId != manager->MyTeamId());
    }
    for (const auto& entry : estimate.Spells()) {
        if (entry.Name == UnitFactory::EmptyUnitName) {
            EXPECT_EQ(Factory().SpellPool(entry.Name, entry.IsEnemy), nullptr);
            continue;
        }
        ComponentPool<Modules::BattleView::SpellBehaviourBase>* pool = Factory().SpellPool(entry.Name, entry.IsEnemy);
        ASSERT_NE(pool, nullptr) << entry.Name;
        EXPECT_EQ(pool->IdleCount(), entry.Total) << entry.Name;
    }
    core::SpellState* spell = nullptr;
    for (int i = 0; i < 6000 && spell == nullptr && !manager->IsFinished(); ++i) {
        Frame();
        EXPECT_EQ(screen->SpellViewCount(), 0u);
        for (core::SpellState* s : manager->GetBackEnd()->SpellList()) {
            if (s != nullptr && s->CardDef() != nullptr && s->CardDef()->DevUnitName != UnitFactory::EmptyUnitName) {
                spell = s;
            }
        }
    }
    if (spell == nullptr) {
        GTEST_SKIP() << "no spell was played";
    }
    const std::string& name = spell->CardDef()->DevUnitName;
    const bool isEnemy = spell->Core()->TeamId != manager->MyTeamId();
    ComponentPool<Modules::BattleView::SpellBehaviourBase>* pool = Factory().SpellPool(name, isEnemy);
    ASSERT_NE(pool, nullptr);
    const int idle = pool->IdleCount();
    auto message = msg::CreateSpell::Create(P(), 1, 1, -1, 88001, 0, spell->Core()->TeamId, name, {20, 10}, {20, 10}, 0, 10,
                                            -1, 3);
    EXPECT_EQ(Factory().CreateSpell(nullptr, *message, *spell), nullptr);
    EXPECT_EQ(pool->IdleCount(), idle);
    auto empty = msg::CreateSpell::Create(P(), 1, 1, -1, 88002, 0, spell->Core()->TeamId, UnitFactory::EmptyUnitName,
                                          {20, 10}, {20, 10}, 0, 10, -1, 3);
    EXPECT_EQ(Factory().CreateSpell(nullptr, *empty, *spell), nullptr);
}

}  // namespace
}  // namespace BattleViewTest
