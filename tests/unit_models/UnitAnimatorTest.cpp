/*
 * Drives a UnitAnimator through a real engine in fixed 10 ms frames and checks what it leaves on
 * the renderer, the body transform and its own state. The fixture builds a root with the animators
 * and the material dispatcher, and a "Body" child with the mesh renderer and switcher. Tests set a
 * colour, angle, blink or curve, run frames with Step and read the result. Expected values
 * therefore depend on how many frames have run and on whether a call already acts before the next
 * frame.
 */
#include "unit_models/UnitAnimator.h"

#include "battle_core/AllocationCounter.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::GameDesignConstantsBehaviour;
using Modules::UnitModels::MaterialVariant;
using Modules::UnitModels::SidedMaterialDispatcher;
using Modules::UnitModels::SidedMaterialSwitcher;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitMotionDescriptions;
using Modules::UnitModels::UnitVisualSettings;

// Builds one layer of looping states. Moving is the one with a root velocity, 2 units per second
// along z over a 0.5 s clip, so the movement tests have exactly one motion to measure.
std::shared_ptr<eng::AnimatorController> Controller() {
    auto c = std::make_shared<eng::AnimatorController>();
    c->layers.push_back({"Base", {}});
    for (const char* name : {"Idling", "Moving", "Damaged"}) {
        eng::AnimatorStateData s;
        s.name = name;
        s.loop = true;
        // The string_view makes this compare text; comparing two const char pointers with == would
        // compare addresses.
        if (std::string_view(name) == "Moving") {
            s.length = 0.5f;
            s.rootVelocity = eng::Vector3{0, 0, 2};
        }
        c->layers[0].states.push_back(s);
    }
    return c;
}

// Sets a new facing from its Update, as a unit view does while it attacks a moving target.
class Aimer : public eng::Cloneable<Aimer> {
public:
    UnitAnimator* animator = nullptr;
    // While empty, Update does nothing. Once set, the angle is passed on again in every later
    // frame, not just once.
    std::optional<float> aim;

protected:
    void Update() override {
        if (aim) animator->SetDirection(*aim, false);
    }
};

class UnitAnimatorTest : public ::testing::Test {
protected:
    UnitAnimatorTest() {
        // The builder is registered before Boot so that it exists when the scene is made; it fills
        // in the constants pointer that the blink test uses.
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            constants = &e.CreateGameObject("Constants").AddComponent<GameDesignConstantsBehaviour>();
        });
        engine.Boot();
        auto& root = engine.CreateGameObject("Unit");
        root.AddComponent<eng::Animator>().SetController(Controller());
        auto& body = engine.CreateGameObject("Body", &root.GetTransform());
        renderer = &body.AddComponent<eng::MeshRenderer>();
        auto& switcher = body.AddComponent<SidedMaterialSwitcher>();
        switcher.SetMaterialNames("p", "e", "pc", "ec");
        switcher.SetRenderer(renderer);
        auto& dispatcher = root.AddComponent<SidedMaterialDispatcher>();
        dispatcher.SetSwitchers({&switcher});
        dispatcher.LoadMaterialBy(
            [this](std::string_view p, std::string_view, MaterialVariant v) {
                // Materials are cached by name and variant, for example "p/alpha", and made on
                // first request. A test can then compare the renderer's material with the map
                // entry by pointer.
                auto& m = materials[std::string(p) + (v == MaterialVariant::Alpha ? "/alpha" : "/tint")];
                if (!m) m = std::make_shared<eng::Material>(std::string(p));
                return m;
            },
            false);
        animator = &root.AddComponent<UnitAnimator>();
        animator->SetupCopyable(settings, nullptr);
        animator->SetupInstance(settings, false);
        // One frame runs before any test body, so that the property block already holds values
        // when a test first reads it.
        Step();
    }
    void Step(float dt = 0.01f) { engine.Step(dt); }
    // Dereferences the lookup without a check, so the tint must have been pushed before this is
    // called; PushedAlpha relies on the same.
    eng::Color Tint() const { return *animator->PropertyBlock().FindColor(UnitAnimator::TintId); }
    float PushedAlpha() const { return *animator->PropertyBlock().FindFloat(UnitAnimator::AlphaId); }

    // Declared before the engine, which is constructed from it: members are initialised in
    // declaration order and destroyed in reverse.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    GameDesignConstantsBehaviour* constants = nullptr;
    eng::MeshRenderer* renderer = nullptr;
    UnitAnimator* animator = nullptr;
    std::shared_ptr<UnitVisualSettings> settings = std::make_shared<UnitVisualSettings>();
    std::map<std::string, std::shared_ptr<eng::Material>> materials;
};

// Small values snap to 0 (0.04 is pushed as 0) and values above 1 are cut to 1. The material
// follows the clamped value, so 1.3 shows the tint variant while 0.999 still shows the alpha one.
TEST_F(UnitAnimatorTest, AlphaIsClampedAndAnyAlphaButOneShowsTheAlphaVariant) {
    struct Case {
        float alpha;
        float pushed;
        const char* material;
    };
    for (const Case c : {Case{0.04f, 0, "p/alpha"}, Case{1.3f, 1, "p/tint"}, Case{0.5f, 0.5f, "p/alpha"}, Case{1, 1, "p/tint"},
                         Case{0.999f, 0.999f, "p/alpha"}}) {
        animator->Alpha = c.alpha;
        Step();
        EXPECT_FLOAT_EQ(PushedAlpha(), c.pushed) << c.alpha;
        EXPECT_EQ(renderer->SharedMaterial(), materials[c.material]) << c.alpha;
    }
}

TEST_F(UnitAnimatorTest, TheHighlightBlendsOverTheStatusTintAndIsPushedOnlyOnAChange) {
    animator->UIColor = {1, 0, 0, 0.5f};
    Step();
    EXPECT_EQ(Tint(), (eng::Color{1, 0, 0, 0.5f}));
    animator->EffectColor = {0, 0, 1, 0.8f};
    Step();
    // Half-strength red under a blue highlight of alpha 0.8 gives (0.5, 0, 0.5, 0.8): red and blue
    // meet halfway, while the alpha is the highlight's own.
    const eng::Color mixed = Tint();
    EXPECT_FLOAT_EQ(mixed.r, 0.5f);
    EXPECT_FLOAT_EQ(mixed.g, 0);
    EXPECT_FLOAT_EQ(mixed.b, 0.5f);
    EXPECT_FLOAT_EQ(mixed.a, 0.8f);
    // The count is taken after the last change has been pushed. Five idle frames must leave it
    // alone, and one changed colour must add exactly one.
    const int pushes = animator->PropertyBlockPushCount();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(animator->PropertyBlockPushCount(), pushes);
    animator->DamagedColor = {1, 1, 1, 0.25f};
    Step();
    EXPECT_EQ(animator->PropertyBlockPushCount(), pushes + 1);
}

TEST_F(UnitAnimatorTest, TurnsSixTimesFasterWhileThePlainDifferenceExceeds120Degrees) {
    animator->SetDirection(0, true);
    std::vector<float> steps;
    // Read before the new target is set, because SetDirection takes the first step of a turn
    // itself. The first recorded difference is thus measured before a frame has run.
    float last = animator->AngleFromBack();
    animator->SetDirection(170, false);
    for (int i = 0; i < 6; ++i) {
        steps.push_back(animator->AngleFromBack() - last);
        last = animator->AngleFromBack();
        Step();
    }
    // 360 degrees per second over 10 ms frames: 3.6, six times that while more than 120 remain.
    const std::vector<float> expected{21.6f, 21.6f, 21.6f, 3.6f, 3.6f, 3.6f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1e-3f) << i;
    // The bound makes a turn that never ends fail the test instead of hanging it. About 27 slow
    // steps are left here, well within 100.
    for (int i = 0; i < 100 && animator->IsTurning(); ++i) Step();
    EXPECT_FLOAT_EQ(animator->AngleFromBack(), 170);

    // 350 to 30 goes forward through 0, at the fast speed: the plain difference is 320.
    animator->SetDirection(350, true);
    animator->SetDirection(30, false);
    // The way through 0 is just 40 degrees long, yet the speed is chosen from |350 - 30| = 320.
    // One fast step gives 371.6, which wraps to 11.6.
    EXPECT_NEAR(animator->AngleFromBack(), 350 + 21.6f - 360, 1e-3f);

    // The flag overrides the false passed to the next SetDirection, so the model jumps to 200 at
    // once.
    animator->SetRotateForceNext();
    animator->SetDirection(200, false);
    EXPECT_FLOAT_EQ(animator->AngleFromBack(), 200);
    EXPECT_FALSE(animator->IsTurning());
    animator->SetDirection(100, false);
    EXPECT_TRUE(animator->IsTurning()) << "the force flag is used once";
}

TEST_F(UnitAnimatorTest, ATurnAllocatesNothingAfterTheFirst) {
    auto turn = [&](float angle) {
        animator->SetDirection(angle, false);
        for (int i = 0; i < 100 && animator->IsTurning(); ++i) Step();
        EXPECT_FLOAT_EQ(animator->AngleFromBack(), angle);
    };
    // The first turn runs before the count is taken, so whatever it sets up once is not charged to
    // the later ones.
    turn(10);
    const long long before = BenchAllocations::Count();
    // The repeated 120 covers a turn to the angle already held, which must finish and allocate
    // nothing as well.
    for (float angle : {40.0f, 300.0f, 120.0f, 120.0f}) turn(angle);
    // A new target in mid-turn is followed too.
    animator->SetDirection(200, false);
    Step();
    animator->SetDirection(20, false);
    for (int i = 0; i < 100 && animator->IsTurning(); ++i) Step();
    EXPECT_EQ(BenchAllocations::Count() - before, 0);
    EXPECT_FLOAT_EQ(animator->AngleFromBack(), 20);
}

TEST_F(UnitAnimatorTest, ATurnStepsAfterTheFramesUpdatesSoANewAimCountsInTheSameFrame) {
    auto& aimer = animator->GetGameObject().AddComponent<Aimer>();
    aimer.animator = animator;
    animator->SetDirection(0, true);
    animator->SetDirection(90, false);
    // The list starts with 3.6, the step taken inside SetDirection.
    std::vector<float> angles{animator->AngleFromBack()};
    for (int i = 0; i < 3; ++i) {
        // Set before the second frame, when the angle is 7.2. Update turns the target back to 0
        // and the turn then steps down to 3.6; stepping before the updates would have gone up to
        // 10.8 first. Giving a running turn a new target adds no extra step of its own.
        if (i == 1) aimer.aim = 0;
        Step();
        angles.push_back(animator->AngleFromBack());
    }
    const std::vector<float> expected{3.6f, 7.2f, 3.6f, 0};
    ASSERT_EQ(angles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(angles[i], expected[i], 1e-3f) << i;
    Step();
    EXPECT_FALSE(animator->IsTurning());
}

// Deactivation ends the turn for good: reactivating the object does not resume it, and the angle
// stays where the last step left it instead of jumping to 90.
TEST_F(UnitAnimatorTest, ATurnEndsWhereItIsWhenItsObjectIsDeactivated) {
    animator->SetDirection(0, true);
    animator->SetDirection(90, false);
    Step();
    const float reached = animator->AngleFromBack();
    animator->GetGameObject().SetActive(false);
    EXPECT_FALSE(animator->IsTurning());
    animator->GetGameObject().SetActive(true);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FLOAT_EQ(animator->AngleFromBack(), reached);
    EXPECT_FALSE(animator->IsTurning());
}

TEST_F(UnitAnimatorTest, ABlinkOfTwoClosesAndOpensTwiceOnTheConstantsTimes) {
    // With one entry in each list there is just one blink count and one interval to choose, which
    // makes the times predictable.
    constants->GameDesignFrontEndConstants.BlinkCountList = {2};
    constants->GameDesignFrontEndConstants.BlinkIntervalSecList = {1};
    animator->SetBlink(true);
    std::vector<std::pair<bool, double>> changes;
    bool closed = animator->IsEyeClosed();
    const double start = engine.GetTime().TimeSinceStart();
    // 140 frames are 1.4 s. The whole blink ends at about 1.3 s and the next interval is still
    // running, so exactly four changes fall inside.
    for (int i = 0; i < 140; ++i) {
        Step();
        if (animator->IsEyeClosed() != closed) {
            closed = animator->IsEyeClosed();
            changes.emplace_back(closed, engine.GetTime().TimeSinceStart() - start);
        }
    }
    ASSERT_EQ(changes.size(), 4u);
    // After the 1 s interval: close, open 50 ms later, close 200 ms later, open 50 ms later (to the
    // 10 ms frame).
    EXPECT_NEAR(changes[0].second, 1.0, 0.011);
    const double gaps[] = {0.05, 0.2, 0.05};
    // Even entries are closings and odd ones openings, since the eyes start open.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(changes[i].first, i % 2 == 0) << i;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(changes[i + 1].second - changes[i].second, gaps[i], 0.011) << i;
    EXPECT_EQ(renderer->SharedMaterial(), materials["p/tint"]);
    animator->SetBlink(false);
    // Three seconds is well past the 1 s interval, so a blink that was still scheduled would have
    // had time to run.
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_FALSE(animator->IsEyeClosed());
}

TEST_F(UnitAnimatorTest, AScaleCurveStartsAtItsFirstKeyOnAViewThatLivedLong) {
    for (int i = 0; i < 1000; ++i) Step();  // 10 s
    animator->SetScaleCurve(eng::AnimationCurve::Linear(0, 0.1f, 1, 1), 2);
    // Checked with no frame in between: the call itself applies the first key. The curve's time
    // starts at the call and not at the engine's start, or 10 s would already be past its end.
    EXPECT_NEAR(animator->CachedBodyTrns()->LocalScale().x, 0.1f, 1e-5f);
    // The second argument stretches the curve to 2 s, so 1 s is its middle: 0.1 + 0.9 / 2 = 0.55.
    // The 101 frames after that bring the total to 2.01 s, just past the end.
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_NEAR(animator->CachedBodyTrns()->LocalScale().x, 0.55f, 0.01f);
    for (int i = 0; i < 101; ++i) Step();
    EXPECT_EQ(animator->CachedBodyTrns()->LocalScale(), eng::Vector3::One()) << "dropped at the curve's end";
}

TEST_F(UnitAnimatorTest, MovingMotionsAreMeasuredAndRootMotionIsForwardedUnscaled) {
    animator->ExamineMovements(*settings);
    ASSERT_EQ(settings->MovingSettingsList().size(), 1u);
    EXPECT_EQ(settings->MovingSettingsList()[0].MotionName, "Moving");
    EXPECT_NEAR(settings->MovingSettingsList()[0].RootNodeSpeed, 2, 1e-4f);

    // Set after the measuring, so that the scale can affect just the forwarded movement. A 0.1 s
    // frame at 2 units per second moves 0.2, which is divided by 2 before the handler gets it.
    animator->CachedBodyTrns()->SetLocalScale({2, 2, 2});
    eng::Vector3 moved;
    int calls = 0;
    auto connection = animator->AnimatorMoved.Connect([&](UnitAnimator&, eng::Vector3 delta) {
        moved = delta;
        ++calls;
    });
    const eng::Vector3 before = animator->GetTransform().Position();
    animator->Play(UnitMotionDescriptions::Moving, true);
    Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(std::sqrt(eng::Vector3::Dot(moved, moved)), 0.1f, 1e-4f) << "0.2 of movement over a body scale of 2";
    EXPECT_EQ(animator->GetTransform().Position(), before) << "the model never moves by itself";
}

// Angles count from the -z direction, with +x at 90, and stay in 0 to 360, so -x is 270 and not
// -90. RotateTowards takes the short way round and stops at the target: from 10 to 350 is 20
// degrees back, so a step of 50 does not overshoot.
TEST_F(UnitAnimatorTest, AngleHelpers) {
    EXPECT_FLOAT_EQ(UnitAnimator::CalcAngleFromBack({0, 0, -1}), 0);
    EXPECT_FLOAT_EQ(UnitAnimator::CalcAngleFromBack({1, 0, 0}), 90);
    EXPECT_FLOAT_EQ(UnitAnimator::CalcAngleFromBack({-1, 0, 0}), 270);
    EXPECT_FLOAT_EQ(UnitAnimator::RotateTowards(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(UnitAnimator::RotateTowards(10, 350, 50), 350);
}

}  // namespace
