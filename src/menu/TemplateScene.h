#pragma once
// An empty screen with no argument, for building new screens from; no flow opens it.

#include "frame/SceneSingleton.h"
#include "platform/engine/Engine.h"

#include <string_view>

namespace Modules::Menu {

class TemplateScene : public Platform::Engine::Cloneable<TemplateScene, Scene0Arg<TemplateScene>> {
public:
    static constexpr std::string_view TypeName = "TemplateScene";

    void SceneSetup() override {}
    void SceneTerminate() override {}

    // Registers the scene "Template": the screen and a camera seeing the first active layer.
    static void Register(Platform::Engine::Engine& engine);
};

}  // namespace Modules::Menu
