#include "assets/PathMoveDataHolder.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::PathMoveDataHolder;

TEST(PathMoveDataHolder, HandsOverItsWayPointsCurveAndTimeAndACopyPointsAtItsOwnWayPoints) {
    Modules::Common::ManualClock clock;
    eng::Engine engine(clock);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& path = engine.CreateGameObject("Path");
    auto& a = engine.CreateGameObject("A", &path.GetTransform());
    auto& b = engine.CreateGameObject("B", &path.GetTransform());
    auto& outside = engine.CreateGameObject("Outside");
    const eng::AnimationCurve ease({{0, 0}, {0.5f, 0.8f}, {1, 1}});
    auto& holder = path.AddComponent<PathMoveDataHolder>(
        std::vector<eng::ObjectRef<eng::GameObject>>{&a, &b, &outside}, ease, 1.5f);
    ASSERT_EQ(holder.PathPointList().size(), 3u);
    EXPECT_EQ(holder.PathPointList()[0].Get(), &a);
    EXPECT_EQ(holder.PathPointList()[1].Get(), &b);
    EXPECT_FLOAT_EQ(holder.MoveTime(), 1.5f);
    EXPECT_FLOAT_EQ(holder.EaseCurve().Evaluate(0.25f), 0.4f);
    EXPECT_FLOAT_EQ(holder.EaseCurve().Evaluate(2.0f), 1.0f);

    auto& copy = engine.Instantiate(holder);
    ASSERT_EQ(copy.PathPointList().size(), 3u);
    EXPECT_NE(copy.PathPointList()[0].Get(), &a);
    EXPECT_EQ(copy.PathPointList()[0]->Name(), "A");
    EXPECT_EQ(copy.PathPointList()[2].Get(), &outside) << "a way-point outside the copied tree stays";
    EXPECT_FLOAT_EQ(copy.MoveTime(), 1.5f);

    engine.Destroy(b);
    engine.Step(0.1f);
    EXPECT_FALSE(holder.PathPointList()[1]) << "a destroyed way-point reads as empty";
}

}  // namespace
