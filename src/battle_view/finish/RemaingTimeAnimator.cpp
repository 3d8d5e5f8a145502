/*
 * Starts a warning state on the cached animator and freezes it through the speed alone; without an
 * animator, both calls do nothing.
 */
#include "battle_view/finish/RemaingTimeAnimator.h"

#include "battle_core/control/BattleManager.h"

namespace Modules::BattleView {

void RemaingTimeAnimator::Awake() {
    // A reference already set in the content wins; the lookup only fills an empty one.
    if (!_cachedAnimator.Get()) {
        _cachedAnimator = GetComponent<Platform::Engine::Animator>();
    }
}

void RemaingTimeAnimator::PlayRemaining60Sec() {
    const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager != nullptr && manager->IsTag()) {
        if (Platform::Engine::GameObject* marker = _bonusTimeGO.Get()) {
            marker->SetActive(false);
        }
    }
    Play(RemaingTimeAnimatorParameterHashes::Remaining60Sec, -1);
}

void RemaingTimeAnimator::Play(int stateHash, int layer) {
    if (Platform::Engine::Animator* animator = _cachedAnimator.Get()) {
        animator->Play(stateHash, layer);
        // Stop leaves the speed at 0, so a warning started after it would stand still without
        // this.
        animator->SetSpeed(1);
    }
}

void RemaingTimeAnimator::Stop() {
    if (Platform::Engine::Animator* animator = _cachedAnimator.Get()) {
        animator->SetSpeed(0);
    }
}

}  // namespace Modules::BattleView
