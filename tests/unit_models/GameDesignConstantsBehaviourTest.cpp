/*
 * Pins the default values of the design constants and the lifetime of the component that carries
 * them. The first test reads a freshly built constants object with no engine at all. The second
 * puts the component on a game object and follows its static Instance pointer from null to the
 * live component and back to null after destruction.
 */
#include "unit_models/GameDesignConstantsBehaviour.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::GameDesignConstantsBehaviour;
using Modules::UnitModels::GameDesignFrontEndConstants;

TEST(GameDesignConstants, ANewAssetHasTheDesignDefaults) {
    const GameDesignFrontEndConstants c;
    EXPECT_EQ(c.SpecialRangeDispScale, 0.95f);
    EXPECT_EQ(c.DebugDefaultStage, 1);
    EXPECT_EQ(c.UnitRotationSpeed, 360);
    EXPECT_EQ(c.UnitDirectionUpdateThreshold, 0.0001f);
    EXPECT_EQ(c.MaxOrthogonalCorrection, 0.03f);
    EXPECT_EQ(c.ForceWarpThreshold, 0.7f);
    EXPECT_EQ(c.AllowedOrthogonalDiff, 0.1f);
    EXPECT_EQ(c.AllowedParallelDiff, 0.3f);
    // Comparing the five levels as one list makes a failure print them together.
    EXPECT_EQ((std::vector<int>{c.FreeBattlePlayerLevel, c.FreeBattleNormalUnitLevel, c.FreeBattleRareUnitLevel,
                                c.FreeBattleSuperRareUnitLevel, c.FreeBattleUltraRareUnitLevel}),
              (std::vector<int>{14, 14, 11, 6, 4}));
    EXPECT_EQ(c.BlinkCloseTimeMilliSec, 50);
    EXPECT_EQ(c.BlinkOpenTimeMilliSec, 200);
    EXPECT_EQ(c.BlinkIntervalSecList, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.WinkIntervalSecList, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(c.BlinkCountList, (std::vector<int>{1, 2}));
    EXPECT_TRUE(c.TutorialDeckCardIdList1.empty());
    EXPECT_TRUE(c.TutorialDeckCardIdList2.empty());
    EXPECT_EQ(c.TutorialDeckCardLevel, 11);
    EXPECT_EQ(c.ColorOfInTargetAttackRadius, eng::Color(1, 1, 1, 0.8f));
    EXPECT_EQ(c.ColorOfTargetInAttackRange, eng::Color(0.85f, 0, 0, 0.5f));
    EXPECT_EQ(c.DecreaseBgmVolume, 0.2f);
    // The expected squares are multiplied out in float because the comparison is exact, and a
    // literal such as 0.49f may differ in the last bit.
    EXPECT_EQ(c.SqrForceWarpThreshold(), 0.7f * 0.7f);
    EXPECT_EQ(c.SqrAllowedOrthogonalDiff(), 0.1f * 0.1f);
    EXPECT_EQ(c.SqrAllowedParallelDiff(), 0.3f * 0.3f);
}

TEST(GameDesignConstants, TheSceneInstanceCarriesTheAssetForEveryReader) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    EXPECT_EQ(GameDesignConstantsBehaviour::Instance(), nullptr);
    auto& holder = engine.CreateGameObject("GameDesignConstants").AddComponent<GameDesignConstantsBehaviour>();
    // Two differs from the default 0.7, so the 4 read below has to come from this component's
    // data.
    holder.GameDesignFrontEndConstants.ForceWarpThreshold = 2;
    ASSERT_EQ(GameDesignConstantsBehaviour::Instance(), &holder);
    EXPECT_EQ(GameDesignConstantsBehaviour::Instance()->GameDesignFrontEndConstants.SqrForceWarpThreshold(), 4);
    // Instance is checked after a step, so the test leaves open whether Destroy or the following
    // frame clears it.
    engine.Destroy(holder.GetGameObject());
    engine.Step(0.1f);
    EXPECT_EQ(GameDesignConstantsBehaviour::Instance(), nullptr);
}

}  // namespace
