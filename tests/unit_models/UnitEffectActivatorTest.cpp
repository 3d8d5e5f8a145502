#include "unit_models/UnitEffectActivator.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "unit_models/ModelBattleLogic.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::NonOneShotEffectHandler;
using Modules::UnitModels::OneShotEffectHandler;
using Modules::UnitModels::UnitAlphaBlendingTintActivator;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitEffectActivatorBase;
using Modules::UnitModels::UnitParticleActivator;
using Modules::UnitModels::UnitWeaponTrailActivator;

// Puts counters in place of a visible effect, so a test sees exactly how often the base class
// switched it.
class CountingActivator : public eng::Cloneable<CountingActivator, UnitEffectActivatorBase> {
public:
    bool oneShot = false;
    int starts = 0;
    int stops = 0;
    bool IsOneShot() const override { return oneShot; }
    void StartEffect() override { ++starts; }
    void StopEffect() override { ++stops; }
};

// Leaves the frame rate at its default, which the first test checks to be 30 because the schedule
// numbers depend on it.
eng::AnimatorStateData State(const char* name, float length, bool loop) {
    eng::AnimatorStateData s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    return s;
}

class EffectActivatorTest : public ::testing::Test {
protected:
    EffectActivatorTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto controller = std::make_shared<eng::AnimatorController>();
        controller->layers.push_back({"Base", {State("Idling", 1, true), State("Attacking", 1, false), State("Moving", 1, true)}});
        // The second layer lets a Damaged motion run at the same time as one on the base layer.
        controller->layers.push_back({"Additive", {State("Empty", 1, true), State("Damaged", 1, false)}});
        auto& root = engine.CreateGameObject("Unit");
        animator = &root.AddComponent<eng::Animator>();
        animator->SetController(controller);
        animator->SetAutoAdvance(false);
        unitAnimator = &root.AddComponent<UnitAnimator>();
        effect = &engine.CreateGameObject("Effect", &root.GetTransform());
    }
    CountingActivator& Counting(bool oneShot, std::vector<UnitEffectActivatorBase::EffectSchedule> schedules) {
        auto& a = effect->AddComponent<CountingActivator>();
        a.oneShot = oneShot;
        // The schedules go in before Setup is called, and the counters are cleared after it, so
        // that starts or stops made while setting up do not count.
        a._effectSchedules = std::move(schedules);
        a.Setup(animator);
        a.starts = a.stops = 0;
        return a;
    }
    // Moves the animation to `t` seconds after its last play, then runs one frame.
    void At(float t) {
        // Advance takes a time difference, so the time reached so far is subtracted. Within one
        // play the times must not go backwards.
        animator->Advance(t - elapsed);
        elapsed = t;
        engine.Step(0.01f);
    }
    void Replay(const char* state, int layer = 0) {
        animator->Play(state, layer, 0);
        // Must go back to 0 together with the clip, or the next At would advance by the wrong
        // amount.
        elapsed = 0;
    }

    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    eng::Animator* animator = nullptr;
    UnitAnimator* unitAnimator = nullptr;
    eng::GameObject* effect = nullptr;
    float elapsed = 0;
};

TEST_F(EffectActivatorTest, FramesBecomeNormalizedTimesOfTheClipsFrameRate) {
    eng::AnimatorStateData clip = State("Attacking", 1, false);
    ASSERT_EQ(clip.frameRate, 30);
    // At 30 frames per second, frame 6 is 0.2 s and frame 15 is 0.5 s, which in a clip of 1 s are
    // also the normalized times. A name that cannot be resolved keeps its entry, marked with -1,
    // so the entries still line up with the schedules.
    NonOneShotEffectHandler windowed(*animator, Counting(false, {}), {{"Attacking", 6, 15}, {"Missing", 6, 15}});
    EXPECT_FLOAT_EQ(windowed.Entries()[0].StartTime, 0.2f);
    EXPECT_FLOAT_EQ(windowed.Entries()[0].EndTime, 0.5f);
    EXPECT_EQ(windowed.Entries()[1].StartTime, -1);
    OneShotEffectHandler oneShot(*animator, Counting(true, {}), {{"Attacking", 6, 15}, {"NotAMotion", 1, 2}});
    EXPECT_FLOAT_EQ(oneShot.Entries()[0].TargetTime, 0.2f);
    EXPECT_EQ(oneShot.Entries()[0].Layer, 0);
    EXPECT_EQ(oneShot.Entries()[1].Layer, -1);
}

TEST_F(EffectActivatorTest, AOneShotFiresOncePerPassReplayAndLoop) {
    // The entries fire at 0.2 and 0.1, and the second argument of each plays no part for a
    // one-shot. The jump from 0.05 to 0.25 passes both.
    auto& a = Counting(true, {{"Attacking", 6, 15}, {"Attacking", 3, 4}});
    Replay("Attacking");
    At(0.05f);
    EXPECT_EQ(a.starts, 0);
    At(0.25f);
    EXPECT_EQ(a.starts, 1) << "two entries passed in one frame start the effect once";
    At(0.6f);
    At(0.9f);
    EXPECT_EQ(a.starts, 1);
    Replay("Attacking");
    // Runs a frame at the very start, so the activator sees the time fall from 0.9 back to 0
    // before it passes 0.2 again.
    At(0.0f);
    At(0.21f);
    EXPECT_EQ(a.starts, 2) << "a replay from the start fires again";

    auto& loop = Counting(true, {{"Moving", 15, 16}});
    Replay("Moving");
    // Frame 15 is the middle of the 1 s loop, so it is passed at 0.5, 1.5 and 2.5; the frames at
    // 0.55, 1.6 and 2.7 are the first after each.
    for (float t : {0.2f, 0.55f, 0.8f, 1.1f, 1.6f, 1.9f, 2.05f, 2.7f}) At(t);
    EXPECT_EQ(loop.starts, 3) << "once in each loop";
    EXPECT_EQ(loop.stops, 0) << "a one-shot never stops";
}

TEST_F(EffectActivatorTest, AWindowedActivatorSwitchesOnlyOnChangesAcrossLayers) {
    // The windows are 0.2 to 0.5 and 0.3 to 0.7. They overlap, so the effect stays on without a
    // restart while one hands over to the other, and it stops once neither is open.
    auto& a = Counting(false, {{"Attacking", 6, 15}, {"Damaged", 9, 21}});
    Replay("Attacking");
    animator->Play("Damaged", 1, 0);
    At(0.1f);
    EXPECT_EQ(a.starts + a.stops, 0);
    At(0.25f);  // Attacking in
    At(0.4f);   // both in
    At(0.55f);  // Damaged in
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.stops, 0);
    At(0.75f);  // neither
    EXPECT_EQ(a.stops, 1);
    // A manual start counts just for motions named in the schedules: Moving is not, Damaged is.
    a.StartEffectByManually("Moving");
    EXPECT_EQ(a.starts, 1);
    a.StartEffectByManually("Damaged");
    EXPECT_EQ(a.starts, 2);
}

TEST_F(EffectActivatorTest, AOneShotTintStopsOnTheFirstFramePastItsCurveAndRestoresNoTint) {
    auto& tint = effect->AddComponent<UnitAlphaBlendingTintActivator>();
    tint._isOneShot = true;
    tint._color = {1, 0, 0, 1};
    tint._alphaCurve = eng::AnimationCurve::Linear(0, 1, 0.5f, 0);
    tint._effectSchedules = {{"Attacking", 0, 1}};
    tint.Setup(animator);
    tint.StartEffect();
    // Five frames of 0.1 s end exactly on the curve's last key, where the alpha is 0 but the tint
    // still plays. The sixth frame goes past it and puts the default colour back.
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.1f);
        EXPECT_TRUE(tint.IsPlaying()) << i;
        EXPECT_EQ(unitAnimator->DamagedColor.r, 1);
    }
    EXPECT_NEAR(unitAnimator->DamagedColor.a, 0, 1e-5f);
    engine.Step(0.1f);
    EXPECT_FALSE(tint.IsPlaying());
    EXPECT_EQ(unitAnimator->DamagedColor, UnitAnimator::DefaultColor);
}

TEST_F(EffectActivatorTest, ATrailIgnoresStartsAndStopsInItsFirstFrame) {
    auto& trail = effect->AddComponent<eng::WeaponTrail>();
    auto& a = effect->AddComponent<UnitWeaponTrailActivator>();
    a.Setup(animator);
    EXPECT_TRUE(trail.IsInitialized());
    // Without this guard the trail would already be inactive here, before its first frame has
    // prepared it.
    a.StopEffect();
    EXPECT_TRUE(trail.IsActive()) << "ignored before it is prepared";
    engine.Step(0.01f);
    EXPECT_TRUE(a.IsPrepared());
    EXPECT_FALSE(trail.IsActive()) << "the first frame ends deactivated";
    a.StartEffect();
    EXPECT_TRUE(trail.IsActive());
}

TEST_F(EffectActivatorTest, AParticleActivatorPlaysItsSystemAndRaisesItsEvents) {
    auto& particle = effect->AddComponent<eng::ParticleSystem>();
    // Off, so that the system can be playing later just because StartEffect played it.
    particle.playOnAwake = false;
    particle.loop = false;
    auto& a = effect->AddComponent<UnitParticleActivator>();
    effect->AddComponent<Modules::UnitParticleActivatorSoundBehaviour>();
    EXPECT_TRUE(a.IsOneShot());
    // The sound behaviour is connected by the end of this frame, which is why one handler is
    // counted before the test adds its own.
    engine.Step(0.01f);
    EXPECT_EQ(a.OnStartEffect().HandlerCount(), 1u) << "the effect sound listens";
    int started = 0;
    auto connection = a.OnStartEffect().Connect([&] { ++started; });
    a.StartEffect();
    EXPECT_TRUE(particle.IsPlaying());
    EXPECT_EQ(started, 1);
    a.StopEffect();
    EXPECT_FALSE(particle.IsEmitting());
    // Whether the activator is a one-shot is read from the system's loop setting at the time of
    // asking, not stored at setup.
    particle.loop = true;
    EXPECT_FALSE(a.IsOneShot());
}

class TestView : public eng::Cloneable<TestView>, public Modules::UnitModels::IModelBattleLogic {};

TEST_F(EffectActivatorTest, AnEnabledActivatorFollowsOnlyAParentAnimatorWithBattleLogicAndStartsOff) {
    auto& lone = effect->AddComponent<CountingActivator>();
    EXPECT_FALSE(lone.IsSetup()) << "the unit has no view logic";
    auto& root = engine.CreateGameObject("View");
    root.AddComponent<eng::Animator>();
    // Both components must be on the root before the child gets its activator, because the parent
    // is looked up while the activator is being added.
    root.AddComponent<TestView>();
    auto& child = engine.CreateGameObject("Effect", &root.GetTransform());
    auto& a = child.AddComponent<CountingActivator>();
    EXPECT_TRUE(a.IsSetup());
    EXPECT_EQ(a.Animator.Get(), root.GetComponent<eng::Animator>());
    EXPECT_EQ(a.stops, 1) << "every enable starts with the effect off";
}

TEST_F(EffectActivatorTest, WithoutAnAnimatorTheActivatorTurnsItselfOff) {
    auto& a = effect->AddComponent<CountingActivator>();
    // A null animator still counts as set up, but it leaves the component disabled.
    a.Setup(nullptr);
    EXPECT_FALSE(a.Enabled());
    EXPECT_TRUE(a.IsSetup());
}

}  // namespace
