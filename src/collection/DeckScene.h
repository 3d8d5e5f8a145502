#pragma once
// Least form of the deck screen: a full screen with no argument that shows its name and counts its
// set-ups, until the collection's screen is built. The footer and the tutorial open it by its scene name "Deck".

#include "frame/SceneSingleton.h"
#include "platform/engine/Engine.h"

#include <string_view>

namespace Modules::Collection {

class DeckScene : public Platform::Engine::Cloneable<DeckScene, Scene0Arg<DeckScene>> {
public:
    static constexpr std::string_view TypeName = "DeckScene";
    int SetupCount = 0;
    void SceneSetup() override { ++SetupCount; }
    void SceneTerminate() override {}

    static void Register(Platform::Engine::Engine& engine);
};

}  // namespace Modules::Collection
