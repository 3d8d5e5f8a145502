/*
 * Checks how a hedgehog spell view flies, drops its needle and starts its attack, against numbers
 * worked out by hand. The first test calls the tuning formulas alone; the others run in a scene
 * where the fixture builds a needle template and a pool of views, and each flight starts from a
 * spell message. Time moves only when a test steps it, which advances the clock and the engine
 * together, so a drop or a hit falls on a known frame. A flight is ended with OnTerminate before
 * the test moves on to its next case.
 */
#include "BattleSceneFixture.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/items/HedgehogBehaviour.h"
#include "battle_view/units/UnitFactory.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/ModelAssets.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

#include <cmath>
#include <memory>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleView::BattleViewTime;
using Modules::BattleView::HedgehogBehaviour;
using Modules::BattleView::HedgehogTuning;
using Modules::BattleView::NeedleBehaviour;
using Modules::BattleView::SpellBehaviourBase;

// With needle offset 0, T = 2 leaves 2 - 1.8 = 0.2 s for 10 - 1 = 9 units, hence 45; with offset 1
// it leaves 1.2 s for 11 units. At T = 1.8, or T = 0.8 with offset 1, exactly nothing is left, so
// the plain distance / T must take over before a division by zero. T = 0 gives speed 0.
TEST(HedgehogTuning, FlightSpeedPeakDistanceAndPeakHeightFollowTheDefaultTuning) {
    const HedgehogTuning tuning;
    struct Speed {
        float flight, distance, needleZ, speed;
    };
    // The needle offset flown by T - 0.8 (or by T - 1.8 when the needle lands short of the attack
    // point); a flight with no time left for that covers the distance in T.
    for (const Speed c : {Speed{2, 10, 0, 45}, Speed{2, 10, 1, 11 / 1.2f}, Speed{0.5f, 10, 0, 20}, Speed{1, 10, 0, 10},
                          Speed{1.8f, 10, 0, 10 / 1.8f}, Speed{0.5f, 10, 1, 20}, Speed{0.8f, 10, 1, 12.5f}, Speed{0, 10, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "T " << c.flight << " z " << c.needleZ);
        const float v = tuning.AdvanceSpeed(c.flight, c.distance, c.needleZ);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(v, c.speed, 1e-4f);
    }
    struct Advance {
        float xr, distance, peak;
    };
    // The display ratio (at most 1) is below |v| - 1 for any real flight; the lower bound wins
    // over the upper one.
    for (const Advance c : {Advance{0, 10, 9}, Advance{1, 10, 9}, Advance{1, 1, 1}, Advance{0.2f, 1, 0.5f}, Advance{1, 20, 19}}) {
        // The usual result is distance - 1, so 10 gives 9. At distance 1 that would be 0, and the
        // lower bound decides instead: 1 for ratio 1 and 0.5 for ratio 0.2.
        EXPECT_FLOAT_EQ(tuning.PeakAdvance(c.xr, c.distance), c.peak) << c.xr << " " << c.distance;
    }
    struct Height {
        float xr, zr, height;
    };
    for (const Height c : {Height{0, 0, 3}, Height{0, 1, 3}, Height{1, 0, 9}, Height{1, 1, 4}, Height{0.5f, 0.5f, 4.75f},
                           Height{2, -1, 9}}) {
        // The height blends between four corner values: 3 along xr = 0, 9 at (1, 0) and 4 at (1,
        // 1). The middle is their average, (3 + 3 + 9 + 4) / 4 = 4.75. Ratios outside 0 to 1 are
        // clamped, so (2, -1) counts as (1, 0) and gives 9.
        EXPECT_FLOAT_EQ(tuning.PeakHeight(c.xr, c.zr), c.height) << c.xr << " " << c.zr;
    }
}

// Builds a controller with one layer holding one state, so layer 0 can only be playing that state.
// The hedgehog's needs the IsAttacking parameter, because a test reads it back through the unit
// animator; the needle's goes without.
std::shared_ptr<eng::AnimatorController> Controller(const char* state, float length, bool loop, bool withAttackParameter) {
    auto c = std::make_shared<eng::AnimatorController>();
    eng::AnimatorStateData s;
    s.name = state;
    s.length = length;
    s.loop = loop;
    c->layers.push_back({"Base", {s}});
    if (withAttackParameter) {
        eng::AnimatorParameterData p;
        p.name = "IsAttacking";
        p.type = eng::AnimatorParameterData::Type::Bool;
        c->parameters.push_back(p);
    }
    return c;
}

// The mesh sits on a child object, so code that wants the renderer has to search the children, as
// the opacity test does.
void AddBody(eng::Engine& engine, eng::GameObject& parent) {
    auto& body = engine.CreateGameObject("Body", &parent.GetTransform());
    body.AddComponent<eng::MeshFilter>().SetMesh(Modules::UnitModels::MakeStandInMesh("box", {0.5f, 0.5f, 0.5f}));
    body.AddComponent<eng::MeshRenderer>();
}

// A set-up battle that has not started, with a pool of hedgehog views on the sample spell's
// settings, which list a needle item.
class HedgehogScene : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        // A fatal failure inside LoadAndSetup only leaves that function, so SetUp must stop by
        // itself before it touches a scene that was not built.
        if (HasFatalFailure()) {
            return;
        }
        // The lambda captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed; otherwise the static source would keep a dangling pointer.
        BattleViewTime::SetTurnSource([this] { return turn; });
        settings = Modules::UnitModels::ModelLoader::GetUnitVisualSettings("Fireball");
        ASSERT_TRUE(settings);
        eng::GameObject& needle = engine.CreateTemplate("Needle");
        needleTemplate = &needle.AddComponent<NeedleBehaviour>();
        needleTemplate->lifetime = 1.5f;
        // The clip is 1 s long, so its normalized time equals the seconds since the fall began.
        // The drop test compares the two directly.
        needle.AddComponent<eng::Animator>().SetController(Controller("Fall", 1, false, false));
        AddBody(engine, needle);
        settings->ItemSettingsList.push_back({HedgehogBehaviour::NeedleItemName, needleTemplate, 2});

        eng::GameObject& object = engine.CreateGameObject("Hedgehog");
        object.AddComponent<eng::Animator>().SetController(Controller("Fly", 1, true, true));
        object.AddComponent<Modules::UnitModels::UnitAnimator>();
        auto& view = object.AddComponent<HedgehogBehaviour>();
        AddBody(engine, object);
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        pool = std::make_unique<ComponentPool<SpellBehaviourBase>>(
            view, [](ComponentPool<SpellBehaviourBase>&, SpellBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, "Fireball",
            true);
    }
    void TearDown() override { BattleViewTime::SetTurnSource({}); }

    // Starts one flight from a new message; the duration is in hundredths of a second, so 200 is 2
    // s. The message takes the target before the start. Fatal assertions need a void function, so
    // a null view is only recorded here and callers must assert on the result themselves.
    HedgehogBehaviour* Fly(FieldPosition from, FieldPosition to, std::int32_t duration) {
        // The cast holds because the pool was built from a HedgehogBehaviour, although it is typed
        // on the base class.
        auto* view = static_cast<HedgehogBehaviour*>(pool->Get());
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            const auto message =
                msg::CreateSpell::Create(manager->Pools(), turn, turn, -1, ++summonId, 0, 0, "Fireball", to, from, duration, 0, -1, 2);
            EXPECT_TRUE(view->SetupSpellState(nullptr, *message, false));
        }
        return view;
    }
    // Moves the clock first and then runs one engine frame, so the frame already sees the new
    // time. The clock counts 10,000,000 ticks per second: 0.1 s is 1,000,000 ticks.
    void Step(float dt) {
        clock.Advance(Modules::Common::TimeSpan(static_cast<std::int64_t>(dt * 1e7)));
        engine.Step(dt);
    }
    // Passing false leaves out inactive objects, so idle needles waiting in the pool are not
    // counted.
    std::vector<NeedleBehaviour*> Needles() const {
        return screen->unitFactory->itemObjectParent.Get()->GetComponentsInChildren<NeedleBehaviour>(false);
    }
    // Distance over the ground only; height is left out because the view rises and falls along its
    // arc.
    static float Flat(eng::Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

    std::int32_t turn = 1000;
    std::int32_t summonId = 900;
    std::shared_ptr<Modules::UnitModels::UnitVisualSettings> settings;
    // Not owned: the component belongs to the template object in the engine. Tests keep it to
    // change the lifetime that later copies start with.
    NeedleBehaviour* needleTemplate = nullptr;
    std::unique_ptr<ComponentPool<SpellBehaviourBase>> pool;
};

// 0.8 s before the hit of a 2 s flight; a drop found late starts its fall as far in.
TEST_F(HedgehogScene, TheNeedleDropsPointEightSecondsBeforeTheHitAndALateOneStartsThatFarIn) {
    struct Case {
        const char* name;
        int tenths;      // steps of 0.1 s before the last one
        float lastStep;  // the step that finds the drop due
        float late;
        float lifetime;
    };
    // The drop is due at 2 - 0.8 = 1.2 s. Eleven steps reach 1.1 s; a last step of 0.1 lands on
    // it, and one of 0.2 reaches 1.3 s, which is 0.1 s late.
    for (const Case c : {Case{"on time", 11, 0.1f, 0, 1.5f}, Case{"0.1 s late", 11, 0.2f, 0.1f, 1.5f},
                         Case{"0.1 s late, living 0.05 s", 11, 0.2f, 0.1f, 0.05f}}) {
        SCOPED_TRACE(c.name);
        // The pool's own template and idle needles too: they are copies made at the first drop.
        needleTemplate->lifetime = c.lifetime;
        for (NeedleBehaviour* pooled : screen->unitFactory->itemObjectParent.Get()->GetComponentsInChildren<NeedleBehaviour>(true)) {
            pooled->lifetime = c.lifetime;
        }
        HedgehogBehaviour* view = Fly({45, 5}, {45, 25}, 200);
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->HitTime() - view->StartTime(), 2, 1e-9);
        for (int i = 0; i < c.tenths; ++i) {
            Step(0.1f);
        }
        EXPECT_FALSE(view->IsNeedleDropped()) << "1.1 s in";
        EXPECT_TRUE(Needles().empty());
        const std::size_t items = screen->ItemViewCount();
        Step(c.lastStep);
        EXPECT_TRUE(view->IsNeedleDropped());
        const auto needles = Needles();
        ASSERT_EQ(needles.size(), 1u);
        NeedleBehaviour* needle = needles.front();
        // The start is the nominal 1.2 s even when the drop was found at 1.3 s; the lateness shows
        // up as time already played in the animation.
        EXPECT_NEAR(needle->StartAt() - view->StartTime(), 1.2, 1e-5);
        EXPECT_NEAR(engine.GetTime().TimeSinceStart() - needle->StartAt(), c.late, 1e-5);
        EXPECT_NEAR(needle->GetAnimator()->GetCurrentAnimatorStateInfo(0).normalizedTime, c.late, 1e-5);
        EXPECT_EQ(needle->SummonId(), -1);
        EXPECT_EQ(screen->ItemViewCount(), items) << "a needle is never registered";
        if (c.lifetime < c.late) {
            Step(0.01f);
            EXPECT_TRUE(Needles().empty()) << "over before it began: back on its first frame";
            view->OnTerminate(true);
            continue;
        }
        // It goes back 1.5 s after its nominal drop.
        for (int i = 0; i < 100 && !Needles().empty(); ++i) {
            Step(0.05f);
        }
        EXPECT_TRUE(Needles().empty());
        EXPECT_NEAR(engine.GetTime().TimeSinceStart() - (view->StartTime() + 1.2), 1.5, 0.06);
        view->OnTerminate(true);
    }
}

TEST_F(HedgehogScene, PeakHeightsFollowTheTargetsPlaceOnTheDisplay) {
    struct Case {
        const char* name;
        FieldPosition target;
        float height;
    };
    // The x of the target picks the side and its y the top or bottom, so these four targets reach
    // the corner values of the height blend.
    for (const Case c : {Case{"left edge, top", {1, 38}, 3}, Case{"left edge, bottom", {1, 1}, 3}, Case{"right, bottom", {90, 1}, 9},
                         Case{"right, top", {90, 38}, 4}}) {
        SCOPED_TRACE(c.name);
        HedgehogBehaviour* view = Fly({45, 10}, c.target, 200);
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->PeakHeight(), c.height, 1e-4f);
        const float distance = (view->TargetPosition() - view->StartPosition()).Magnitude();
        EXPECT_NEAR(view->PeakAdvance(), distance - 1, 1e-4f);
        view->OnTerminate(true);
    }
}

// Past the target the distance grows again, but its sign says it is behind: attack at once.
TEST_F(HedgehogScene, AHedgehogThatOvershootsItsTargetAttacksAtOnce) {
    HedgehogBehaviour* view = Fly({45, 10}, {45, 20}, 200);
    ASSERT_NE(view, nullptr);
    const float distance = (view->TargetPosition() - view->StartPosition()).Magnitude();
    ASSERT_GT(view->AdvanceSpeed(), 0);
    // One big step carries the view 3 units beyond the target. The attack check comes before the
    // move within a frame, so the motion can only start on the next step.
    Step((distance + 3) / view->AdvanceSpeed());
    EXPECT_FALSE(view->IsPlayingAttackMotion()) << "still a flight before this move";
    // Shows that the view is outside the attack offset, so distance alone could not trigger the
    // attack that follows.
    ASSERT_GT(Flat(view->TargetPosition() - view->GetTransform().LocalPosition()), view->tuning.attackMotionOffset);
    Step(0.01f);
    EXPECT_TRUE(view->IsPlayingAttackMotion());
    EXPECT_TRUE(view->GetUnitAnimator()->GetBool(HedgehogBehaviour::IsAttackingHash));
    view->OnTerminate(true);
}

// Flights too short for the needle's lead get the distance over the flight time, also on a
// view that flew a longer flight before; a flight of 0 s starts on the target.
TEST_F(HedgehogScene, ShortFlightsMoveTowardsTheTargetAndAFlightOfZeroStartsOnIt) {
    HedgehogBehaviour* first = Fly({45, 10}, {45, 20}, 200);
    ASSERT_NE(first, nullptr);
    const float distance = (first->TargetPosition() - first->StartPosition()).Magnitude();
    EXPECT_NEAR(first->AdvanceSpeed(), (distance - 1) / 0.2f, 1e-3f);
    first->OnTerminate(true);
    // All three leave nothing after the 1.8 s lead, 180 being the exact limit, so the speed is
    // distance / T: for 50 that is distance / 0.5.
    for (const std::int32_t duration : {50, 100, 180}) {
        SCOPED_TRACE(duration);
        HedgehogBehaviour* view = Fly({45, 10}, {45, 20}, duration);
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->AdvanceSpeed(), distance / (static_cast<float>(duration) / 100), 1e-3f);
        float last = Flat(view->TargetPosition() - view->GetTransform().LocalPosition());
        // Three steps make 0.15 s, well inside the shortest flight of 0.5 s, so the view cannot
        // pass the target and the distance must shrink each time.
        for (int i = 0; i < 3; ++i) {
            Step(0.05f);
            const float now = Flat(view->TargetPosition() - view->GetTransform().LocalPosition());
            EXPECT_LT(now, last);
            last = now;
        }
        view->OnTerminate(true);
    }
    HedgehogBehaviour* instant = Fly({45, 10}, {45, 20}, 0);
    ASSERT_NE(instant, nullptr);
    EXPECT_EQ(instant->GetTransform().LocalPosition(), instant->TargetPosition());
    Step(0.01f);
    EXPECT_TRUE(instant->IsPlayingAttackMotion());
    // Start and target coincide here, so a height worked out from the share of the distance flown
    // could divide zero by zero.
    EXPECT_TRUE(std::isfinite(instant->GetTransform().LocalPosition().y));
    instant->OnTerminate(true);
}

TEST_F(HedgehogScene, EachCopyPushesItsOwnOpacity) {
    HedgehogBehaviour* a = Fly({45, 10}, {45, 20}, 200);
    HedgehogBehaviour* b = Fly({40, 10}, {40, 20}, 200);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both flights are in the air together, so the pool has to hand out two different views.
    ASSERT_NE(a, b);
    a->alpha = 0.25f;
    b->alpha = 0.75f;
    Step(0.01f);
    // If the copies shared one property block, both renderers would show the same alpha. The value
    // is checked on the renderer as well as in the view's own block, so it must really have been
    // pushed.
    for (const auto& [view, alpha] : {std::pair{a, 0.25f}, std::pair{b, 0.75f}}) {
        auto* renderer = view->GetGameObject().GetComponentsInChildren<eng::MeshRenderer>(true).front();
        eng::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        ASSERT_TRUE(block.FindColor(HedgehogBehaviour::ColorId).has_value());
        EXPECT_FLOAT_EQ(block.FindColor(HedgehogBehaviour::ColorId)->a, alpha);
        EXPECT_FLOAT_EQ(view->PropertyBlock().FindColor(HedgehogBehaviour::ColorId)->a, alpha);
    }
    a->OnTerminate(true);
    b->OnTerminate(true);
}

}  // namespace
}  // namespace BattleViewTest
