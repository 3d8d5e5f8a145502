#pragma once
// The flying squirrel's spell view: its model's animation plays from the spell's creation turn,
// the camera shakes low a short delay after that turn, and the view goes back to its pool a while
// after its animation ends ("OnDone").

#include "battle_view/items/SpellBehaviourBase.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/UnitAnimator.h"

namespace Modules::BattleView {

class FlyingSquirrelBehaviour : public Platform::Engine::Cloneable<FlyingSquirrelBehaviour, SpellBehaviourBase> {
public:
    enum class TimerEvent : std::int32_t { Shake = 0, Destroy = 1 };
    static constexpr int EnemyHash = Platform::Engine::Animator::StringToHash("Enemy");

    // Seconds from the spell's creation turn to the shake.
    float shakeDelay = 0.3f;
    // Seconds from the end of the animation to the return to the pool.
    float destroyIntervalAfterDone = 1;

    FlyingSquirrelBehaviour() = default;
    FlyingSquirrelBehaviour(const FlyingSquirrelBehaviour& other)
        : Cloneable(other), shakeDelay(other.shakeDelay), destroyIntervalAfterDone(other.destroyIntervalAfterDone) {}

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;
    UnitModels::UnitAnimator* GetUnitAnimator() const { return _unitAnimator.Get(); }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_unitAnimator); }

protected:
    std::string_view ClassName() const override { return "FlyingSquirrelBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override;

private:
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
};

}  // namespace Modules::BattleView
