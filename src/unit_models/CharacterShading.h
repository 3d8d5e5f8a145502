#pragma once
// The colour of a unit material as the painters draw it: the material's colour with the unit
// animator's tint laid over it by the tint's own alpha ("_Color", no tint when its alpha is 0), and
// the see-through variant's opacity from "_Alpha". The opaque character shader ignores "_Alpha".

#include "platform/engine/render/Material.h"

#include <string_view>

namespace Modules::UnitModels {

Platform::Engine::Color CharacterOpaqueColor(const Platform::Engine::Material& material,
                                             const Platform::Engine::MaterialPropertyBlock& overrides);
Platform::Engine::Color CharacterAlphaColor(const Platform::Engine::Material& material,
                                            const Platform::Engine::MaterialPropertyBlock& overrides);
// Registers both for the two shader names.
void RegisterCharacterShading(std::string_view opaqueShader, std::string_view alphaShader);

}  // namespace Modules::UnitModels
