/*
 * Tests the views of bombs and bowls from launch to their return to the pool. BombFlights steps a
 * bare engine by chosen times, while BombBowlScene binds views through item messages on a loaded
 * battle screen, and the last test plays whole battles. BombMaker and BowlPool build a prototype
 * view, set it up and wrap it in a component pool. The pool's idle count then tells whether a view
 * is still out: one below the starting count means it is showing, and the starting count means it
 * has come back.
 */
#include "BattleSceneFixture.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/items/BombBehaviour.h"
#include "battle_view/items/BowlBehaviour.h"
#include "battle_view/items/HedgehogBehaviour.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/ModelAssets.h"

#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleView::BattleViewTime;
using Modules::BattleView::BombBehaviour;
using Modules::BattleView::BowlBehaviour;
using Modules::BattleView::ItemBehaviourBase;
using Modules::UnitModels::UnitVisualSettings;

// NaN and infinity both fail here; a comparison by tolerance alone would not say which component
// went wrong.
bool IsFinite(eng::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns the target itself when it is within reach, which also avoids dividing by a zero length.
// The tests go from the aimed point back towards the start to find a flight's end: from z 10
// towards z 0 by 2 gives z 8.
eng::Vector3 MoveTowards(eng::Vector3 from, eng::Vector3 to, float maxDistance) {
    const eng::Vector3 d = to - from;
    const float length = d.Magnitude();
    return length <= maxDistance ? to : from + d * (maxDistance / length);
}

void ExpectNear(eng::Vector3 a, eng::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Puts the states into a single layer, which is the layer 0 that the bowl test asks for its
// current state.
std::shared_ptr<eng::AnimatorController> Controller(std::vector<eng::AnimatorStateData> states) {
    auto c = std::make_shared<eng::AnimatorController>();
    c->layers.push_back({"Base", std::move(states)});
    return c;
}

eng::AnimatorStateData State(const char* name, float length, bool loop, std::vector<eng::AnimationEvent> events = {}) {
    eng::AnimatorStateData s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

// The mesh renderer is the part the tests watch: a bomb hides by disabling it.
void AddBox(eng::GameObject& node, eng::Vector3 size) {
    node.AddComponent<eng::MeshFilter>().SetMesh(Modules::UnitModels::MakeStandInMesh("box", size));
    node.AddComponent<eng::MeshRenderer>();
}

// The defaults give a bomb with a mesh and a trail, no hit animation and no explosion, so a test
// names only what it changes. The two optional parts have different limits: a hit length must be
// above 0, but an explosion duration of 0 still makes an explosion.
struct BombModel {
    bool Mesh = true;
    bool Particles = true;
    // Seconds of the "Hit" state; 0: no hit animation.
    float HitLength = 0;
    // Seconds of the explosion's particle system; negative: no explosion.
    float ExplosionDuration = -1;
};

// Makes bomb views as a shooter's item list would: a shot model, its settings and a pool.
class BombMaker {
public:
    explicit BombMaker(eng::Engine& engine) : _engine(engine) {}

    // Builds the shot template first, then a view that refers to it, and last the pool around that
    // view. The pool's callback repeats SetupInstance for the views it is given, while
    // SetupCopyable runs once, on the prototype.
    std::unique_ptr<ComponentPool<ItemBehaviourBase>> Pool(const BombModel& m, float gravity = 8) {
        auto settings = std::make_shared<UnitVisualSettings>();
        settings->UnitName = "Bomber";
        settings->bulletSettings.SetHeightOffset(1);
        settings->bulletSettings.SetDistanceOffset(0);
        settings->bulletSettings.SetGravity(gravity);
        eng::GameObject& shot = _engine.CreateTemplate("Shot");
        if (m.Mesh) {
            AddBox(_engine.CreateGameObject("Body", &shot.GetTransform()), {0.2f, 0.2f, 0.2f});
        }
        if (m.Particles) {
            auto& trail = _engine.CreateGameObject("Trail", &shot.GetTransform()).AddComponent<eng::ParticleSystem>();
            // A looping trail does not run out by itself, so finding it stopped after a hit means
            // that the bomb stopped it.
            trail.loop = true;
        }
        if (m.HitLength > 0) {
            // The animator sits on the shot's root and is added only with a hit length, so a model
            // without one has no state to play at the hit.
            shot.AddComponent<eng::Animator>().SetController(Controller({State("Fly", 1, true), State("Hit", m.HitLength, false)}));
        }
        settings->bulletModelTemplate = &shot;
        eng::GameObject& object = _engine.CreateGameObject("Bomb");
        auto& view = object.AddComponent<BombBehaviour>();
        if (m.HitLength > 0) {
            // This field and the explosion effect are set before the pool is made, so that the
            // prototype already has them when it is copied.
            view.HitAnimation = "Hit";
        }
        if (m.ExplosionDuration >= 0) {
            eng::GameObject& explosion = _engine.CreateTemplate("Explosion");
            auto& p = explosion.AddComponent<eng::ParticleSystem>();
            p.loop = false;
            p.duration = m.ExplosionDuration;
            p.startLifetime = 0.5f;
            // The explosion must wait for the hit; it may not start playing merely because its
            // object was created.
            p.playOnAwake = false;
            view.BombExplosionEffect = &explosion;
        }
        // The shared settings go in before the instance stage, which the pool's callback repeats
        // later without them.
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        return std::make_unique<ComponentPool<ItemBehaviourBase>>(
            view, [](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, "Bomb", true);
    }

private:
    eng::Engine& _engine;
};

// Needs a bomb that already has its model. Passing true also reaches particle systems on inactive
// nodes.
void PlayModelParticles(BombBehaviour& bomb) {
    for (eng::ParticleSystem* p : bomb.Model()->GetComponentsInChildren<eng::ParticleSystem>(true)) {
        p->Play(false);
    }
}

// Bombs flown on a bare engine, without a battle screen.
class BombFlights : public ::testing::Test {
protected:
    // The scene is registered before Boot and builds nothing, so the engine holds only what a test
    // creates.
    BombFlights() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        target = &engine.CreateGameObject("Target");
        target->GetTransform().SetPosition({0, 0, 10});
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A null bomb is
    // therefore returned, and the callers assert on it before going on.
    BombBehaviour* Launch(ComponentPool<ItemBehaviourBase>& pool, float seconds) {
        auto* bomb = static_cast<BombBehaviour*>(pool.Get());
        EXPECT_NE(bomb, nullptr);
        if (bomb != nullptr) {
            // The 0.5 raises the aimed point above the target: a target at (2, 0, 10) is aimed at
            // as (2, 0.5, 10).
            EXPECT_TRUE(bomb->Launch({0, 0, 0}, &target->GetTransform(), 0.5f, {}, seconds, 2));
            PlayModelParticles(*bomb);
        }
        return bomb;
    }
    void Step(float dt) { engine.Step(dt); }

    // The order of these members matters: the engine is built on the clock and the maker on the
    // engine, and they are destroyed in reverse.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    BombMaker maker{engine};
    eng::GameObject* target = nullptr;
};

TEST_F(BombFlights, AHitSwitchesMeshesOffOrStopsAndClearsTheParticlesOfAMeshlessBomb) {
    for (const bool mesh : {true, false}) {
        SCOPED_TRACE(mesh ? "meshes" : "particles only");
        // The explosion keeps the bomb out of its pool, which would show its meshes again.
        auto pool = maker.Pool({.Mesh = mesh, .Particles = true, .ExplosionDuration = 1});
        BombBehaviour* bomb = Launch(*pool, 0.25f);
        ASSERT_NE(bomb, nullptr);
        auto* trail = bomb->Model()->GetComponentsInChildren<eng::ParticleSystem>(true).front();
        // Half of the 0.25 s flight. Steps of 0.125 are exact in binary, so the second one reaches
        // the flight time without a rounding error.
        Step(0.125f);
        ASSERT_TRUE(trail->IsPlaying());
        EXPECT_GT(trail->ParticleCount(), 0);
        Step(0.125f);
        ASSERT_TRUE(bomb->IsHit());
        // A disabled renderer is still listed, so the count tells the two models apart and Enabled
        // tells whether the mesh was hidden.
        const auto meshes = bomb->Model()->GetComponentsInChildren<eng::MeshRenderer>(true);
        ASSERT_EQ(meshes.size(), mesh ? 1u : 0u);
        if (mesh) {
            EXPECT_FALSE(meshes.front()->Enabled());
            EXPECT_TRUE(trail->IsPlaying()) << "a bomb with meshes leaves its particles";
        } else {
            EXPECT_FALSE(trail->IsPlaying());
            EXPECT_EQ(trail->ParticleCount(), 0);
        }
    }
}

// The frame that reaches the flight time does not move the bomb: it explodes short of the end.
TEST_F(BombFlights, ABombExplodesWhereThePreviousFrameDrewIt) {
    auto pool = maker.Pool({});
    BombBehaviour* bomb = Launch(*pool, 1);
    ASSERT_NE(bomb, nullptr);
    std::vector<eng::Vector3> drawn;
    // Four steps of 0.25 s make up the flight of 1 s. The positions are taken after each step, so
    // the third is at t 0.75 and the fourth belongs to the hit frame.
    for (int i = 0; i < 4 && !bomb->IsHit(); ++i) {
        Step(0.25f);
        drawn.push_back(bomb->GetTransform().Position());
    }
    ASSERT_TRUE(bomb->IsHit());
    // Exactly four entries mean that the bomb did not hit before its time was up.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[3], drawn[2]);
    // Three quarters of the way, still on the arc: peak 8 x 1 x 1 / 8 = 1, at t 0.75 raised by 0.75.
    const eng::Vector3 end = MoveTowards(bomb->TargetPoint(), bomb->StartPosition(), bomb->ForwardLength());
    // Gravity() answers the height of the arc's peak for this flight, not the 8 from the settings.
    EXPECT_NEAR(bomb->Gravity(), 1, 1e-6f);
    // The straight line from start to end gives the first part of the height. The arc adds 4 x
    // peak x t x (1 - t) = 4 x 1 x 0.75 x 0.25 = 0.75.
    EXPECT_NEAR(drawn[3].y, bomb->StartPosition().y + (end.y - bomb->StartPosition().y) * 0.75f + 0.75f, 1e-4f);
    EXPECT_LT(drawn[3].z, end.z);
}

// A bomb follows its target while the target's view shows; once that view has gone back to its
// pool the bomb hits where it stands.
TEST_F(BombFlights, ABombFollowsItsTargetAndHitsWhereItStandsOnceTheTargetHasGone) {
    auto pool = maker.Pool({.ExplosionDuration = 1});
    BombBehaviour* bomb = Launch(*pool, 1);
    ASSERT_NE(bomb, nullptr);
    Step(0.25f);
    // The target moves sideways in mid-flight, so a bomb that kept its first aim would stay at x
    // 0.
    target->GetTransform().SetPosition({2, 0, 10});
    Step(0.25f);
    EXPECT_EQ(bomb->TargetPoint(), (eng::Vector3{2, 0.5f, 10}));
    EXPECT_GT(bomb->GetTransform().Position().x, 0);
    // An inactive target stands for a view that has gone back to its pool.
    target->SetActive(false);
    const eng::Vector3 standing = bomb->GetTransform().Position();
    // Only 0.625 s of the 1 s flight have passed by now, so the hit comes from the lost target and
    // not from the flight time.
    Step(0.125f);
    EXPECT_TRUE(bomb->IsHit());
    EXPECT_EQ(bomb->GetTransform().Position(), standing);
}

// A hit animation hides the bomb after the state's length; the bomb goes back only once that
// has happened and its explosion has died out.
TEST_F(BombFlights, AHitAnimationHidesTheBombAfterItsLengthAndTheExplosionKeepsItUntilItEnds) {
    struct Case {
        const char* name;
        float explosion;
    };
    for (const Case c : {Case{"no explosion", -1}, Case{"explosion of 1 s", 1}}) {
        SCOPED_TRACE(c.name);
        auto pool = maker.Pool({.Mesh = true, .Particles = false, .HitLength = 0.6f, .ExplosionDuration = c.explosion});
        // Counted before the bomb is taken, so idle - 1 below means that this bomb is still out.
        const int idle = pool->IdleCount();
        BombBehaviour* bomb = Launch(*pool, 0.25f);
        ASSERT_NE(bomb, nullptr);
        // Kept across the return to the pool, because the same renderer is checked hidden and
        // later shown again.
        auto* body = bomb->Model()->GetComponentsInChildren<eng::MeshRenderer>(true).front();
        Step(0.25f);
        ASSERT_TRUE(bomb->IsHit());
        EXPECT_TRUE(bomb->IsHitAnimation());
        if (c.explosion > 0) {
            ASSERT_NE(bomb->Explosion(), nullptr);
            EXPECT_TRUE(bomb->Explosion()->ActiveSelf());
        }
        float sinceHit = 0;
        // Four steps bring the time since the hit to 0.5 s, still short of the 0.6 s of the hit
        // state. The next one reaches 0.625 s and passes it.
        for (; sinceHit < 0.5f; sinceHit += 0.125f) {
            Step(0.125f);
        }
        EXPECT_TRUE(body->Enabled()) << "0.5 s after the hit";
        EXPECT_EQ(pool->IdleCount(), idle - 1);
        Step(0.125f);
        sinceHit += 0.125f;
        EXPECT_FALSE(bomb->IsHitAnimation()) << "0.625 s after the hit";
        // Without an explosion the bomb is already back in its pool, where its meshes are shown
        // again, so the check for a hidden body applies only to the other case.
        if (c.explosion < 0) {
            EXPECT_EQ(pool->IdleCount(), idle) << "hidden and back: nothing else to wait for";
            continue;
        }
        EXPECT_FALSE(body->Enabled());
        EXPECT_EQ(pool->IdleCount(), idle - 1) << "the explosion still plays";
        // The limit of 5 s ends the loop if the bomb does not come back, and the idle count after
        // it then fails the test.
        while (pool->IdleCount() != idle && sinceHit < 5) {
            Step(0.125f);
            sinceHit += 0.125f;
        }
        EXPECT_EQ(pool->IdleCount(), idle);
        // Only a lower bound is checked: the explosion lasts 1 s, and particles born late in it
        // may keep the bomb out longer.
        EXPECT_GE(sinceHit, 1.0f);
        EXPECT_TRUE(body->Enabled()) << "a returned bomb shows its meshes again";
        EXPECT_FALSE(bomb->Explosion()->ActiveSelf());
    }
}

// 0/0 would make the arc NaN: a flight of 0 s is drawn on its end point and hits at once.
TEST_F(BombFlights, AFlightOfZeroSecondsStartsOnItsEndPointAndHitsOnTheFirstFrame) {
    auto pool = maker.Pool({});
    BombBehaviour* bomb = Launch(*pool, 0);
    ASSERT_NE(bomb, nullptr);
    const eng::Vector3 p = bomb->GetTransform().Position();
    ASSERT_TRUE(IsFinite(p));
    ExpectNear(p, MoveTowards(bomb->TargetPoint(), bomb->StartPosition(), bomb->ForwardLength()));
    // Read before any step, so the launch itself has already set the progress to its end.
    EXPECT_EQ(bomb->Progress(), 1);
    Step(1.0f / 60);
    EXPECT_TRUE(bomb->IsHit());
    EXPECT_TRUE(IsFinite(bomb->GetTransform().Position()));
}

TEST_F(BombFlights, ModelsNameTheBombBowlHedgehogAndNeedleViewsWithTheirFields) {
    // The component names in the text below can only be built into views once their kinds are
    // registered.
    Modules::BattleView::RegisterBombViewKinds();
    // The number after a node's name is the index of its parent, with -1 for the root, and a
    // component line belongs to the node above it. Shot is 0 and Bowl is 1, so "node Ball 1" puts
    // Ball under Bowl.
    const std::string text =
        "node Shot -1\nBombBehaviour hit=Hit\nnode Bowl 0\nBowlBehaviour model=Ball\nnode Ball 1\n"
        "node Needle 0\nNeedleBehaviour offset=0,0.5,2 lifetime=1.5\nnode Hog 0\nHedgehogBehaviour\nnode Plain 0\nBowlBehaviour\n";
    const auto asset = Modules::UnitModels::ModelAsset::FromBytes(
        "Kinds", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(asset);
    Modules::UnitModels::ModelBuildContext context;
    context.Engine = &engine;
    eng::GameObject& root = Modules::UnitModels::ModelComponentRegistry::Instance().Build(*asset, context);
    auto* bomb = root.GetComponent<BombBehaviour>();
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->HitAnimation, "Hit");
    auto* bowl = root.GetTransform().Find("Bowl")->GetGameObject().GetComponent<BowlBehaviour>();
    ASSERT_NE(bowl, nullptr);
    // The name in the bowl's model field is resolved to the node itself, here the bowl's own
    // child.
    EXPECT_EQ(bowl->Model.Get(), &root.GetTransform().Find("Bowl/Ball")->GetGameObject());
    EXPECT_EQ(root.GetTransform().Find("Plain")->GetGameObject().GetComponent<BowlBehaviour>()->Model.Get(), nullptr)
        << "without a model node the bowl carries its model itself";
    auto* needle = root.GetTransform().Find("Needle")->GetGameObject().GetComponent<Modules::BattleView::NeedleBehaviour>();
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(needle->targetPosOffset, (eng::Vector3{0, 0.5f, 2}));
    EXPECT_FLOAT_EQ(needle->lifetime, 1.5f);
    auto* hedgehog = root.GetTransform().Find("Hog")->GetGameObject().GetComponent<Modules::BattleView::HedgehogBehaviour>();
    ASSERT_NE(hedgehog, nullptr);
    // The text gives the hedgehog no fields, so this is the value it has by default.
    EXPECT_FLOAT_EQ(hedgehog->tuning.shotTimeOffset, 0.8f);
}

// ---- On the battle screen

class BombBowlScene : public BattleSceneFixture {
protected:
    // A failed ASSERT inside LoadAndSetup only leaves that function, hence the check before the
    // screen is used. The ids of the unit views then provide a shooter, ids[0], and a target,
    // ids[1].
    void SetUp() override {
        LoadAndSetup({}, false);
        if (HasFatalFailure()) {
            return;
        }
        BattleViewTime::SetTurnSource([this] { return turn; });
        screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase&) { ids.push_back(id); });
        ASSERT_GE(ids.size(), 2u);
    }
    // The source captures this fixture and is set through a static call, so it must be cleared
    // before the fixture is destroyed.
    void TearDown() override { BattleViewTime::SetTurnSource({}); }
    Modules::BattleInterface::BattleObjectPools& P() { return manager->Pools(); }
    // Uses the item views' own conversion, so expected points follow the same field layout as the
    // views.
    eng::Vector3 Cell(Modules::BattleInterface::FieldPosition cell) { return ItemBehaviourBase::GetLocalPositionFromFieldPosition(cell); }
    // The sender is ids[0] in each message, and the start is the current turn. Durations count
    // turns: 50 of them are a flight of 0.5 s.
    Modules::BattleInterface::PooledPtr<msg::CreateItem> ItemMessage(const char* name, std::int32_t summonId, std::int32_t target,
                                                                    Modules::BattleInterface::FieldPosition from,
                                                                    Modules::BattleInterface::FieldPosition to, std::int32_t duration) {
        return msg::CreateItem::Create(P(), turn, summonId, 0, 0, ids[0], target, from, to, name, "Bomber", 0, duration);
    }
    // One sub-item with an empty clip is enough, since the tests look only at what the backend was
    // told to play and stop.
    void Register(const std::string& id, bool loop) {
        Platform::Audio::AudioItem item;
        item.Name = id;
        item.Loop = loop;
        item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
        audioBackend.AddItem("BattleSe", item);
    }
    // A bowl whose model (a child with the animator) rolls, and dies in 0.5 s with OnDone at its end.
    std::unique_ptr<ComponentPool<ItemBehaviourBase>> BowlPool() {
        auto settings = std::make_shared<UnitVisualSettings>();
        settings->UnitName = "Bowler";
        eng::GameObject& object = engine.CreateGameObject("Bowl");
        eng::GameObject& model = engine.CreateGameObject("Model", &object.GetTransform());
        // The box is 0.6 high, and half of that is the height offset of 0.3 that the rolling test
        // expects.
        AddBox(model, {1, 0.6f, 1});
        eng::AnimationEvent done;
        // The event lies exactly at the end of the 0.5 s Die state, so the view's return shows
        // that the state played through.
        done.time = 0.5f;
        done.functionName = "OnDone";
        model.AddComponent<eng::Animator>().SetController(Controller({State("Roll", 1, true), State("Die", 0.5f, false, {done})}));
        auto& view = object.AddComponent<BowlBehaviour>();
        // The model is a child node, so it has to be named here; a bowl without this field carries
        // its model itself.
        view.Model = &model;
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        return std::make_unique<ComponentPool<ItemBehaviourBase>>(
            view, [](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, "Bowl", true);
    }

    // Both the turn source and the messages read this field, so an item starts at the very turn
    // the views see.
    std::int32_t turn = 1000;
    std::vector<std::int32_t> ids;
};

// Unregistered views: no shooter view, nothing shows; no target view, the target's cell is aimed at.
TEST_F(BombBowlScene, ABombNeedsItsShooterViewAndAimsAtTheCellOfATargetWithoutOne) {
    BombMaker maker(engine);
    auto pool = maker.Pool({});
    const int idle = pool->IdleCount();
    auto* bomb = static_cast<BombBehaviour*>(pool->Get());
    ASSERT_NE(bomb, nullptr);
    EXPECT_FALSE(bomb->SetupItemState(nullptr, ItemMessage("Bullet", 801, ids[1], {20, 10}, {30, 20}, 50).get(), false));
    EXPECT_EQ(pool->IdleCount(), idle) << "a refused bomb goes back at once";

    UnitBehaviourBase* shooter = screen->FindUnitBehaviour(ids[0]);
    UnitBehaviourBase* target = screen->FindUnitBehaviour(ids[1]);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    struct Case {
        const char* name;
        std::int32_t target;
        eng::Vector3 aim;
    };
    const auto& ts = *target->Settings();
    // The middle of the target's body: its root, raised by the height offset and half the box
    // height. An offset of 0 and a box 3 high would give 1.5 above the root.
    const eng::Vector3 body = target->UnitObject()->RootTrns()->Position() + eng::Vector3::Up() * (ts.heightOffset + ts.unitBoundingBox.y * 0.5f);
    // No unit view has the id 987654, so the second case has to fall back to the cell in the
    // message.
    for (const Case c : {Case{"target view", ids[1], body}, Case{"no target view", 987654, Cell({30, 20})}}) {
        SCOPED_TRACE(c.name);
        bomb = static_cast<BombBehaviour*>(pool->Get());
        ASSERT_NE(bomb, nullptr);
        ASSERT_TRUE(bomb->SetupItemState(shooter, ItemMessage("Bullet", 802, c.target, {20, 10}, {30, 20}, 50).get(), false));
        ExpectNear(bomb->TargetPoint(), c.aim);
        int frames = 0;
        // The bound of 100 frames keeps a bomb that does not hit from hanging the test.
        for (; frames < 100 && !bomb->IsHit(); ++frames) {
            Frame();
        }
        EXPECT_GE(frames, 29) << "the whole flight of 0.5 s";
        ExpectNear(bomb->TargetPoint(), c.aim);
        // The last frame drawn is one thirtieth of the flight short of its end.
        EXPECT_LT((bomb->GetTransform().Position() - c.aim).Magnitude(), (bomb->StartPosition() - c.aim).Magnitude() * 0.1f);
        // Forces the bomb back now, so the next case does not start with one still out.
        bomb->OnTerminate(true);
    }
}

TEST_F(BombBowlScene, ABowlRollingTowardsPlusXFacesTwoSeventyAndStaysOnItsEndPointWhileDying) {
    auto pool = BowlPool();
    const int idle = pool->IdleCount();
    Modules::BattleInterface::FieldPosition from{10, 10};
    Modules::BattleInterface::FieldPosition to{20, 10};
    // Which way field x runs in the world depends on the conversion, so the ends are swapped if
    // needed to make the bowl roll towards plus x.
    if (Cell(to).x < Cell(from).x) {
        std::swap(from, to);
    }
    auto* bowl = static_cast<BowlBehaviour*>(pool->Get());
    ASSERT_NE(bowl, nullptr);
    ASSERT_TRUE(bowl->SetupItemState(nullptr, ItemMessage("Bowl", 811, -1, from, to, 30).get(), false));
    // Enters the bowl on the screen by hand, because it was set up directly. The last check needs
    // this entry to see that the return removes it.
    screen->AddItemEntry(811, bowl);
    const eng::Vector3 d = bowl->EndPosition() - bowl->StartPosition();
    ASSERT_GT(d.x, 0);
    ASSERT_NEAR(d.z, 0, 1e-4f);
    EXPECT_NEAR(bowl->HeightOffset(), 0.3f, 1e-5f);
    // Adding 360 before taking the remainder makes both forms of the angle agree: -90 becomes 270,
    // and 270 becomes 630 and then 270 again.
    EXPECT_NEAR(std::fmod(bowl->GetTransform().LocalEulerAngles().y + 360, 360.0f), 270, 1e-3f);
    ExpectNear(bowl->GetTransform().LocalPosition(), bowl->StartPosition());
    for (int i = 0; i < 60 && !bowl->IsTerminate(); ++i) {
        Frame();
    }
    ASSERT_TRUE(bowl->IsTerminate());
    EXPECT_TRUE(bowl->GetAnimator()->GetCurrentAnimatorStateInfo(0).IsName("Die"));
    // Twenty frames are about a third of a second, so the Die state of 0.5 s is still playing
    // while the position is compared.
    for (int i = 0; i < 20; ++i) {
        ExpectNear(bowl->GetTransform().LocalPosition(), bowl->EndPosition());
        Frame();
    }
    // Together with the 20 frames above this allows 50, more than the 30 that the Die state takes.
    for (int i = 0; i < 30 && pool->IdleCount() != idle; ++i) {
        Frame();
    }
    EXPECT_EQ(pool->IdleCount(), idle) << "OnDone at the end of Die returns it";
    EXPECT_EQ(screen->FindItemBehaviour(811), nullptr);
}

// 0/0 would put them nowhere: a duration of 0 sets them on their end point.
TEST_F(BombBowlScene, ABombOrBowlOfDurationZeroIsOnItsEndPoint) {
    auto bowls = BowlPool();
    auto* bowl = static_cast<BowlBehaviour*>(bowls->Get());
    ASSERT_NE(bowl, nullptr);
    ASSERT_TRUE(bowl->SetupItemState(nullptr, ItemMessage("Bowl", 821, -1, {10, 10}, {20, 14}, 0).get(), false));
    ASSERT_TRUE(IsFinite(bowl->GetTransform().LocalPosition()));
    ExpectNear(bowl->GetTransform().LocalPosition(), bowl->EndPosition());

    BombMaker maker(engine);
    auto bombs = maker.Pool({});
    auto* bomb = static_cast<BombBehaviour*>(bombs->Get());
    ASSERT_NE(bomb, nullptr);
    // Unlike the bowl, the bomb is given a shooter view, since it refuses to bind without one.
    ASSERT_TRUE(bomb->SetupItemState(screen->FindUnitBehaviour(ids[0]), ItemMessage("Bullet", 822, ids[1], {10, 10}, {20, 14}, 0).get(), false));
    ASSERT_TRUE(IsFinite(bomb->GetTransform().Position()));
    // A bomb's end point lies its forward length short of the aimed point, whereas the bowl is
    // compared with its end position directly.
    ExpectNear(bomb->GetTransform().Position(), MoveTowards(bomb->TargetPoint(), bomb->StartPosition(), bomb->ForwardLength()));
    bowl->OnTerminate(true);
    bomb->OnTerminate(true);
}

// The audio manager remembers what it started; a return forgets it and leaves the sound playing.
TEST_F(BombBowlScene, AReturnedBowlLeavesItsLoopingSoundToTheAudioSystem) {
    // The sound loops, so if it stops during the test, something stopped it.
    Register("Se_Roll", true);
    screen->BattleStart();
    Frames(2);
    // The start animation clears the set-up's mute; until it lands the test does.
    audio->SetSeMute(false);
    auto pool = BowlPool();
    auto* bowl = static_cast<BowlBehaviour*>(pool->Get());
    ASSERT_NE(bowl, nullptr);
    // At 300 turns, or 3 s, the roll is long enough for the bowl to be still on its way during the
    // checks.
    ASSERT_TRUE(bowl->SetupItemState(nullptr, ItemMessage("Bowl", 831, -1, {10, 10}, {20, 10}, 300).get(), false));
    screen->AddItemEntry(831, bowl);
    // The index follows the order in which sounds were started, and an index not reached yet
    // counts as not playing.
    auto isPlaying = [this](std::size_t i) { return audioBackend.Played().size() > i && audioBackend.Played()[i].Playing; };
    eng::AnimationEvent play;
    play.functionName = "OnPlaySound";
    play.stringParameter = "Se_Roll";
    eng::AnimationEvent stop = play;
    stop.functionName = "OnStopSound";
    // Through the model's events: the relay hands them to the bowl.
    ASSERT_TRUE(bowl->Model.Get()->GetComponent<Modules::BattleView::ItemAnimationEventRelay>()->OnAnimationEvent(play));
    ASSERT_EQ(audioBackend.Played().size(), 1u);
    EXPECT_TRUE(isPlaying(0));
    bowl->OnAnimationEvent(stop);
    EXPECT_FALSE(isPlaying(0)) << "a bound bowl stops what it started";

    // Starts the sound a second time, which makes a new entry at index 1 and leaves the stopped
    // one at 0.
    bowl->OnPlaySound("Se_Roll");
    ASSERT_TRUE(isPlaying(1));
    bowl->OnTerminate(false);
    EXPECT_EQ(screen->FindItemBehaviour(831), bowl) << "an unforced end is ignored";
    bowl->OnTerminate(true);
    EXPECT_EQ(screen->FindItemBehaviour(831), nullptr);
    EXPECT_TRUE(isPlaying(1)) << "left to end by itself";
    auto* again = static_cast<BowlBehaviour*>(pool->Get());
    // The checks below only mean something if the pool hands out the very same view, now bound to
    // a new item.
    ASSERT_EQ(again, bowl);
    ASSERT_TRUE(again->SetupItemState(nullptr, ItemMessage("Bowl", 832, -1, {10, 10}, {20, 10}, 300).get(), false));
    again->OnStopSound("Se_Roll");
    EXPECT_TRUE(isPlaying(1)) << "the reused bowl has nothing to stop";
}

// The sample bomber lobs its shots: a whole battle shows each as a bomb that goes back after its
// hit, on both seats, and the screen changes no result.
TEST_F(BattleSceneFixture, WholeBattlesShowTheBombersShotsAsBombsThatAllGoBack) {
    int played = 0;
    // Tries seeds until two battles with a bomber have been played. The seat follows that count,
    // so the first is seen from team 0 and the second from team 1.
    for (std::uint32_t seed = 1; seed < 40 && played < 2; ++seed) {
        BattleSetupOptions options;
        options.Seed = seed;
        options.SeatTeam = played;
        bool bomber = false;
        for (const auto& player : SamplePlayers(options)) {
            for (const auto& card : player.Deck) {
                bomber = bomber || card.CardId == 13;
            }
        }
        if (!bomber) {
            continue;
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + " seat team " + std::to_string(options.SeatTeam));
        ++played;
        // The same options are played without a screen first, giving the result that the shown
        // battle has to match.
        const BattleOutcome headless = HeadlessOutcome(options);
        // The second battle reuses this fixture, so what the first one left in these fields is
        // cleared before loading.
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        std::set<std::int32_t> bombs;
        int unbound = 0;
        // Runs during the battle and looks only at active bombs. A summon id of -1 marks one bound
        // to no item; these are counted and reported once at the end.
        auto scan = [&] {
            for (BombBehaviour* bomb : screen->unitFactory->itemObjectParent.Get()->GetComponentsInChildren<BombBehaviour>(false)) {
                if (bomb->SummonId() == -1) {
                    ++unbound;
                    continue;
                }
                bombs.insert(bomb->SummonId());
                EXPECT_EQ(screen->FindItemBehaviour(bomb->SummonId()), bomb);
                EXPECT_TRUE(IsFinite(bomb->GetTransform().Position()));
            }
        };
        RunToFinish(scan);
        EXPECT_GT(bombs.size(), 0u);
        EXPECT_EQ(unbound, 0) << "a bomb is bound for as long as it shows";
        EXPECT_EQ(Outcome(), headless);
        // Gives bombs still in flight or exploding at the end of the battle time to go back before
        // the check that none shows.
        for (int i = 0; i < 120; ++i) {
            Frame();
        }
        EXPECT_TRUE(screen->unitFactory->itemObjectParent.Get()->GetComponentsInChildren<BombBehaviour>(false).empty());
        BattleScene::Unload();
        Frames(2);
        EXPECT_EQ(BattleScene::InstanceNoWarn(), nullptr);
    }
    // Fails if the seeds ran out before both seats had a battle, since the loop would otherwise
    // pass without testing anything.
    EXPECT_EQ(played, 2);
}

}  // namespace
}  // namespace BattleViewTest
