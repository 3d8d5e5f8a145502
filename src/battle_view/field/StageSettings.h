#pragma once
// What a stage model hands to the battle view: the matcap texture of unit materials and the
// painted field's material. Both are stage content; a stage without this component gives neither.

#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture.h"

#include <memory>

namespace Modules::BattleView {

class StageSettings : public Platform::Engine::Cloneable<StageSettings> {
public:
    std::shared_ptr<Platform::Engine::Texture2D> MatCap;
    std::shared_ptr<Platform::Engine::Material> PaintLine;
};

// A marker of stage content; it does nothing.
class StageToolMenu : public Platform::Engine::Cloneable<StageToolMenu> {};

}  // namespace Modules::BattleView
