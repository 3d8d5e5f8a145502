/*
 * Samples curves at, between and beyond their keys to pin linear interpolation and the held end
 * values.
 */
#include "platform/engine/tween/AnimationCurve.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

namespace eng = Platform::Engine;

TEST(AnimationCurve, StraightLinesBetweenKeysFlatOutside) {
    const eng::AnimationCurve curve({{0, 0}, {1, 2}, {3, 0}});
    const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {2, 1}, {3, 0}, {9, 0}};
    for (const auto& [t, v] : cases) EXPECT_FLOAT_EQ(curve.Evaluate(t), v) << t;
    // A curve without keys evaluates to 0 instead of failing.
    EXPECT_FLOAT_EQ(eng::AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(eng::AnimationCurve::Linear().Evaluate(0.25f), 0.25f);
}

}  // namespace
