#pragma once
// The title screen as a screen of the frame: the scene "Top" holds this component, which runs the
// state machine (TopScene) from its set-up and drives it once per frame.
//
// The hooks of each visit are copied from Services(), which the program fills once at start-up
// (BindDefaultServices gives the client's own pieces; the program adds push, the dummy player and the
// game service). Without a clock set, the engine's clock is used.
//
// The scene's content (Register, TopSceneContent.cpp) fills the view fields; the machine's view hooks
// drive them first and then call the hooks of Services() when those are set, so a test can still
// watch them.

#include "foundation/Event.h"
#include "platform/engine/Geometry.h"
#include "frame/SceneSingleton.h"
#include "title/TopScene.h"

#include <memory>
#include <string_view>

namespace Platform::Engine {
class Image;
class Text;
}  // namespace Platform::Engine

namespace Modules::Title {

// The title's layout on the 1334 x 750 reference screen; colours of its own pictures.
struct TopSceneLayout {
    Platform::Engine::Vector2 NamePosition{0, 150};
    int NameFontSize = 120;
    Platform::Engine::Vector2 BarPosition{0, -215};
    Platform::Engine::Vector2 BarSize{720, 26};
    Platform::Engine::Vector2 StartButtonSize{420, 96};
    Platform::Engine::Color BackdropTop{0.10f, 0.16f, 0.36f, 1};
    Platform::Engine::Color BackdropBottom{0.02f, 0.03f, 0.08f, 1};
    Platform::Engine::Color NameColor{1.0f, 0.84f, 0.36f, 1};
    Platform::Engine::Color BarBack{0.04f, 0.05f, 0.10f, 1};
    Platform::Engine::Color BarFrom{0.20f, 0.62f, 1.0f, 1};
    Platform::Engine::Color BarTo{0.45f, 1.0f, 0.70f, 1};
    Platform::Engine::Color ButtonColor{0.95f, 0.55f, 0.15f, 1};
};

class TopSceneComponent : public Platform::Engine::Cloneable<TopSceneComponent, Scene0Arg<TopSceneComponent>> {
public:
    static constexpr std::string_view TypeName = "TopScene";

    static TitleServices& Services();
    // Binds what the client has of its own: the data-driven dialogs, the maintenance popup, the
    // transfer-code input, the frame's scene change, the tutorial status and first battle, the replay
    // store's date check, the guild room, the device facts and links, the data loading, the new
    // player's name and the two background steps
    // (the bundle copy on `engine`, the mirror with `mirrorOptions`, its routine run by the title screen).
    // Also the title's sounds (the root's sound front), its analytics events (the dispatcher) and the
    // tutorial overlay's set-up.
    static void BindDefaultServices(Platform::Engine::Engine& engine, QzSync::Options mirrorOptions = {});
    // Registers the scene "Top": this component over the title's content.
    static void Register(Platform::Engine::Engine& engine, const TopSceneLayout& layout = {});

    // The content (set by Register's builder; null where a scene has none).
    Platform::Engine::GameObject* StartButton = nullptr;
    Platform::Engine::GameObject* LoadingObjects = nullptr;
    Platform::Engine::Image* WaitingProgress = nullptr;
    Platform::Engine::Text* WaitingProgressText = nullptr;
    // What the bar is waiting for: the first unfinished part.
    Platform::Engine::Text* StepText = nullptr;
    Platform::Engine::Text* DescriptionText = nullptr;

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
    void BindView(TitleServices& services);
    void UpdateStepText();

    std::unique_ptr<TopScene> _logic;
    Common::Connection _startClick;
    // The unit the step text names (index into the step keys), -1 for none yet.
    int _shownStep = -1;

    friend struct TopSceneBuilder;
};

}  // namespace Modules::Title
