/*
 * Builds a stage from a template and checks what the copy holds: the same texture and material
 * objects as the template's settings, and a tool menu component as well.
 */
#include "battle_view/field/StageSettings.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::StageSettings;
using Modules::BattleView::StageToolMenu;

TEST(StageSettings, AStageBuiltFromItsTemplateHandsOverTheTemplatesAssets) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& stageTemplate = engine.CreateTemplate("stage_1");
    auto& settings = stageTemplate.AddComponent<StageSettings>();
    settings.MatCap = std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32);
    settings.PaintLine = std::make_shared<eng::Material>("PaintLine");
    stageTemplate.AddComponent<StageToolMenu>();

    auto& stage = engine.Instantiate(stageTemplate);
    const auto* copied = stage.GetComponent<StageSettings>();
    ASSERT_NE(copied, nullptr);
    // These compare shared pointers, so equal content is not enough: the copy must point to the
    // very texture that the template holds, not to a duplicate of it.
    EXPECT_EQ(copied->MatCap, settings.MatCap);
    EXPECT_EQ(copied->PaintLine, settings.PaintLine);
    EXPECT_NE(stage.GetComponent<StageToolMenu>(), nullptr);
}

}  // namespace
