/*
 * Computes a unit material's final colour from the material and its per-renderer overrides, as
 * functions the engine can call by shader name once RegisterCharacterShading has run. The alpha
 * variant takes the opaque result and replaces only its opacity.
 */
#include "unit_models/CharacterShading.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {
constexpr int AlphaId = eng::Shader::PropertyToID("_Alpha");
}

eng::Color CharacterOpaqueColor(const eng::Material& material, const eng::MaterialPropertyBlock& overrides) {
    const eng::Color base = material.GetColor(eng::Material::ColorId);
    const eng::Color tint = overrides.FindColor(eng::Material::ColorId).value_or(eng::Color{1, 1, 1, 0});
    // The tint's alpha is spent as the blend weight: base red 0.2 under tint red 1 at alpha 0.5
    // gives 0.2 + 0.8 * 0.5 = 0.6, and the result itself is opaque.
    return {base.r + (tint.r - base.r) * tint.a, base.g + (tint.g - base.g) * tint.a, base.b + (tint.b - base.b) * tint.a, 1};
}

eng::Color CharacterAlphaColor(const eng::Material& material, const eng::MaterialPropertyBlock& overrides) {
    eng::Color c = CharacterOpaqueColor(material, overrides);
    c.a = overrides.FindFloat(AlphaId).value_or(1);
    return c;
}

void RegisterCharacterShading(std::string_view opaqueShader, std::string_view alphaShader) {
    eng::Shader::RegisterColorFunction(opaqueShader, &CharacterOpaqueColor);
    eng::Shader::RegisterColorFunction(alphaShader, &CharacterAlphaColor);
}

}  // namespace Modules::UnitModels
