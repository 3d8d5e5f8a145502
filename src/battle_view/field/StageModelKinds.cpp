/*
 * Registers the builder that gives a stage model its settings component: a small texture of one
 * flat colour and, where the data names one, a paint material set to draw with the shared atlas.
 */
#include "battle_view/field/StageModelKinds.h"

#include "battle_view/field/PaintFieldAtlas.h"
#include "battle_view/field/StageSettings.h"
#include "platform/engine/GameObject.h"
#include "unit_models/ModelAssets.h"

#include <cstdint>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void RegisterStageModelKinds() {
    UnitModels::ModelComponentRegistry::Instance().Register(
        "StageSettings", [](eng::GameObject& node, const UnitModels::ModelComponentData& d, const UnitModels::ModelBuildContext& c) {
            auto& settings = node.AddComponent<StageSettings>();
            const eng::Color colour = d.ColorField("matcap", eng::Color::White());
            auto matcap = std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32);
            // Clamps before scaling, because casting a float outside 0 to 255 to a byte is
            // undefined. The fraction is cut: 0.5 gives 127.
            auto byte = [](float v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 1 ? 255 : v * 255); };
            matcap->Fill({byte(colour.r), byte(colour.g), byte(colour.b), 255});
            settings.MatCap = std::move(matcap);
            // With no loader in the context or an empty field, PaintLine keeps its null and the
            // atlas step below is passed over.
            if (c.LoadMaterial && !d.Field("paint").empty()) settings.PaintLine = c.LoadMaterial(d.Field("paint"));
            // The bundles' paint material carries a flat placeholder; the painted field draws
            // with the atlas made in code.
            if (settings.PaintLine) settings.PaintLine->SetMainTexture(PaintFieldAtlas::Shared());
        });
}

}  // namespace Modules::BattleView
