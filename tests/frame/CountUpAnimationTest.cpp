#include "frame/CountUpAnimation.h"

#include "FrameFixture.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace FrameTesting;
using Modules::Common::CountUpAnimation;

class CountUpAnimationTest : public FrameTest {
protected:
    CountUpAnimationTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        CountUpAnimation::SeedHomingRandom(7);
        target = &engine.CreateGameObject("Target");
        target->GetTransform().SetPosition({500, 300, 0});
        auto& go = engine.CreateGameObject("Coin");
        icon = &go.AddComponent<CountUpAnimation>();
        icon->DispersionWidth = 100;
        icon->DispersionCenter = {10, 20};
        icon->DispersionTurn = 6;   // 0.1 s
        icon->HomingTurn = 12;      // 0.2 s
        icon->StartDelayTime = 6;   // 0.1 s
        icon->TargetObject = target;
        icon->StartPosition = {50, 50, 0};
        icon->Point = 7;
    }
    eng::Vector3 Where() const { return icon->GetTransform().Position(); }

    eng::GameObject* target = nullptr;
    CountUpAnimation* icon = nullptr;
};

TEST(CountUpAnimationEase, CubicEasesMeetTheirEnds) {
    EXPECT_FLOAT_EQ(CountUpAnimation::EaseOut(0, 2, 10, 4), 2);
    EXPECT_FLOAT_EQ(CountUpAnimation::EaseOut(4, 2, 10, 4), 12);
    EXPECT_FLOAT_EQ(CountUpAnimation::EaseOut(2, 0, 1, 4), 0.875f);
    EXPECT_FLOAT_EQ(CountUpAnimation::EaseIn(2, 0, 1, 4), 0.125f);
    EXPECT_FLOAT_EQ(CountUpAnimation::EaseIn(4, 1, 1, 4), 2);
}

TEST_F(CountUpAnimationTest, ParksBurstsWithinTheRingHomesAndReportsOnce) {
    int reports = 0;
    int points = 0;
    icon->DispersionWaitMaxTurn = 1;  // never waits
    icon->OnCountUpObjectDestroy = [&](std::int32_t p) {
        ++reports;
        points += p;
    };
    eng::ObjectRef<eng::GameObject> coin(&icon->GetGameObject());
    const float dt = 1.0f / 60;
    engine.Step(dt);  // launch and the first per-frame step at t = 0
    EXPECT_EQ(Where(), CountUpAnimation::EmptyPos);
    EXPECT_EQ(icon->WaitDuration(), 0);
    const auto d = icon->DispersionPos();
    const float dx = d.x - (50 + 10);
    const float dy = d.y - (50 + 20);
    const float r = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(r, 70.9f);
    EXPECT_LE(r, 100.1f);
    EXPECT_EQ(icon->TargetPos(), (eng::Vector3{500, 300, 0}));
    // Through the burst (0.1 s .. 0.2 s) and the homing (0.2 s .. 0.4 s).
    for (int i = 0; i < 12 && reports == 0; ++i) {
        engine.Step(dt);
    }
    EXPECT_EQ(reports, 0);
    target->GetTransform().SetPosition({510, 310, 0});  // a moving target: the snap takes its place now
    for (int i = 0; i < 30 && reports == 0; ++i) {
        engine.Step(dt);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(points, 7);
    EXPECT_EQ(Where(), (eng::Vector3{510, 310, 0}));
    // Lingers 0.1 s, reporting no more, then goes.
    for (int i = 0; i < 4; ++i) {
        engine.Step(dt);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(coin.Get() != nullptr);
    for (int i = 0; i < 6; ++i) {
        engine.Step(dt);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(coin.Get() == nullptr);
}

TEST_F(CountUpAnimationTest, BurstFollowsTheEaseOutAndWaitHoldsStill) {
    icon->DispersionWaitMaxTurn = 60;
    icon->StartDelayTime = 0;
    engine.Step(0);  // launch at t = 0, first step shows the burst start
    EXPECT_EQ(Where(), (eng::Vector3{50, 50, 0}));
    // The step places the icon for the time so far, then adds the frame's delta.
    engine.Step(0.05f);
    engine.Step(0);  // half the burst: weight 0.875
    const auto d = icon->DispersionPos();
    const auto expected = eng::Vector3{50, 50, 0} + (d - eng::Vector3{50, 50, 0}) * 0.875f;
    EXPECT_NEAR(Where().x, expected.x, 1e-3);
    EXPECT_NEAR(Where().y, expected.y, 1e-3);
    EXPECT_LT(icon->WaitDuration(), 1.0f);
}

}  // namespace
