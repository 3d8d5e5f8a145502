/*
 * Checks a fixed pool of ring effects that a factory builds from one template: how a request takes
 * a free ring, lays it out and starts its animator state, and what the caller gets back when it
 * cannot. The fixture assembles template, factory and constants in code inside a single scene,
 * which exists once the engine has booted. The tests then go through the factory's static
 * functions, which depend on a live factory instance, so the last test leaves the fixture out.
 */
#include "unit_models/BlastEffect.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::BlastEffect;
using Modules::UnitModels::BlastEffectFactory;

class BlastEffectTest : public ::testing::Test {
protected:
    BlastEffectTest() {
        engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
            auto controller = std::make_shared<eng::AnimatorController>();
            controller->layers.push_back({"Base", {}});
            // The effect plays its states by name hash, so the layer needs states with exactly
            // these names for the hash checks below to match.
            for (const char* name : {"Idle", "Blast", "IdentificationBlue", "IdentificationRed"}) {
                eng::AnimatorStateData s;
                s.name = name;
                controller->layers[0].states.push_back(s);
            }
            auto& ring = e.CreateTemplate("Ring");
            auto& effect = ring.AddComponent<BlastEffect>();
            auto& range = e.CreateGameObject("Range", &ring.GetTransform());
            range.AddComponent<eng::Animator>().SetController(controller);
            effect.RangeObject = &range;
            effect.RangeAnimator = range.GetComponent<eng::Animator>();
            auto& field = e.CreateGameObject("Field");
            auto& f = field.AddComponent<BlastEffectFactory>();
            f.EffectTemplate = &ring;
            f.ParentObject = &field;
            f.BufferNum = 3;
            e.CreateGameObject("Constants").AddComponent<Modules::UnitModels::GameDesignConstantsBehaviour>();
        });
        engine.Boot();
    }
    // The clock comes before the engine because the engine is constructed with it, and members are
    // initialised in declaration order.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

TEST_F(BlastEffectTest, AFullPoolDropsBlastsButStillAnswersTrue) {
    auto* factory = BlastEffectFactory::Instance();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->BufferCount(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(BlastEffectFactory::CreateBlastEffect(2, {float(i), 0, 0}));
    // The loop took all three rings and no frame has run to end a blast, so this fourth one has no
    // ring, yet it still counts as accepted.
    EXPECT_TRUE(BlastEffectFactory::CreateBlastEffect(2, {9, 0, 0}));
    EXPECT_EQ(BlastEffectFactory::CreateIdentificationCircle(2, {}, false), nullptr) << "every ring is in use";
    // With the same full pool a range of 2 gave true, so this false comes from the small range and
    // not from the lack of rings.
    EXPECT_FALSE(BlastEffectFactory::CreateBlastEffect(0.5f, {}));
}

TEST_F(BlastEffectTest, RingsLieOnTheGroundAtTheirDisplaySizeAndPlayTheirState) {
    EXPECT_EQ(BlastEffectFactory::CreateIdentificationCircle(0, {}, true), nullptr);
    BlastEffect* red = BlastEffectFactory::CreateIdentificationCircle(2, {3, 2.5f, 4}, true);
    ASSERT_NE(red, nullptr);
    // The requested height of 2.5 is dropped: x and z are kept and y becomes 0.
    EXPECT_EQ(red->GetTransform().Position(), (eng::Vector3{3, 0, 4}));
    const float k = 0.95f;  // the design constant's default
    // Range 2 gives 4 * 0.95 = 3.8 for both x and y.
    EXPECT_FLOAT_EQ(red->RangeObject->GetTransform().LocalScale().x, 4 * k);
    EXPECT_FLOAT_EQ(red->RangeObject->GetTransform().LocalScale().y, 4 * k);
    EXPECT_FLOAT_EQ(red->RangeObject->GetTransform().LocalScale().z, 1) << "the depth is kept";
    EXPECT_EQ(red->RangeAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash, BlastEffect::IdentificationRedHash);
    BlastEffect* blue = BlastEffectFactory::CreateIdentificationCircle(1, {}, false);
    EXPECT_EQ(blue->RangeAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash, BlastEffect::IdentificationBlueHash);
    red->Hide();
    EXPECT_FALSE(red->IsUse());
    // One ring of the three has not been handed out yet, but the hidden one is chosen ahead of it.
    EXPECT_EQ(BlastEffectFactory::CreateIdentificationCircle(1, {}, false), red) << "free again once hidden";
}

TEST(BlastEffectFactoryStatics, WithoutAFactoryNothingIsShown) {
    EXPECT_FALSE(BlastEffectFactory::CreateBlastEffect(3, {}));
    EXPECT_EQ(BlastEffectFactory::CreateIdentificationCircle(3, {}, false), nullptr);
}

}  // namespace
