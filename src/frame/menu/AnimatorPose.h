#pragma once
// Poses the header's and footer's objects by the state their animator plays, the part of the
// clips an editor would hold: which objects show, a fade of a canvas group and a short scale
// bump, each over the state's normalized time. It runs after the animators (LateUpdate) and
// writes a value only when it changes, so an idle bar dirties nothing.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Canvas.h"

#include <memory>
#include <vector>

namespace Modules::Menu {

struct StatePose {
    int State = 0;
    // Shown while this state plays; the pose's other managed objects are hidden.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> Shown;
    // The shown objects go when the state has run to its end (a hide that fades out first).
    bool HideAtEnd = false;
    // The group's alpha from the start to the end of the state.
    float AlphaFrom = 1;
    float AlphaTo = 1;
    // Extra scale of the bumped object at the middle of the state (0: none).
    float Bump = 0;
};

class AnimatorPose : public Platform::Engine::Cloneable<AnimatorPose> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animator;
    int Layer = 0;
    Platform::Engine::ObjectRef<Platform::Engine::CanvasGroup> Group;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Bumped;
    // Every object some state shows; a state without a pose leaves everything as it is.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> Managed;
    std::vector<StatePose> Poses;

    // Applies the pose of the state on view now.
    void Apply();

    AnimatorPose() = default;
    AnimatorPose(const AnimatorPose&) = default;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void LateUpdate() override { Apply(); }
};

// A controller of one layer with the named states, none looping; the first is the default.
std::shared_ptr<Platform::Engine::AnimatorController> StatesController(std::initializer_list<const char*> names, float length);

}  // namespace Modules::Menu
