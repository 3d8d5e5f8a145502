#pragma once
// The title screen as a screen of the frame: the scene "Top" holds this component, which runs the
// state machine (TopScene) from its set-up and drives it once per frame.
//
// The hooks of each visit are copied from Services(), which the program fills once at start-up
// (BindDefaultServices gives the client's own pieces; the program adds the tutorial overlay, audio,
// push, analytics, the dummy player and the game service). Without a clock set, the engine's clock is used.

#include "frame/SceneSingleton.h"
#include "title/TopScene.h"

#include <memory>
#include <string_view>

namespace Modules::Title {

class TopSceneComponent : public Platform::Engine::Cloneable<TopSceneComponent, Scene0Arg<TopSceneComponent>> {
public:
    static constexpr std::string_view TypeName = "TopScene";

    static TitleServices& Services();
    // Binds what the client has of its own: the data-driven dialogs, the maintenance popup, the
    // transfer-code input, the frame's scene change, the tutorial status and first battle, the replay
    // store's date check, the guild room, the device facts and links, the data loading, the new
    // player's name and the two background steps
    // (the bundle copy on `engine`, the mirror with `mirrorOptions`, its routine run by the title screen).
    static void BindDefaultServices(Platform::Engine::Engine& engine, QzSync::Options mirrorOptions = {});

    TopSceneComponent() = default;
    TopSceneComponent(const TopSceneComponent& other) : Cloneable(other) {}

    std::string_view SceneTypeName() const override { return TypeName; }
    void SceneSetup() override;
    void SceneTerminate() override;
    void OnStartButton();
    // The machine of this visit, or null before the set-up.
    TopScene* Logic() const { return _logic.get(); }

protected:
    void Update() override;

private:
    std::unique_ptr<TopScene> _logic;
};

}  // namespace Modules::Title
