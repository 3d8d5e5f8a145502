#include "BattleSceneFixture.h"

#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/FixedUnitState.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/items/BombBehaviour.h"
#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/items/BulletEffectActivatorBase.h"
#include "battle_view/items/BulletLifeSpan.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/LazerBehaviour.h"
#include "battle_view/scene/PositionConverter.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleView::BulletBehaviour;
using Modules::BattleView::BulletEffectActivatorBase;
using Modules::BattleView::BulletLifeSpan;
using Modules::BattleView::BulletParticleActivator;
using Modules::BattleView::ItemBehaviourBase;
using Modules::UnitModels::BulletSettings;
using Schedule = BulletEffectActivatorBase::EffectSchedule;

// Records the bullet's elapsed time at every start of its effect (copies share the record).
class RecordingActivator : public eng::Cloneable<RecordingActivator, BulletEffectActivatorBase> {
public:
    std::shared_ptr<std::vector<long long>> Starts = std::make_shared<std::vector<long long>>();
    RecordingActivator() = default;
    RecordingActivator(const RecordingActivator& other) : Cloneable(other), Starts(other.Starts) {}
    void StartEffect() override { Starts->push_back(GetEngine().GetTime().FrameCount()); }
    void StopEffect() override {}
};

struct ModelParts {
    bool LoopingTrail = false;
    // A burst started by the hit: emits for 0.4 s, each particle lives 0.1 s.
    bool ImpactBurst = false;
    std::vector<Schedule> RecordedSchedules;
};

class BulletViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        if (HasFatalFailure()) {
            return;
        }
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
            UnitBehaviourBase*& slot = view.TeamId() == 0 ? shooter : target;
            if (slot == nullptr) {
                slot = &view;
            }
        });
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(target, nullptr);
        shooter->UnitObject()->RootTrns()->SetPosition({0, 0, 0});
        target->UnitObject()->RootTrns()->SetPosition({0, 0, 10});
        bullet.SetHeightOffset(0);
        bullet.SetDistanceOffset(0);
        bullet.SetTargetDistanceOffset(0);
        bullet.SetGravity(0);
        bullet.SetTargetHeight(BulletSettings::TargetHeightType::Ground);
    }

    eng::GameObject& MakeModel(const ModelParts& parts) {
        eng::GameObject& model = engine.CreateTemplate("Shot");
        eng::GameObject& body = engine.CreateGameObject("Body", &model.GetTransform());
        body.AddComponent<eng::MeshFilter>().SetMesh(Modules::UnitModels::MakeStandInMesh("box", {0.2f, 0.2f, 0.2f}));
        body.AddComponent<eng::MeshRenderer>();
        eng::GameObject& glow = engine.CreateGameObject("Glow", &model.GetTransform());
        glow.AddComponent<eng::ParticleSystemRenderer>();
        if (parts.LoopingTrail) {
            auto& trail = engine.CreateGameObject("Trail", &model.GetTransform()).AddComponent<eng::ParticleSystem>();
            trail.loop = true;
            trail.startLifetime = 0.5f;
            trail.rateOverTime = 60;
        }
        if (parts.ImpactBurst) {
            eng::GameObject& node = engine.CreateGameObject("Impact", &model.GetTransform());
            auto& burst = node.AddComponent<eng::ParticleSystem>();
            burst.loop = false;
            burst.duration = 0.4f;
            burst.startLifetime = 0.1f;
            burst.rateOverTime = 60;
            auto& activator = node.AddComponent<BulletParticleActivator>();
            activator.EffectSchedules = {Schedule(Schedule::Timing::Hit)};
            activator.OnSubValidate();
        }
        if (!parts.RecordedSchedules.empty()) {
            auto& recorder = engine.CreateGameObject("Recorder", &model.GetTransform()).AddComponent<RecordingActivator>();
            recorder.EffectSchedules = parts.RecordedSchedules;
            starts = recorder.Starts;
        }
        return model;
    }

    // A pool of bullet views of a shooter unit whose shot model has `parts`.
    std::unique_ptr<ComponentPool<ItemBehaviourBase>> Pool(const ModelParts& parts, bool lifeSpan) {
        auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
        settings->UnitName = "Shooter";
        settings->unitBoundingBox = {1, 1, 3};
        settings->bulletSettings = bullet;
        settings->bulletModelTemplate = &MakeModel(parts);
        eng::GameObject& object = engine.CreateGameObject("ShotView");
        if (lifeSpan) {
            object.AddComponent<BulletLifeSpan>();
        }
        auto& view = object.AddComponent<BulletBehaviour>();
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        return std::make_unique<ComponentPool<ItemBehaviourBase>>(
            view, [](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, "Shooter", true);
    }

    Modules::BattleInterface::PooledPtr<msg::CreateItem> Message(std::int32_t durationTurns, std::int32_t targetSummonId,
                                                                 Modules::BattleInterface::FieldPosition cell = {5, 5}) {
        return msg::CreateItem::Create(manager->Pools(), 0, 9001, 0, 0, shooter->SummonId(), targetSummonId, {1, 1}, cell,
                                       "Bullet", "Shooter", 0, durationTurns);
    }

    BulletBehaviour* Fire(ComponentPool<ItemBehaviourBase>& pool, std::int32_t durationTurns) {
        auto* view = static_cast<BulletBehaviour*>(pool.Get());
        EXPECT_TRUE(view->SetupItemState(shooter, Message(durationTurns, target->SummonId()).get(), false));
        return view;
    }

    static void ExpectNear(eng::Vector3 actual, eng::Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    BulletSettings bullet;
    UnitBehaviourBase* shooter = nullptr;
    UnitBehaviourBase* target = nullptr;
    std::shared_ptr<std::vector<long long>> starts;
};

// However the target is lost mid-flight, the shot lands on the point it last saw.
TEST_F(BulletViews, AShotThatLosesItsTargetMidFlightLandsWhereItLastSawIt) {
    for (const bool byTermination : {true, false}) {
        SCOPED_TRACE(byTermination ? "item ended by the simulation" : "target view gone");
        eng::GameObject& targetRoot = target->UnitObject()->RootTrns()->GetGameObject();
        targetRoot.SetActive(true);
        target->UnitObject()->RootTrns()->SetPosition({0, 0, 10});
        auto pool = Pool({}, false);
        BulletBehaviour* view = Fire(*pool, 100);
        view->Step(0.25f);
        EXPECT_TRUE(view->IsFollowingTarget());
        target->UnitObject()->RootTrns()->SetPosition({4, 0, 10});
        view->Step(0.25f);
        ExpectNear(view->TargetPosition(), {4, 0, 10});
        if (byTermination) {
            view->OnTerminate(false);
        } else {
            targetRoot.SetActive(false);
        }
        target->UnitObject()->RootTrns()->SetPosition({-6, 0, 2});
        view->Step(0.25f);
        EXPECT_FALSE(view->IsFollowingTarget());
        EXPECT_EQ(view->SummonId(), 9001);
        view->Step(0.24f);
        EXPECT_FALSE(view->IsHit());
        view->Step(0.02f);
        EXPECT_TRUE(view->IsHit());
        ExpectNear(view->GetTransform().Position(), {4, 0, 10});
        targetRoot.SetActive(true);
    }
}

// The peak of a throw under gravity g lasting d is d * g * d / 8, reached at half time, and the
// arc is 0 at both ends.
TEST_F(BulletViews, TheArcPeaksAtHalfTimeWithTheHeightOfAThrowUnderTheGravity) {
    bullet.SetGravity(8);
    auto pool = Pool({}, false);
    BulletBehaviour* view = Fire(*pool, 50);
    EXPECT_FLOAT_EQ(view->ArcHeight(), 0.25f);
    ExpectNear(view->GetTransform().Position(), {0, 0, 0});
    view->Step(0.125f);
    ExpectNear(view->GetTransform().Position(), {0, 0.1875f, 2.5f});
    view->Step(0.125f);
    ExpectNear(view->GetTransform().Position(), {0, 0.25f, 5});
    // Past the peak the shot points down.
    view->Step(0.125f);
    const float pitch = view->GetTransform().LocalEulerAngles().x;
    EXPECT_GT(pitch, 0.0f);
    EXPECT_LT(pitch, 90.0f);
    view->Step(0.125f);
    ExpectNear(view->GetTransform().Position(), {0, 0, 10});
    EXPECT_TRUE(view->IsHit());
}

// A bullet with a life span stays at least its minimum and at most its maximum after the hit, and
// in between while its particles live.
TEST_F(BulletViews, TheLifeSpanBoundsTheLingerAfterTheHit) {
    struct Case {
        const char* Name;
        ModelParts Parts;
        double ReturnAfter;
    };
    for (const Case& c : {Case{"trail that never stops", {true, false, {}}, 3.0},
                          Case{"impact burst over by 0.5 s", {false, true, {}}, 1.0}}) {
        SCOPED_TRACE(c.Name);
        auto pool = Pool(c.Parts, true);
        BulletBehaviour* view = Fire(*pool, 0);
        Frame();
        ASSERT_TRUE(view->IsHit());
        const std::int64_t hitTicks = view->HitTimeByTicks();
        EXPECT_EQ(hitTicks, engine.UtcTicks());
        double returnedAfter = -1;
        for (int i = 0; i < 400 && returnedAfter < 0; ++i) {
            Frame();
            if (view->SummonId() == -1) {
                returnedAfter = static_cast<double>(engine.UtcTicks() - hitTicks) / BulletBehaviour::TicksPerSecond;
            }
        }
        EXPECT_GT(returnedAfter, c.ReturnAfter);
        EXPECT_LE(returnedAfter, c.ReturnAfter + FrameSeconds + 1e-6);
    }
}

// Without a life span the particles stop at the hit and the bullet goes once they are gone.
TEST_F(BulletViews, WithoutALifeSpanTheParticlesStopAtTheHit) {
    auto pool = Pool({true, false, {}}, false);
    BulletBehaviour* view = Fire(*pool, 0);
    Frame();
    ASSERT_TRUE(view->IsHit());
    eng::ParticleSystem* trail = view->Model()->GetComponentInChildren<eng::ParticleSystem>(true);
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->IsEmitting());
    int frames = 0;
    while (view->SummonId() != -1 && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(view->SummonId(), -1);
    // The last particle lived 0.5 s.
    EXPECT_LE(frames, 31);
}

// Fire schedules start on the first frame, Hit ones on the frame of arrival, and the effect starts
// once however many schedules a frame reaches.
TEST_F(BulletViews, SchedulesStartTheEffectOnceOnTheFrameTheyAreReached) {
    const Schedule fire(Schedule::Timing::Fire);
    const Schedule hit(Schedule::Timing::Hit);
    EXPECT_EQ(fire.TargetProgress(), 0.0f);
    EXPECT_EQ(hit.TargetProgress(), 1.0f);
    struct Case {
        const char* Name;
        std::vector<Schedule> Schedules;
        std::int32_t Turns;
        bool AtFire;
        bool AtHit;
    };
    for (const Case& c : {Case{"fire", {fire}, 20, true, false}, Case{"hit", {hit}, 20, false, true},
                          Case{"fire and hit", {fire, hit}, 20, true, true}, Case{"two fires", {fire, fire}, 20, true, false},
                          Case{"fire and hit of a flight of no time", {fire, hit}, 0, true, false}}) {
        SCOPED_TRACE(c.Name);
        // With a life span, so that the shot lingers past its hit frame.
        auto pool = Pool({false, false, c.Schedules}, true);
        // The copy the pool hands out, bound twice: a new flight fires its schedules again.
        for (int flight = 0; flight < 2; ++flight) {
            SCOPED_TRACE(flight);
            starts->clear();
            BulletBehaviour* view = Fire(*pool, c.Turns);
            Frame();
            const long long first = engine.GetTime().FrameCount();
            long long hitFrame = view->IsHit() ? first : -1;
            while (hitFrame < 0) {
                Frame();
                if (view->IsHit()) {
                    hitFrame = engine.GetTime().FrameCount();
                }
            }
            std::vector<long long> expected;
            if (c.AtFire) {
                expected.push_back(first);
            }
            if (c.AtHit) {
                expected.push_back(hitFrame);
            }
            EXPECT_EQ(*starts, expected);
            view->OnTerminate(true);
        }
    }
}

// Only the renderers that are not particle renderers go off at the hit; all come back on return.
TEST_F(BulletViews, ParticleRenderersStayOnAtTheHit) {
    auto pool = Pool({}, true);
    BulletBehaviour* view = Fire(*pool, 10);
    eng::MeshRenderer* mesh = view->Model()->GetComponentInChildren<eng::MeshRenderer>(true);
    eng::ParticleSystemRenderer* glow = view->Model()->GetComponentInChildren<eng::ParticleSystemRenderer>(true);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(view->Renderers().size(), 2u);
    view->Step(0.1f);
    ASSERT_TRUE(view->IsHit());
    EXPECT_FALSE(mesh->Enabled());
    EXPECT_TRUE(glow->Enabled());
    view->OnTerminate(true);
    EXPECT_TRUE(mesh->Enabled());
}

// The flight ends its forward length short of the target point; a target closer than that keeps
// the shot at its start, rising and falling in place. A negative offset means half the shooter's
// depth.
TEST_F(BulletViews, AShotEndsItsForwardLengthShortOfTheTarget) {
    bullet.SetGravity(8);
    struct Case {
        float Offset;
        float ForwardLength;
        float EndZ;
    };
    for (const Case c : {Case{-1, 1.5f, 8.5f}, Case{4, 4, 6}, Case{12, 12, 0}}) {
        SCOPED_TRACE(c.Offset);
        bullet.SetTargetDistanceOffset(c.Offset);
        auto pool = Pool({}, false);
        BulletBehaviour* view = Fire(*pool, 100);
        EXPECT_FLOAT_EQ(view->ForwardLength(), c.ForwardLength);
        view->Step(0.5f);
        ExpectNear(view->GetTransform().Position(), {0, 1, c.EndZ * 0.5f});
        view->Step(0.5f);
        ExpectNear(view->GetTransform().Position(), {0, 0, c.EndZ});
    }
}

// A flight of no time is on the target point from its set-up and hits on its first frame.
TEST_F(BulletViews, AFlightOfNoTimeHitsOnItsFirstFrame) {
    auto pool = Pool({}, false);
    BulletBehaviour* view = Fire(*pool, 0);
    ExpectNear(view->GetTransform().Position(), {0, 0, 10});
    EXPECT_FLOAT_EQ(view->Progress(), 1.0f);
    EXPECT_FALSE(view->IsHit());
    view->Step(FrameSeconds);
    EXPECT_TRUE(view->IsHit());
    ExpectNear(view->GetTransform().Position(), {0, 0, 10});
    EXPECT_TRUE(std::isfinite(view->GetTransform().LocalEulerAngles().x));
}

// Without a target view the shot flies to the target's cell; without a shooter view it shows
// nothing and is back in its pool.
TEST_F(BulletViews, MissingViewsOfTheShooterOrTheTarget) {
    auto pool = Pool({}, false);
    const int idle = pool->IdleCount();
    auto* view = static_cast<BulletBehaviour*>(pool->Get());
    ASSERT_TRUE(view->SetupItemState(shooter, Message(100, 777777, {12, 30}).get(), false));
    const eng::Vector3 cell = screen->GetPositionConverter()->ToWorldPosition({12, 30}, {0, 0});
    ExpectNear(view->TargetPosition(), cell);
    EXPECT_FALSE(view->IsFollowingTarget());
    view->Step(0.99f);
    ExpectNear(view->GetTransform().Position(), cell * 0.99f);
    view->Step(0.01f);
    EXPECT_TRUE(view->IsHit());
    ExpectNear(view->GetTransform().Position(), cell);
    // Nothing lingers without particles.
    EXPECT_EQ(view->SummonId(), -1);
    EXPECT_EQ(pool->IdleCount(), idle);

    auto* shot = static_cast<BulletBehaviour*>(pool->Get());
    EXPECT_FALSE(shot->SetupItemState(nullptr, Message(100, target->SummonId()).get(), false));
    EXPECT_EQ(shot->SummonId(), -1);
    EXPECT_EQ(pool->IdleCount(), idle);
    EXPECT_FALSE(shot->GetGameObject().ActiveSelf());
}

// A stage asked too early answers false, and a copy made before any set-up stays off.
TEST_F(BulletViews, AViewWithoutItsSetUpStagesRefusesToBind) {
    eng::GameObject& object = engine.CreateGameObject("Bare");
    auto& view = object.AddComponent<BulletBehaviour>();
    EXPECT_FALSE(view.SetupItemState(shooter, Message(10, target->SummonId()).get(), false));
    Frames(2);
    EXPECT_FALSE(view.Enabled());
    EXPECT_EQ(view.SetupLevel(), 0);
}

// The shooters of the sample content show their "Bullet" items, which go back and leave no entry.
TEST_F(BulletViews, TheSampleTowersShowTheirShotsThroughTheRouting) {
    auto message = msg::CreateItem::Create(manager->Pools(), 0, 9100, 0, 0, shooter->SummonId(), target->SummonId(), {1, 1},
                                           {5, 5}, "Bullet", shooter->UnitName(), 0, 30);
    screen->OnBackEndMessage(BackEndMessagePtr(message.release()));
    auto* view = dynamic_cast<BulletBehaviour*>(screen->FindItemBehaviour(9100));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ToString(), "[0000238C]P-" + shooter->UnitName() + "-Bullet(BulletBehaviour)");
    EXPECT_NE(view->Model(), nullptr);
    EXPECT_FALSE(view->Renderers().empty());
    int frames = 0;
    while (screen->FindItemBehaviour(9100) != nullptr && frames < 600) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(screen->ItemViewCount(), 0u);
    EXPECT_LT(frames, 600);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// Whole battles: every shot the simulation fires from a unit with a view is shown while it flies,
// and nothing of the views is left once the sub-scene goes.
TEST_F(BattleSceneFixture, EveryShotOfAWholeBattleIsShownAndNoneIsLeftAfterTheSubScene) {
    struct Case {
        std::uint32_t Seed;
        int Players;
    };
    for (const Case c : {Case{3, 2}, Case{5, 4}}) {
        SCOPED_TRACE("seed " + std::to_string(c.Seed) + " players " + std::to_string(c.Players));
        BattleSetupOptions options;
        options.Seed = c.Seed;
        options.Players = c.Players;
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        std::set<std::int32_t> fired;
        std::set<std::int32_t> shown;
        std::map<std::string, int> unshownByOwner;
        std::map<std::int32_t, std::string> ownerOf;
        std::size_t mostInFlight = 0;
        RunToFinish([&] {
            for (core::ItemStateBase* item : manager->GetBackEnd()->BulletList()) {
                const core::CardStateCore* itemCore = item->Core();
                if (itemCore == nullptr) {
                    continue;
                }
                const std::int32_t id = itemCore->SummonId;
                if (fired.insert(id).second) {
                    UnitBehaviourBase* owner = screen->FindUnitBehaviour(itemCore->OwnerSummonId, true);
                    ownerOf[id] = owner != nullptr ? owner->UnitName() : "";
                }
                // The sample bomber lobs its shots as bombs; the laser tower's shots are beams.
                Modules::BattleView::ItemBehaviourBase* view = screen->FindItemBehaviour(id);
                if (dynamic_cast<Modules::BattleView::BulletBehaviour*>(view) != nullptr ||
                    dynamic_cast<Modules::BattleView::BombBehaviour*>(view) != nullptr ||
                    dynamic_cast<Modules::BattleView::LazerBehaviour*>(view) != nullptr) {
                    shown.insert(id);
                }
            }
            mostInFlight = std::max(mostInFlight, screen->ItemViewCount());
        });
        for (const std::int32_t id : fired) {
            if (shown.count(id) == 0) {
                ++unshownByOwner[ownerOf[id]];
            }
        }
        EXPECT_GT(fired.size(), 10u);
        // A shot whose owner had left the screen by then has nothing to fly from.
        unshownByOwner.erase("");
        EXPECT_TRUE(unshownByOwner.empty()) << unshownByOwner.begin()->first << " " << unshownByOwner.begin()->second;
        EXPECT_GT(mostInFlight, 0u);

        BattleScene::Unload();
        Frames(2);
        EXPECT_EQ(engine.FindObjectOfType<Modules::BattleView::BulletBehaviour>(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<Modules::BattleView::ItemBehaviourBase>(), nullptr);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest
