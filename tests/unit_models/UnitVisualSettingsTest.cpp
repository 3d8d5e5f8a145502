/*
 * Checks the play-speed settings against an engine animator, and the item, moving, bullet and
 * unit-generation settings as plain data. The fixture builds a controller whose three float
 * parameters start at 1; a setting finds its motion by name and writes that motion's parameter,
 * and the tests read it back through Speed. The name lookups differ in how strictly they compare,
 * and newly made settings have to carry their defaults.
 */
#include "unit_models/UnitVisualSettings.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::BulletSettings;
using Modules::UnitModels::PlaySpeedSettings;
using Modules::UnitModels::UnitGenerationSettings;
using Modules::UnitModels::UnitMotionDescriptions;
using Modules::UnitModels::UnitVisualSettings;

// An animator whose controller has the play-speed parameters of three motions.
class PlaySpeedTest : public ::testing::Test {
protected:
    PlaySpeedTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto controller = std::make_shared<eng::AnimatorController>();
        eng::AnimatorLayerData layer;
        layer.name = "Base";
        // Attacking gets a parameter below but no state, since the tests read parameters and never
        // play a motion.
        for (const char* state : {"Idling", "Moving"}) {
            layer.states.emplace_back().name = state;
        }
        controller->layers.push_back(layer);
        for (const char* name : {"IdlingPlaySpeed", "MovingPlaySpeed", "AttackingPlaySpeed"}) {
            // The 1 is the starting value that the tests expect to find again wherever no setting
            // has written.
            controller->parameters.push_back({name, eng::AnimatorParameterData::Type::Float, 1, false});
        }
        animator = &engine.CreateGameObject("Model").AddComponent<eng::Animator>();
        animator->SetController(controller);
    }
    float Speed(const char* parameter) const { return animator->GetFloat(parameter); }

    // The engine is constructed from the clock, and members are built in declaration order, so the
    // clock has to stay above it.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    // Points at a component made through the engine; the fixture does not own it and never deletes
    // it.
    eng::Animator* animator = nullptr;
};

TEST_F(PlaySpeedTest, AnEntrySetsItsMotionsPlaySpeedParameterAndAnUnknownNameNothing) {
    PlaySpeedSettings moving("Moving", 1.5f);
    // Compares addresses: Description gives the shared UnitMotionDescriptions::Moving itself, not
    // an equal copy.
    ASSERT_EQ(moving.Description(), &UnitMotionDescriptions::Moving);
    moving.ApplyCustomPlaySpeedTo(*animator);
    EXPECT_EQ(Speed("MovingPlaySpeed"), 1.5f);

    // The lower-case "moving" shows that motion names are matched with their case. Applying these
    // entries must leave the parameters alone, so the 7 may not turn up in the checks below.
    for (const char* unknown : {"Running", "moving", "Remove"}) {
        PlaySpeedSettings entry(unknown, 7);
        EXPECT_EQ(entry.Description(), nullptr) << unknown;
        entry.ApplyCustomPlaySpeedTo(*animator);
    }
    EXPECT_EQ(Speed("IdlingPlaySpeed"), 1);
    EXPECT_EQ(Speed("MovingPlaySpeed"), 1.5f);
    EXPECT_EQ(Speed("AttackingPlaySpeed"), 1);
    EXPECT_EQ(PlaySpeedSettings().PlaySpeed(), 1) << "the default speed";
}

TEST_F(PlaySpeedTest, VisualSettingsApplyTheirInitialPlaySpeedsInOrder) {
    UnitVisualSettings settings;
    settings.ApplyCustomPlaySpeedTo(*animator);  // none
    settings.SetInitialPlaySpeedSettings(
        {{"Idling", 0.5f}, {"Unknown", 9}, {"Attacking", 2}, {"Idling", 0.75f}});
    settings.ApplyCustomPlaySpeedTo(*animator);
    // Idling is written as 0.5 and then as 0.75. The 9 of the unknown name lands nowhere, and
    // Moving, which has no entry, keeps its 1.
    EXPECT_EQ(Speed("IdlingPlaySpeed"), 0.75f) << "the later entry wins";
    EXPECT_EQ(Speed("AttackingPlaySpeed"), 2);
    EXPECT_EQ(Speed("MovingPlaySpeed"), 1);
}

TEST(UnitVisualSettings, ItemsMatchIgnoringCaseAndMovingMotionsExactly) {
    UnitVisualSettings settings;
    EXPECT_EQ(settings.GetItemSettings("Arrow"), nullptr);
    EXPECT_EQ(settings.GetMovingSettings("Moving"), nullptr);
    // Two entries that are equal once case is ignored show which duplicate a lookup returns: the
    // one with 3, not the one with 5.
    settings.ItemSettingsList = {{"Arrow", {}, 3}, {"ARROW", {}, 5}, {"Bomb", {}, 1}};
    settings.SetMovingSettingsList({{"Moving", 1.25f}, {"MovingRush", 2.5f}});

    ASSERT_NE(settings.GetItemSettings("aRRow"), nullptr);
    EXPECT_EQ(settings.GetItemSettings("aRRow")->NumItem, 3) << "the first match";
    EXPECT_EQ(settings.GetItemSettings("bomb")->NumItem, 1);
    // Whole names are compared, so a longer name that begins with an entry's name finds nothing.
    EXPECT_EQ(settings.GetItemSettings("Bombs"), nullptr);

    ASSERT_NE(settings.GetMovingSettings(UnitMotionDescriptions::MovingRush), nullptr);
    EXPECT_EQ(settings.GetMovingSettings(UnitMotionDescriptions::MovingRush)->RootNodeSpeed, 2.5f);
    EXPECT_EQ(settings.GetMovingSettings("moving"), nullptr);
    // The entry was given a name and a speed only; its hash comes from the name with "PlaySpeed"
    // added.
    EXPECT_EQ(settings.GetMovingSettings("Moving")->MotionPlaySpeedParamHash,
              eng::Animator::StringToHash("MovingPlaySpeed"));
}

TEST(UnitVisualSettings, NewOptionalSettingsHaveTheirDefaults) {
    const BulletSettings bullet;
    EXPECT_EQ(bullet.TargetDistanceOffset(), -1);
    EXPECT_EQ(bullet.Gravity(), 10);
    EXPECT_EQ(bullet.HeightOffset(), 0);
    EXPECT_EQ(bullet.TargetHeight(), BulletSettings::TargetHeightType::Bound);
    EXPECT_FALSE(bullet.IsEnabled());

    const UnitGenerationSettings generation;
    const auto& curve = generation.GeneratedUnitScaleCurve();
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0.1f);
    // Halfway from 0.1 to 1 is 0.1 + 0.5 * 0.9 = 0.55.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.55f) << "a straight line";
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);

    const UnitVisualSettings settings;
    EXPECT_EQ(settings.cardDetailScale, eng::Vector3::One());
    EXPECT_EQ(settings.cardDetailRotation, eng::Vector3::Zero());
}

}  // namespace
