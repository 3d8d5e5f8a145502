/*
 * Supplies the prologue's animation parts, the receiver of their end events and the screen they
 * play on. The controller places a named event at the end of each part, and OnAnimationEvent maps
 * that name to a handler. Just the fifth handler acts: it moves the tutorial on and starts the
 * first battle. The event names in the controller and in the handler table must stay equal, or the
 * prologue never reaches that battle.
 */
#include "tutorial/PrologueAnimator.h"

#include "frame/SceneController.h"
#include "platform/engine/render/Camera.h"
#include "tutorial/TutorialManager.h"

namespace Modules::Tutorial {

void PrologueAnimator::OnPrologueAnime05Finish() {
    // The status is set first, so the battle scene finds PrologueFinished when the overlay
    // evaluates its load.
    TutorialManager::SetCurrentStatus(TutorialManager::Status::PrologueFinished);
    TutorialManager::StartFirstBattle();
}

// Looks the name up by exact match. True means the event was known, even when its handler is
// empty; false leaves an unknown name to the caller.
bool PrologueAnimator::OnAnimationEvent(const eng::AnimationEvent& e) {
    using Handler = void (PrologueAnimator::*)();
    static constexpr std::pair<std::string_view, Handler> handlers[] = {
        {"OnPrologueAnime01Finish", &PrologueAnimator::OnPrologueAnime01Finish},
        {"OnPrologueAnime02Finish", &PrologueAnimator::OnPrologueAnime02Finish},
        {"OnPrologueAnime03Finish", &PrologueAnimator::OnPrologueAnime03Finish},
        {"OnPrologueAnime04Finish", &PrologueAnimator::OnPrologueAnime04Finish},
        {"OnPrologueAnime05Finish", &PrologueAnimator::OnPrologueAnime05Finish},
    };
    for (const auto& [name, handler] : handlers) {
        if (e.functionName == name) {
            (this->*handler)();
            return true;
        }
    }
    return false;
}

void PrologueScene::Register(eng::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](eng::Engine& e, eng::Scene&) {
        // A missing layer gives a negative number, which max turns into layer 0; the shift for the
        // culling mask below needs a non-negative count. Layer 5, for example, gives mask 32.
        const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
        eng::GameObject& root = e.CreateGameObject("PrologueRoot");
        root.SetLayer(layer);
        eng::GameObject& cameraObject = e.CreateGameObject("Camera", &root.GetTransform());
        cameraObject.SetLayer(layer);
        auto& camera = cameraObject.AddComponent<eng::Camera>();
        camera.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
        camera.SetCullingMask(1u << layer);
        root.AddComponent<PrologueScene>();
    });
}

std::shared_ptr<const eng::AnimatorController> PrologueAnimationController() {
    // Lengths long enough to read each part, short enough that tapping on is rarely needed.
    auto part = [](const char* name, float length, std::vector<std::pair<float, const char*>> events) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = length;
        // Event times count from the start of the state, so in "Prolog2" the event at 3 marks the
        // middle of its length of 6.
        for (const auto& [time, function] : events) state.events.push_back({time, function, {}, 0});
        return state;
    };
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    layer.states = {part("Prolog1", 3, {{3, "OnPrologueAnime01Finish"}}),
                    part("Prolog2", 6, {{3, "OnPrologueAnime02Finish"}, {6, "OnPrologueAnime03Finish"}}),
                    part("Prolog4", 3, {{3, "OnPrologueAnime04Finish"}}),
                    part("Prolog5", 3, {{3, "OnPrologueAnime05Finish"}})};
    controller->layers.push_back(std::move(layer));
    return controller;
}

}  // namespace Modules::Tutorial
