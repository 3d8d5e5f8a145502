#pragma once
// The prologue's two small screens' parts: the prologue animation's end-event receiver, and the
// prologue screen, whose visible content is the overlay's prologue animation while it is the main
// screen. The last part's end sets the status to 4096 and starts the first tutorial battle.

#include "frame/SceneSingleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"

#include <string_view>

namespace Modules::Tutorial {

namespace eng = Platform::Engine;

class PrologueAnimator : public eng::Cloneable<PrologueAnimator>, public eng::IAnimationEventReceiver {
public:
    void OnPrologueAnime01Finish() {}
    void OnPrologueAnime02Finish() {}
    void OnPrologueAnime03Finish() {}
    void OnPrologueAnime04Finish() {}
    // Status 4096, then the first tutorial battle.
    void OnPrologueAnime05Finish();

    bool OnAnimationEvent(const eng::AnimationEvent& e) override;
};

class PrologueScene : public eng::Cloneable<PrologueScene, Scene0Arg<PrologueScene>> {
public:
    static constexpr std::string_view TypeName = "PrologueScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}

    // "Prologue": the screen object with a camera of its own, nothing else to show.
    static void Register(eng::Engine& engine);
};

// The prologue animation's parts: "Prolog1" (the default) to "Prolog5", "Prolog2" holding the
// second and third parts; each part ends with its event.
std::shared_ptr<const eng::AnimatorController> PrologueAnimationController();

}  // namespace Modules::Tutorial
