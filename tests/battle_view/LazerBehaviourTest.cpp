/*
 * Checks how a beam item is set up, stretched, hidden and given back to its pool, using unit views
 * of a battle scene. Prepare picks a shooter and a target, Pool wraps a beam view built from the
 * current bullet settings, Take hands out one view, and Message describes the item that
 * SetupItemState turns into a beam. The tests then read the view's summon id and the pool's idle
 * count: 9201 and one idle view fewer mean shown, -1 and the old count mean returned. Changes to
 * the bullet settings must come before Pool, which copies them.
 */
#include "BattleSceneFixture.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/LazerBehaviour.h"
#include "battle_view/items/LazerEffectChange.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleView::BattleSceneUtilities;
using Modules::BattleView::ItemBehaviourBase;
using Modules::BattleView::LazerBehaviour;
using Modules::BattleView::LazerEffectChange;
using Modules::UnitModels::BulletSettings;

class LaserViews : public BattleSceneFixture {
protected:
    // Keeps the first view of team 0 as the shooter and the first view of another team as the
    // target. A failed ASSERT leaves this helper but not the calling test, so callers check
    // HasFatalFailure again before they use the two pointers.
    void Prepare(bool start) {
        BattleSetupOptions o;
        o.Speed = 1;
        LoadAndSetup(o, start);
        ASSERT_FALSE(HasFatalFailure());
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
            // Binding a reference to the pointer lets one null check serve both sides; later views
            // of a side already found are passed over.
            UnitBehaviourBase*& slot = view.TeamId() == 0 ? shooter : target;
            if (slot == nullptr) {
                slot = &view;
            }
        });
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(target, nullptr);
        // A height of 1 and no forward shift start the beam 1 above the shooter's root, which the
        // stretch test counts on.
        bullet.SetHeightOffset(1);
        bullet.SetDistanceOffset(0);
    }

    // A beam 1 long in front of its origin, with three variants.
    eng::GameObject& MakeModel() {
        eng::GameObject& model = engine.CreateTemplate("Beam");
        eng::GameObject& body = engine.CreateGameObject("Body", &model.GetTransform());
        // With a depth of 1 and its middle at 0.5, the box spans z 0 to 1. That is the reach of 1
        // which ForwardLength must report.
        body.GetTransform().SetLocalPosition({0, 0, 0.5f});
        body.AddComponent<eng::MeshFilter>().SetMesh(Modules::UnitModels::MakeStandInMesh("box", {0.2f, 0.2f, 1}));
        body.AddComponent<eng::MeshRenderer>();
        auto& change = model.AddComponent<LazerEffectChange>();
        // The order matters: the position in EffectObjects is the number ChangeEffect takes, so
        // Weak is 0, Strong 1 and Strongest 2.
        for (const char* name : {"Weak", "Strong", "Strongest"}) {
            change.EffectObjects.emplace_back(&engine.CreateGameObject(name, &model.GetTransform()));
        }
        return model;
    }

    // Builds a new model, template view and pool per call. The bullet settings are copied here, so
    // changing them afterwards does not reach the beams of a pool already made.
    std::unique_ptr<ComponentPool<ItemBehaviourBase>> Pool() {
        auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
        settings->UnitName = "Shooter";
        settings->bulletSettings = bullet;
        settings->bulletModelTemplate = &MakeModel();
        auto& view = engine.CreateGameObject("BeamView").AddComponent<LazerBehaviour>();
        // The pool's callback runs just SetupInstance on its views, so the settings they work with
        // have to be on the template view before the pool is made.
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        return std::make_unique<ComponentPool<ItemBehaviourBase>>(
            view, [](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, "Shooter", true);
    }

    // Tests pass the message as the get() of a temporary, so it lives until the end of that
    // SetupItemState statement and no longer.
    Modules::BattleInterface::PooledPtr<msg::CreateItem> Message(std::int32_t targetSummonId) {
        return msg::CreateItem::Create(manager->Pools(), 0, 9201, 0, 0, shooter->SummonId(), targetSummonId, {1, 1}, {5, 5},
                                       "Lazer", "Shooter", 0, 0);
    }

    // The threshold is written on each take, because a pooled view may still carry the value of an
    // earlier use. It has to be in place before SetupItemState decides whether to cancel. The cast
    // holds because Pool builds its pool from a LazerBehaviour.
    LazerBehaviour* Take(ComponentPool<ItemBehaviourBase>& pool, float cancelThreshold = 0.0001f) {
        auto* view = static_cast<LazerBehaviour*>(pool.Get());
        view->CancelThreshold = cancelThreshold;
        return view;
    }

    // The aim height of a flying target: the middle of its body.
    static float BodyHeight(const UnitBehaviourBase& view) {
        return view.Settings()->heightOffset + view.Settings()->unitBoundingBox.y * 0.5f;
    }

    BulletSettings bullet;
    UnitBehaviourBase* shooter = nullptr;
    UnitBehaviourBase* target = nullptr;
};

// The beam is cancelled only when start and aim point are closer than the threshold.
TEST_F(LaserViews, ABeamShorterThanTheThresholdIsCancelled) {
    Prepare(false);
    ASSERT_FALSE(HasFatalFailure());
    // The start is raised by the body height, so it meets the aim point when the roots meet.
    bullet.SetHeightOffset(BodyHeight(*target));
    target->UnitObject()->RootTrns()->SetPosition({0, 0, 10});
    const eng::Vector3 up = BattleSceneUtilities::Up;
    struct Case {
        float Gap;
        bool AtThreshold;  // else the default 0.0001
        float Above;       // added to the threshold
        bool Shows;
    };
    // The threshold is compared with the squared distance. 0.005 squared is 0.000025, under
    // 0.0001, so the beam is cancelled; 0.02 squared is 0.0004, so it shows. For 0.5 the square is
    // 0.25: a threshold of exactly that still shows the beam, and one raised by 1e-6, well above
    // float spacing there, cancels it.
    for (const Case c : {Case{0.005f, false, 0, false}, Case{0.02f, false, 0, true}, Case{0.5f, true, 0, true},
                         Case{0.5f, true, 1e-6f, false}}) {
        SCOPED_TRACE(c.Gap);
        shooter->UnitObject()->RootTrns()->SetPosition({0, 0, 10 + c.Gap});
        const eng::Vector3 start = shooter->UnitObject()->RootTrns()->Position() + up * bullet.HeightOffset();
        const eng::Vector3 aim = target->UnitObject()->RootTrns()->Position() + up * BodyHeight(*target);
        // Taken from the transforms instead of from Gap, since a sum such as 10 + 0.02 is rounded
        // in float.
        const float squared = (start - aim).SqrMagnitude();
        // A new pool per case keeps a beam left showing by one case from lowering the idle count
        // of the next.
        auto pool = Pool();
        const int idle = pool->IdleCount();
        LazerBehaviour* view = Take(*pool, c.AtThreshold ? squared + c.Above : 0.0001f);
        EXPECT_EQ(view->SetupItemState(shooter, Message(target->SummonId()).get(), false), c.Shows);
        EXPECT_EQ(view->SummonId(), c.Shows ? 9201 : -1);
        EXPECT_EQ(pool->IdleCount(), c.Shows ? idle - 1 : idle);
    }
}

// The beam starts at the shooter's raised root, ends its model's reach short of the aim point and
// points at the target's root; ground targets and buildings are aimed at their root.
TEST_F(LaserViews, TheBeamStretchesFromTheShooterToTheRootOfAGroundTarget) {
    Prepare(false);
    ASSERT_FALSE(HasFatalFailure());
    shooter->UnitObject()->RootTrns()->SetPosition({0, 0, 0});
    target->UnitObject()->RootTrns()->SetPosition({0, 0, 10});
    auto pool = Pool();
    LazerBehaviour* view = Take(*pool);
    EXPECT_FLOAT_EQ(view->ForwardLength(), 1);
    ASSERT_TRUE(view->SetupItemState(shooter, Message(target->SummonId()).get(), false));
    EXPECT_EQ(view->TargetHeightOffset(), 0);
    const eng::Vector3 aim = view->TargetPosition();
    EXPECT_FLOAT_EQ(aim.y, 0);
    EXPECT_FLOAT_EQ(aim.z, 10);
    eng::Transform& node = view->GetTransform();
    // The start is 1 up and the target 10 away, so the beam's line is the square root of 101,
    // about 10.05. Less the model's reach of 1 that leaves about 9.05 to be covered by scaling,
    // and the pitch is asin(1 / 10.05), about 5.71 degrees.
    const float length = std::sqrt(1 + 100.0f);
    EXPECT_NEAR(node.LocalScale().x, (length - 1) / LazerBehaviour::ModelLength, 1e-4f);
    EXPECT_NEAR(node.LocalScale().z, (length - 1) / LazerBehaviour::ModelLength, 1e-4f);
    EXPECT_NEAR(node.Position().y, 1, 1e-4f);
    // Pitched down towards the root below the start, and not turned.
    EXPECT_NEAR(node.LocalEulerAngles().x, std::asin(1 / length) * 57.29578f, 1e-2f);
    EXPECT_NEAR(node.LocalEulerAngles().y, 0, 1e-3f);
    // Setup with this message chooses no variant, so the level stays at -1.
    EXPECT_EQ(view->EffectLevel(), -1);
}

// Flying targets are aimed at the middle of their body.
TEST_F(LaserViews, AFlyingTargetIsAimedAtTheMiddleOfItsBody) {
    Prepare(true);
    ASSERT_FALSE(HasFatalFailure());
    UnitBehaviourBase* flyer = nullptr;
    // The battle has to run until a flying unit appears. The frame cap and IsFinished end the loop
    // when none does, and the assertion after it reports that.
    for (int i = 0; i < 20000 && flyer == nullptr && !manager->IsFinished(); ++i) {
        Frame();
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
            const auto* card = view.CardDef();
            // The null test on flyer keeps the first match, as the callback may run for further
            // views in the same pass.
            if (flyer == nullptr && card != nullptr && card->Type == Zorvane::JsonSchema::CardType::UnitAir &&
                view.UnitObject() != nullptr && view.Settings()) {
                flyer = &view;
            }
        });
    }
    ASSERT_NE(flyer, nullptr);
    auto pool = Pool();
    LazerBehaviour* view = Take(*pool);
    ASSERT_TRUE(view->SetupItemState(shooter, Message(flyer->SummonId()).get(), false));
    EXPECT_FLOAT_EQ(view->TargetHeightOffset(), BodyHeight(*flyer));
    EXPECT_NEAR(view->TargetPosition().y, flyer->UnitObject()->RootTrns()->Position().y + BodyHeight(*flyer), 1e-4f);
    // The forced end gives the beam back before its pool goes out of scope.
    view->OnTerminate(true);
}

// The count has to pass a step of the table: 4 is still the first variant, 5 the second.
TEST_F(LaserViews, AttackCountsChooseTheBeamVariant) {
    struct Case {
        std::int32_t Count;
        std::int32_t Level;
    };
    // Counts below 5 give level 0, 5 to 9 give 1, and from 10 on the level stays at 2, so 1000
    // does not run past the three variants.
    for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{10, 2}, Case{1000, 2}}) {
        EXPECT_EQ(LazerBehaviour::EffectLevelForAttackCount(c.Count), c.Level) << c.Count;
    }
    eng::GameObject& model = MakeModel();
    auto& change = engine.Instantiate(*model.GetComponent<LazerEffectChange>());
    auto active = [&] {
        std::string shown;
        for (const auto& o : change.EffectObjects) {
            shown += o->ActiveSelf() ? '1' : '0';
        }
        return shown;
    };
    EXPECT_EQ(active(), "111");
    change.ChangeEffect(1);
    EXPECT_EQ(active(), "010");
    change.ChangeEffect(2);
    EXPECT_EQ(active(), "001");
    // Index 3 matches none of the three objects, so all of them are hidden. The call after it
    // shows that a valid index still brings one back.
    change.ChangeEffect(3);
    EXPECT_EQ(active(), "000");
    change.ChangeEffect(0);
    EXPECT_EQ(active(), "100");
}

// After the charge the beam hides and lingers until the first frame whose turn passes the hit turn
// + 100; paused, the turn stands and so does the beam.
TEST_F(LaserViews, TheHiddenBeamLingersOneSecondOfTurnsAndStaysWhilePaused) {
    Prepare(true);
    ASSERT_FALSE(HasFatalFailure());
    auto pool = Pool();
    LazerBehaviour* view = Take(*pool);
    ASSERT_TRUE(view->SetupItemState(shooter, Message(target->SummonId()).get(), false));
    // Fetched before the hit, so that the same renderer can be seen off while the beam lingers and
    // on again after its return.
    eng::MeshRenderer* body = view->Model()->GetComponentInChildren<eng::MeshRenderer>(true);
    ASSERT_NE(body, nullptr);
    // Charging: an unforced end leaves it to finish.
    view->OnTerminate(false);
    EXPECT_EQ(view->SummonId(), 9201);
    for (int i = 0; i < 2000 && !view->IsHit(); ++i) {
        Frame();
    }
    ASSERT_TRUE(view->IsHit());
    EXPECT_FALSE(body->Enabled());
    const std::int32_t limit = view->TurnLimit();
    EXPECT_EQ(limit, screen->FrontEndTurn() + 100);

    manager->OnApplicationPaused(core::BattleManager::PauseSource::EditorPaused);
    const std::int32_t pausedAt = screen->FrontEndTurn();
    // The wait is measured in turns and not in frames: 600 frames pass here without using up any
    // of it.
    Frames(600);
    EXPECT_EQ(screen->FrontEndTurn(), pausedAt);
    EXPECT_EQ(view->SummonId(), 9201);
    manager->OnApplicationResumed(core::BattleManager::PauseSource::EditorPaused);

    // A frame may advance by more than one turn, so the end is bracketed instead of matched
    // exactly: the turn before the last frame is still within the limit, and the turn after it is
    // past the limit.
    std::int32_t lastTurnShown = screen->FrontEndTurn();
    for (int i = 0; i < 2000 && view->SummonId() != -1; ++i) {
        lastTurnShown = screen->FrontEndTurn();
        Frame();
    }
    EXPECT_EQ(view->SummonId(), -1);
    EXPECT_LE(lastTurnShown, limit);
    EXPECT_GT(screen->FrontEndTurn(), limit);
    // The renderer has to be on again, or the next item to use this pooled view would start out
    // hidden.
    EXPECT_TRUE(body->Enabled());
}

// Lingering, an unforced end returns the beam; charging, only a forced one does.
TEST_F(LaserViews, EndsOfTheItemWhileChargingAndWhileLingering) {
    Prepare(true);
    ASSERT_FALSE(HasFatalFailure());
    auto pool = Pool();
    const int idle = pool->IdleCount();
    LazerBehaviour* view = Take(*pool);
    ASSERT_TRUE(view->SetupItemState(shooter, Message(target->SummonId()).get(), false));
    view->OnTerminate(true);
    EXPECT_EQ(view->SummonId(), -1);
    EXPECT_EQ(pool->IdleCount(), idle);

    // The forced end has put the view back, so one can be taken again. This time the beam runs up
    // to its hit, after which an unforced end is enough.
    view = Take(*pool);
    ASSERT_TRUE(view->SetupItemState(shooter, Message(target->SummonId()).get(), false));
    for (int i = 0; i < 2000 && !view->IsHit(); ++i) {
        Frame();
    }
    ASSERT_TRUE(view->IsHit());
    view->OnTerminate(false);
    EXPECT_EQ(view->SummonId(), -1);
    EXPECT_EQ(pool->IdleCount(), idle);
}

// A beam needs both ends: without the shooter's or the target's view it is back in its pool.
TEST_F(LaserViews, ABeamWithoutAShooterOrATargetViewIsNotShown) {
    Prepare(false);
    ASSERT_FALSE(HasFatalFailure());
    auto pool = Pool();
    const int idle = pool->IdleCount();
    struct Case {
        const char* Name;
        bool WithShooter;
        std::int32_t Target;
    };
    // The id 777777 stands for a target that has no view. Both cases share one pool, so a view
    // kept by the first would show up as a missing idle view in the second.
    for (const Case c : {Case{"no target view", true, 777777}, Case{"no shooter view", false, target->SummonId()}}) {
        SCOPED_TRACE(c.Name);
        LazerBehaviour* view = Take(*pool);
        EXPECT_FALSE(view->SetupItemState(c.WithShooter ? shooter : nullptr, Message(c.Target).get(), false));
        EXPECT_EQ(view->SummonId(), -1);
        EXPECT_EQ(pool->IdleCount(), idle);
    }
}

}  // namespace
}  // namespace BattleViewTest
