/*
 * Checks keyframe curves, Catmull-Rom paths and the tween that moves an object along such a path.
 * The curve and path tests call the types directly, while the tween tests boot an engine and step
 * its frames by hand. A tween joins the two: the share of its duration that has passed goes
 * through the ease curve, and the progress that comes out picks the point on the path.
 */
#include "../EngineFixture.h"
#include "platform/engine/tween/AnimationCurve.h"
#include "platform/engine/tween/PathTween.h"

#include <cmath>

namespace EngineTesting {
namespace {

TEST(AnimationCurve, TheDefaultCurveEasesFromZeroToOne) {
    eng::AnimationCurve c;
    // Times outside the keys hold the end values. Between them the curve is 3t^2 - 2t^3, so 0.25
    // gives 0.1875 - 0.03125 = 0.15625.
    const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 0.5f}, {0.25f, 0.15625f}, {1, 1}, {3, 1}};
    for (auto [t, v] : cases) {
        EXPECT_FLOAT_EQ(c.Evaluate(t), v) << t;
    }
    EXPECT_FLOAT_EQ(c.LastKeyTime(), 1);
}

TEST(AnimationCurve, TangentsShapeTheSegments) {
    auto linear = eng::AnimationCurve::Linear(0, 2, 4, 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(1), 4);
    EXPECT_FLOAT_EQ(linear.Evaluate(3), 8);
    // Three keys added out of order; a peak with flat tangents holds its value at the key.
    eng::AnimationCurve peak({{2, 0, 0, 0}, {0, 0, 0, 0}});
    // The result is the key's index in time order, not in order of adding: time 1 lands between
    // the keys at 0 and 2.
    EXPECT_EQ(peak.AddKey({1, 1, 0, 0}), 1);
    EXPECT_FLOAT_EQ(peak.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(peak.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(peak.LastKeyTime(), 2);
    EXPECT_FLOAT_EQ(eng::AnimationCurve(std::vector<eng::Keyframe>{}).Evaluate(0.3f), 0);
}

TEST(CatmullRomPath, NPointsGiveNPlusTwoControlsAndTheCurvePassesThroughEach) {
    std::vector<eng::Vector3> points{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {8, 3, 2}};
    auto controls = eng::CatmullRomPath::ControlPointsThrough(points);
    ASSERT_EQ(controls.size(), points.size() + 2);
    EXPECT_EQ(controls.front(), points.front());
    EXPECT_EQ(controls.back(), points.back());
    eng::CatmullRomPath path(controls);
    EXPECT_EQ(path.PointAt(0), points.front());
    EXPECT_EQ(path.PointAt(1), points.back());
    // A curve through the points can't be shorter than the straight legs between them: 4, 3 and
    // sqrt(16 + 4). The slack is for rounding.
    EXPECT_GT(path.Length(), 4 + 3 + std::sqrt(20.0f) - 1e-3f);
}

TEST(CatmullRomPath, ProgressIsSpreadEvenlyOverTheLength) {
    // Points bunched at the start (no cusp): the spline's parameter runs slowly over the short segment and
    // fast over the long one; equal steps of progress must still cover equal lengths.
    eng::CatmullRomPath path(eng::CatmullRomPath::ControlPointsThrough({{0, 0, 0}, {3, 1, 0}, {12, 3, 0}}));
    constexpr int Steps = 40;
    for (int i = 0; i < Steps; ++i) {
        float chord = (path.PointAt(static_cast<float>(i + 1) / Steps) - path.PointAt(static_cast<float>(i) / Steps)).Magnitude();
        // A chord is a little shorter than its arc, so the 1% leaves room for the bend within one
        // step.
        EXPECT_NEAR(chord, path.Length() / Steps, path.Length() / Steps * 0.01f) << i;
    }
}

class PathTweenTest : public EngineTest {
protected:
    PathTweenTest() { BootWith([](eng::Engine&, eng::Scene&) {}); }
};

TEST_F(PathTweenTest, ATweenEndsOnTheLastPointAtItsTimeAndCallsBackOnce) {
    eng::GameObject& o = engine.CreateGameObject("Mover");
    std::vector<eng::Vector3> points{{0, 0, 0}, {2, 2, 0}, {4, 0, 0}};
    int completed = 0;
    auto& tween = eng::PathTween::Start(o, eng::CatmullRomPath::ControlPointsThrough(points), 1.0f,
                                        eng::AnimationCurve::Linear(0, 0, 1, 1), [&] { ++completed; });
    eng::ObjectRef<eng::PathTween> ref(&tween);
    // Quarter seconds are exact in binary, so four steps make exactly the 1 second duration and
    // the end needs no extra frame.
    Frames(2, 0.25f);
    EXPECT_NE(o.GetTransform().Position(), points.back());
    EXPECT_EQ(completed, 0);
    Frames(2, 0.25f);
    EXPECT_EQ(o.GetTransform().Position(), points.back());
    EXPECT_EQ(completed, 1);
    Frames(3, 0.25f);
    EXPECT_EQ(completed, 1);
    // The tween is gone once it has finished, and the reference turns false instead of dangling.
    EXPECT_FALSE(ref);
}

TEST_F(PathTweenTest, TheEaseCurveMapsTimeOntoProgress) {
    eng::GameObject& o = engine.CreateGameObject("Mover");
    eng::GameObject& parent = engine.CreateGameObject("Parent");
    o.GetTransform().SetParent(&parent.GetTransform());
    parent.GetTransform().SetPosition({100, 0, 0});
    // Local movement, an ease that holds at 0 for the first half.
    eng::AnimationCurve ease({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 0, 0}});
    eng::PathTween::Start(o, eng::CatmullRomPath::ControlPointsThrough({{0, 0, 0}, {10, 0, 0}}), 2.0f, ease, {}, true);
    Frames(1, 1.0f);
    EXPECT_EQ(o.GetTransform().LocalPosition(), eng::Vector3::Zero());
    Frames(1, 0.5f);
    // 1.5 of 2 seconds is time 0.75, halfway between the keys at 0.5 and 1. Flat tangents give 0.5
    // there, so x is 5 of 10.
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 0.01f);
    Frames(1, 0.5f);
    EXPECT_EQ(o.GetTransform().Position(), (eng::Vector3{110, 0, 0}));
}

}  // namespace
}  // namespace EngineTesting
