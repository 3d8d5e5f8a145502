/*
 * Writes the pose that matches an animator's current state onto menu objects, and builds plain
 * one-layer controllers from state names. Apply finds the pose by the state's name hash, then
 * drives visibility, group alpha and bump scale from the same normalized time.
 */
#include "frame/menu/AnimatorPose.h"

#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Modules::Menu {

namespace eng = Platform::Engine;

void AnimatorPose::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Animator);
    map.Remap(Group);
    map.Remap(Bumped);
    map.Remap(Managed);
    // Apply compares these lists with Managed by object, so remapping one without the other would
    // make objects count as unlisted and hide them.
    for (StatePose& pose : Poses) map.Remap(pose.Shown);
}

void AnimatorPose::Apply() {
    const eng::Animator* animator = Animator.Get();
    // A negative Layer becomes a huge unsigned value here and is refused like a layer that does
    // not exist.
    if (animator == nullptr || animator->LayerCount() <= static_cast<std::size_t>(Layer)) return;
    const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(Layer);
    const auto pose = std::find_if(Poses.begin(), Poses.end(), [&](const StatePose& p) { return p.State == info.shortNameHash; });
    if (pose == Poses.end()) return;
    // Clamped so that a state past its end holds AlphaTo.
    const float t = std::clamp(info.normalizedTime, 0.0f, 1.0f);
    const bool ended = info.normalizedTime >= 1;
    for (const auto& object : Managed) {
        eng::GameObject* o = object.Get();
        if (o == nullptr) continue;
        const bool listed = std::any_of(pose->Shown.begin(), pose->Shown.end(), [&](const auto& s) { return s.Get() == o; });
        const bool active = listed && !(pose->HideAtEnd && ended);
        if (o->ActiveSelf() != active) o->SetActive(active);
    }
    if (eng::CanvasGroup* group = Group.Get()) {
        const float alpha = pose->AlphaFrom + (pose->AlphaTo - pose->AlphaFrom) * t;
        if (group->Alpha() != alpha) group->SetAlpha(alpha);
    }
    if (eng::GameObject* bumped = Bumped.Get()) {
        // Half a sine wave: a Bump of 0.2 gives scale 1 at the start, 1.2 at the middle and 1
        // again at the end.
        const float s = 1 + pose->Bump * std::sin(std::numbers::pi_v<float> * t);
        if (bumped->GetTransform().LocalScale().x != s) bumped->GetTransform().SetLocalScale({s, s, 1});
    }
}

std::shared_ptr<eng::AnimatorController> StatesController(std::initializer_list<const char*> names, float length) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer{"Base", {}};
    for (const char* name : names) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = length;
        layer.states.push_back(state);
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

}  // namespace Modules::Menu
