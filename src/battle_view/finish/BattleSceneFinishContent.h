#pragma once
// The framing objects of the battle sub-scene: the match animator with its start banner and the
// result's blurred backdrop, the remaining-time warnings and the connection-loss cover. Our own
// animation content, under the state and event names the screen plays and receives.

#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"

#include <memory>

namespace Modules::BattleView {

class BattleScene;

struct FramingAnimationConfig {
    // The start banner shows this long before the battle's first frame is the player's.
    float StartSeconds = 2.0f;
    // The result's crowns break one after another, then the meters move.
    float ResultSeconds = 3.0f;
    float WarningSeconds = 1.5f;
};

std::shared_ptr<const Platform::Engine::AnimatorController> MatchAnimatorController(const FramingAnimationConfig& config = {});
std::shared_ptr<const Platform::Engine::AnimatorController> RemainingTimeController(const FramingAnimationConfig& config = {});

// Adds the objects under the screen's root and its heads-up canvas, wires them into the screen
// and appends them to its set-up list. The unit factory must be built first.
void BuildFramingContent(Platform::Engine::Engine& engine, BattleScene& scene, Platform::Engine::GameObject& hud);

}  // namespace Modules::BattleView
