#pragma once
// The 60, 30 and 10 second warnings the simulation announces. A warning plays at speed 1 on its
// layer; the end of battle freezes it where it is (speed 0). In a four-player battle the 60 s
// warning also hides the bonus-time marker, since the bonus time is over there.

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"

namespace Modules::BattleView {

struct RemaingTimeAnimatorParameterHashes {
    static constexpr int Remaining10Sec = Platform::Engine::Animator::StringToHash("Remaining10Sec");
    static constexpr int Remaining30Sec = Platform::Engine::Animator::StringToHash("Remaining30Sec");
    static constexpr int Remaining60Sec = Platform::Engine::Animator::StringToHash("Remaining60Sec");
};

class RemaingTimeAnimator : public Platform::Engine::Cloneable<RemaingTimeAnimator, BattleObject> {
public:
    // Content.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _bonusTimeGO;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;

    RemaingTimeAnimator() = default;
    RemaingTimeAnimator(const RemaingTimeAnimator& other)
        : Cloneable(other), _bonusTimeGO(other._bonusTimeGO), _cachedAnimator(other._cachedAnimator) {}

    void PlayRemaining60Sec();
    void PlayRemaining30Sec() { Play(RemaingTimeAnimatorParameterHashes::Remaining30Sec, -1); }
    void PlayRemaining10Sec() { Play(RemaingTimeAnimatorParameterHashes::Remaining10Sec, -1); }
    // Layer -1: the controller's first layer that has the state.
    void Play(int stateHash, int layer);
    void Stop();

protected:
    void Awake() override;
    void OnSetup() override {}
    void OnReSetup() override {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(_bonusTimeGO);
        map.Remap(_cachedAnimator);
    }
};

}  // namespace Modules::BattleView
