/*
 * Boots an engine on the shipped streaming assets and instantiates stages 1 to 10 through the
 * static loader call, checking that each carries settings whose paint material uses the shared
 * atlas.
 */
#include "battle_view/field/StageModelKinds.h"

#include "battle_view/field/PaintFieldAtlas.h"
#include "battle_view/field/StageSettings.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "unit_models/ModelLoader.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::ModelLoader;

TEST(StageModelKinds, ShippedStagesCarryTheirSettingsWithThePaintAtlas) {
    Modules::BattleView::RegisterStageModelKinds();
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.GetDevice().SetPlatformName("Linux");
    engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
    // The loop never holds a loader: InstantiateStage is static, so the component has to come from
    // the root scene, which is registered before Boot.
    engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Loader").AddComponent<ModelLoader>(); });
    engine.Boot();
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        eng::GameObject* stage = ModelLoader::InstantiateStage(n, nullptr);
        // A fatal check returns from the whole test, so the first stage that fails also ends the
        // look at later ones and skips the unload below.
        ASSERT_NE(stage, nullptr);
        auto* settings = stage->GetComponent<Modules::BattleView::StageSettings>();
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(settings->MatCap, nullptr);
        ASSERT_NE(settings->PaintLine, nullptr);
        ASSERT_NE(settings->PaintLine->MainTexture(), nullptr);
        // The flat placeholder of the bundles gives way to the atlas made in code.
        EXPECT_EQ(settings->PaintLine->MainTexture(), Modules::BattleView::PaintFieldAtlas::Shared());
        EXPECT_EQ(settings->PaintLine->MainTexture()->Width(), 256);
        EXPECT_EQ(settings->PaintLine->MainTexture()->Height(), 256);
    }
    ModelLoader::UnloadAllAssetBundles();
}

}  // namespace
