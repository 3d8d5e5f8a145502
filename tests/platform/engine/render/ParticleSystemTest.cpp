/*
 * Steps particle systems through frames of known length and checks their particle count, clock and
 * playing state against values worked out by hand. The helper builds systems that emit 10
 * particles a second for one second, each living half a second, and the tests change only what
 * they need. Calls on a parent are also checked for their effect on its children, and repeated
 * play and stop for allocations.
 */
#include "../EngineFixture.h"
#include "battle_core/AllocationCounter.h"
#include "platform/engine/render/ParticleSystem.h"

namespace EngineTesting {
namespace {

class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystemTest() { BootWith([](eng::Engine&, eng::Scene&) {}); }
    eng::ParticleSystem& Make(const char* name, eng::Transform* parent, bool playOnAwake) {
        eng::GameObject& o = engine.CreateGameObject(name, parent);
        // The object stays inactive while its component is set up, because a system with
        // playOnAwake starts on activation, before any frame has run. Activating it earlier would
        // start it with settings not yet filled in.
        o.SetActive(false);
        auto& ps = o.AddComponent<eng::ParticleSystem>();
        ps.duration = 1;
        ps.loop = false;
        ps.startLifetime = 0.5f;
        ps.rateOverTime = 10;
        ps.playOnAwake = playOnAwake;
        o.SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, ASystemEmitsForItsDurationThenLivesUntilItsLastParticleDies) {
    auto& ps = Make("Smoke", nullptr, true);
    EXPECT_TRUE(ps.IsPlaying());
    struct Step {
        float delta;
        int count;
        float time;
        bool playing, emitting;
    };
    // 10 per second, 0.5 s each: the count levels at 5, then drains after the 1 s duration.
    const Step steps[] = {{0.25f, 2, 0.25f, true, true}, {0.25f, 5, 0.5f, true, true}, {0.5f, 5, 1, true, false},
                          {0.3f, 5, 1, true, false}, {0.3f, 0, 1, false, false}};
    for (const auto& s : steps) {
        Frames(1, s.delta);
        EXPECT_EQ(ps.ParticleCount(), s.count);
        EXPECT_FLOAT_EQ(ps.Time(), s.time);
        EXPECT_EQ(ps.IsPlaying(), s.playing);
        EXPECT_EQ(ps.IsEmitting(), s.emitting);
    }
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, StopWithOrWithoutClearingAndTheChildren) {
    auto& parent = Make("Burst", nullptr, false);
    auto& child = Make("Sparks", &parent.GetTransform(), false);
    EXPECT_FALSE(parent.IsPlaying());
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    Frames(1, 0.3f);
    EXPECT_EQ(child.ParticleCount(), 3);
    parent.Stop(false);
    EXPECT_FALSE(parent.IsEmitting());
    EXPECT_TRUE(child.IsEmitting());
    EXPECT_TRUE(parent.IsAlive(false));  // its particles still live
    // The parent has already stopped emitting, yet the call must still clear its particles and
    // reach the child.
    parent.Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child.ParticleCount(), 0);
    EXPECT_FALSE(parent.IsAlive());
    parent.Restart();
    Frames(1, 0.2f);
    EXPECT_EQ(parent.ParticleCount(), 2);
    // The child had run for 0.3 s before, so 0.2 shows that Restart also sets the children's
    // clocks back to zero.
    EXPECT_FLOAT_EQ(child.Time(), 0.2f);
    parent.Clear();
    EXPECT_EQ(child.ParticleCount(), 0);
    EXPECT_TRUE(parent.IsPlaying());
}

TEST_F(ParticleSystemTest, PlayingAndStoppingATreeAgainAllocatesNothing) {
    auto& parent = Make("Burst", nullptr, false);
    auto& child = Make("Sparks", &parent.GetTransform(), false);
    Make("Embers", &child.GetTransform(), false);
    auto cycle = [&] {
        parent.Play();
        Frames(1, 0.3f);
        parent.Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
    };
    // The first cycle may allocate whatever storage the tree needs; only the later ones are
    // counted.
    cycle();
    const long long before = BenchAllocations::Count();
    for (int i = 0; i < 3; ++i) cycle();
    EXPECT_EQ(BenchAllocations::Count() - before, 0);
}

TEST_F(ParticleSystemTest, ALoopingSystemWrapsItsTimeAndKeepsToItsMaximum) {
    auto& ps = Make("Rain", nullptr, true);
    ps.loop = true;
    ps.maxParticles = 3;
    // Five frames of 0.3 s make 1.5 s, which wraps to 0.5 in a 1 s loop. By rate alone 5 particles
    // would be alive, so the 3 comes from the limit.
    Frames(5, 0.3f);
    EXPECT_TRUE(ps.IsEmitting());
    EXPECT_NEAR(ps.Time(), 0.5f, 1e-4f);
    EXPECT_EQ(ps.ParticleCount(), 3);
}

}  // namespace
}  // namespace EngineTesting
